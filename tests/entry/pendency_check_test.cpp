// The pendency check over whole returns: a clean return, reruns, personal notes and the rules of
// each stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "tx/entry/blank_return.h"
#include "tx/entry/pendency_check.h"
#include "tx/store/codepage.h"
#include "tx/store/layouts.h"

namespace tx::entry {
namespace {

const FixedClock kDay(*Date::ymd(2022, 6, 15));  // after the filing deadline: no donation hints

Decimal money(const char* text) { return *Decimal::parse(text); }

// A return with nothing to report: identification filled, one employer, one asset carried over.
ReturnData cleanReturn() {
  ReturnData r;
  r.cpf = "11144477735";
  Record& reg = r.add(9);
  applyBlankReturn(reg, kDay);
  for (auto [f, v] : {std::pair{"NOMECONTR", "ANA DA SILVA"}, {"ENDERECO", "RUA DAS FLORES"},
                      {"CEP", "01001-000"}, {"MUNICIPIO", "SAO PAULO"}, {"UF", "SP"}, {"CODMUNI", "7107"},
                      {"TITULO", "123456789012"}, {"RECIBOANT", "123456789012"}, {"DEBITAUT", "N"}})
    reg.set(f, std::string(v));
  applyBlankReturn(r.add(1), kDay);
  Record& job = r.add(2);
  job.set("I1_1", std::string("J"));
  job.set("I1_11", std::string("S"));
  job.set("I1_2", std::string("EMPRESA LTDA"));
  job.set("I1_3", std::string("11.222.333/0001-81"));
  job.set("I1_4", Decimal(50000));
  job.set("I1_5", Decimal(1000));
  Record& car = r.add(4);
  car.set("I7_0", Decimal(10));
  car.set("I7_1", Decimal(1));
  car.set("I7_2", std::string("MOTOCICLETA HONDA 2015"));
  car.set("GRPO", std::string("02"));
  car.set("CODB", std::string("99"));
  car.set("I7_3", Decimal(9000));
  car.set("I7_9", Decimal(9000));
  car.set("I7_4", Decimal(8000));
  r.single(1)->set("DESPNAO", Decimal(1200));
  return r;
}

// A banks list: 001 for deposits and debits, 237 for deposits only.
const BankPermits kBanks{{"001", {true, true}}, {"237", {true, false}}};

CheckOutcome run(ReturnData& r) {
  CheckContext ctx;
  ctx.params.today = kDay.today();
  ctx.banks = kBanks;
  tax::CalcResult calc = tax::calculate(r, ctx.params);
  return CONFERE(r, calc, ctx);
}

std::string listed(const CheckOutcome& o) {
  std::string s;
  for (const auto& n : o.notes) s += std::to_string(n.code) + " " + n.text + "\n";
  return s;
}

const PendingNote* find(const CheckOutcome& o, int code) {
  auto it = std::find_if(o.notes.begin(), o.notes.end(), [&](const PendingNote& n) { return n.code == code; });
  return it == o.notes.end() ? nullptr : &*it;
}

Record& dependant(ReturnData& r, int code, const char* cpf, Date birth, const char* name = "JOAO") {
  Record& d = r.add(3);
  d.set("NOMEDEPEN", std::string(name));
  d.set("CODIDEPEN", Decimal(code));
  d.set("CPFDEPEN", std::string(cpf));
  d.set("DATADEPEN", birth);
  d.set("NRODEPEN", Decimal(int(r.records(3).size())));
  return d;
}

TEST(PendencyCheck, CleanReturnIsReadyAndRerunsAddNoDuplicates) {
  ReturnData r = cleanReturn();
  CheckOutcome o = run(r);
  ASSERT_TRUE(o.notes.empty()) << listed(o);
  EXPECT_EQ(verdict(o, 1), std::vector<std::string>{"Declaração OK e pronta para transferir"});
  EXPECT_EQ(verdict(o, 3), std::vector<std::string>{});  // the automatic run says nothing

  // a finding appears once however many times the check runs
  r.single(9)->set("TITULO", std::string());
  for (int i = 0; i < 3; ++i) writeNotes(r, run(r));
  ASSERT_EQ(r.records(11).size(), 1u);
  EXPECT_EQ(r.records(11)[0].num("CODERR"), Decimal(8));
  EXPECT_EQ(r.records(11)[0].num("PAGINA"), Decimal(6));
  EXPECT_EQ(r.records(11)[0].num("OPCIR"), Decimal(61));
  // mended, the next run leaves no program note
  r.single(9)->set("TITULO", std::string("123456789012"));
  writeNotes(r, run(r));
  EXPECT_TRUE(r.records(11).empty());
}

TEST(PendencyCheck, PersonalAndImportedNotesSurviveARun) {
  ReturnData r = cleanReturn();
  Record& personal = r.add(11);
  personal.set("NOTAS", std::string("Ligar para o cliente sobre o recibo"));
  personal.set("IMPRE", std::string("S"));
  Record& imported = r.add(11);
  imported.set("OBSERV", std::string("Existe pendencia na declaracao de       2020"));
  Record& old = r.add(11);
  old.set("OBSERV", std::string("Falta o numero do titulo de eleitor"));
  old.set("CODERR", Decimal(8));
  r.single(9)->set("CEP", std::string());
  writeNotes(r, run(r));
  const auto& notes = r.records(11);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].str("NOTAS"), "Ligar para o cliente sobre o recibo");
  EXPECT_EQ(notes[0].str("IMPRE"), "S");
  EXPECT_EQ(notes[1].str("OBSERV"), "Existe pendencia na declaracao de       2020");
  EXPECT_EQ(notes[2].num("CODERR"), Decimal(21));
}

