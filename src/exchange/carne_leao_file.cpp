// Reading the carnê-leão program's export file and applying it to a return.
#include "tx/exchange/carne_leao_file.h"

#include <algorithm>
#include <cctype>

#include "import_fields.h"
#include "import_monthly.h"
#include "tx/store/text.h"

namespace tx::exchange {
namespace {

// The file's columns in the order of the monthly amounts.
const detail::MonthlyColumns kCarneLeaoColumns = {{{"F", "A", "Rendimento de Alugueis"},
                                                   {"F", "O", "Outros Rendimentos"},
                                                   {"E", "", "Rendimentos do Exterior"},
                                                   {"L", "", "Despesas livro caixa"},
                                                   {"P", "", "INSS"},
                                                   {"I", "", "Receita Federal"}}};

}  // namespace

CarneLeaoFile readCarneLeaoFile(std::string_view bytes, const std::string& name, int baseYear) {
  CarneLeaoFile f;
  f.name = name;
  f.problems = std::make_shared<ProblemSink>();
  f.problems->file = name;
  const std::vector<std::string> lines = officialLines(bytes);
  if (lines.empty() || trimBlanks(lines[0]).empty()) {
    f.problems->add(0, "arquivo vazio");
    return f;
  }
  const FixedLine head(lines[0], 1, f.problems);
  f.year = int(head.number(11, 14));
  if (f.year != baseYear && f.year != baseYear + 1) {
    f.problems->add(1, "arquivo do carnê-leão de " + std::to_string(f.year) + ", não de " + std::to_string(baseYear));
    return f;
  }
  // The identification: the first line, or the second when the first is not it.
  size_t at = lines[0].rfind("01", 0) == 0 ? 0 : 1;
  if (lines.size() <= at || lines[at].rfind("01", 0) != 0) {
    f.problems->add(int(at) + 1, "Leiaute diferente do esperado.Não é possível converter");
    return f;
  }
  const FixedLine id(lines[at], int(at) + 1, f.problems);
  f.cpf = id.text(21, 31);
  f.taxpayer = id.text(32, 84);
  f.occupation = id.text(92, 94);
  f.register_ = id.text(96, 112);
  if (f.cpf.size() != 11 || f.cpf.find_first_not_of("0123456789") != std::string::npos)
    f.problems->add(int(at) + 1, "CPF do contribuinte inválido");
  for (size_t i = at + 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const FixedLine line(lines[i], int(i) + 1, f.problems);
    const std::string type = line.type();
    const FixedLine b = line.body();
    if (type == "02") {
      if (f.monthsRead == 12) {
        f.problems->add(line.number(), "registro 02: mais de doze meses");
        continue;
      }
      const size_t m = size_t(f.monthsRead++);
      const int from[6] = {29, 42, 55, 107, 68, 146};  // rents, other, abroad, cash book, INSS, tax
      for (size_t c = 0; c < 6; ++c) f.months[c][m] = b.amount(from[c], from[c] + 12);
    } else if (type == "03") {
      // A payment dated by day and month (the line starts with a letter) or by month only.
      const bool dated = std::isalpha(static_cast<unsigned char>(b.flag(1))) != 0;
      const int shift = dated ? 3 : 0;
      const int month = int(dated ? b.number(4, 5) : b.number(1, 2));
      const int day = dated ? int(b.number(2, 3)) : 1;
      std::optional<Date> date = Date::ymd(baseYear, month, day);
      if (!date) {
        f.problems->add(line.number(), "registro 03: data inválida");
        continue;
      }
      CarneLeaoFile::Work w;
      w.date = *date;
      w.payer = b.text(11 + shift, 21 + shift);
      w.beneficiary = b.text(22 + shift, 32 + shift);
      w.value = b.amount(33 + shift, 45 + shift);
      f.work.push_back(std::move(w));
    } else if (type.size() < 2 || !std::isalnum(static_cast<unsigned char>(type[0])) ||
               !std::isalnum(static_cast<unsigned char>(type[1]))) {
      f.problems->add(line.number(), "tipo de registro desconhecido");
    }
  }
  return f;
}

void applyCarneLeao(const CarneLeaoFile& file, ReturnData& data, int baseYear) {
  using detail::put;
  if (Record* reg = data.single(9)) {
    put(*reg, "CODAT", "11");
    put(*reg, "CDPRO", file.occupation);
    put(*reg, "REGPROF", file.register_);
  }
  if (Record* totals = data.single(1)) {
    put(*totals, "CAL_AUTO", Decimal(1));
    totals->set("SO_REC", true);
  }
  // A second import of the same file replaces what the first gave.
  std::erase_if(data.tables[2], [](const Record& r) {
    const std::string kind = trimBlanks(r.str("I1_1"));
    return r.str("I1_11") == "S" && (kind == "F" || kind == "L" || kind == "E" || kind == "P" || kind == "I");
  });
  detail::writeMonthlyIncome(data, "", kCarneLeaoColumns, file.months, baseYear);
  for (const CarneLeaoFile::Work& w : file.work)
    detail::addWorkIncome(data, "", w.date, w.payer, w.beneficiary, w.value);
}

}  // namespace tx::exchange
