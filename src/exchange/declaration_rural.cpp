// CONV_RURAL: the rural activity of a declaration file of the official program ("50" properties,
// "51" monthly totals, "52" result, "53" herd, "54" assets, "55" debts, "56" results abroad,
// "57" partners) into the rural tables of the return being built.
#include "declaration_rural.h"

#include "tx/entry/blank_return.h"
#include "tx/exchange/value_forms.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::exchange::detail {
namespace {

bool brazilRecord(const Record& r) { return r.str("ATV_BRASIL") != "N"; }
// Text cut to `width` characters.
std::string cut(const std::string& text, int width) {
  return utf8Length(text) > size_t(width) ? cp850ToUtf8(utf8ToCp850(text).substr(0, size_t(width))) : text;
}
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
// The herd kinds of the file (1 cattle ... 5 others) as the activity record names them.
const char* const kHerdKinds[5] = {"B", "S", "C", "A", "V1"};

}  // namespace

RuralRecords::RuralRecords(ReturnData& data, const DeclarationFile& file, Decimal dollarRate)
    : data_(data), file_(file), dollarRate_(dollarRate) {}

void RuralRecords::clearOnce(int table) {
  if (cleared_.insert(table).second) data_.tables[table].clear();
}

// A value into its field; a number that does not fit is reported with the record's line and the
// value is left out (the file is then refused whole).
void RuralRecords::set(Record& r, const char* field, Value v, const FixedLine& b) {
  const Layout* l = r.layout();
  const int i = l ? l->find(field) : -1;
  if (i < 0) return;
  const FieldDef& f = l->fields[size_t(i)];
  if (auto* text = std::get_if<std::string>(&v)) {
    *text = trimRight(*text);
    if (f.type == FieldType::Character) *text = trimRight(cut(*text, f.width));
  }
  std::string why;
  if (!fitsField(f, v, &why)) {
    file_.problems->add(b.number(), "registro " + std::string(b.type()) + ": " + why);
    return;
  }
  r.set(field, std::move(v));
}

Record& RuralRecords::activity(bool brazil, bool current) {
  if (current) clearOnce(15);
  for (Record& r : data_.tables[15])
    if (brazilRecord(r) == brazil) return r;
  Record& r = data_.add(15);
  r.set("CPF", file_.header.cpf);
  r.set("ATV_BRASIL", std::string(brazil ? "S" : "N"));
  return r;
}

bool RuralRecords::read(const std::string& type, const FixedLine& line, bool current) {
  if (type.size() != 2 || type[0] != '5' || type[1] < '0' || type[1] > '7') return false;
  any_ = true;
  const FixedLine b = line.body();
  switch (type[1]) {
    case '0': property(b, current); break;
    case '1': if (current) months(b); break;
    case '2': result(b, current); break;
    case '3': herd(b, current); break;
    case '4': asset(b, current); break;
    case '5': debt(b, current); break;
    case '6': abroad(b); break;
    case '7': partner(b); break;
  }
  return true;
}

void RuralRecords::property(const FixedLine& b, bool current) {
  clearOnce(16);
  const bool brazil = b.flag(12) == '0';
  Record& r = data_.add(16);
  r.set("CPF", file_.header.cpf);
  r.set("ATV_BRASIL", std::string(brazil ? "S" : "N"));
  if (current) {
    set(r, "I2R_00", Decimal(b.number(162, 166)), b);
    set(r, "I2R_03", b.text(154, 161), b);
  } else {
    set(r, "I2R_00", Decimal(++propertyCode_[brazil]), b);
    set(r, "I2R_03", b.text(13, 20), b);
  }
  set(r, "I2R_01", b.text(21, 80), b);
  set(r, "I2R_06", b.text(81, 135), b);
  set(r, "I2R_02", b.scaled(136, 145, 1), b);
  set(r, "I2R_04", b.scaled(146, 150, 2), b);
  set(r, "I2R_05", Decimal(b.number(151, 151)), b);
  set(r, "I2R_07", Decimal(b.number(152, 153)), b);
  propertyOrder_.push_back(data_.tables[16].size() - 1);
  // The activity abroad shows only on a return marked with it, whichever year the file is.
  if (!brazil)
    if (Record* reg = data_.single(9)) reg->set("ZEB_EXTER", std::string("S"));
}