TEST(PendencyCheck, LongTextsAndRecordNumbersFitTheNotesTable) {
  ReturnData r = cleanReturn();
  CheckOutcome o;
  o.notes.push_back({99, std::string(80, 'x') + "ção", Grade::Danger, 4, 1500, 43, 2});
  writeNotes(r, o);
  const Record& n = r.records(11).at(0);
  EXPECT_EQ(utf8Length(n.str("OBSERV")), 75u);
  EXPECT_EQ(n.num("REGIS"), Decimal(0));
  std::string why;
  EXPECT_TRUE(fitsLayout(*n.layout(), n, &why)) << why;
}

// One rule of each stage: the change made to a clean return, the code it must give and a part of
// the text.
TEST(PendencyCheck, RulesOfEachStage) {
  const Date born2000 = *Date::ymd(2000, 5, 1);
  struct Case {
    const char* what;
    std::function<void(ReturnData&)> change;
    int code;
    const char* text;
  } cases[] = {
      {"executor without name", [](ReturnData& r) { r.single(1)->set("CpfInvent", std::string("52998224725")); },
       28, "CPF do inventariante sem o nome"},
      {"a value still to be filled", [](ReturnData& r) { r.tables[2][0].set("I1_4", money("0.01")); }, 83,
       "Falta preencher (Tit.) o Rend. Tributado - EMPRESA LTDA"},
      {"payer without name",
       [](ReturnData& r) { r.tables[2][0].set("I1_2", std::string()); }, 81,
       "Falta o nome da fonte Pagadora Pessoa Juridica  (Tit.)"},
      {"withheld above the income", [](ReturnData& r) { r.tables[2][0].set("I1_5", Decimal(60000)); }, 14,
       "Imposto retido maior que o rendimento (Tit.)"},
      {"dependant with an invalid CPF",
       [&](ReturnData& r) { dependant(r, 21, "11144477736", *Date::ymd(2010, 1, 1), "PEDRO"); }, 29,
       "CPF do dependente invalido: PEDRO"},
      {"dependant without CPF", [&](ReturnData& r) { dependant(r, 21, "", *Date::ymd(2010, 1, 1)); }, 46,
       "Dependente sem CPF: obrigatorio para qualquer idade"},
      {"student of 21 (code 22)", [&](ReturnData& r) { dependant(r, 22, "52998224725", born2000); }, 55, ""},
      {"alimony without the recipient's number",
       [](ReturnData& r) {
         Record& p = r.add(6);
         p.set("I6_1", std::string("MARIA"));
         p.set("I6_2", std::string("529.982.247-25"));
         p.set("I6_3", Decimal(30));
         p.set("I6_4", Decimal(6000));
       },
       35, "Pensao alimenticia sem o numero do alimentando cod. 30"},
      {"payment for a person that does not exist",
       [](ReturnData& r) {
         Record& p = r.add(6);
         p.set("I6_1", std::string("CLINICA"));
         p.set("I6_2", std::string("11.222.333/0001-81"));
         p.set("I6_3", Decimal(10));
         p.set("I6_4", Decimal(500));
         p.set("I6_6", Decimal(2));
       },
       47, "cod. 10"},
      {"vehicle without RENAVAM",
       [](ReturnData& r) {
         r.tables[4][0].set("GRPO", std::string("02"));
         r.tables[4][0].set("CODB", std::string("01"));
       },
       99, "Obrigatorio colocar o nro do RENAVAM!"},
      {"previous year's assets differ", [](ReturnData& r) { r.tables[4][0].set("I7_9", Decimal(9500)); }, 40, ""},
      {"no voter registration", [](ReturnData& r) { r.single(9)->set("TITULO", std::string()); }, 8, ""},
      {"rural property without NIRF",
       [](ReturnData& r) {
         r.single(9)->set("TEMRURAL", std::string("S"));
         Record& p = r.add(16);
         p.set("ATV_BRASIL", std::string("S"));
         p.set("I2R_01", std::string("SITIO"));
         p.set("I2R_02", Decimal(10));
         p.set("I2R_04", Decimal(100));
         p.set("I2R_05", Decimal(1));
         p.set("I2R_06", std::string("ESTRADA 1"));
         p.set("I2R_07", Decimal(1));
       },
       68, "Imovel rural sem o NIRF"},
  };
  for (const Case& c : cases) {
    ReturnData r = cleanReturn();
    c.change(r);
    CheckOutcome o = run(r);
    const PendingNote* n = find(o, c.code);
    ASSERT_NE(n, nullptr) << c.what << "\n" << listed(o);
    EXPECT_NE(n->text.find(c.text), std::string::npos) << c.what << ": " << n->text;
  }
}

