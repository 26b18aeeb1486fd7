// The namespace of the documents comes from the official program's own files in its data folder;
// nothing is written for it while that folder gives none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "return_builder.h"
#include "run_program.h"
#include "tx/exchange/declaration.h"
#include "tx/exchange/official_folder.h"

namespace tx::exchange::test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

TEST(DeclarationNamespace, ReadFromTheOfficialProgramsFiles) {
  struct Case {
    const char* list;      // iddeclaracoes.xml ("" none)
    const char* document;  // a taxpayer's document ("" none)
    const char* expected;
  } cases[] = {
      {R"(<?xml version="1.0"?><classe xmlns="urn:lista" classeJava="x"/>)",
       R"(<classe xmlns="urn:documento"/>)", "urn:lista"},
      {"", R"(<classe xmlns="urn:documento"><copiaIdentificador/></classe>)", "urn:documento"},
      {"<classe", R"(<classe xmlns="urn:documento"/>)", "urn:documento"},  // a broken list is skipped
      {R"(<classe classeJava="x"/>)", R"(<classe/>)", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    tx::testing::TempFolder dir("tx-ns");
    if (*c.list) write(dir.path / "iddeclaracoes.xml", c.list);
    if (*c.document) write(dir.path / "12345678909" / "12345678909-0000000000.xml", c.document);
    EXPECT_EQ(declarationNamespace(OfficialFolder{dir.path.string() + "/", {}, "07"}), c.expected);
  }
}

TEST(DeclarationNamespace, TheDocumentCarriesItOnlyWhenKnown) {
  tax::test::ReturnBuilder b;
  tax::CalcResult calc = b.calc();
  for (const char* ns : {"urn:lista", ""}) {
    DeclarationInput in;
    in.data = &calc.data;
    in.calc = &calc;
    in.today = tax::test::day(15, 4, 2022);
    in.xmlNamespace = ns;
    Declaration d = GERAR(in);
    ASSERT_TRUE(d.ok()) << d.error;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(d.xml.c_str()));
    pugi::xml_attribute a = doc.document_element().attribute("xmlns");
    EXPECT_EQ(bool(a), *ns != 0);
    EXPECT_STREQ(a.value(), ns);
  }
}

// The rebuilt list keeps the namespace of the list the official program wrote.
TEST(DeclarationNamespace, TheRebuiltListKeepsIt) {
  tx::testing::TempFolder dir("tx-ns");
  write(dir.path / "iddeclaracoes.xml", R"(<classe xmlns="urn:lista" classeJava="x"/>)");
  const OfficialFolder f{dir.path.string() + "/", {TX2022_HASH}, "07"};
  Placement p = DISQUETE(f, "12345678909",
                         R"(<?xml version="1.0" encoding="UTF-8"?><classe xmlns="urn:lista"><copiaIdentificador cpf="123.456.789-09"/></classe>)");
  ASSERT_TRUE(p.ok);
  IndexRecovery r = RECUP_INDICE(f);
  ASSERT_TRUE(r.ok) << (r.error.empty() ? "" : r.error.front());
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file((dir.path / "iddeclaracoes.xml").c_str()));
  EXPECT_STREQ(d.document_element().attribute("xmlns").value(), "urn:lista");
  EXPECT_EQ(r.recovered(), 1);
}

}  // namespace
}  // namespace tx::exchange::test
