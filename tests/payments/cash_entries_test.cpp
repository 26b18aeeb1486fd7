// The transfer of account entries into the return's sections, with the chart of accounts the
// program ships: which row and field each section's entry reaches, replace against add, the
// months, and the entries that stay pending.
#include <gtest/gtest.h>

#include "tx/payments/account_entries.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"

namespace tx::payments {
namespace {

const Chart& shippedChart() {
  static const Chart chart = [] {
    CodeListResult rows = loadCodeList("CONTAS");
    EXPECT_TRUE(rows.ok) << rows.message;
    return chartOf(rows.rows);
  }();
  return chart;
}

struct EntryValues {
  std::string account;
  std::string value;
  std::string name = "";
  std::string doc = "";
  int first = 0, last = 0;
  std::string dependant = "";
  std::string description = "";
};

Record entryRecord(const EntryValues& v) {
  Record e(layoutFor(ENTRIES_TABLE));
  e.set("CPF", "12345678909");
  e.set("CDCONTA", v.account);
  e.set("VALODESP", *Decimal::parse(v.value));
  e.set("DESCONTA", v.name);
  e.set("NROCGCCPF", v.doc);
  e.set("MESINI", Decimal(v.first));
  e.set("MESFIM", Decimal(v.last));
  e.set("CPFDEPEN", v.dependant);
  e.set("DESCRI", v.description);
  return e;
}

// A return with a payer already there, a cash-book row of January, a payment to a doctor and a
// dependant (number 1).
ReturnData sample() {
  ReturnData d;
  d.cpf = "12345678909";
  d.add(9).set("NOMECONTR", "ANA");
  d.add(1);
  Record& payer = d.add(2);
  payer.set("I1_1", "J");
  payer.set("I1_2", "EMPRESA LTDA");
  payer.set("I1_3", "11.222.333/0001-81");
  payer.set("I1_4", Decimal(500));
  Record& cash = d.add(2);
  cash.set("I1_1", "F");
  cash.set("I1_2", "Consultas");
  cash.set("I1_11", "S");
  cash.set("I1_401", Decimal(50));
  cash.set("I1_4", Decimal(50));
  Record& dep = d.add(3);
  dep.set("NOMEDEPEN", "FILHO");
  dep.set("CPFDEPEN", "11144477735");
  dep.set("NRODEPEN", Decimal(1));
  return d;
}

Decimal num(const char* v) { return *Decimal::parse(v); }

// Rows of table 2 of a kind.
std::vector<Record> rowsOf(const ReturnData& d, const std::string& kind) {
  std::vector<Record> v;
  for (const auto& r : d.records(2))
    if (r.str("I1_1") == kind) v.push_back(r);
  return v;
}

TEST(AccountTransfer, EverySectionReachesItsRowAndField) {
  ReturnData d = sample();
  d.tables[13] = {
      entryRecord({"1004", "1000.00", "EMPRESA LTDA", "11222333000181"}),     // the payer there: replaced
      entryRecord({"1005", "120.00", "OUTRA SA", "11.444.777/0001-61"}),      // a new payer
      entryRecord({"2001", "100.00", "Consultas", "", 3, 5}),                // March to May
      entryRecord({"2003", "40.00", "Aluguel sala", "", 6, 2}),              // last before first: June only
      entryRecord({"5005", "700.00", "EMPRESA LTDA", "11.222.333/0001-81"}), // exempt: a new row
      entryRecord({"5002", "900.00"}),                                        // exempt summary value
      entryRecord({"5042", "80000.00"}),                                      // single property gain
      entryRecord({"5024", "15.00", "BANCO", "11.222.333/0001-81", 0, 0, "", "CASHBACK"}),
      entryRecord({"4008", "300.00", "EMPRESA LTDA", "11.222.333/0001-81", 0, 0, "", "JCP"}),
      entryRecord({"6010", "250.00", "DR JOAO", "529.982.247-25", 0, 0, "11144477735"}),
      entryRecord({"6030", "400.00", "MARIA", "529.982.247-25", 2, 3}),
      entryRecord({"9031", "33.00"}),
  };
  TransferReport r = transferEntries(d, shippedChart());
  EXPECT_TRUE(r.pending.empty()) << r.pending.front().CDCONTA << " " << r.pending.front().message;
  EXPECT_EQ(r.transferred.size(), 12u);
  EXPECT_EQ(r.done(), "Feitos  12 lancamentos");

  // Section 1: the value replaces the payer's income; a new payer gets its own row.
  auto companies = rowsOf(d, "J");
  ASSERT_GE(companies.size(), 2u);
  EXPECT_EQ(companies[0].num("I1_4"), num("1000"));
  EXPECT_EQ(companies[1].str("I1_2"), "OUTRA SA");
  EXPECT_EQ(companies[1].num("I1_5"), num("120"));
  // Section 2: the months given, the total of the twelve.
  auto individuals = rowsOf(d, "F");
  ASSERT_EQ(individuals.size(), 1u);
  for (int m : {3, 4, 5}) EXPECT_EQ(individuals[0].num("I1_40" + std::to_string(m)), num("100"));
  EXPECT_TRUE(individuals[0].num("I1_406").isZero());
  EXPECT_EQ(individuals[0].num("I1_4"), num("350"));
  auto cash = rowsOf(d, "L");
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(cash[0].num("I1_406"), num("40"));
  EXPECT_EQ(cash[0].num("I1_4"), num("40"));
  EXPECT_EQ(cash[0].str("I1_11"), "S");
  // Section 3: a row of its own with the line's field, or the summary value.
  ASSERT_EQ(companies.size(), 5u);
  EXPECT_EQ(companies[2].num("I1_15"), num("700"));
  EXPECT_TRUE(companies[2].num("I1_4").isZero());
  EXPECT_EQ(companies[3].num("I1_9"), num("15"));
  EXPECT_EQ(companies[3].str("I1_35"), "CASHBACK");
  EXPECT_EQ(d.single(1)->num("I3_02"), num("900"));
  EXPECT_EQ(d.single(1)->num("I3_04UNIC"), num("80000"));
  // Section 4.
  EXPECT_EQ(companies[4].num("I1_32"), num("300"));
  EXPECT_EQ(companies[4].str("I1_35"), "JCP");
  // Section 6: the dependant's number; the months and their total.
  ASSERT_EQ(d.records(6).size(), 2u);
  const Record& doctor = d.records(6)[0];
  EXPECT_EQ(doctor.num("I6_3"), Decimal(10));
  EXPECT_EQ(doctor.num("I6_6"), Decimal(1));
  EXPECT_EQ(doctor.num("I6_4"), num("250"));
  EXPECT_EQ(doctor.str("I6_2"), "529.982.247-25");
  const Record& alimony = d.records(6)[1];
  EXPECT_EQ(alimony.num("I6_402"), num("400"));
  EXPECT_EQ(alimony.num("I6_403"), num("400"));
  EXPECT_EQ(alimony.num("I6_4"), num("800"));
  // Section 13.
  EXPECT_EQ(d.single(1)->num("I13_31"), num("33"));
  for (const auto& e : d.records(13)) EXPECT_TRUE(e.logical("LANCADO")) << e.str("CDCONTA");
}

TEST(AccountTransfer, APaymentOrIncomeOfTheSamePayeeReplacesAndASecondTransferChangesNothing) {
  ReturnData d = sample();
  d.tables[13] = {entryRecord({"6010", "250.00", "DR JOAO", "529.982.247-25"}),
                  entryRecord({"6010", "300.00", "DR JOAO", "52998224725"}),
                  entryRecord({"2001", "100.00", "CONSULTAS", "", 1, 1})};
  TransferReport first = transferEntries(d, shippedChart());
  EXPECT_EQ(first.transferred.size(), 3u);
  ASSERT_EQ(d.records(6).size(), 1u);
  EXPECT_EQ(d.records(6)[0].num("I6_4"), num("300"));  // replaced, not 550
  ASSERT_EQ(rowsOf(d, "F").size(), 1u);                 // the same name, whatever its case
  EXPECT_EQ(rowsOf(d, "F")[0].num("I1_4"), num("100"));

  const ReturnData after = d;
  TransferReport second = transferEntries(d, shippedChart());
  EXPECT_TRUE(second.transferred.empty());
  EXPECT_TRUE(second.pending.empty());
  EXPECT_EQ(second.done(), "Feito   0 lancamento");
  EXPECT_EQ(d.tables, after.tables);
}

TEST(AccountTransfer, EntriesThatCannotBeWrittenStayPendingWithTheReason) {
  struct Case {
    EntryValues entry;
    bool dependants;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"9999", "10.00"}, true, "Conta 9.999 não existe no plano de contas"},
      {{"1000", "10.00"}, true, "Conta 1.000 é só título"},
      {{"6010", "10.00", "DR", "529.982.247-25", 0, 0, "11144477735"}, false,
       "O lancamento indicou CPF de dependente não existente"},
      {{"6010", "10.00", "DR", "529.982.247-25", 0, 0, "52998224725"}, true, "Lancamento para dependente nao existente"},
      {{"1004", "10.00", "X", "11.222.333/0001-81", 0, 0, "52998224725"}, true,
       "Lancamento para dependente nao existente"},
      {{"2001", "10.00", "X", "", 1, 13}, true, "Mês fora de 1 a 12"},
      {{"2001", "10.00", "X", "", 0, 0}, true, "Falta preencher o mês de lançamento"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.account + " " + c.message);
    ReturnData d = sample();
    if (!c.dependants) d.tables[3].clear();
    d.tables[13] = {entryRecord(c.entry), entryRecord({"9031", "33.00"})};
    const auto before2 = d.records(2), before6 = d.records(6);
    TransferReport r = transferEntries(d, shippedChart());
    ASSERT_EQ(r.pending.size(), 1u);
    EXPECT_EQ(r.pending[0].index, 0u);
    EXPECT_EQ(r.pending[0].message, c.message);
    EXPECT_FALSE(d.records(13)[0].logical("LANCADO"));
    EXPECT_EQ(d.records(2), before2);
    EXPECT_EQ(d.records(6), before6);
    // The good entry beside it goes through.
    EXPECT_TRUE(d.records(13)[1].logical("LANCADO"));
    EXPECT_EQ(d.single(1)->num("I13_31"), num("33"));
  }
}