// The note whose text holds `text`.
const PendingNote* findText(const CheckOutcome& o, const std::string& text) {
  auto it = std::find_if(o.notes.begin(), o.notes.end(),
                         [&](const PendingNote& n) { return n.text.find(text) != std::string::npos; });
  return it == o.notes.end() ? nullptr : &*it;
}

// A carnê-leão source row of income from an individual (kind "F") of the titular, or of the
// dependant of `dependantCpf`.
Record& leaoRow(ReturnData& r, const char* payer, const char* beneficiary, const char* dependantCpf = "") {
  r.single(1)->set("CAL_AUTO", Decimal(1));
  Record& row = r.add(2);
  row.set("I1_1", std::string("F"));
  row.set("I1_11", std::string(*dependantCpf ? "N" : "S"));
  row.set("I1_8", std::string(dependantCpf));
  row.set("I1_2", std::string("PACIENTE"));
  row.set("I1_3", std::string(payer));
  row.set("I1_40", std::string(beneficiary));
  row.set("I1_41", std::string("T"));
  row.set("I1_4", Decimal(3000));
  row.set("I1_401", Decimal(3000));
  return row;
}

Record& alienation(ReturnData& r, int kind) {
  Record& g = r.add(7);
  g.set("BEM_NRO", Decimal(1));
  g.set("TIPO_BEM", Decimal(kind));
  g.set("ESPC_BEM", std::string("APARTAMENTO CENTRO"));
  for (auto [f, v] : {std::pair{"ENDEIMO", "RUA A"}, {"CEPIMO", "01001000"}, {"MUNICIPIO", "SAO PAULO"},
                      {"MUNICIMO", "SAO PAULO"}, {"VEN_PRAZO", "S"}})
    g.set(f, std::string(v));
  g.set("DATA_ALI", *Date::ymd(2021, 2, 10));
  g.set("VAL_ALI", Decimal(100000));
  g.set("CUS_ATUAL", Decimal(80000));
  g.set("REC_MES03", Decimal(10000));
  g.set("DIA_REC03", Decimal(15));
  return g;
}