void RuralRecords::months(const FixedLine& b) {
  const long long month = b.number(13, 14);
  if (month < 1 || month > 12) {
    file_.problems->add(b.number(), "registro 51: mês inválido");
    return;
  }
  bool had = false;
  for (const Record& r : data_.tables[15]) had = had || (cleared_.count(15) && brazilRecord(r));
  Record& r = activity(true, true);
  if (!had) r.set("SO_TOTAL", true);
  set(r, ("I3_" + two(int(month)) + "OD").c_str(), b.amount(15, 27), b);
  set(r, ("I3_" + two(int(month)) + "OR").c_str(), b.amount(28, 40), b);
}

void RuralRecords::result(const FixedLine& b, bool current) {
  const bool brazil = b.flag(12) == '0';
  Record& r = activity(brazil, current);
  if (current) {
    set(r, "I4R_04", b.amount(52, 64), b);
    set(r, "I5_09", b.amount(117, 129), b);
    set(r, "I5_10", b.amount(130, 142), b);
  } else {
    set(r, "I4R_04", b.amount(104, 116), b);
    set(r, "I5_09", Decimal(), b);
    set(r, "I5_10", b.amount(117, 129), b);
  }
  r.set(brazil ? "OPT_20" : "OPT_20E", std::string(b.flag(169) == '1' ? "S" : "N"));
}

void RuralRecords::herd(const FixedLine& b, bool current) {
  const bool brazil = b.flag(12) == '0';
  const long long kind = b.number(13, 13);
  if (kind < 1 || kind > 5) {
    file_.problems->add(b.number(), "registro 53: espécie do rebanho inválida");
    return;
  }
  Record& r = activity(brazil, current);
  const std::string k = kHerdKinds[kind - 1];
  Decimal moves[5];
  for (int m = 0; m < 5; ++m) moves[m] = b.amount(14 + 10 * m, 23 + 10 * m);
  if (!current) {
    // Carried into the new year: what was left at the end of the base year is the initial stock.
    moves[0] = moves[0] + moves[1] + moves[2] - moves[3] - moves[4];
    for (int m = 1; m < 5; ++m) moves[m] = Decimal();
  }
  for (int m = 0; m < 5; ++m) set(r, ("I7_" + std::to_string(m + 1) + k).c_str(), moves[m], b);
  if (kind == 5) r.set("I7_V1", std::string("OUTROS"));
}

void RuralRecords::asset(const FixedLine& b, bool current) {
  clearOnce(17);
  Record& r = data_.add(17);
  r.set("CPF", file_.header.cpf);
  r.set("ATV_BRASIL", std::string(b.flag(12) == '0' ? "S" : "N"));
  set(r, "I8R_0", Decimal(assetLine_ += 10), b);
  set(r, "ITEM", Decimal(++assetItem_), b);
  set(r, "I8R_3", b.text(13, 15), b);
  set(r, "CODIGO", Decimal(b.number(16, 17)), b);
  set(r, "I8R_1", b.text(18, 529), b);
  if (current) {
    set(r, "I8R_2", b.amount(530, 542), b);
    set(r, "I8R_5", b.amount(543, 555), b);
  } else {
    // Last year's value at its end is the value at the end of the year before this one.
    set(r, "I8R_2", b.amount(543, 555), b);
  }
}

void RuralRecords::debt(const FixedLine& b, bool current) {
  clearOnce(18);
  const bool brazil = b.flag(12) == '0';
  const Decimal first = b.amount(525, 537), second = b.amount(538, 550), paid = b.amount(551, 563);
  if (!current && second <= Decimal()) return;  // settled last year: not carried
  Record& r = data_.add(18);
  r.set("CPF", file_.header.cpf);
  r.set("ATV_BRASIL", std::string(brazil ? "S" : "N"));
  set(r, "I9R_0", Decimal(debtLine_[brazil] += 10), b);
  set(r, "ITEM", Decimal(++debtItem_[brazil]), b);
  set(r, "I9R_1", b.text(13, 524), b);
  if (current) {
    set(r, "I9R_2", first, b);
    set(r, "I9R_3", second, b);
    set(r, "I9R_4", paid, b);
  } else {
    set(r, "I9R_2", second, b);
  }
}