TEST(AccountEntryCheck, TheEntryScreensChecksInTheirOrder) {
  struct Case {
    EntryValues entry;
    std::string message;  // empty: accepted
    std::string field;
  };
  const std::vector<Case> cases = {
      {{"7777", "1.00"}, "Código não existente!", "CDCONTA"},
      {{"6000", "1.00"}, "Atenção! Essa conta é só título. Use uma conta detalhada", "CDCONTA"},
      {{"1004", "1.00", "EMPRESA", ""}, "Falta preencher o CNPJ ou CPF", "NROCGCCPF"},
      {{"1004", "1.00", "EMPRESA", "11222333000182"}, "*", "NROCGCCPF"},
      {{"2001", "1.00", "X", "", 0, 0}, "Falta preencher o mês de lançamento", "MESINI"},
      {{"2001", "1.00", "X", "", 13, 0}, "Mês inicial deve ser de 1 a 12", "MESINI"},
      {{"2001", "1.00", "X", "", 3, 13}, "Mês final deve ser do mês inicial a 12", "MESFIM"},
      {{"2001", "1.00", "X", "", 5, 3}, "Mês final deve ser do mês inicial a 12", "MESFIM"},
      {{"2001", "0.00", "X", "", 3, 3}, "Falta preencher o valor", "VALODESP"},
      {{"2001", "1.00", "", "", 3, 3}, "Falta preencher o Nome da fonte", "DESCONTA"},
      {{"5024", "1.00", "BANCO", "11222333000181"}, "Falta preencher a Descrição do Outros", "DESCRI"},
      {{"6010", "1.00", "DR", "52998224725", 0, 0, "11144477736"}, "*", "CPFDEPEN"},
      {{"2001", "1.00", "X", "", 3, 12}, "", ""},
      {{"1004", "1.00", "EMPRESA", "11222333000181"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.account + " -> " + c.message);
    Record e = entryRecord(c.entry);
    EntryCheck k = checkEntry(shippedChart(), e);
    EXPECT_EQ(k.ok, c.message.empty());
    EXPECT_EQ(k.field, c.field);
    if (!c.message.empty() && c.message != "*") {
      ASSERT_FALSE(k.message.empty());
      EXPECT_EQ(k.message[0], c.message);
    }
  }
  // Accepted: the CNPJ with its separators; an account without a name question takes its own.
  Record e = entryRecord({"1004", "1.00", "EMPRESA", "11222333000181"});
  ASSERT_TRUE(checkEntry(shippedChart(), e).ok);
  EXPECT_EQ(e.str("NROCGCCPF"), "11.222.333/0001-81");
  Record inss = entryRecord({"2004", "1.00", "", "", 1, 12});
  ASSERT_TRUE(checkEntry(shippedChart(), inss).ok);
  EXPECT_EQ(inss.str("DESCONTA"), "Contribuição ao INSS paga por carnê");
}

}  // namespace
}  // namespace tx::payments
