// CONV_DECL and CONV_NOVOS: one declaration file of the official program made into a whole
// return in memory, record type by record type.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "declaration_rural.h"
#include "tx/entry/blank_return.h"
#include "tx/exchange/import_return.h"
#include "tx/exchange/value_forms.h"
#include "tx/store/codepage.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"
#include "declaration_gains_reader.h"
#include "import_fields.h"
#include "import_monthly.h"

namespace tx::exchange {
namespace {

// The 2022 edition's base year, exercise and education cap drive the year checks, age limits and
// caps below, so changing the edition moves every one of those thresholds together.
const tax::Edition& edition() { return tax::edition2022(); }

}  // namespace

namespace detail {

// The record now being read (problem sink, line number, type). put(Decimal) uses it to say where a
// value that does not fit came from. run sets it before each record and clears it at the end, and
// buildImportedReturn clears it again. Being thread_local, conversions on separate threads each
// see their own.
thread_local Reading reading;

// Text cut to its field's width: the official program's fields are sometimes wider than ours.
void put(Record& r, std::string_view field, const std::string& text) {
  // A record with no layout, or a field its layout lacks, is skipped silently, so an unknown field
  // name costs nothing but also writes nothing.
  const Layout* l = r.layout();
  int i = l ? l->find(field) : -1;
  if (i < 0) return;
  const FieldDef& f = l->fields[size_t(i)];
  std::string v = trimRight(text);
  // Width is counted in UTF-8 characters, but the cut is made in CP850, where each character is
  // one byte, and then turned back into UTF-8. That way a multi-byte character is never split. For
  // example, width 3 turns "ABCDE" into "ABC".
  if (f.type == FieldType::Character && utf8Length(v) > size_t(f.width))
    v = trimRight(cp850ToUtf8(utf8ToCp850(v).substr(0, size_t(f.width))));
  r.set(field, v);
}

// A value that fitsField rejects is reported with the current record's line and type and is not
// stored, so the field keeps whatever it held before: a blank default, or the value of a reused
// old record.
void put(Record& r, std::string_view field, Decimal v) {
  const Layout* l = r.layout();
  int i = l ? l->find(field) : -1;
  if (i < 0) return;
  std::string why;
  if (!fitsField(l->fields[size_t(i)], v, &why)) {
    if (reading.sink) reading.sink->add(reading.line, "registro " + reading.type + ": " + why);
    return;
  }
  r.set(field, v);
}
// Dates go straight to the record, with no layout lookup or width check.
void put(Record& r, std::string_view field, Date v) { r.set(field, v); }
// Blank text stays empty. Otherwise only the digits are kept and passed to documentMask, so
// "123.456.789-09" and "12345678909" end up written the same way.
void putDoc(Record& r, std::string_view field, const std::string& text) {
  std::string d = trimBlanks(text);
  put(r, field, d.empty() ? d : documentMask(digitsOf(d)));
}
std::string yesNo(bool b) { return b ? "S" : "N"; }
// One hundredth of kOne's units, that is 0.01. Previous-year files write it where a record is kept
// but its amount is not carried into the new year.
Decimal cent() { return Decimal::fromUnits(Decimal::kOne / 100); }
// Pads one digit with a leading zero: 7 becomes "07" and 12 stays "12". This builds month field
// names such as REC_MES07 and the two-digit DDD.
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace detail

namespace {

using namespace detail;

// Everything one conversion keeps between records.
class Converter {
 public:
  // The rural reader gets the dollar rate from the helper if there is one. Without the helper it
  // gets a zero Decimal.
  Converter(const ImportRequest& q, ImportResult& out)
      : q_(q), out_(out), f_(*q.file),
        rural_(out.data, *q.file, q.helpers.dollarRate ? q.helpers.dollarRate() : Decimal()) {}

  void run();

 private:
  // Both accessors dereference single() without checking it. run creates one record in tables 9
  // and 1 before any record is read, so they must not be called earlier.
  Record& reg() { return *out_.data.single(9); }
  Record& totals() { return *out_.data.single(1); }
  bool current() const { return out_.currentExercise; }
  // Only the first call for a table clears the records that came from the existing return. Later
  // calls keep what this conversion added. For example, records "26", "34" and "90" all call
  // replaceTable(6): the first one clears the table and the rest append.
  void replaceTable(int n) {
    if (replaced_.insert(n).second) out_.data.tables[n].clear();
  }
  Record& add(int n) { return out_.data.add(n); }
  // With no ask helper this returns false, so an over-age dependant whose removal would be asked
  // about is kept.
  bool ask(const std::vector<std::string>& lines) { return q_.helpers.ask && q_.helpers.ask(lines); }
  void tell(const std::vector<std::string>& lines) {
    if (q_.helpers.tell) q_.helpers.tell(lines);
  }

  void identification(const FixedLine& l);
  void income(const FixedLine& b, bool titular);
  void person(const FixedLine& b);
  void payment(const FixedLine& b);
  void recipient(const FixedLine& b);
  void asset(const FixedLine& b);
  void debt(const FixedLine& b);
  void variableIncome(const FixedLine& b);
  void funds(const FixedLine& b);
  void monthlyIndividual(const FixedLine& b);
  void workIndividual(const FixedLine& b);
  void accumulated(const FixedLine& b, bool titular);
  void byPayer(const FixedLine& b, const std::string& type);
  void finishPeople();
  void finishVariable();
  void writeMonthly();
  void assetExpenses();