void RuralRecords::abroad(const FixedLine& b) {
  Record* target = nullptr;
  for (Record& p : data_.tables[16])
    if (!brazilRecord(p) && trimBlanks(p.str("CODPAIS")).empty()) {
      target = &p;
      break;
    }
  if (!target) {
    // A result without its property keeps its figures in a property of its own.
    target = &data_.add(16);
    target->set("CPF", file_.header.cpf);
    target->set("ATV_BRASIL", std::string("N"));
    if (Record* reg = data_.single(9)) reg->set("ZEB_EXTER", std::string("S"));
  }
  Record& r = *target;
  const Decimal receipts = b.amount(15, 27), reais = b.amount(41, 53), dollars = b.amount(54, 66);
  set(r, "CODPAIS", b.text(12, 14), b);
  set(r, "RECEXT", receipts, b);
  set(r, "DESEXT", b.amount(28, 40), b);
  set(r, "RESUS", dollars, b);
  // A result of zero dollars gives no rate (never a division by zero).
  const Decimal rate = dollars.isZero() ? Decimal() : (reais / dollars).round(2);
  set(r, "VALUSE", rate, b);
  const Decimal us = rate.isZero() ? Decimal() : (receipts * tax::edition2022().simplifiedRate / rate).round(2);
  set(r, "OPC20US", us, b);
  set(r, "OPC20RS", (us * dollarRate_).round(2), b);
}

void RuralRecords::partner(const FixedLine& b) {
  std::string doc = digitsOf(b.text(12, 25));
  if (doc.empty()) doc = "00000000000";
  const std::string name = trimBlanks(CONVCAR(b.text(26, 85)));
  const long long reference = b.number(87, 91);
  // A partner of a property the file does not have is left out.
  if (reference < 1 || size_t(reference) > propertyOrder_.size()) return;
  partners_[propertyOrder_[size_t(reference - 1)]] += documentMask(doc) + "," + name + ",";
}

void RuralRecords::finish() {
  auto& properties = data_.tables[16];
  for (const auto& [at, pairs] : partners_)
    if (at < properties.size()) {
      Record& p = properties[at];
      const FieldDef& f = p.layout()->fields[size_t(p.layout()->find("CPF_NOME"))];
      p.set("CPF_NOME", cut(pairs, f.width));
    }
  if (!any_) return;
  if (Record* reg = data_.single(9)) {
    reg->set("TEMRURAL", std::string("S"));
    reg->set("ATV_BRASIL", std::string("S"));
  }
}

void importRuralOnly(const ImportRequest& q, ImportResult& out) {
  const DeclarationFile& f = *q.file;
  const int exercise = tax::edition2022().exercise;
  if (f.header.year != exercise && f.header.year != exercise - 1) {
    out.refusal = "Declaração do exercício " + std::to_string(f.header.year) + ": só são importados os exercícios " +
                  std::to_string(exercise - 1) + " e " + std::to_string(exercise);
    return;
  }
  out.currentExercise = f.header.year == exercise;
  const bool existed = q.existing && q.existing->single(9);
  out.data = existed ? *q.existing : ReturnData{};
  out.data.cpf = f.header.cpf;
  if (!existed)
    for (int n : {9, 1}) {
      out.data.tables[n].clear();
      Record r = entry::blankRecord(n, *q.clock);
      r.set("CPF", f.header.cpf);
      if (n == 9) r.set("NOMECONTR", f.header.name);
      out.data.tables[n].push_back(std::move(r));
    }
  const Decimal dollar = q.helpers.dollarRate ? q.helpers.dollarRate() : Decimal();
  RuralRecords rural(out.data, f, dollar);
  for (const FixedLine& line : f.records) rural.read(line.type(), line, out.currentExercise);
  rural.finish();
  if (!rural.any()) {
    out.refusal = "Esse contribuinte não tem Atividade Rural";
    return;
  }
  if (existed) out.tables = RuralRecords::tables();
}

}  // namespace tx::exchange::detail
