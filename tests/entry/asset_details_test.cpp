// Asset details by kind, completeness marks, reference numbers and heirs' shares.
#include <gtest/gtest.h>

#include <algorithm>

#include "tx/entry/asset_details.h"
#include "tx/store/layouts.h"

namespace tx::entry {
namespace {

Record asset(const char* group, const char* code, bool abroad = false) {
  ReturnData r;
  Record a = r.add(4);
  a.set("GRPO", std::string(group));
  a.set("CODB", std::string(code));
  if (abroad) a.set("I7_7", std::string("S"));
  return a;
}

void fill(Record& r, std::initializer_list<std::pair<const char*, const char*>> values) {
  for (auto [f, v] : values) r.set(f, std::string(v));
}

bool has(const std::vector<DetailField>& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(), [&](const DetailField& f) { return f.field == name; });
}

TEST(AssetDetails, KindComesFromTheCodeList) {
  const std::map<int, int> kinds{{201, 2}, {601, 5}, {211, 0}};
  EXPECT_EQ(detailKind(114, kinds), DetailKind::Property);  // properties need no list
  EXPECT_EQ(detailKind(201, kinds), DetailKind::Vehicle);
  EXPECT_EQ(detailKind(601, kinds), DetailKind::BankAccount);
  EXPECT_EQ(detailKind(211, kinds), DetailKind::None);
  EXPECT_EQ(detailKind(702, kinds), DetailKind::Unknown);  // not in the list: no window
  EXPECT_EQ(assetCode(asset("01", "14")), 114);
  EXPECT_EQ(assetCode(asset("", "14")), 0);
}

TEST(AssetDetails, PropertyWindowFieldsFollowTheCodeAndPlace) {
  auto rural = detailFields(DetailKind::Property, 114, false, false, false);
  EXPECT_TRUE(has(rural, "REG_NIRF"));
  EXPECT_FALSE(has(rural, "REG_IPTU"));
  auto flat = detailFields(DetailKind::Property, 111, false, true, false);
  EXPECT_TRUE(has(flat, "REG_IPTU"));
  EXPECT_TRUE(has(flat, "CARTORIO"));
  auto abroad = detailFields(DetailKind::Property, 111, true, true, false);
  for (const char* f : {"CEPIMO", "UFIMO", "REG_IPTU", "CARTORIO", "REGISTRO"}) EXPECT_FALSE(has(abroad, f)) << f;
  EXPECT_TRUE(detailFields(DetailKind::Right, 501, true, false, true).empty());
  EXPECT_TRUE(has(detailFields(DetailKind::BankAccount, 601, false, false, true), "CPFDEP"));
  EXPECT_FALSE(has(detailFields(DetailKind::BankAccount, 601, false, false, false), "CPFDEP"));
}

TEST(AssetDetails, CompletenessByKind) {
  struct Case {
    const char* what;
    Record a;
    DetailKind kind;
    const char* mark;
    const char* message;
  };
  Record propertyAbroad = asset("01", "11", true);
  fill(propertyAbroad, {{"ENDEIMO", "5TH AVENUE"}, {"NUMIMO", "10"}, {"BAIRIMO", "MIDTOWN"}, {"MUNICIMO", "NEW YORK"},
                        {"UNIDADE", "S"}});
  propertyAbroad.set("AREAIMO", Decimal(80));
  propertyAbroad.set("DATA_IMO", *Date::ymd(2015, 3, 1));
  Record propertyHere = propertyAbroad;
  propertyHere.set("I7_7", std::string("N"));  // in Brazil an urban property needs its IPTU too
  Record depositAbroad = asset("06", "01", true);
  fill(depositAbroad, {{"AGENCBAN", "12"}, {"CONTABAN", "345678"}, {"DVBAN", "9"}});
  Record depositHere = depositAbroad;
  depositHere.set("I7_7", std::string());
  Record fund = asset("07", "01");
  Case cases[] = {
      {"property abroad", propertyAbroad, DetailKind::Property, "S", nullptr},
      {"property in Brazil without IPTU", propertyHere, DetailKind::Property, "P", nullptr},
      {"vehicle without RENAVAM", asset("02", "01"), DetailKind::Vehicle, "N", nullptr},
      {"deposit abroad", depositAbroad, DetailKind::BankAccount, "S", nullptr},
      {"deposit in Brazil without bank", depositHere, DetailKind::BankAccount, "P",
       "Preencha corretamente as Informações Bancarias"},
      {"investment without CNPJ", fund, DetailKind::Investment, "N", "Preencher o CNPJ é obrigatório!"},
      {"right without document", asset("05", "01"), DetailKind::Right, "N", "Preencher o CPF ou CNPJ é obrigatório!"},
      {"nothing to detail", asset("02", "11"), DetailKind::None, "S", nullptr},
  };
  for (const Case& c : cases) {
    Completion got = windowCompletion(c.a, c.kind);
    EXPECT_EQ(got.JA_FEZ, c.mark) << c.what;
    if (c.message) {
      EXPECT_EQ(got.message, std::vector<std::string>{c.message}) << c.what;
    }
  }
}

TEST(AssetDetails, WindowChecksRefuseWithTheirMessages) {
  EXPECT_TRUE(VE_REGIS("N").ok);
  EXPECT_FALSE(VE_REGIS("X").ok);
  EXPECT_TRUE(VERUNI("", true).ok);
  EXPECT_FALSE(VERUNI("", false).ok);
  EXPECT_EQ(rightDocument("1114447773").message, std::vector<std::string>{"CPF errado"});
  EXPECT_EQ(rightDocument("1122233300018").message, std::vector<std::string>{"CNPJ errado"});
  EXPECT_TRUE(rightDocument("111.444.777-35").ok);
  EXPECT_FALSE(rightDocument("111.444.777-36").ok);
  EXPECT_TRUE(rightDocument("").ok);
  EXPECT_EQ(accountNumber("12345"), "        12345");
  EXPECT_EQ(groupRefusal(""), std::vector<std::string>{"Código do grupo vazio!"});
  EXPECT_EQ(groupRefusal("09"), std::vector<std::string>{"Código do grupo errado!"});
  EXPECT_TRUE(groupRefusal("01").empty());
}

TEST(AssetDetails, AssetsWithoutReferenceGetConsecutiveNumbersAfterTheHighest) {
  ReturnData r;
  for (int ref : {0, 5, 0, 2}) r.add(4).set("I7_6", Decimal(ref));
  EXPECT_TRUE(assignReferenceNumbers(r.tables[4]));
  std::vector<long long> got;
  for (const Record& a : r.records(4)) got.push_back(a.num("I7_6").toInt());
  EXPECT_EQ(got, (std::vector<long long>{6, 5, 7, 2}));
  EXPECT_FALSE(assignReferenceNumbers(r.tables[4]));
}

TEST(AssetDetails, HeirsSharesOfAnAsset) {
  ReturnData r;
  r.cpf = "11144477735";
  Record& a = r.add(4);
  a.set("I7_2", std::string("CASA NA PRAIA"));
  a.set("I7_4", Decimal(300000));
  a.set("GRPO", std::string("01"));
  a.set("CODB", std::string("11"));
  a.set("ENDEIMO", std::string("RUA DO MAR"));

  HeirsAnswer none = ANEXHER(r, 0, "S", *Date::ymd(2021, 8, 1));
  EXPECT_EQ(none.message, std::vector<std::string>{"Cadastre antes os nomes e CPF/CNPJ dos herdeiros"});
  EXPECT_FALSE(none.openGrid);

  for (auto [name, share] : {std::pair{"ANA", 70}, {"RUI", 30}}) {
    Record& h = r.add(3);
    h.set("NOMEDEPEN", std::string(name));
    h.set("CODIDEPEN", Decimal(100));
    h.set("PERCENT", Decimal(share));
  }
  EXPECT_TRUE(ANEXHER(r, 0, "N", {}).ok);
  EXPECT_TRUE(r.records(20).empty());  // "N": the default shares stand, no rows
  EXPECT_FALSE(ANEXHER(r, 0, "X", {}).ok);

  HeirsAnswer yes = ANEXHER(r, 0, "S", *Date::ymd(2021, 8, 1));
  EXPECT_TRUE(yes.openGrid);
  ASSERT_EQ(r.records(20).size(), 2u);
  const Record& first = r.records(20)[0];
  EXPECT_EQ(first.num("REFEREN"), r.records(4)[0].num("I7_6"));
  EXPECT_EQ(first.str("NOMEDEPEN"), "ANA");
  EXPECT_EQ(first.num("PERCENT"), Decimal(70));
  EXPECT_EQ(first.num("VALORBEM"), Decimal(300000));
  EXPECT_EQ(first.num("CODIGBEM"), Decimal(111));
  EXPECT_EQ(first.str("ENDEIMO"), "RUA DO MAR");
  EXPECT_EQ(first.date("DATA_IMO"), *Date::ymd(2021, 8, 1));
  EXPECT_TRUE(shareFindings(r).empty());

  // the asset's value changes: the shares say so until the next "S" refreshes their copies
  r.tables[4][0].set("I7_4", Decimal(320000));
  auto findings = shareFindings(r);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_TRUE(findings[0].valueOff);
  EXPECT_FALSE(findings[0].sharesOff);
  r.tables[20][1].set("PERCENT", Decimal(20));
  ANEXHER(r, 0, "S", {});
  EXPECT_EQ(r.records(20).size(), 2u);  // refreshed, not added again
  findings = shareFindings(r);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_FALSE(findings[0].valueOff);
  EXPECT_TRUE(findings[0].sharesOff);
  EXPECT_EQ(findings[0].total, Decimal(90));
}

TEST(AssetDetails, TheChecksMarkByCode) {
  Record savings = asset("04", "01");
  EXPECT_EQ(checkedCompleteness(savings, ""), "P");
  fill(savings, {{"NROBANCO", "001"}, {"AGENCBAN", "1234"}, {"CONTABAN", "99"}, {"DVBAN", "1"},
                 {"CPF_CNPJ", "00.000.000/0001-91"}});
  EXPECT_EQ(checkedCompleteness(savings, ""), "S");
  EXPECT_EQ(checkedCompleteness(savings, "FILHO"), "P");
  std::string missing;
  EXPECT_EQ(checkedCompleteness(asset("02", "03"), "", &missing), "N");
  EXPECT_EQ(missing, "Obrigatorio colocar o registro da Embarcacao!");
  Record shares = asset("03", "01", true);
  EXPECT_EQ(checkedCompleteness(shares, ""), "S");
  EXPECT_EQ(checkedCompleteness(shares, "FILHA"), "N");
  Record child = asset("02", "99");
  child.set("I7_2", std::string("Carro da esposa"));
  EXPECT_EQ(PROC_DEP(child, true, false), "");
  EXPECT_EQ(PROC_DEP(child, true, true), "ESPOSA");
  EXPECT_EQ(PROC_DEP(child, false, true), "");
}

}  // namespace
}  // namespace tx::entry
