// tx2022 check-doc: stored form and 0, the system's message and 1, usage errors 2.
#include "shell_fixture.h"

namespace tx::shell::testing {
namespace {

TEST(CheckDoc, ExitStatusOutputAndMessages) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // standard output, or (status 1) what the merged output holds
  } cases[] = {
      {{"cpf", "111.444.777-35"}, 0, "11144477735\n"},
      {{"cpf", "111.444.777-36"}, 1, "ATENÇÃO! CPF 111.444.777-36 está incorreto. \nO dígito para esse número é:35\n"},
      {{"cnpj", "11.222.333/0001-81"}, 0, "11222333000181\n"},
      {{"cpfcnpj", "12345678909"}, 0, "123.456.789-09\n"},
      {{"renavam", "639884962"}, 0, "00639884962\n"},
      {{"recibo", "1234567890"}, 0, "123456789091\n"},
      {{"nit", "1205641254"}, 1, "ATENÇÃO! O NIT está incompleto... \n"},
      {{"nirf", "12345670"}, 1, "NIRF inválido\n"},
      {{"cpf", "111a44477735"}, 1, "Nesse campo só deve ser digitado números!\n"},
      {{"rg", "123"}, 2, ""},
      {{"cpf"}, 2, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {TX2022_BINARY, "check-doc"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.back());
    auto quiet = tx::testing::runProgram(argv);
    auto all = tx::testing::runProgram(argv, true);
    EXPECT_EQ(quiet.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(quiet.out, c.out);
    }
    if (c.status == 1) {
      EXPECT_EQ(quiet.out, "");  // the message goes to stderr
      EXPECT_EQ(all.out, c.out);
    }
  }
}

}  // namespace
}  // namespace tx::shell::testing