  const ImportRequest& q_;
  ImportResult& out_;
  const DeclarationFile& f_;
  std::set<int> replaced_;
  // Positions start at 1 and count only the dependants kept, so a removed dependant shifts the
  // later ones down and has no entry here.
  std::map<long long, int> dependantPosition_;  // number in the file -> NRODEPEN
  int dependants_ = 0;
  std::vector<Record> oldAssets_, oldDebts_;
  // The next old asset or debt record to reuse, in file order.
  size_t assetIndex_ = 0, debtIndex_ = 0;
  // The item counters grow only after a record with a value. The sequence numbers grow by 10 per
  // record: 1, 11, 21, and so on.
  int assetItem_ = 1, assetSeq_ = 1, debtItem_ = 1, debtSeq_ = 1;
  bool assetPrevValue_ = true, debtPrevValue_ = true;
  // Variable income: person -> kind ("1" common, "2" day trade, "3" funds) -> line -> months.
  std::map<std::string, std::map<std::string, std::map<int, std::array<Decimal, 12>>>> variable_;
  bool sawVariable_ = false, sawFunds_ = false;
  // Income from individuals by month: person -> column -> months.
  std::map<std::string, std::array<std::array<Decimal, 12>, 6>> monthly_;
  bool sawMonthly_ = false;
  // Filled in parallel with heirNames_ by "58". A "59" record picks its heir by 1-based position
  // in these vectors, not by the stored number.
  std::vector<std::pair<long long, std::string>> heirs_;  // number, CPF/CNPJ + name
  std::vector<std::string> heirNames_;
  detail::RuralRecords rural_;  // "50" ... "57"
};

// Each field comes from a fixed column range of the "16" record. Some fields depend on whether the
// file is of the current exercise or the one before.
void Converter::identification(const FixedLine& l) {
  Record& r = reg();
  put(r, "CPF", f_.header.cpf);
  put(r, "NOMECONTR", l.text(14, 66));
  for (auto [field, from, to] : {std::tuple{"TIPOEND", 74, 88}, {"ENDERECO", 89, 125}, {"NUMERO", 129, 134},
                                 {"COMPLEM", 135, 155}, {"BAIRRO", 156, 174}, {"CEP", 175, 182},
                                 {"CODMUNI", 184, 187}, {"MUNICIPIO", 188, 217}, {"CODEMB", 230, 232},
                                 {"CODPAIS", 233, 235}, {"EMAIL", 236, 325}, {"NIT_TIT", 326, 336},
                                 {"CPFCONJU", 337, 347}, {"TITULO", 369, 381}, {"CDPRO", 382, 384},
                                 {"CODAT", 385, 386}, {"BANCO", 404, 406}, {"AGENCIA", 407, 410},
                                 {"REGPROF", 466, 485}, {"DDDFAX", 486, 487}, {"TELCELU", 488, 496}})
    put(r, field, l.text(from, to));
  const std::string uf = l.text(228, 229);
  put(r, "UF", uf);
  // The state code "EX" marks a taxpayer living abroad, and the two flags are set as opposites.
  put(r, "EBRASIL", yesNo(uf != "EX"));
  put(r, "EXTERIOR", yesNo(uf == "EX"));
  long long ddd = l.number(348, 351);
  // Only the last two digits of the DDD are kept: 0011 becomes "11". Zero writes an empty string.
  put(r, "DDDTEL", ddd ? two(int(ddd % 100)) : std::string());
  put(r, "NASCIMENTO", l.date(361, 368));
  if (q_.helpers.occupation) put(r, "OCUPACAO", q_.helpers.occupation(l.text(382, 384)));
  if (q_.helpers.nature) put(r, "DESCRAT", q_.helpers.nature(l.text(385, 386)));
  put(r, "QTD_QUOTA", Decimal(l.number(387, 387)));
  // The file's flag is inverted here: 'S' gives "N", and anything else gives "S".
  put(r, "USAPADRAO", l.flag(388) == 'S' ? "N" : "S");
  // A previous-year file resets RETIFICA, NOVOEND and E_INVALIDO to "N" instead of copying them.
  put(r, "RETIFICA", current() ? l.text(389, 389) : "N");
  put(r, "NOVOEND", current() ? l.text(391, 391) : "N");
  put(r, "E_INVALIDO", current() ? l.text(411, 411) : "N");
  put(r, "DEBITAUT", l.text(428, 428));
  // In PreFilled mode, RECIBOANT comes from this record. The receipt block below skips PreFilled,
  // so this value stands.
  if (q_.mode == ImportMode::PreFilled) put(r, "RECIBOANT", l.receipt(444, 453));
  if (current()) {
    // Flag 'E' or 'S' marks the final or the leaving declaration. run may later overwrite both
    // totals flags, depending on the header kind and on records "30", "38" and "39".
    const char type = l.flag(454);
    if (type == 'E') put(totals(), "DECFINAL", "S");
    if (type == 'S') put(totals(), "DECSAIDA", "S");
    put(r, "PROCBRASIL", l.text(455, 465));
  } else {
    put(r, "PROCBRASIL", "");
  }
  long long phone = l.number(498, 508);
  put(r, "TELEFO", phone ? std::to_string(phone) : std::string());
  long long accountType = l.number(509, 509);
  put(r, "TIPOCONTA", Decimal(accountType));
  std::string account = trimBlanks(l.raw(510, 520));
  // For bank "104" the account text is kept as written. For any other bank it is read as a number
  // and right-aligned in 13 characters. For example, "00000012345" becomes 8 spaces followed by
  // "12345". Zero gives an empty account.
  if (l.text(404, 406) != "104") {
    std::string digits = std::to_string(l.number(510, 520));
    account = digits == "0" ? std::string() : std::string(13 - std::min<size_t>(13, digits.size()), ' ') + digits;
  }
  // The check digit is appended only to an account that is not blank.
  if (!trimBlanks(account).empty()) account += l.text(426, 426);
  put(r, "CONTACO", account);
  // The receipts of the header.
  if (current()) {
    if (q_.mode != ImportMode::PreFilled) {
      // The header's receipt wins. The record's own receipt is used only when the header has none.
      put(r, "NRORECIBO", f_.header.receipt.empty() ? trimBlanks(l.raw(392, 403)) : f_.header.receipt);
      put(r, "RECIBOATU", f_.header.receiptRectified);
      put(r, "RECIBOANT", f_.header.receiptPrevious);
    }
  } else {
    // In a previous-year file, that year's receipt becomes the previous receipt of the new return.
    put(r, "RECIBOANT", f_.header.receipt);
  }
}

// s shifts every column by the 11 characters of the dependant's CPF. For example, a "32" record's
// payer document is read from 23 to 36 instead of 12 to 25.
void Converter::income(const FixedLine& b, bool titular) {
  // "21" titular (payer at 12), "32" dependant (CPF at 12, payer at 23).
  const int s = titular ? 0 : 11;
  Record& r = add(2);
  put(r, "I1_1", titular ? "J" : "D");
  put(r, "I1_11", yesNo(titular));
  if (!titular) put(r, "I1_8", b.text(12, 22));
  putDoc(r, "I1_3", b.text(12 + s, 25 + s));
  put(r, "I1_2", b.text(26 + s, 85 + s));
  // A previous-year file keeps the payer and name but records only 0.01 as the amount.
  if (!current()) {
    put(r, "I1_4", cent());
    return;
  }
  put(r, "I1_4", b.amount(86 + s, 98 + s));
  put(r, "I1_6", b.amount(99 + s, 111 + s));
  put(r, "I1_7", b.amount(112 + s, 124 + s));
  put(r, "I1_5", b.amount(125 + s, 137 + s));
  put(r, "DT_LC", b.date(138 + s, 145 + s));
  // PreFilled imports leave I1_39 zero.
  put(r, "I1_39", q_.mode == ImportMode::PreFilled ? Decimal() : b.amount(146 + s, 158 + s));
}

// The first "25" clears the dependants of the existing return. The age checks use only the birth
// year against the base year. Codes 21 and 24 born before base-22 are asked about, and removed
// when the user agrees. Code 41 before base-22 and codes 22 and 25 before base-25 are removed
// after a notice. For example, with base year 2021, code 21 born in 1998 is asked about, since
// 1998 < 1999.
void Converter::person(const FixedLine& b) {
  replaceTable(3);
  const long long number = b.number(12, 16);
  const int code = int(b.number(17, 18));
  const std::string name = b.text(19, 59);
  const Date born = b.date(79, 86);
  const int base = edition().baseYear;
  if (!born.empty()) {
    if ((code == 21 || code == 24) && born.year() < base - 22) {
      if (ask({"Dependente:  " + name, "O dependente completou 22 anos. A menos que ele seja  ",
               "incapacitado física ou mentalmente não pode permanecer",
               "mais como dependente. Retira-o da relação?        "}))
        return;
    } else if (code == 41 && born.year() < base - 22) {
      tell({"Dependente:" + name, "O menor pobre completou 22 anos e não pode ficar",
            "como dependente. Ele ser  retirado da relação. "});
      return;
    } else if ((code == 22 || code == 25) && born.year() < base - 25) {
      tell({"Dependente:" + name, "O dependente completou 25 anos e não pode ficar",
            "como dependente. Ele será  retirado da relação."});
      return;
    }
  }
  Record& r = add(3);
  // The position counts only the dependants kept. Payments with kind 'D' look up their position
  // here.
  dependantPosition_[number] = ++dependants_;
  put(r, "NRODEPEN", Decimal(dependants_));
  put(r, "CODIDEPEN", Decimal(code));
  put(r, "NOMEDEPEN", name);
  put(r, "DATADEPEN", born);
  put(r, "CPFDEPEN", b.text(87, 97));
  put(r, "SAIUJUNT", yesNo(b.flag(98) == '1'));
  put(r, "NITDEPEN", b.text(99, 109));
  if (current()) {
    put(r, "MORAJUNT", yesNo(b.flag(110) == '1'));
    put(r, "EMAIL_DEPE", b.text(111, 150));
    put(r, "TEL_DEPEN", b.text(201, 211));
  }
}

void Converter::payment(const FixedLine& b) {
  replaceTable(6);
  Record& r = add(6);
  const int code = int(b.number(12, 13));
  put(r, "I6_3", Decimal(code));
  const long long number = b.number(14, 18);
  putDoc(r, "I6_2", b.text(19, 32));
  put(r, "I6_1", b.text(33, 82));
  const char kind = b.flag(144);
  long long link = 0;
  // 'D' links the payment to the dependant's position, or to 0 when that dependant was removed or
  // is unknown. 'A' stores the number plus 50, which finishPeople later turns into an alimony
  // recipient's position.
  if (kind == 'D') {
    auto it = dependantPosition_.find(number);
    link = it == dependantPosition_.end() ? 0 : it->second;
  } else if (kind == 'A') {
    link = number + 50;  // resolved by the alimony recipients ("35")
  }
  put(r, "I6_6", Decimal(link));
  if (current()) {
    Decimal value = b.amount(104, 116);
    put(r, "I6_4", value);
    Decimal second = b.amount(117, 129);
    // For codes 1 and 2 the second value becomes the part above the education cap, replacing the
    // file's own value. For example, if the cap were 3000, a value of 5000 gives 2000. Code 37
    // instead reads its second value from other columns.
    if ((code == 1 || code == 2) && value > edition().educationCap) second = value - edition().educationCap;
    if (code == 37) second = b.amount(130, 142);
    put(r, "I6_5", second);
    put(r, "I6_9", b.text(145, 394));
  }
}

// The number is offset by the count of dependants kept so far, so recipients follow the
// dependants. finishPeople makes the same sum with the final count. The two agree only when every
// "25" comes before the "35" records.
void Converter::recipient(const FixedLine& b) {
  replaceTable(3);
  Record& r = add(3);
  const long long number = b.number(13, 17);
  // Flag '0' gives code 99 and anything else 98. Both are at least 98, which finishPeople
  // requires.
  put(r, "CODIDEPEN", Decimal(b.flag(12) == '0' ? 99 : 98));
  put(r, "NRODEPEN", Decimal(number + dependants_));
  put(r, "NOMEDEPEN", b.text(18, 57));
  put(r, "DATADEPEN", b.date(78, 85));
  put(r, "CPFDEPEN", b.text(86, 96));
  if (current()) put(r, "CPFRESPON", b.text(97, 107));
}

// Must run after every "25", "26" and "35" has been read, because it uses the final dependant
// count.
void Converter::finishPeople() {
  // Payments linked to an alimony recipient take the recipient's position and name.
  auto& people = out_.data.tables[3];
  for (Record& p : out_.data.tables[6]) {
    long long link = p.num("I6_6").toInt();
    if (link <= 50) continue;
    // For example, alimony recipient number 2 with 3 dependants kept: the link is 52, and the
    // position wanted is 2 + 3 = 5, the NRODEPEN recipient() gave that record.
    const long long wanted = link - 50 + dependants_;
    for (const Record& person : people)
      if (person.num("NRODEPEN").toInt() == wanted && person.num("CODIDEPEN").toInt() >= 98) {
        put(p, "I6_6", Decimal(wanted));
        put(p, "I6_1", person.str("NOMEDEPEN"));
        link = 0;
        break;
      }
    if (link > 50) put(p, "I6_6", Decimal());  // no such recipient: linked to the taxpayer
  }
}

// The first "27" saves the existing assets for reuse and empties the table.
void Converter::asset(const FixedLine& b) {
  if (replaced_.insert(4).second) {
    oldAssets_ = out_.data.tables[4];
    out_.data.tables[4].clear();
  }
  Decimal before = b.amount(530, 542), now = b.amount(543, 555);
  const int oldCode = int(b.number(12, 13));
  // A previous-year asset with no current value is dropped. Otherwise last year's closing value
  // becomes the opening value. Codes 41 to 50 and 61 to 79 then get 0.01 as their closing value.
  if (!current()) {
    if (now.isZero()) return;  // not carried into the new year
    before = now;
    if ((oldCode >= 41 && oldCode <= 50) || (oldCode >= 61 && oldCode <= 79)) now = cent();
  }
  // A current file keeps what else the office wrote on the asset records it replaces.
  Record r = current() && assetIndex_ < oldAssets_.size() ? oldAssets_[assetIndex_++] : Record(layoutFor(4));
  put(r, "CPF", f_.header.cpf);
  const bool hasValue = !before.isZero() || !now.isZero();
  // A record that follows one without a value gets item 0. Trace with values on records A and C
  // only: A gets item 1 (counter becomes 2), B gets item 2, and C gets item 0 (counter becomes 3).
  const int item = assetPrevValue_ ? assetItem_ : 0;
  if (hasValue) ++assetItem_;
  assetPrevValue_ = hasValue;
  put(r, "I7_0", Decimal(assetSeq_));
  assetSeq_ += 10;
  put(r, "I7_1", Decimal(item));
  // Records with item 0 get no code or group. assetExpenses skips records whose CODB is blank.
  if (item) {
    if (current()) {
      put(r, "CODB", b.text(12, 13));
      put(r, "GRPO", b.text(1099, 1100));
      r.set("FLAG2", b.flag(1101) != '0');
    } else {
      put(r, "I7_5", Decimal(oldCode));
    }
  }
  put(r, "I7_7", b.flag(14) == '0' ? "" : "S");
  const std::string country = b.text(15, 17);
  put(r, "I7_8", country == "000" ? std::string() : country);
  put(r, "I7_2", b.text(18, 529));
  put(r, "I7_3", before);
  put(r, "I7_4", now);
  put(r, "I7_9", before);
  for (auto [field, from, to] :
       {std::tuple{"ENDEIMO", 556, 595}, {"NUMIMO", 596, 601}, {"COMPIMO", 602, 631}, {"BAIRIMO", 642, 671},
        {"CEPIMO", 682, 689}, {"UFIMO", 691, 692}, {"MUNICIMO", 697, 726}, {"MATRICU", 738, 777},
        {"LIVRORG", 778, 817}, {"CARTORIO", 830, 859}, {"REG_NIRF", 923, 930}, {"RENAVAM", 931, 941},
        {"REG_AVI", 961, 990}, {"REG_BAR", 991, 1020}, {"AGENCBAN", 1021, 1024}, {"DVBAN", 1038, 1039},
        {"REG_IPTU", 1054, 1073}, {"NROBANCO", 1084, 1086}})
    put(r, field, b.text(from, to));
  put(r, "REGISTRO", yesNo(b.flag(737) == '1'));
  // The area is scaled to one decimal place.
  put(r, "AREAIMO", b.scaled(820, 828, 1));
  put(r, "UNIDADE", yesNo(b.flag(829) == '0'));
  put(r, "I7_6", Decimal(b.number(890, 894)));
  put(r, "DATA_IMO", b.date(895, 902));
  // The account number sits in different columns for the two years.
  put(r, "CONTABAN", current() ? b.text(1102, 1121) : b.text(1025, 1037));
  putDoc(r, "CPF_CNPJ", b.text(1040, 1053));
  // The dependant's CPF is kept only when flag 1087 is 'D'.
  put(r, "CPFDEP", b.flag(1087) == 'D' ? b.text(1088, 1098) : std::string());
  if (q_.helpers.bankName) {
    // A bank name from the helper replaces the text read into REG_AVI just above. An empty answer
    // leaves that text as it was.
    std::string bank = q_.helpers.bankName(b.text(1084, 1086), digitsOf(b.text(1040, 1053)));
    if (!bank.empty()) put(r, "REG_AVI", bank);
  }
  out_.data.tables[4].push_back(std::move(r));
}

// Follows asset(): same table swap, record reuse, item numbering and sequence. A previous-year
// debt carries only its closing value, as both balances, with the amount paid set to zero.
void Converter::debt(const FixedLine& b) {
  if (replaced_.insert(5).second) {
    oldDebts_ = out_.data.tables[5];
    out_.data.tables[5].clear();
  }
  Decimal before = b.amount(526, 538), now = b.amount(539, 551), paid = b.amount(552, 564);
  if (!current()) {
    if (now.isZero()) return;
    before = now;
    paid = Decimal();
  }
  Record r = current() && debtIndex_ < oldDebts_.size() ? oldDebts_[debtIndex_++] : Record(layoutFor(5));
  put(r, "CPF", f_.header.cpf);
  const bool hasValue = !before.isZero() || !now.isZero();
  const int item = debtPrevValue_ ? debtItem_ : 0;
  if (hasValue) ++debtItem_;
  debtPrevValue_ = hasValue;
  put(r, "I8_0", Decimal(debtSeq_));
  debtSeq_ += 10;
  put(r, "I8_1", Decimal(item));
  put(r, "I8_5", Decimal(b.number(12, 13)));
  put(r, "I8_2", b.text(14, 525));
  put(r, "I8_3", before);
  put(r, "I8_4", now);
  put(r, "I8_7", paid);
  out_.data.tables[5].push_back(std::move(r));
}

// sawVariable_ is set even when the month is invalid, so finishVariable still erases the worksheet
// lines of kinds 1 and 2 from the existing return.
void Converter::variableIncome(const FixedLine& b) {
  sawVariable_ = true;
  const int month = int(b.number(12, 13));
  // An empty key stands for the titular. Otherwise the key is the dependant's CPF.
  const std::string who = b.flag(618) == 'S' ? b.text(619, 629) : std::string();
  if (month < 1 || month > 12) {
    f_.problems->add(b.number(), "registro 40: mês inválido");
    return;
  }
  auto& person = variable_[who];
  // Only positive December values are kept, at index 0 of the carried line -15 for each kind.
  if (!current()) {
    // Only December's carried results go into the new year, as January's line 15.
    if (month != 12) return;
    Decimal common = b.amount(391, 403), dayTrade = b.amount(404, 416);
    if (common > Decimal()) person["1"][-15][0] = common;
    if (dayTrade > Decimal()) person["2"][-15][0] = dayTrade;
    return;
  }
  const int m = month - 1;
  for (int line = 1; line <= 13; ++line) {
    person["1"][line][m] = b.amount(14 + (line - 1) * 13, 26 + (line - 1) * 13);
    person["2"][line][m] = b.amount(183 + (line - 1) * 13, 195 + (line - 1) * 13);
  }
  person["2"][14][m] = b.amount(352, 364);
  person["1"][14][m] = b.amount(365, 377);
  person["1"][15][m] = b.amount(378, 390);
  if (month == 1) {
    // Values carried from the previous year, held apart (negative keys) from the month lines.
    person["1"][-15][0] = b.amount(391, 403);
    person["2"][-15][0] = b.amount(404, 416);
    person["2"][-22][0] = b.amount(417, 429);
    person["1"][-25][0] = b.amount(592, 604);
  }
}

void Converter::funds(const FixedLine& b) {
  sawFunds_ = true;
  const int month = int(b.number(12, 13));
  const std::string who = b.flag(95) == 'S' ? b.text(96, 106) : std::string();
  if (month < 1 || month > 12) {
    f_.problems->add(b.number(), "registro 42: mês inválido");
    return;
  }
  auto& person = variable_[who]["3"];
  const Decimal carried = b.amount(27, 39);
  if (!current()) {
    if (month == 12 && carried > Decimal()) person[2][0] = carried;
    return;
  }
  person[1][month - 1] = b.amount(14, 26);
  person[6][month - 1] = b.amount(82, 94);
  if (month == 1 && carried > Decimal()) person[2][0] = carried;
}

void Converter::finishVariable() {
  // When neither "40" nor "42" was read, the existing worksheet is left alone.
  if (!sawVariable_ && !sawFunds_) return;
  // The taxpayer's worksheet lines of the kinds read are replaced.
  auto& gains = out_.data.tables[7];
  // Only lines with TIPO_BEM 4 are removed. Kind "3" is removed when funds were read, and kinds
  // "1" and "2" when variable income was read.
  std::erase_if(gains, [&](const Record& r) {
    if (r.num("TIPO_BEM").toInt() != 4) return false;
    const std::string k = r.str("DAY_TRADE");
    return k == "3" ? sawFunds_ : sawVariable_;
  });
  for (const auto& [who, kinds] : variable_)
    for (const auto& [kind, lines] : kinds)
      for (const auto& [line, months] : lines) {
        // Lines with every month zero are not written.
        if (std::all_of(months.begin(), months.end(), [](Decimal d) { return d.isZero(); })) continue;
        int number = line;
        if (line < 0) number = -line;  // the carried values: lines 15, 22, 25
        else if (kind == "1" && line == 14) number = 28;
        else if (kind == "1" && line == 15) number = 24;
        else if (kind == "2" && line == 14) number = 22;
        Record& r = add(7);
        put(r, "TIPO_BEM", Decimal(4));
        put(r, "DAY_TRADE", kind);
        put(r, "RVAR_NRO", Decimal(number));
        put(r, "CPF_DEPE", who);
        for (int m = 0; m < 12; ++m) put(r, "REC_MES" + two(m + 1), months[size_t(m)]);
      }
}

// Previous-year files are ignored here. A second record for the same person and month overwrites
// the first.
void Converter::monthlyIndividual(const FixedLine& b) {
  if (!current()) return;
  sawMonthly_ = true;
  const std::string who = b.flag(12) == 'S' ? b.text(13, 23) : std::string();
  const int month = int(b.number(24, 25));
  if (month < 1 || month > 12) {
    f_.problems->add(b.number(), "registro 22: mês inválido");
    return;
  }
  auto& cols = monthly_[who];
  const int m = month - 1;
  cols[0][m] = b.amount(39, 51);
  cols[1][m] = b.amount(52, 64);
  // The file's order of columns is not the order of kDeclarationColumns. Columns 78 to 90 go into
  // column 2, and 65 to 77 into column 3.
  cols[2][m] = b.amount(78, 90);
  cols[3][m] = b.amount(65, 77);
  cols[4][m] = b.amount(117, 129);
  cols[5][m] = b.amount(143, 155);
}

void Converter::writeMonthly() {
  if (!sawMonthly_) return;
  // Runs only when some "22" was read. It then sets the automatic calculation flags and writes
  // each person's columns through writeMonthlyIncome.
  put(totals(), "CAL_AUTO", Decimal(1));
  totals().set("SO_REC", true);
  for (const auto& [who, cols] : monthly_)
    detail::writeMonthlyIncome(out_.data, who, detail::kDeclarationColumns, cols, edition().baseYear);
}

// The non-deductible expenses of the assets whose code has one: a month's share is 1/120 of the
// current value.
void Converter::assetExpenses() {
  // Without the helper, table 10 is neither cleared nor filled. The helper looks up by group
  // followed by code.
  if (!q_.helpers.assetExpense) return;
  replaceTable(10);
  Decimal monthly;
  for (const Record& a : out_.data.records(4)) {
    const std::string code = trimBlanks(a.str("CODB"));
    const std::string text = q_.helpers.assetExpense(trimBlanks(a.str("GRPO")) + code);
    if (code.empty() || text.empty()) continue;
    // For example, a current value of 12000 gives 100.00 a month. Values under 0.60 round to zero,
    // and the loop skips those.
    const Decimal value = (a.num("I7_4") / Decimal(120)).round(2);
    if (value.isZero()) continue;  // a continuation line or an asset no longer held
    Record& e = add(10);
    // The expense code is the digits of CODB. Without any digits it is 0.
    put(e, "CODDESP", Decimal(std::stoll(digitsOf(code).empty() ? "0" : digitsOf(code))));
    put(e, "DESCDESP", text);
    put(e, "DESCRITEM", a.str("I7_2"));
    put(e, "VALODESP", value);
    monthly += value;
  }
  // The yearly total is twelve times the sum of the monthly shares: one asset at 100.00 gives
  // 1200.00.
  put(totals(), "DESPNAO", monthly * Decimal(12));
}

// Previous-year files are ignored. The payment is dated the first day of its month in the base
// year. The month is checked first, so Date::ymd gets a valid date.
void Converter::workIndividual(const FixedLine& b) {
  if (!current()) return;
  const std::string who = b.text(12, 22);
  const int month = int(b.number(23, 24));
  if (month < 1 || month > 12) {
    f_.problems->add(b.number(), "registro 49: mês inválido");
    return;
  }
  detail::addWorkIncome(out_.data, who, *Date::ymd(edition().baseYear, month, 1), b.text(25, 35), b.text(36, 46),
                        b.amount(47, 59));
}

// "45" is the titular and "47" a dependant, with columns shifted by 11. Previous-year files are
// ignored.
void Converter::accumulated(const FixedLine& b, bool titular) {
  if (!current()) return;
  const int s = titular ? 0 : 11;
  Record& r = add(2);
  put(r, "I1_1", "A");
  put(r, "I1_11", yesNo(titular));
  if (!titular) put(r, "I1_8", b.text(14, 24));
  putDoc(r, "I1_3", b.text(14 + s, 27 + s));
  put(r, "I1_2", b.text(28 + s, 87 + s));
  put(r, "I1_4", b.amount(88 + s, 100 + s));
  put(r, "I1_6", b.amount(101 + s, 113 + s));
  put(r, "I1_12", b.amount(114 + s, 126 + s));
  put(r, "I1_5", b.amount(127 + s, 139 + s));
  put(r, "I1_36", b.text(140 + s, 141 + s));
  // Flag '0' gives "S", and anything else gives "N".
  put(r, "TIPOCR", b.flag(148 + s) == '0' ? "S" : "N");
  put(r, "I1_21", b.scaled(149 + s, 152 + s, 1));
  put(r, "I1_20", b.amount(153 + s, 165 + s));
  put(r, "I1_17", b.amount(166 + s, 178 + s));
  put(r, "I1_25", b.amount(179 + s, 191 + s));
  put(r, "I1_42", b.amount(192 + s, 204 + s));
}

// Exempt and exclusively taxed income by payer ("84", "85", "88"): the value goes to the income
// record of the same payer and kind, or a new one.
void Converter::byPayer(const FixedLine& b, const std::string& rec) {
  const bool titular = b.flag(12) == 'T';
  const std::string kind = titular ? "J" : "D";
  const std::string dep = b.text(13, 23);
  const int type = int(b.number(24, 27));
  const std::string payer = documentMask(digitsOf(b.text(28, 41)));
  const std::string name = b.text(42, 101);
  auto& income = out_.data.tables[2];
  // Searches income records of the same kind and payer, and for a dependant the same dependant
  // CPF. A titular record matches whatever I1_8 holds. With firstEmpty false the search stops at
  // the first match: if that field is filled, a new record is added. With firstEmpty true it keeps
  // looking for any match whose field is empty. For example, two "84" type 1 records for one
  // payer: the first fills I1_29, and the second gets a new record.
  auto target = [&](const char* field, bool firstEmpty) -> Record& {
    for (Record& r : income)
      if (r.str("I1_1") == kind && r.str("I1_3") == payer && (titular || r.str("I1_8") == dep)) {
        const bool filled = r.layout()->fields[size_t(r.layout()->find(field))].type == FieldType::Numeric
                                ? !r.num(field).isZero()
                                : !trimBlanks(r.str(field)).empty();
        if (!filled) return r;
        if (!firstEmpty) break;
      }
    Record& r = add(2);
    put(r, "I1_1", kind);
    put(r, "I1_11", yesNo(titular));
    put(r, "I1_8", titular ? std::string() : dep);
    put(r, "I1_3", payer);
    put(r, "I1_2", name);
    return r;
  };
  // For a previous year, only 0.01 goes into I1_18.
  if (rec == "85") {
    Record& r = target("I1_18", false);
    if (!current()) {
      put(r, "I1_18", cent());
      return;
    }
    put(r, "I1_18", b.amount(102, 114));
    put(r, "I1_7", b.amount(115, 127));
    put(r, "I1_5", b.amount(128, 140));
    put(r, "I1_39", b.amount(141, 153));
    put(r, "I1_6", b.amount(154, 166));
    return;
  }
  // Previous-year values become 0.01.
  const Decimal value = current() ? b.amount(102, 114) : cent();
  if (rec == "84") {
    // Types not in this table are dropped. Previous-year types 4, 14 and 16 are dropped as well.
    static const std::map<int, const char*> fields = {{1, "I1_29"},  {2, "I1_24"},  {4, "I1_30"},  {9, "I1_15"},
                                                      {10, "I1_17"}, {12, "I1_37"}, {13, "I1_16"}, {14, "I1_23"},
                                                      {16, "I1_31"}, {17, "I1_13"}, {18, "I1_14"}};
    auto it = fields.find(type);
    if (it == fields.end()) return;
    if (!current() && (type == 4 || type == 14 || type == 16)) return;
    Record& r = target(it->second, false);
    put(r, it->second, value);
    // Type 10 also carries a second amount, but only for the current year.
    if (type == 10 && current()) put(r, "I1_43", b.amount(115, 127));
    return;
  }
  // "88"
  const char* field = type == 6 ? "I1_38" : type == 10 ? "I1_32" : type == 11 ? "I1_33" : nullptr;
  if (!field) return;
  Record& r = target(field, type == 6);
  put(r, field, value);
}

void Converter::run() {
  const DeclarationHeader& h = f_.header;
  const int exercise = edition().exercise;
  // PreFilled is always the current exercise. Otherwise the header year must be the exercise or
  // the one before. For example, if the exercise were 2022, a 2021 file is the previous year, and
  // a 2020 file is refused with no data built.
  if (q_.mode == ImportMode::PreFilled) {
    out_.currentExercise = true;
  } else if (h.year == exercise) {
    out_.currentExercise = true;
  } else if (h.year == exercise - 1) {
    out_.currentExercise = false;
  } else {
    out_.refusal = "Declaração do exercício " + std::to_string(h.year) + ": só são importados os exercícios " +
                   std::to_string(exercise - 1) + " e " + std::to_string(exercise);
    return;
  }
  // An existing return blocks a previous-year import, so the new year's data is never overwritten
  // by last year's.
  const bool existed = q_.existing && q_.existing->single(9);
  if (existed && !out_.currentExercise) {
    out_.refusal = "Já existe a declaração deste contribuinte: não é substituída pela do ano anterior";
    return;
  }
  // A current import starts from a copy of the existing return. Tables that no record of the file
  // touches keep their data, and replaceTable empties the others one by one.
  out_.data = existed ? *q_.existing : ReturnData{};
  out_.data.cpf = h.cpf;
  // Makes sure tables 9 and 1 each hold a record before reg() and totals() are used. Blank ones
  // get the CPF, and the totals record also gets INDALERTA 10 and SO_REC.
  for (int n : {9, 1})
    if (!out_.data.single(n)) {
      out_.data.tables[n].clear();
      out_.data.tables[n].push_back(entry::blankRecord(n, *q_.clock));
      put(out_.data.tables[n][0], "CPF", h.cpf);
      if (n == 1) {
        put(out_.data.tables[n][0], "INDALERTA", Decimal(10));
        out_.data.tables[n][0].set("SO_REC", true);
      }
    }
  // The first record is always read as the identification. A later "16" is reported as repeated.
  const FixedLine& id = f_.records.front();
  reading = {f_.problems.get(), id.number(), "16"};
  identification(id);
  Record& r = reg();
  put(r, "TEMRURAL", "N");
  put(r, "IMPRE", "");
  put(r, "ORDEM", Decimal());
  // ESTATUS becomes 1 when it is zero, or always for a previous-year file, whose usage fields and
  // I9_4/I9_5 are also reset.
  if (r.num("ESTATUS").isZero() || !out_.currentExercise) put(r, "ESTATUS", Decimal(1));
  if (!out_.currentExercise)
    for (const char* f : {"TEM_USO", "TAM_USO", "I9_2", "I9_3"}) put(r, f, Decimal());
  if (!out_.currentExercise) {
    put(r, "I9_4", "N");
    put(r, "I9_5", "N");
  }
  // The header kind overrides the flags set from "16". Records "30", "38" and "39" read later
  // override both.
  if (h.kind == "ESPL") {
    put(totals(), "DECFINAL", "S");
    put(totals(), "DECSAIDA", "N");
  } else if (h.kind == "SAID") {
    put(totals(), "DECFINAL", "N");
    put(totals(), "DECSAIDA", "S");
  }
  // Done before the loop, so byPayer and the other income records only ever match records built
  // from this file.
  replaceTable(2);  // every income record is read again from the file

  detail::GainsReader gains(out_.data, h.cpf, current(), edition().baseYear, *f_.problems);
  bool ended = false;
  // Index 0 was read as the identification.
  for (size_t i = 1; i < f_.records.size(); ++i) {
    const FixedLine& line = f_.records[i];
    const std::string type = line.type();
    reading = {f_.problems.get(), line.number(), type};
    const FixedLine b = line.body();
    // T9 only marks that the file is complete. Records after it are still read.
    if (type == "T9") {
      ended = true;
      continue;
    }
    if (type == "16") {
      f_.problems->add(line.number(), "registro 16 repetido");
      continue;
    }
    // "17" and "19" both write I13_31 and I13_33, so whichever comes later wins.
    if (type == "17" && current()) {
      put(totals(), "I13_31", b.amount(12, 24));
      put(totals(), "I13_33", b.amount(77, 89));
    } else if (type == "19" && current()) {
      putDoc(r, "CGCPAGADOR", b.text(12, 25));
      put(totals(), "I13_32", b.amount(26, 38));
      put(totals(), "I13_31", b.amount(39, 51));
      put(totals(), "I13_33", b.amount(52, 64));
    } else if (type == "21") {
      income(b, true);
    } else if (type == "32") {
      income(b, false);
    } else if (type == "22") {
      monthlyIndividual(b);
    } else if (type == "23" && current()) {
      // The code at 14 to 15 picks the totals field. Codes not listed are ignored.
      static const std::map<std::string, const char*> fields = {
          {"03", "I3_02"},     {"05", "I3_04GCPV"}, {"06", "I3_04UNIC"}, {"07", "I3_04REDU"},
          {"08", "I3_04EXTR"}, {"23", "I3_21"},     {"24", "I3_22"},     {"25", "I3_23"}};
      auto it = fields.find(b.text(14, 15));
      Decimal v = b.amount(16, 28);
      if (it != fields.end()) put(totals(), it->second, v);
    } else if (type == "25") {
      person(b);
    } else if (type == "26") {
      payment(b);
    } else if (type == "27") {
      asset(b);
    } else if (type == "28") {
      debt(b);
    } else if (type == "30") {
      put(totals(), "CPFINVENT", b.text(12, 22));
      put(totals(), "NOMINVENT", b.text(23, 62));
      if (current()) put(totals(), "INDSOBRE", b.flag(152) == '0' ? "N" : "S");
      put(totals(), "DECFINAL", "N");
      put(totals(), "DECSAIDA", "N");
    } else if (type == "34" && current()) {
      replaceTable(6);
      Record& p = add(6);
      put(p, "I6_3", Decimal(98));
      putDoc(p, "I6_2", b.text(12, 25));
      put(p, "I6_1", b.text(26, 75));
      put(p, "I6_4", b.amount(86, 98));
    } else if (type == "35") {
      recipient(b);
    } else if (type == "38") {
      Record& t = totals();
      put(t, "ANOOBITO", Decimal(b.number(12, 15)));
      put(t, "CPFINVENT", b.text(27, 37));
      put(t, "NOMINVENT", b.text(38, 77));
      put(t, "INDSOBRE", b.flag(166) == '0' ? "N" : "S");
      put(t, "DECJUDI", yesNo(b.flag(168) == 'J'));
      put(t, "NROPROCES", b.text(169, 193));
      put(t, "VARACIVIL", b.text(194, 197));
      put(t, "COMARCA", b.text(198, 227));
      put(t, "DATAPARTI", b.date(228, 235));
      put(t, "DATADECIS", b.date(236, 243));
      putDoc(t, "CNPJCARTO", b.text(246, 259));
      put(t, "NOMECARTO", b.text(260, 319));
      put(t, "LIVRCARTO", Decimal(b.number(320, 326)));
      put(t, "FOLHCARTO", Decimal(b.number(327, 333)));
      put(t, "MUNICARTO", b.text(334, 373));
      put(t, "UFPROCES", b.text(374, 375));
      put(t, "DATALAVRA", b.date(376, 383));
      const bool second = b.flag(384) == '1';
      put(t, "MORTE2", yesNo(second));
      put(t, "INVCONJ", yesNo(second && b.flag(456) == '1'));
      put(t, "MEEIRO", yesNo(b.flag(455) == '1'));
      if (current()) put(t, "INDSFIM", yesNo(b.flag(445) == '1'));
      put(t, "DECFINAL", "S");
      put(t, "DECSAIDA", "N");
    } else if (type == "39") {
      Record& t = totals();
      put(t, "CPFINVENT", b.text(12, 22));
      put(t, "NOMINVENT", b.text(23, 82));
      put(t, "ENDINVENT", b.text(83, 152));
      put(t, "DATASAIDA", b.date(163, 170));
      put(t, "DATADECIS", b.date(171, 178));
      put(t, "DECFINAL", "N");
      put(t, "DECSAIDA", "S");
    } else if (type == "40") {
      variableIncome(b);
    } else if (type == "42") {
      funds(b);
    } else if (type == "45") {
      accumulated(b, true);
    } else if (type == "47") {
      accumulated(b, false);
    } else if (type == "49") {
      workIndividual(b);
    } else if ((type == "80" || type == "81") && current()) {
      const bool titular = type == "80";
      const int s = titular ? 0 : 11;
      Record& p = add(2);
      put(p, "I1_1", titular ? "J" : "D");
      put(p, "I1_11", yesNo(titular));
      if (!titular) put(p, "I1_8", b.text(12, 22));
      putDoc(p, "I1_3", b.text(12 + s, 25 + s));
      put(p, "I1_2", b.text(26 + s, 65 + s));
      put(p, "I1_19", b.amount(86 + s, 98 + s));
      put(p, "I1_20", b.amount(99 + s, 111 + s));
    } else if (type == "84" || type == "85" || type == "88") {
      byPayer(b, type);
    } else if ((type == "86" || type == "89") && current()) {
      const bool titular = b.flag(12) == 'T';
      Record& p = add(2);
      put(p, "I1_1", titular ? "J" : "D");
      put(p, "I1_11", yesNo(titular));
      if (!titular) put(p, "I1_8", b.text(13, 23));
      putDoc(p, "I1_3", b.text(28, 41));
      put(p, "I1_2", b.text(42, 101));
      put(p, type == "86" ? "I1_9" : "I1_34", b.amount(102, 114));
      put(p, "I1_35", b.text(115, 164));
    } else if (type == "83" && current()) {
      const int t = int(b.number(24, 27));
      const char* field = t == 19 ? "I1_26" : t == 20 ? "I1_27" : t == 21 ? "I1_28" : nullptr;
      const char* name = t == 19   ? "Meacao do divorcio"
                         : t == 20 ? "Ganho na Bolsa menos 20 mil no mes"
                                   : "Ganho no ouro menos 20 mil no mes";
      const Decimal v = b.amount(28, 40);
      // An unknown type skips the record.
      if (!field) continue;
      const bool titular = b.flag(12) == 'T';
      Record& p = add(2);
      put(p, "I1_1", titular ? "J" : "D");
      put(p, "I1_11", yesNo(titular));
      if (!titular) put(p, "I1_8", b.text(13, 23));
      put(p, "I1_2", name);
      put(p, field, v);
    } else if (type == "87" && current()) {
      const int t = int(b.number(12, 15));
      const Decimal first = b.amount(16, 28), second = b.amount(29, 41);
      const char* pair[2] = {nullptr, nullptr};
      if (t == 5) pair[0] = "I3_04GCPV", pair[1] = "I3_04GCPVC";
      if (t == 6) pair[0] = "I3_04UNIC", pair[1] = "I3_04UNICC";
      if (t == 7) pair[0] = "I3_04REDU", pair[1] = "I3_04REDUC";
      if (pair[0]) {
        put(totals(), pair[0], first);
        put(totals(), pair[1], second);
      }
    } else if ((type == "90" || type == "91" || type == "92") && current()) {
      replaceTable(6);
      Record& p = add(6);
      if (type == "90") {
        const int code = int(b.number(12, 13));
        // Code 99 is stored as 49.
        put(p, "I6_3", Decimal(code == 99 ? 49 : code));
        putDoc(p, "I6_2", b.text(14, 27));
        put(p, "I6_1", b.text(28, 77));
        put(p, "I6_4", b.amount(88, 100));
        put(p, "I6_5", b.amount(101, 113));
      } else {
        // "91" gets code 39 and "92" code 49. The description depends on the flag: state ('E'),
        // national ('N'), or else the city and state.
        const std::string base = type == "91" ? "ECA" : "Idoso";
        const char kind = b.flag(12);
        const std::string uf = b.text(13, 14), city = b.text(15, 54);
        put(p, "I6_3", Decimal(type == "91" ? 39 : 49));
        put(p, "I6_1", kind == 'E'   ? base + " Estadual - " + uf
                       : kind == 'N' ? base + " Nacional "
                                     : base + " " + city + " - " + uf);
        put(p, "I6_4", b.amount(55, 67));
        putDoc(p, "I6_2", b.text(68, 81));
      }
    } else if (rural_.read(type, line, current())) {
    } else if (type == "58" && current()) {
      heirs_.push_back({b.number(12, 16), documentMask(digitsOf(b.text(77, 90)))});
      heirNames_.push_back(b.text(17, 57));
    } else if (type == "59" && current()) {
      replaceTable(20);
      Record& p = add(20);
      put(p, "REFEREN", Decimal(b.number(12, 16)));
      const long long heir = b.number(17, 21);
      // The heir number is used as a 1-based position among the "58" records read so far. If it is
      // out of range, the name and CPF stay unset.
      if (heir >= 1 && size_t(heir) <= heirs_.size()) {
        put(p, "NOMEDEPEN", heirNames_[size_t(heir - 1)]);
        put(p, "CPFHERDE", heirs_[size_t(heir - 1)].second);
      }
      put(p, "NRODEPEN", Decimal(heir));
      // The percentage is scaled to two decimal places.
      put(p, "PERCENT", b.scaled(22, 26, 2));
    } else if (detail::GainsReader::handles(type)) {
      gains.read(type, b);
    } else if (!(type.size() == 2 && std::isalnum(static_cast<unsigned char>(type[0])) &&
                 std::isalnum(static_cast<unsigned char>(type[1])))) {
      f_.problems->add(line.number(), "tipo de registro desconhecido");
    }
  }
  if (!heirs_.empty()) {
    // The heirs (code 100) replace the taxpayer's earlier heirs.
    auto& people = out_.data.tables[3];
    // Only code 100 records are replaced. Dependants and recipients stay.
    std::erase_if(people, [](const Record& p) { return p.num("CODIDEPEN").toInt() == 100; });
    for (size_t k = 0; k < heirs_.size(); ++k) {
      Record& p = add(3);
      put(p, "CODIDEPEN", Decimal(100));
      put(p, "NRODEPEN", Decimal(heirs_[k].first));
      put(p, "NOMEDEPEN", heirNames_[k]);
      put(p, "CPFHERDE", heirs_[k].second);
    }
  }
  reading = {f_.problems.get(), 0, "final"};
  rural_.finish();
  // finishPeople needs the final dependant count. assetExpenses needs table 4 complete, so it
  // comes after every asset has been read.
  finishPeople();
  gains.finish();
  finishVariable();
  writeMonthly();
  assetExpenses();
  reading = {};
  // A file without T9 is still converted. The missing record is only reported.
  if (!ended) f_.problems->add(0, "arquivo incompleto: falta o registro final T9");
  // Only when income records exist does a zero ESTATUS become 1.
  if (out_.data.tables.count(2) && !out_.data.tables[2].empty() && current()) {
    // Work income from individuals leaves a register in status 0 at 1.
    if (reg().num("ESTATUS").isZero()) put(reg(), "ESTATUS", Decimal(1));
  }
  // The receipt is applied last, so its delivery date and rectification count override what the
  // file gave.
  if (current() && q_.receipt) applyReceipt(*q_.receipt, exercise, out_.data);
}

}  // namespace

ImportResult buildImportedReturn(const ImportRequest& q) {
  ImportResult out;
  const DeclarationFile& f = *q.file;
  // A file or receipt that failed to load gives only a problem, with no data.
  if (!f.ok()) {
    out.problem = f.problem();
    return out;
  }
  if (q.receipt && !q.receipt->ok()) {
    out.problem = q.receipt->problem();
    return out;
  }
  // Rural mode builds its result through importRuralOnly instead of the converter.
  if (q.mode == ImportMode::Rural) {
    detail::importRuralOnly(q, out);
  } else {
    Converter c(q, out);
    c.run();
  }
  reading = {};
  // When any problem was recorded, out.problem is set, but the data built is still returned.
  if (f.problems->first) out.problem = f.problem();
  return out;
}

void applyReceipt(const ReceiptFile& receipt, int exercise, ReturnData& data, bool lookup) {
  Record* reg = data.single(9);
  // Without a register record, nothing is changed.
  if (!reg) return;
  if (!receipt.delivered.empty()) reg->set("DENTREGA", receipt.delivered);
  if (receipt.hasStatus) {
    // RETIFICA becomes "S" when there are rectifications and an empty string when there are none.
    reg->set("RETIFICA", std::string(receipt.rectifications > 0 ? "S" : ""));
    reg->set("NRETIF", Decimal(receipt.rectifications));
  }
  auto& notes = data.tables[11];
  for (const std::string& note : receiptNotes(receipt, exercise, lookup)) {
    // A note already stored with CODERR 0 and the same trimmed text is not added again, so
    // applying the same receipt twice adds no duplicates.
    bool there = std::any_of(notes.begin(), notes.end(), [&](const Record& n) {
      return n.num("CODERR").isZero() && trimRight(n.str("OBSERV")) == trimRight(note);
    });
    if (there) continue;
    Record& n = data.add(11);
    n.set("OBSERV", trimRight(note));
    n.set("CODERR", Decimal());
  }
}

}  // namespace tx::exchange
