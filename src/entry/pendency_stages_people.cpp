// Pendency check, stages 1 to 3: the computation and the estate, the income rows, the dependants.
#include <algorithm>
#include <array>

#include "pendency_stages.h"
#include "tx/entry/document_numbers.h"
#include "tx/store/text.h"
#include "tx/tax/limits.h"

namespace tx::entry::pendency {
namespace {

// The payer CNPJ whose income rows are the emergency aid of 2020/2021.
constexpr std::string_view kEmergencyAidPayer = "05.526.783/0003-27";

// Occupations whose work income from individuals needs the payer's CPF on every source row.
bool payerCpfRequired(std::string_view occupation) {
  for (std::string_view c : {"225", "226", "229", "241", "254", "255"})
    if (occupation == c) return true;
  return false;
}

// Whether the dependant of `cpf` paid social security through the carnê-leão (its "P" rows, read
// when the carnê-leão is kept by its source rows).
bool paidSocialSecurity(const Input& in, const std::string& cpf) {
  // Only carnê-leão modes 1 and 3 are searched. Any other mode answers false without reading the
  // rows.
  const int mode = in.calc.leao.mode;
  if (mode != 1 && mode != 3) return false;
  for (const Record& row : in.data.records(2))
    if (row.str("I1_1") == "P" && row.str("I1_11") == "N" && TIRA_PONTO(row.str("I1_8")) == TIRA_PONTO(cpf) &&
        row.num("I1_4") > Decimal())
      return true;
  return false;
}

}  // namespace

void leaoSources(const Input& in, Recorder& r) {
  const std::string taxpayer = TIRA_PONTO(in.data.cpf);
  const bool payerNeeded = payerCpfRequired(trimBlanks(in.imp09.str("CDPRO")));
  // Titular and dependant rows are numbered separately. For example, the second dependant "F" row
  // gets n = 2, jumps to page 22 and shows line "  2".
  int positions[2] = {0, 0};  // the titular's page, the dependants' page
  for (const Record& row : in.data.records(2)) {
    if (row.str("I1_1") != "F") continue;
    const bool dep = row.str("I1_11") == "N";
    const int n = ++positions[dep ? 1 : 0];
    const std::string line = padded(n, 3);
    auto at = [&](int column) { return Jump{2, n, dep ? 22 : 21, column}; };
    const std::string payer = TIRA_PONTO(row.str("I1_3")), beneficiary = TIRA_PONTO(row.str("I1_40"));
    // a row without its type letter and without a payer takes the page's type, as the computation does
    const std::string type = trimBlanks(row.str("I1_41"));
    const std::string& pageType = in.calc.leao.tipoPf;
    // A row is work income when its type is "T", or when its type is blank and the page type is
    // neither "A" nor "O".
    const bool work = type == "T" || (type.empty() && pageType != "A" && pageType != "O");
    if (payerNeeded && work && payer.empty() && row.num("I1_4") > Decimal())
      r.mark(83, " CPF do pagador no rendimento nao Assalariado - Linha " + line, at(8));
    // Payer and beneficiary are compared after TIRA_PONTO. A blank side never matches.
    if (!payer.empty() && payer == taxpayer)
      r.whole("O pagador nao pode ser do proprio contribuinte - Linha " + line, at(0));
    if (!beneficiary.empty() && beneficiary == taxpayer)
      r.whole("O Beneficiario nao pode ser o proprio contribuinte - Linha " + line, at(0));
    if (!beneficiary.empty() && beneficiary == payer)
      r.whole("O Beneficiario nao pode ser o proprio pagador - Linha " + line, at(0));
  }
}

void calculationsAndEstate(const Input& in, Recorder& r) {
  const tax::Edition& e = *in.ctx.params.edition;
  // An empty `today` in the parameters falls back to the clock.
  const Date today = in.ctx.params.today.empty() ? clock().today() : in.ctx.params.today;
  // direct donations still possible to the children's and the elderly funds
  if (in.calc.complete() && today <= e.filingDeadline) {
    const Decimal taxOnBase = in.calc.i13(21);
    const Decimal children = tax::LIMDOA(e, 1, taxOnBase, in.data);
    const Decimal elderly = tax::LIMDOA(e, 2, taxOnBase, in.data);
    if (children > Decimal())
      r.whole("Pode-se fazer doacao direta para o ECA ate R$ " + money(children), {4, 0, 44, 0}, From::Info);
    if (elderly > Decimal())
      r.whole("Pode-se fazer doacao direta para o Idoso ate R$ " + money(elderly), {4, 0, 46, 0}, From::Info);
  }
  // Each negative line gives its own informational note, so three negative i4 lines give three
  // notes 1.
  for (int n = 1; n <= 10; ++n)
    if (in.calc.i4(n).isNegative()) r.mark(1, " (linha " + std::to_string(n) + ")", From::Info, {});
  for (int n = 1; n <= 24; ++n)
    if (in.calc.i3(n).isNegative()) r.mark(2, " (linha " + std::to_string(n) + ")", From::Info, {});

  // the carnê-leão: months with income from individuals, one far above the average
  const auto& grids = in.calc.leao.grids;
  // The array has 13 slots so it can be indexed by month 1 to 12. Slot 0 stays zero.
  std::array<Decimal, 13> fromIndividuals{};
  int months = 0;
  for (int m = 1; m <= 12; ++m) {
    for (const tax::LeaoGrid& g : grids) fromIndividuals[size_t(m)] += g.at(m, tax::kIncome);
    if (fromIndividuals[size_t(m)] > Decimal()) ++months;
  }
  if (months > 3) {
    const Decimal average = (in.calc.i13(3) + in.calc.i13(4)) / Decimal(months);
    for (int m = 1; m <= 12; ++m)
      if (fromIndividuals[size_t(m)] > average * Decimal(3)) {
        r.mark(10, "", {2, 1, 21, 2});
        break;
      }
  }
  // income from work (companies' and the carnê-leão's) below the cash-book expenses
  const Decimal work = in.calc.i13(1) + in.calc.i13(2) + in.calc.leao.TOTTRABT + in.calc.leao.TOTTRABD;
  if (in.calc.i13(18) > Decimal() && work < in.calc.i13(18)) r.mark(73, "", {2, 1, 21, 2});
  // a final return: income of the carnê-leão after the month of the deed
  const Date deed = in.imp01.date("DataLavra");
  // Only a deed dated in the base year is checked. For example, a deed in month 9 tests months 10
  // to 12 of every grid for income or abroad amounts.
  if (in.finalReturn && !deed.empty() && deed.year() == in.ctx.params.edition->baseYear) {
    bool after = false;
    for (const tax::LeaoGrid& g : grids)
      for (int m = deed.month() + 1; m <= 12; ++m)
        after = after || g.at(m, tax::kIncome) > Decimal() || g.at(m, tax::kAbroad) > Decimal();
    if (after) r.mark(91, "", {2, 0, 21, 0});
  }

  // the estate: executor and partition
  const Record& t = in.imp01;
  const bool overPartition = t.str("Indsobre") == "S";
  // The second executor, suffix "2", is checked only when Indsobre is "S".
  for (const char* x : {"", "2"}) {
    std::string s = x;
    if (!s.empty() && !overPartition) break;
    if (filled(t, "CpfInvent" + s) && !filled(t, "NomInvent" + s)) r.mark(28, "", {5, 1, 57, 1});
  }
  // Everything below concerns only a final return.
  if (!in.finalReturn) return;
  if (t.str("Meeiro") == "S" && !filled(in.imp09, "CPFCONJU")) r.mark(83, " o CPF do meeeiro na tela F6", {5, 0, 57, 0});
  auto blockIncomplete = [&](const std::string& s) {
    // A judicial block needs the dates, process number, court, district and state. Otherwise the
    // notarial deed fields are needed, and UFProces is required in both cases.
    if (t.str("DecJudi" + s) == "S") {
      return t.date("DataParti" + s).empty() || t.date("Datadecis" + s).empty() || !filled(t, "nroProces" + s) ||
             !filled(t, "VaraCivil" + s) || !filled(t, "Comarca" + s) || !filled(t, "UFProces" + s);
    }
    return t.date("DataLavra" + s).empty() || !filled(t, "NomeCarto" + s) || !filled(t, "CnpjCarto" + s) ||
           !filled(t, "MuniCarto" + s) || t.num("Livrcarto" + s).isZero() || t.num("FolhCarto" + s).isZero() ||
           !filled(t, "UFProces" + s);
  };
  bool incomplete = blockIncomplete("");
  // The second block counts only with an over-partition and IndSfim set to "S". Either block being
  // incomplete gives one note 32.
  if (overPartition && t.str("IndSfim") == "S") incomplete = incomplete || blockIncomplete("2");
  if (incomplete) r.mark(32, "", {5, 1, 57, 1});
}

void incomeRows(const Input& in, Recorder& r) {
  const tax::Edition& e = *in.ctx.params.edition;
  // positions of the rows in each list (titular's companies, dependants', accumulated of each)
  int positions[4] = {0, 0, 0, 0};
  Decimal aidTitular, aidDependants;
  for (const Record& row : in.data.records(2)) {
    const std::string kind = row.str("I1_1");
    // Every "D" row counts as a dependant's, as does any row with I1_11 "N". The two flags pick
    // one of four lists and pages: titular 11, dependant 13, accumulated titular 12 and
    // accumulated dependant 14.
    const bool dep = kind == "D" || row.str("I1_11") == "N";
    if (kind != "J" && kind != "D" && kind != "A") continue;
    const bool accumulated = kind == "A";
    const int list = accumulated ? (dep ? 3 : 2) : (dep ? 1 : 0);
    const int record = ++positions[list];
    const std::string word = accumulated ? " Acumulado" : dep ? " (Dep.)" : " (Tit.)";
    const int page = accumulated ? (dep ? 14 : 12) : (dep ? 13 : 11);
    // Non-accumulated dependant rows jump one column further than the same field on the titular
    // page.
    const int shift = !accumulated && dep ? 1 : 0;
    // The payer name is cut to 40 characters and trimmed on the right before going into the notes.
    const std::string payer = trimRight(row.str("I1_2").substr(0, std::min<size_t>(40, row.str("I1_2").size())));
    auto at = [&](int column) { return Jump{1, record, page, column + shift}; };
    auto v = [&](const char* f) { return row.num(f); };

    // Aid is summed by owner. The totals are compared at the end of this function.
    if (trimBlanks(row.str("I1_3")) == kEmergencyAidPayer) (dep ? aidDependants : aidTitular) += v("I1_4");

    if (v("I1_9") > Decimal() && !filled(row, "I1_35")) r.mark(82, word + " Outros isento da - " + payer, at(24));
    if (v("I1_34") > Decimal() && !filled(row, "I1_35")) r.mark(82, word + " Outros Tributado - " + payer, at(24));
    struct Pending {
      const char* field;
      std::string suffix;
      int column;
    } const pending[] = {{"I1_4", " o Rend. Tributado - " + payer, 2},
                         {"I1_15", " o Lucro distribuido - " + payer, 11},
                         {"I1_16", " o rend. do socio - " + payer, 16},
                         {"I1_17", " o rendimento da aposentadoria maior de 65 anos", 12},
                         {"I1_18", " o rendimento da aposentadoria por molestia", 13},
                         {"I1_32", " o Juros capital - " + payer, 27},
                         {"I1_33", " a Particao nos Lucros - " + payer, 28},
                         {"I1_37", " o rend. da Poupanca - " + payer, 14},
                         {"I1_38", " o rend. da Aplicacao - " + payer, 15}};
    // A value of exactly 0.01 is read as a placeholder still to fill, giving note 83 with the
    // field's text.
    for (const auto& p : pending)
      if (v(p.field) == *Decimal::parse("0.01")) r.mark(83, word + p.suffix, at(p.column));
    if (v("I1_4") > Decimal() && v("I1_18") > Decimal())
      r.whole("Nao pode colocar na mesma linha rend. tributavel e aposen. Molestia", at(1));

    struct Named {
      const char* field;
      const char* nameSuffix;
      const char* documentSuffix;
    } const named[] = {{"I1_4", " Pagadora Pessoa Juridica ", "- rendimento Pessoa Juridica"},
                       {"I1_9", " Outros Isento ", nullptr},
                       {"I1_14", " da incorporacao de Reservas", "- Incorporacao do capital"},
                       {"I1_15", " da distribuicao de lucros/Divendos", "- Lucro Real"},
                       {"I1_16", " do socio ou titular da empresa", "- Socio/titular de ME/EPP"},
                       {"I1_17", " da aposentadoria maior 65 anos", "- aposen. maior de 65 anos"},
                       {"I1_18", " da aposentadoria por molestia", "- aposentadoria por molestia"},
                       {"I1_23", " ou nome do doador/Espolio", "- na doacao/heranca recebida"},
                       {"I1_24", " bolsa medico", "- na bolsa de medico residente"},
                       {"I1_29", " Bolsa de Estudo", "- Bolsa de Estudo"},
                       {"I1_30", " Indenizacoes", "- Indenizacoes"},
                       {"I1_31", " Imposto compensado", "- Imposto compensado"},
                       {"I1_32", " Juros capital ", "- Juros capital "},
                       {"I1_33", " Participacao Lucro", "- Participacao Lucro"},
                       {"I1_34", " Outros tributado", "- Outros Tributado"},
                       {"I1_37", " Poupanca ", "- Poupanca "},
                       {"I1_38", " Aplicacao ", "- Aplicacao "}};
    // Any positive named value requires the payer name (note 81), and for every field except I1_9
    // also the document (note 84).
    bool anyValue = false;
    for (const auto& n : named) {
      if (v(n.field) <= Decimal()) continue;
      anyValue = true;
      if (!filled(row, "I1_2")) r.mark(81, n.nameSuffix + word, at(1));
      if (n.documentSuffix && !filled(row, "I1_3")) r.mark(84, word + n.documentSuffix, at(7));
    }
    // A named payer row without any positive named value and with zero I1_5, I1_6 and I1_7 gives
    // note 26.
    if (filled(row, "I1_2") && !anyValue && v("I1_5").isZero() && v("I1_6").isZero() && v("I1_7").isZero())
      r.mark(26, word + " - " + payer, at(1));
    if (v("I1_5") > v("I1_4") && v("I1_18").isZero()) r.mark(14, word, at(4));
    if (dep && !filled(row, "I1_8")) r.mark(45, "", at(1));
    // A distributed profit needs a document at least 18 characters long, which is the length of a
    // formatted CNPJ.
    if (v("I1_15") > Decimal() && trimBlanks(row.str("I1_3")).size() < 18) r.mark(74, "", at(6));
    if (accumulated) {
      const std::string option = row.str("TIPOCR");
      // TIPOCR must be "S" or "N". An "N" also needs a positive I1_21.
      if (option != "S" && option != "N") r.mark(83, " com S ou N o campo AA/EF no acumulado", at(8));
      else if (option == "N" && v("I1_21") <= Decimal()) r.mark(75, "", at(7));
    }
  }
  // The carnê-leão source rows are checked from here, as part of this stage.
  leaoSources(in, r);
  const Decimal limit = e.annual.exemptUpTo;
  const Jump aidAt{2, 1, 21, 1};
  // The titular's aid must be returned when the other taxable lines stay above the exempt limit
  // without it. For example, with a limit of 20.000,00, lines totalling 25.000,00 and aid of
  // 3.000,00 leave 22.000,00, so the note is given.
  if (aidTitular > Decimal() &&
      in.calc.i13(1) + in.calc.i13(3) + in.calc.i13(5) + in.calc.i13(7) - aidTitular > limit)
    r.whole("O auxilio emergencial do titular de R$ " + money(aidTitular) + " deve ser devolvido", aidAt);
  if (aidDependants > Decimal() && in.calc.i13(2) + in.calc.i13(4) + in.calc.i13(6) - aidDependants > limit)
    r.whole("O auxilio emergencial do(s) dependente(s) de R$ " + money(aidDependants) + " deve ser devolvido", aidAt);
}

void dependants(const Input& in, Recorder& r) {
  const tax::Edition& e = *in.ctx.params.edition;
  const int baseYear = e.baseYear;
  const int titularAge = ageInBaseYear(in.imp09.date("NASCIMENTO"), baseYear);
  bool parents = false;
  int record = 0;
  for (const Record& p : in.data.records(3)) {
    ++record;
    const int code = int(p.num("CODIDEPEN").toInt());
    const std::string name = trimRight(p.str("NOMEDEPEN"));
    const std::string cpf = trimBlanks(p.str("CPFDEPEN"));
    auto at = [&](int column) { return Jump{4, record, 41, column}; };
    // Code 100 is skipped here. Codes 98 and 99 only need TIT_DEPE, plus CPFRESPON when it is "D".
    if (code == 100) continue;  // heirs: their shares are checked with the assets
    if (code == 98 || code == 99) {
      const std::string whose = p.str("TIT_DEPE");
      if (whose != "T" && whose != "D") r.mark(83, " se alimentando do Titular ou dependente", at(5));
      else if (whose == "D" && !filled(p, "CPFRESPON")) r.mark(83, " o cpf do alimentando reponsavel", at(5));
      continue;
    }
    if (in.departure && !filled(p, "SAIUJUNT"))
      r.whole("Falta marcar se " + name.substr(0, std::min<size_t>(24, name.size())) + " saiu com o titular", at(7));
    // A blank spouse CPF in record 9 is filled from the code 11 dependant and reported as a
    // change. A different one gives note 92.
    if (code == 11 && !cpf.empty()) {
      const std::string spouse = trimBlanks(in.imp09.str("CPFCONJU"));
      if (spouse.empty()) {
        in.data.single(9)->set("CPFCONJU", cpf);
        r.changed("CPF do cônjuge " + cpf + " copiado do dependente " + name);
      } else if (spouse != cpf) {
        r.mark(92, "", at(5));
      }
    }
    // The codes in this list need no MORAJUNT answer.
    if (code != 11 && code != 21 && code != 22 && code != 24 && code != 25 && code != 31 && code != 41 &&
        !filled(p, "MORAJUNT"))
      r.mark(83, " se o dependente mora junto com titular", at(5));
    if (name.empty()) r.mark(15, "", at(2));
    if (code == 0) r.mark(16, "", at(3));
    const Date birth = p.date("DATADEPEN");
    if (birth.empty()) r.mark(17, "", at(4));
    // An age of -1 means there is no birth date, so every age rule below is skipped.
    const int age = ageInBaseYear(birth, baseYear);
    if (age >= 0) {
      // For example, code 22 at age 20 gives note 55 and at age 26 gives note 56. Code 21 at 23
      // gives note 57.
      if ((code == 22 || code == 25) && age <= 21) r.mark(55, "", at(3));
      if ((code == 21 || code == 24) && age >= 22 && age <= 25) r.mark(57, "", at(3));
      if ((code == 41 && age > 21) || ((code == 22 || code == 25) && age > 25)) r.mark(56, "", at(3));
      // A parent must be at least 10 years older than the titular. For example, a titular of 60
      // and a parent of 68 gives note 85.
      if (code == 31 && titularAge >= 0 && age < titularAge + 10) r.mark(85, "", at(4));
    }
    if (code < 98) {
      // Every dependant reaching here with a code below 98 needs a CPF whatever the age. A CPF
      // that VAL_CPF rejects gives note 29, named by the dependant's name when one exists.
      if (cpf.empty()) {
        r.mark(46, " qualquer idade", at(5));
      } else if (DocCheck c = VAL_CPF(cpf, true); !c.ok) {
        r.mark(29, " " + (name.empty() ? cpf : name), at(5));
      }
    }
    // The NIT is asked for only when the dependant's CPF shows carnê-leão social-security
    // payments.
    if (code < 98 && !cpf.empty() && !filled(p, "NITDEPEN") && paidSocialSecurity(in, cpf))
      r.mark(83, " o NIT/PIS/PASEP do dependente " + cpf, at(6));
    if (code == 31) parents = true;
  }
  const Decimal limit = e.annual.exemptUpTo;
  if (parents && in.calc.i13(2) + in.calc.i13(4) > limit)
    r.whole("O valor maximo permitido para pais e avos como dependente e de R$" + money(limit), {4, 0, 41, 1});
}

}  // namespace tx::entry::pendency