// The rules of the carnê-leão's source rows, the dependants' social security, the bank of the
// refund or debit, the instalment sales and the rural participants: the change made to a clean
// return and the note it must give (text, grade, where it leads), or none (`text` found nowhere).
TEST(PendencyCheck, SourceRowsBanksInstalmentsAndRuralParticipants) {
  const char* kPayer = "529.982.247-25";
  const char* kSelf = "111.444.777-35";
  auto set = [](Record& r, const char* f, const char* v) { r.set(f, std::string(v)); };
  auto occupation = [&](ReturnData& r, const char* code) { set(*r.single(9), "CDPRO", code); };
  // a refund (withheld above the tax) into an account of `bank`
  auto refund = [&](ReturnData& r, const char* bank) {
    r.tables[2][0].set("I1_5", Decimal(20000));
    for (auto [f, v] : {std::pair{"BANCO", bank}, {"AGENCIA", "1234"}, {"CONTACO", "99999"}}) set(*r.single(9), f, v);
    r.single(9)->set("TIPOCONTA", Decimal(1));
  };
  // tax to pay in quotas debited from an account of `bank`
  auto debit = [&](ReturnData& r, const char* bank) {
    r.tables[2][0].set("I1_4", Decimal(200000));
    r.single(1)->set("QTD_QUOTA", Decimal(3));
    r.single(9)->set("QTD_QUOTA", Decimal(3));
    for (auto [f, v] : {std::pair{"BANCO", bank}, {"AGENCIA", "1234"}, {"CONTACO", "99999"}, {"DEBITAUT", "S"}})
      set(*r.single(9), f, v);
    r.single(9)->set("TIPOCONTA", Decimal(1));
  };
  auto rural = [&](ReturnData& r, int share, const char* partners) {
    set(*r.single(9), "TEMRURAL", "S");
    Record& p = r.add(16);
    for (auto [f, v] : {std::pair{"ATV_BRASIL", "S"}, {"I2R_01", "SITIO"}, {"I2R_03", "12345678"}, {"I2R_06", "ESTRADA 1"}})
      set(p, f, v);
    for (auto [f, v] : {std::pair{"I2R_02", 10}, {"I2R_05", 1}, {"I2R_07", 1}}) p.set(f, Decimal(v));
    p.set("I2R_04", Decimal(share));
    set(p, "CPF_NOME", partners);
  };
  struct Case {
    const char* what;
    std::function<void(ReturnData&)> change;
    std::string text;
    bool found;
    Grade grade;
    std::array<int, 4> at;  // screen, record, page, column
  };
  const Case cases[] = {
      {"a physician's source row without the payer's CPF",
       [&](ReturnData& r) { occupation(r, "225"), leaoRow(r, "", ""); },
       "Falta preencher CPF do pagador no rendimento nao Assalariado - Linha   1", true, Grade::Error, {2, 1, 21, 8}},
      {"the same row of a dependant, the second on its page",
       [&](ReturnData& r) {
         occupation(r, "241");
         dependant(r, 21, "52998224725", *Date::ymd(2010, 1, 1));
         leaoRow(r, kPayer, "", "52998224725");
         leaoRow(r, "", "", "52998224725");
       },
       "CPF do pagador no rendimento nao Assalariado - Linha   2", true, Grade::Error, {2, 2, 22, 8}},
      {"an occupation that does not ask the payer's CPF", [&](ReturnData& r) { occupation(r, "410"), leaoRow(r, "", ""); },
       "CPF do pagador", false, Grade::Info, {}},
      {"rent without the payer's CPF",
       [&](ReturnData& r) { occupation(r, "225"), set(leaoRow(r, "", ""), "I1_41", "A"); }, "CPF do pagador", false,
       Grade::Info, {}},
      {"the taxpayer paying himself", [&](ReturnData& r) { leaoRow(r, kSelf, ""); },
       "O pagador nao pode ser do proprio contribuinte - Linha   1", true, Grade::Danger, {2, 1, 21, 0}},
      {"the taxpayer as beneficiary", [&](ReturnData& r) { leaoRow(r, kPayer, kSelf); },
       "O Beneficiario nao pode ser o proprio contribuinte - Linha   1", true, Grade::Danger, {2, 1, 21, 0}},
      {"the payer as beneficiary", [&](ReturnData& r) { leaoRow(r, kPayer, "52998224725"); },
       "O Beneficiario nao pode ser o proprio pagador - Linha   1", true, Grade::Danger, {2, 1, 21, 0}},
      {"a dependant's social security without his NIT",
       [&](ReturnData& r) {
         dependant(r, 21, "52998224725", *Date::ymd(2000, 1, 1));
         Record& inss = leaoRow(r, "", "", "52998224725");
         set(inss, "I1_1", "P");
         set(inss, "I1_2", "INSS - Grps");
       },
       "Falta preencher o NIT/PIS/PASEP do dependente 52998224725", true, Grade::Error, {4, 1, 41, 6}},
      {"a refund to a bank allowed for deposits", [&](ReturnData& r) { refund(r, "237"); }, "O Banco", false,
       Grade::Info, {}},
      {"a refund to a bank outside the list", [&](ReturnData& r) { refund(r, "999"); },
       "O Banco 999 nao esta autorizado para deposito em conta", true, Grade::Danger, {6, 0, 61, 0}},
      {"a refund by PIX names no bank to check",
       [&](ReturnData& r) { refund(r, "999"), r.single(9)->set("TIPOCONTA", Decimal(4)); }, "O Banco", false,
       Grade::Info, {}},
      {"a debit from a bank allowed for debits", [&](ReturnData& r) { debit(r, "001"); }, "O Banco", false,
       Grade::Info, {}},
      {"a debit from a bank allowed for deposits only", [&](ReturnData& r) { debit(r, "237"); },
       "O Banco 237 nao esta autorizado para debito automatico", true, Grade::Danger, {6, 0, 61, 0}},
      {"an instalment sale without its value",
       [&](ReturnData& r) { alienation(r, 1).set("VAL_ALI", Decimal(0)); },
       "Falta preencher o valor da venda no GCAP 1", true, Grade::Error, {9, 1, 0, 0}},
      {"an instalment sale without receipts",
       [&](ReturnData& r) { alienation(r, 1).set("REC_MES03", Decimal(0)); },
       "Venda parcelada no GCAP 1 sem valor recebido?", true, Grade::Danger, {9, 1, 0, 0}},
      {"receipts without their day",
       [&](ReturnData& r) {
         Record& g = alienation(r, 1);
         g.set("DIA_REC03", Decimal(0));
         g.set("REC_MES11", Decimal(500));
       },
       "No GCAP 1 falta o dia de recebimento no(s) mes(es) 03 11", true, Grade::Danger, {9, 1, 0, 0}},
      {"a complete instalment sale", [&](ReturnData& r) { alienation(r, 1); }, "GCAP", false, Grade::Info, {}},
      {"more received than left of an earlier year's sale",
       [&](ReturnData& r) {
         Record& g = alienation(r, 1);
         set(g, "VENDAANT", "S");
         g.set("VAL_ANTE", Decimal(5000));
       },
       "Ganho de capital com recebido maior que o valor da venda (GCAP 1)", true, Grade::Error, {9, 1, 0, 0}},
      {"shares without their cost", [&](ReturnData& r) { alienation(r, 3).set("CUS_ATUAL", Decimal(0)); },
       "Participacao societaria sem o custo de aquisicao", true, Grade::Danger, {9, 1, 0, 0}},
      {"shares of an earlier year's sale need no cost",
       [&](ReturnData& r) {
         Record& g = alienation(r, 3);
         g.set("CUS_ATUAL", Decimal(0));
         set(g, "VENDAANT", "S");
         g.set("VAL_ANTE", Decimal(90000));
       },
       "sem o custo de aquisicao", false, Grade::Info, {}},
      {"a rural property shared without partners", [&](ReturnData& r) { rural(r, 50, ""); },
       "Necessario colocar pelo menos um cpf e nome do participante", true, Grade::Danger, {12, 1, 121, 9}},
      {"a rural property shared with a partner", [&](ReturnData& r) { rural(r, 50, "52998224725JOSE"); },
       "participante", false, Grade::Info, {}},
      {"a rural property of the taxpayer alone", [&](ReturnData& r) { rural(r, 100, ""); }, "participante", false,
       Grade::Info, {}},
  };
  for (const Case& c : cases) {
    ReturnData r = cleanReturn();
    c.change(r);
    CheckOutcome o = run(r);
    const PendingNote* n = findText(o, c.text);
    if (!c.found) {
      EXPECT_EQ(n, nullptr) << c.what << "\n" << listed(o);
      continue;
    }
    ASSERT_NE(n, nullptr) << c.what << "\n" << listed(o);
    EXPECT_EQ(n->grade, c.grade) << c.what;
    EXPECT_EQ((std::array<int, 4>{n->screen, n->record, n->page, n->column}), c.at) << c.what;
  }
}

