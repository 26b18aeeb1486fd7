// Pendency check, stages 4 to 6: assets, debts and payments; capital gains and the previous
// year; the identification and the rural activity.
#include <algorithm>
#include <set>

#include "pendency_stages.h"
#include "tx/entry/asset_details.h"
#include "tx/store/text.h"
#include "tx/tax/payment_codes.h"

namespace tx::entry::pendency {
namespace {

namespace pc = tx::tax::payment_codes;

// A negative IMPPGRE counts as a refund. `quotas` needs a positive IMPPGRE and at least one quota,
// so a zero balance is neither a refund nor quotas.
bool refund(const Input& in) { return in.calc.IMPPGRE.isNegative(); }
bool quotas(const Input& in) { return in.calc.IMPPGRE > Decimal() && in.calc.QTD_QUOTA > 0; }
// A TIPOCONTA of 4 is what the checks below treat as pix. Pix skips the bank-name and
// bank-permission checks.
bool pix(const Record& imp09) { return imp09.num("TIPOCONTA") == Decimal(4); }

// Occupations whose work income from individuals must be reported with the payer's CPF.
bool registeredOccupation(std::string_view code) {
  // This is an exact text match on the trimmed CDPRO. Any other spelling of these codes does not
  // count.
  return code == "225" || code == "226" || code == "229" || code == "241" || code == "255";
}

// The item number is shown as integer text, so a field holding 3 gives "3" in the notes.
std::string itemText(const Record& r, const char* field) { return std::to_string(r.num(field).toInt()); }

// The first pass collects the trimmed CPFs of dependants with code below 98, so codes 98, 99 and
// 100 are left out, and remembers whether any of them has code 11. The asset checks then run
// against these.
void assets(const Input& in, Recorder& r) {
  std::set<std::string> dependantCpfs;
  bool spouseDependant = false;
  for (const Record& p : in.data.records(3)) {
    const long long code = p.num("CODIDEPEN").toInt();
    if (code >= 98) continue;
    dependantCpfs.insert(trimBlanks(p.str("CPFDEPEN")));
    if (code == 11) spouseDependant = true;
  }
  // A dependant with a blank CPF still puts "" into the set, so it still makes `hasDependants`
  // true.
  const bool hasDependants = !dependantCpfs.empty();
  bool counted = false;
  Decimal abroadTotal;
  const Decimal cent = *Decimal::parse("0.01");
  auto& list = in.data.tables[4];
  // The loop uses an index because the jump needs the 1-based record number, and the record itself
  // is written to.
  for (size_t i = 0; i < list.size(); ++i) {
    Record& a = list[i];
    const std::string item = itemText(a, "I7_1");
    auto at = [&](int column) { return Jump{5, int(i) + 1, 51, column}; };
    const int code = assetCode(a);
    // This is true when any asset code lies between 1 and 298. The DESPNAO note at the end of this
    // function depends on it.
    if (code >= 1 && code <= 298) counted = true;
    const std::string country = trimBlanks(a.str("I7_8"));
    // A filled country other than 105 with a blank I7_7 is set to "S" and reported as a change.
    // This happens before the abroad sum, so the asset's value is already counted in it.
    if (!country.empty() && country != "105" && trimBlanks(a.str("I7_7")).empty()) {
      a.set("I7_7", std::string("S"));
      r.changed("Bem do item " + item + " marcado como no exterior (país " + country + ")");
    }
    if (a.str("I7_7") == "S") abroadTotal += a.num("I7_4");
    if (code == 0) r.mark(83, " codigo do bem no Item " + item, at(5));
    // This applies only to a final return. The current value I7_4 is zero while the earlier value
    // I7_3 is positive.
    if (in.finalReturn && a.num("I7_4").isZero() && a.num("I7_3") > Decimal()) r.mark(93, " no Item " + item, at(0));
    // The current value must be exactly 0.01 and the earlier value above 0.01. For example, 0,01
    // against 5.000,00 gives the note.
    if (a.num("I7_4") == cent && a.num("I7_3") > cent)
      r.whole("Verifique o valor de R$ 0,01 na Declaracao de Bens - Item " + item, at(4));

    // When `word` is non-empty, the asset gets the attention note asking for that person's CPF.
    // The word is also passed to the completeness check.
    const std::string word = PROC_DEP(a, hasDependants, spouseDependant);
    std::string missingRegister;
    const std::string mark = checkedCompleteness(a, word, &missingRegister);
    if (!missingRegister.empty()) r.whole(missingRegister, at(5));
    // JA_FEZ is rewritten only when the computed mark differs. Any mark other than "S" also adds
    // note 83 for the item.
    if (mark != a.str("JA_FEZ")) a.set("JA_FEZ", mark);
    if (mark != "S") r.mark(83, " informacoes na declaracao de Bens no Item " + item, at(5));

    const std::string owner = trimBlanks(a.str("CPFDEP"));
    // An owner CPF needs at least one dependant, and it must be one of the CPFs collected above.
    if (!owner.empty()) {
      if (!hasDependants)
        r.whole("Bem marcado como do dependente sem existir dependente no item " + item, at(0));
      else if (!dependantCpfs.count(owner))
        r.whole("Bem do dependente com CPF inexistente na lista dos dependentes no item " + item, at(0));
    }
    if (!word.empty()) {
      // This picks the Portuguese article. For example, "FILHA" gives "da FILHA" and any other
      // word gives "do ...".
      const bool feminine = word == "FILHA" || word == "ESPOSA";
      r.whole("Falta colocar o cpf d" + std::string(feminine ? "a " : "o ") + word + " no Item " + item, at(6),
              From::Given, Grade::Attention);
    }
  }

  // the estate: every asset's shares add to 100 % and carry the asset's value
  if (in.finalReturn) {
    bool anyHeir = false;
    const Decimal defaults = defaultSharesTotal(in.data, &anyHeir);
    // The note fires only when some heir exists and the default shares do not total 100. For
    // example, 99.5 prints " (99,50%)".
    if (anyHeir && defaults != Decimal(100)) r.mark(33, " (" + money(defaults) + "%)", {4, 0, 45, 0});
    for (const ShareFinding& f : shareFindings(in.data)) {
      // `f.asset` is an index into the same asset list, so item text and record number come from
      // that asset.
      const std::string item = itemText(list[f.asset], "I7_1");
      const Jump at{5, int(f.asset) + 1, 51, 5};
      if (f.sharesOff) r.mark(30, " do Item " + item + " (" + money(f.total) + "%)", at);
      if (f.valueOff) r.mark(36, " no Item " + item, at);
    }
  }

  // This is a 1-based position in the debt list, used as the jump record on screen 23, page 53.
  int record = 0;
  for (const Record& d : in.data.records(5)) {
    ++record;
    const std::string item = itemText(d, "I8_1");
    if (d.num("I8_5").isZero()) r.mark(83, " codigo da divida no Item " + item, {23, record, 53, 6});
    // The debt fires when its end value I8_4 is below its start value I8_3 but the amount paid in
    // the year, I8_7, is zero.
    if (d.num("I8_4") < d.num("I8_3") && d.num("I8_7").isZero())
      r.mark(83, " a divida total paga no ano - Item " + item, {23, record, 53, 5});
  }

  // Any counted asset with DESPNAO zero gives informational note 24.
  if (counted && in.imp01.num("DESPNAO").isZero()) r.mark(24, "", From::Info, {10, 0, 0, 4});
  // Index 11 of the monthly rates is the twelfth month. The rate must be positive before the
  // division.
  const Decimal december = in.ctx.params.edition->monthlyDollarRates[11];
  // The abroad total is converted at that rate. For example, 600.000,00 at a rate of 5 gives
  // 120000, which is above 99999 and gives note 50.
  if (december > Decimal() && abroadTotal / december > Decimal(99999)) r.mark(50, "", From::Info, {});
}

// `persons` counts every record with code below 100, so codes 98 and 99 count and heirs do not.
// Payment person numbers are checked against this count.
void payments(const Input& in, Recorder& r) {
  int persons = 0;
  for (const Record& p : in.data.records(3))
    if (p.num("CODIDEPEN") < Decimal(100)) ++persons;
  Decimal medical, plans;
  int record = 0;
  for (const Record& p : in.data.records(6)) {
    ++record;
    auto at = [&](int column) { return Jump{4, record, 43, column}; };
    const int code = int(p.num("I6_3").toInt());
    const std::string codeText = " cod. " + std::to_string(code);
    const std::string document = trimBlanks(p.str("I6_2"));
    const Decimal amount = p.num("I6_4"), part = p.num("I6_5");
    const int number = int(p.num("I6_6").toInt());
    if (!filled(p, "I6_1")) r.mark(18, "", at(1));
    // A payment with no document gets note 19 unless its code is in the abroad set.
    if (document.empty() && !pc::kAbroad.contains(code)) r.mark(19, "", at(4));
    // The length tests assume formatted documents: 18 characters for a CNPJ like the one in
    // `kEmergencyAidPayer`, and 14 for a CPF.
    if (!document.empty() && pc::kCnpjOnly.contains(code) && document.size() != 18) r.mark(61, codeText, at(4));
    if (!document.empty() && (pc::kCpfOnly.contains(code) || pc::kWithdrawn.contains(code)) && document.size() != 14)
      r.mark(62, codeText, at(4));
    // a code this edition no longer has is reported; the operator decides what becomes of it
    if (pc::kWithdrawn.contains(code)) r.mark(88, codeText + " R$ " + money(amount), at(2));
    if (code == 0) r.mark(31, "", at(2));
    if (amount.isZero() && part.isZero()) r.mark(27, codeText, at(5));
    // Codes 30 to 34 need a person number from 1 to `persons`. Codes above 38 must have none.
    // Every other code may not exceed `persons`. For example, code 32 with number 3 and two
    // persons gives note 48.
    if (code >= 30 && code <= 34) {
      if (number == 0) r.mark(35, codeText, at(3));
      else if (number > persons) r.mark(48, codeText, at(3));
    } else if (code > 38) {
      if (number != 0) r.mark(77, codeText, at(3));
    } else if (number > persons) {
      r.mark(47, codeText, at(3));
    }
    // Code 80 adds note 80, the ITCMD text when the state is SP, and note 86 from 30.000,00
    // upward. Code 81 adds only note 80.
    if (code == 80) {
      r.mark(80, codeText, at(0));
      if (in.imp09.str("UF") == "SP")
        r.whole("O estado de SP exige a declaracao de ITCMD, mesmo sendo isento", at(0));
      if (amount >= Decimal(30000)) r.mark(86, codeText, at(0));
    }
    if (code == 81) r.mark(80, codeText, at(0));
    // Amounts are summed net of the part in I6_5. For example, 1.000,00 with 200,00 adds 800,00.
    // Codes 9 to 25 go to medical and code 26 to plans.
    if (code >= 9 && code <= 25) medical += amount - part;
    if (code == 26) plans += amount - part;
  }
  if (medical > Decimal(40000)) r.mark(49, "", {4, 0, 43, 0});
  // Note 52 needs both totals above 30.000,00. Note 49 needs medical alone above 40.000,00.
  if (plans > Decimal(30000) && medical > Decimal(30000)) r.mark(52, "", {4, 0, 43, 0});
}

void occupationAndBank(const Input& in, Recorder& r) {
  const Record& reg = in.imp09;
  const Jump id{6, 0, 61, 0};
  const std::string nature = trimBlanks(reg.str("CODAT"));
  // Nature 81 needs both the CPF and the name in CpfInvent and NomInvent.
  if (nature == "81" && (!filled(in.imp01, "CpfInvent") || !filled(in.imp01, "NomInvent")))
    r.mark(58, "", {5, 0, 57, 0});
  // The informational note is 51 for nature 81 and 25 for every other nature.
  if (in.imp01.num("OUTRDES").isZero() && in.calc.DESPADRAO.isZero())
    r.mark(nature == "81" ? 51 : 25, "", From::Info, {10, 0, 0, 0});
  if (in.calc.CARNEINSS > Decimal() && !filled(reg, "NIT_TIT"))
    r.mark(83, " o nro do NIT/PIS/PASEP devido o INSS recolhido na P.Fisica.", id);
  if (refund(in) && reg.num("TIPOCONTA").isZero()) r.whole(" Falta marcar o tipo da conta no banco.", id);
  if (refund(in) && !filled(reg, "BANCO") && !pix(reg)) r.whole(" Falta colocar o banco para a devolucao.", id);
  // the bank of the refund or of the automatic debit must be one the tax authority allows for it
  const std::string bank = trimBlanks(reg.str("BANCO"));
  const bool debit = quotas(in) && reg.str("DEBITAUT") == "S";
  // An empty permit list skips the check. `programBanks` returns one when the bank list cannot be
  // opened.
  if (!bank.empty() && !pix(reg) && !in.ctx.banks.empty() && (debit || refund(in))) {
    auto it = in.ctx.banks.find(bank);
    // A bank missing from the list is not allowed. Debit is tested first, so a debit with a
    // refund-only bank fails even when a refund also exists.
    const bool allowed = it != in.ctx.banks.end() && (debit ? it->second.debit : it->second.deposit);
    if (!allowed)
      r.whole("O Banco " + bank +
                  (debit ? " nao esta autorizado para debito automatico" : " nao esta autorizado para deposito em conta"),
              id);
  }
  // Carnê-leão work income from individuals drives the NIT check for nature 11 and the mode check
  // below.
  const bool workFromIndividuals = in.calc.leao.TOTTRABT > Decimal();
  if (nature == "11" && workFromIndividuals && !filled(reg, "NIT_TIT")) r.mark(83, " o nro do NIT/PIS/PASEP", id);
  const std::string occupation = trimBlanks(reg.str("CDPRO"));
  if (registeredOccupation(occupation)) {
    const long long mode = in.imp01.num("CAL_AUTO").toInt();
    if (workFromIndividuals && (mode == 2 || mode == 4))
      r.whole("Na profissao indicada nao pode usar o modo 2 ou 4 na Pessoa Fisica", {2, 0, 21, 0});
    if (!filled(reg, "REGPROF")) r.mark(83, " o registro profissional", id);
  }
}

}  // namespace

// `assets` runs first and is the only one of the three that writes to the asset records (I7_7 and
// JA_FEZ).
void assetsAndPayments(const Input& in, Recorder& r) {
  assets(in, r);
  occupationAndBank(in, r);
  payments(in, r);
}

void gainsAndPreviousYear(const Input& in, Recorder& r) {
  const Decimal received = in.calc.i3(10);
  if (received > Decimal()) r.mark(79, "", {3, 0, 0, 0});
  if (received >= Decimal(30000)) r.mark(87, "", {3, 0, 0, 0});
  // An amended return needs RECIBOATU. Otherwise, the previous-year columns must match the
  // start-of-year columns: I7_9 against I7_3 for assets, and I8_6 against I8_3 for debts.
  if (in.imp09.str("RETIFICA") == "S") {
    if (!filled(in.imp09, "RECIBOATU")) r.mark(53, "", {6, 0, 61, 0});
  } else {
    Decimal original, start;
    // The comma operator lets each pass add both sums in one statement.
    for (const Record& a : in.data.records(4)) original += a.num("I7_9"), start += a.num("I7_3");
    if (original != start) r.mark(40, "", {5, 1, 51, 1});
    original = start = Decimal();
    for (const Record& d : in.data.records(5)) original += d.num("I8_6"), start += d.num("I8_3");
    if (original != start) r.mark(41, "", {5, 1, 51, 1});
  }
  bool anyGain = false;
  for (const Record& g : in.data.records(7)) {
    const long long kind = g.num("TIPO_BEM").toInt();
    // Kind 4 is skipped entirely, so it never sets `anyGain`.
    if (kind == 4) continue;  // variable income
    anyGain = true;
    const Jump at{9, int(g.num("BEM_NRO").toInt()), 0, 0};
    const std::string n = itemText(g, "BEM_NRO");
    // This builds field names. For example, `month("REC_MES", 3)` gives "REC_MES03" and `month("",
    // 11)` gives "11".
    auto month = [](const char* prefix, int m) { return prefix + std::string(m < 10 ? "0" : "") + std::to_string(m); };
    Decimal got;
    std::string undated;  // months received without the day
    for (int m = 1; m <= 12; ++m) {
      const Decimal v = g.num(month("REC_MES", m));
      got += v;
      // A month with money but no day is listed. For example, months 3 and 7 give "03 07 ".
      if (v > Decimal() && g.num(month("DIA_REC", m)).isZero()) undated += month("", m) + " ";
    }
    // a sale of an earlier year is owed only what was left of it
    const bool earlierSale = g.str("VENDAANT") == "S";
    const bool instalments = g.str("VEN_PRAZO") == "S" || earlierSale;
    // For example, with VAL_ALI at 100.000,00 and 120.000,00 received in a current sale, `got >
    // due` gives note 78.
    const Decimal due = earlierSale ? g.num("VAL_ANTE") : g.num("VAL_ALI");
    if (instalments) {
      if (g.num("VAL_ALI").isZero()) r.mark(83, " o valor da venda no GCAP " + n, at);
      if (got.isZero()) r.whole("Venda parcelada no GCAP " + n + " sem valor recebido?", at);
      if (!undated.empty()) r.whole("No GCAP " + n + " falta o dia de recebimento no(s) mes(es) " + undated, at);
    }
    if (got > due) r.mark(78, " (GCAP " + n + ")", at);
    const bool specified = filled(g, "ESPC_BEM");
    // Kind 1 needs the specification and the full property address. Kind 2 needs only the
    // specification. Kind 3 needs the specification and, unless sold in an earlier year, a
    // CUS_ATUAL.
    if (kind == 1) {
      if (!specified) r.mark(60, "", at);
      if (!filled(g, "ENDEIMO") || !filled(g, "CEPIMO") || !filled(g, "MUNICIMO")) r.mark(20, "", at);
    } else if (kind == 2 && !specified) {
      r.mark(63, "", at);
    } else if (kind == 3) {
      if (!specified) r.mark(64, "", at);
      if (!earlierSale && g.num("CUS_ATUAL").isZero()) r.mark(23, "", at);
    }
  }
  if (in.calc.i4(2) > Decimal() && !anyGain) r.mark(6, "", {3, 0, 0, 0});
}

void identification(const Input& in, Recorder& r) {
  const Record& reg = in.imp09;
  const Jump id{6, 0, 61, 1};
  const bool abroad = reg.str("EXTERIOR") == "S";
  const std::string inBrazil = reg.str("EBRASIL"), outside = reg.str("EXTERIOR");
  // Both flags are read from their own fields, so a record with neither set to "S" gets note 83.
  if (inBrazil != "S" && outside != "S") r.mark(83, " se o Declarante esta no Brasil ou Exterior", id);
  if (abroad) {
    if (!filled(reg, "PROCBRASIL")) r.mark(83, " o cpf do procurador no Brasil", id);
    if (!filled(reg, "CODPAIS")) r.mark(83, " o País do contribuinte", id);
    if (!filled(reg, "CODEMB")) r.mark(83, " a embaixada no País", id);
  } else {
    // a resident abroad has no CEP or state here: only a resident's address is checked
    if (!filled(reg, "ENDERECO") || !filled(reg, "CEP") || !filled(reg, "MUNICIPIO") || !filled(reg, "UF"))
      r.mark(21, "", id);
    if (!filled(reg, "CODMUNI")) r.mark(34, "", id);
  }
  // TITULO is demanded only outside a final return.
  if (!in.finalReturn && !filled(reg, "TITULO")) r.mark(8, "", id);
  if (quotas(in) && !filled(reg, "DEBITAUT")) r.mark(83, " se deseja ou nao debito automatico", From::Info, id);
  if (in.calc.SALDO.isNegative()) r.mark(22, "", {10, 0, 0, 0});
  // CANOANTER is appended after "20" to form the year shown in the note.
  if (!filled(reg, "RECIBOANT")) r.mark(54, " 20" + in.ctx.CANOANTER, id);
  if (filled(reg, "TELCELU") && !filled(reg, "EMAIL")) r.mark(83, " o email (opcional)", From::Info, id);
  const bool debit = quotas(in) && reg.str("DEBITAUT") == "S";
  // Refund wins the purpose text when both a refund and a debit hold. Pix skips all three account
  // fields.
  if ((refund(in) || debit) && !pix(reg)) {
    const std::string purpose = refund(in) ? " para a Devolucao" : " para o Debito automatico";
    if (!filled(reg, "BANCO")) r.mark(83, " o Nome do Banco" + purpose, id);
    if (!filled(reg, "AGENCIA")) r.mark(83, " o Nome da Agencia" + purpose, id);
    if (!filled(reg, "CONTACO")) r.mark(83, " o Nro da Conta" + purpose, id);
  }

  // Without TEMRURAL set to "S", the rural records are never read.
  if (reg.str("TEMRURAL") != "S") return;
  int record = 0, properties = 0;
  for (const Record& p : in.data.records(16)) {
    ++record;
    // A record with ATV_BRASIL "N" keeps its place in the numbering but does not count as a
    // property.
    if (p.str("ATV_BRASIL") == "N") continue;
    ++properties;
    auto at = [&](int column) { return Jump{12, record, 121, column}; };
    if (!filled(p, "I2R_01")) r.mark(66, "", at(4));
    if (p.num("I2R_02").isZero()) r.mark(67, "", at(6));
    if (!filled(p, "I2R_03")) r.mark(68, "", at(7));
    if (p.num("I2R_04").isZero()) r.mark(69, "", at(2));
    if (p.num("I2R_05").isZero()) r.mark(70, "", at(6));
    if (!filled(p, "I2R_06")) r.mark(71, "", at(5));
    if (p.num("I2R_07").isZero()) r.mark(72, "", at(1));
    const Decimal share = p.num("I2R_04");
    // A share strictly between 0 and 100 means other participants exist, so CPF_NOME must be
    // filled.
    if (share > Decimal() && share < Decimal(100) && trimBlanks(p.str("CPF_NOME")).empty())
      r.whole("Necessario colocar pelo menos um cpf e nome do participante", at(9));
  }
  // Having no Brazilian property, including when every record is marked "N", gives note 65.
  if (properties == 0) r.mark(65, "", {12, 0, 121, 0});
}

}  // namespace tx::entry::pendency