TEST(PendencyCheck, AnAssetNamingAChildWithoutHisCpfIsAnAttention) {
  ReturnData r = cleanReturn();
  dependant(r, 21, "52998224725", *Date::ymd(2012, 1, 1));
  Record& a = r.add(4);
  a.set("I7_1", Decimal(3));
  a.set("I7_2", std::string("Conta poupanca do filho no banco"));
  a.set("GRPO", std::string("02"));
  a.set("CODB", std::string("99"));
  CheckOutcome o = run(r);
  const PendingNote* n = find(o, 99);
  ASSERT_NE(n, nullptr) << listed(o);
  EXPECT_EQ(n->text, "Falta colocar o cpf do FILHO no Item 3");
  EXPECT_EQ(n->grade, Grade::Attention);
  EXPECT_EQ(n->screen, 5);
  EXPECT_EQ(n->column, 6);
  EXPECT_EQ(o.NQTDATEN, 1) << listed(o);
}

TEST(PendencyCheck, AWithdrawnPaymentCodeIsReportedAndKept) {
  ReturnData r = cleanReturn();
  Record& p = r.add(6);
  p.set("I6_1", std::string("MARIA"));
  p.set("I6_2", std::string("529.982.247-25"));
  p.set("I6_3", Decimal(50));
  p.set("I6_4", Decimal(1100));
  CheckOutcome o = run(r);
  const PendingNote* n = find(o, 88);
  ASSERT_NE(n, nullptr) << listed(o);
  EXPECT_EQ(n->grade, Grade::Error);
  EXPECT_NE(n->text.find("cod. 50 R$ 1.100,00"), std::string::npos) << n->text;
  EXPECT_EQ(r.records(6).size(), 1u);
}

TEST(PendencyCheck, TheSpousesCpfIsTakenFromTheSpouseDependantOrCompared) {
  ReturnData r = cleanReturn();
  dependant(r, 11, "52998224725", *Date::ymd(1985, 1, 1), "MARIA");
  CheckOutcome o = run(r);
  EXPECT_EQ(r.single(9)->str("CPFCONJU"), "52998224725");
  ASSERT_EQ(o.changes.size(), 1u);
  EXPECT_EQ(find(o, 92), nullptr);
  r.single(9)->set("CPFCONJU", std::string("11144477735"));
  o = run(r);
  EXPECT_NE(find(o, 92), nullptr) << listed(o);
  EXPECT_EQ(r.single(9)->str("CPFCONJU"), "11144477735");
}

// A final return of an estate: heirs' default shares and each asset's shares add to 100 %, and
// the shares carry the asset's value.
TEST(PendencyCheck, EstateSharesMustAddToAHundredAndFollowTheAsset) {
  ReturnData r = cleanReturn();
  r.single(1)->set("DecFinal", std::string("S"));
  for (auto [name, share] : {std::pair{"ANA", 60}, {"RUI", 30}}) {
    Record& h = r.add(3);
    h.set("NOMEDEPEN", std::string(name));
    h.set("CODIDEPEN", Decimal(100));
    h.set("PERCENT", Decimal(share));
  }
  r.tables[4][0].set("I7_6", Decimal(7));
  for (int share : {50, 40}) {
    Record& s = r.add(20);
    s.set("REFEREN", Decimal(7));
    s.set("PERCENT", Decimal(share));
    s.set("VALORBEM", Decimal(7000));
  }
  CheckOutcome o = run(r);
  ASSERT_NE(find(o, 33), nullptr) << listed(o);
  EXPECT_NE(find(o, 33)->text.find("90,00%"), std::string::npos) << find(o, 33)->text;
  ASSERT_NE(find(o, 30), nullptr) << listed(o);
  EXPECT_EQ(find(o, 30)->text, "Percentuais dos herdeiros nao somam 100% no bem do Item 1 (90,00%)");
  ASSERT_NE(find(o, 36), nullptr) << listed(o);

  r.tables[3][1].set("PERCENT", Decimal(40));
  r.tables[20][1].set("PERCENT", Decimal(50));
  for (Record& s : r.tables[20]) s.set("VALORBEM", Decimal(8000));
  o = run(r);
  EXPECT_EQ(find(o, 33), nullptr) << listed(o);
  EXPECT_EQ(find(o, 30), nullptr) << listed(o);
  EXPECT_EQ(find(o, 36), nullptr) << listed(o);
}

TEST(PendencyCheck, VerdictFollowsTheClassesFound) {
  auto with = [](std::initializer_list<Grade> grades) {
    CheckOutcome o;
    for (Grade g : grades) {
      o.notes.push_back({1, "x", g});
      o.NQTDERR += g == Grade::Error;
      o.NQTDPERI += g == Grade::Danger;
      o.NQTDATEN += g == Grade::Attention;
    }
    return o;
  };
  EXPECT_EQ(verdict(with({Grade::Info}), 2), std::vector<std::string>{});  // no "OK" either
  EXPECT_EQ(verdict(with({Grade::Error}), 2).at(0),
            "Atenção! Essa declaração tem erro que não irá passar no programa da");
  EXPECT_EQ(verdict(with({Grade::Danger}), 2).at(0), "Atenção! Declaração com problemas embora passe no programa da");
  EXPECT_EQ(verdict(with({Grade::Attention, Grade::Attention}), 2).at(1),
            "no programa da Receita, mas convém ver a relação na tela 11 (F11)");
  EXPECT_EQ(verdict(with({Grade::Error, Grade::Attention}), 2).at(0), "Atenção! O programa localizou erros que devem ");
}

TEST(PendencyCheck, ANoteLeadsToTheScreenOfItsData) {
  ReturnData r;
  auto note = [&](int screen, int page) {
    Record& n = r.add(11);
    n.set("PAGINA", Decimal(screen));
    n.set("OPCIR", Decimal(page));
    return n;
  };
  EXPECT_EQ(noteScreen(note(5, 51)), (ScreenAt{5, 51}));
  EXPECT_EQ(noteScreen(note(23, 53)), (ScreenAt{23, 53}));
  EXPECT_EQ(noteScreen(note(10, 0)), firstPage(10));
  EXPECT_EQ(noteScreen(note(0, 0)), std::nullopt);  // a personal note leads nowhere
  followNote(note(4, 43));
  EXPECT_EQ(takeFollowedNote(), (ScreenAt{4, 43}));
  EXPECT_EQ(takeFollowedNote(), std::nullopt);  // taken once
}

TEST(PendencyCheck, CatalogueCodesAreUniqueAndTextsFitTheirField) {
  int last = 0;
  for (const NoticeEntry& e : noticeCatalogue()) {
    EXPECT_GT(e.code, last);
    last = e.code;
    EXPECT_LE(utf8Length(e.text), 60u) << e.code;
    EXPECT_EQ(noticeEntry(e.code), &e);
  }
  EXPECT_EQ(noticeEntry(5), nullptr);
}

}  // namespace
}  // namespace tx::entry
