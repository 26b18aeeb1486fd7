// The section record editor (EDITA): one list of the open return as a grid over its work copy,
// with in-place editing, insertion, deletion, numbering and the monthly breakdown of amounts.
#include "tx/entry/section_editor.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tx/entry/asset_details_window.h"
#include "tx/entry/document_numbers.h"
#include "tx/entry/pendency_check.h"
#include "tx/entry/section_columns.h"
#include "tx/entry/section_months.h"
#include "tx/entry/section_rules.h"
#include "tx/screen/append_row_source.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/calc.h"
#include "tx/tax/checks.h"
#include "tx/tax/limits.h"

namespace tx::entry {
namespace {
using namespace tx::screen;

// The rectangle of the grid: heading, separator, data rows; footers on the row below.
constexpr int kTop = 2, kLeft = 0, kBottom = 21, kRight = 79;

// The value last copied with Alt+M (Alt+C pastes it where the type is the same).
Value& gridClipboard() {
  // A function-local static, built on its first call and shared by every grid this file opens, so
  // a value copied in one list can be pasted in another. It starts as a default Value, whose
  // alternative index pasteCell compares with the target field's blank value.
  static Value v;
  return v;
}

// Builds the section context from the open return's header (final-return and departure flags read
// as "S"), its carnê-leão fields and the store's year. The earlier year comes from CANOANTER, or
// "21" when that is empty, by (year + 99) % 100 with a leading zero: "22" gives 21, "05" gives 104
// % 100 = 4 and so "04", and "00" wraps to "99".
SectionContext contextOf(const OpenReturn& ret) {
  SectionContext c;
  c.finalReturn = trimBlanks(ret.IMP01.str("DecFinal")) == "S";
  c.leaoPerson = ret.leaoPerson;
  c.leaoKind = ret.leaoKind;
  c.departure = trimBlanks(ret.IMP01.str("DecSaida")) == "S";
  c.CANOANTER = storeContext().CANOANTER;
  int before = (std::stoi(c.CANOANTER.empty() ? std::string("21") : c.CANOANTER) + 99) % 100;
  c.CANOANTES = (before < 10 ? "0" : "") + std::to_string(before);
  return c;
}

// Keys that belong to the screen around the grid: F1 to F12, Alt with F1, F2, F3 or F7, Alt+X and
// Alt+Z. run() ends the grid with SectionExit::Key on any of them, as it does on Tab and BackTab.
bool isScreenKey(int k) {
  if (k >= key::F1 && k <= key::F(12)) return true;
  for (int f : {1, 2, 3, 7})
    if (k == key::alt(key::F(f))) return true;
  return k == key::alt('x') || k == key::alt('z');
}

// Keys that start an edit: codes from 32 up to below the special-key range, leaving out 127. run()
// pushes such a key back so that READ receives it as the first character typed in the cell.
bool printable(int k) {
  return k >= 32 && k < key::Special && k != 127;
}

// A work copy's visible records in record order, with their record numbers.
struct CopyRows {
  // Parallel to recnos: the record at index i has the record number at index i.
  std::vector<Record> records;
  std::vector<uint32_t> recnos;
};

// Reads in natural order (order 0) so that records come in record-number order whatever index is
// active. Any filter on the table still applies, which is why callers that need every record wrap
// this in unfiltered. The previous order and record are restored afterwards, so the browse's
// position survives the read.
CopyRows readCopy(Table& t) {
  CopyRows out;
  int order = t.order();
  uint32_t at = t.recNo();
  t.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip()) {
    out.records.push_back(t.record());
    out.recnos.push_back(t.recNo());
  }
  t.setOrder(order);
  t.goTo(at);
  return out;
}

// Replaces every record of the work copy of `table` (the copy holds this return only).
bool replaceCopy(int table, const std::vector<Record>& records) {
  // On a failed replacement the store's message is shown as an error and false tells the caller to
  // stop before writing anything further.
  Table* t = workAreas().table(workArea(table));
  if (!t) return true;  // a table without a work copy holds nothing to change
  Status st = t->replaceRecords(records);
  if (!st) {
    AVISOSN(st.message, 8);
    return false;
  }
  return true;
}

// One return's records from the work copies of `tables`, in record order.
ReturnData copiesOf(const OpenReturn& ret, std::initializer_list<int> tables) {
  // Tables that have no work copy open are left out of d.tables instead of being stored as empty
  // lists.
  ReturnData d;
  d.cpf = ret.cpf;
  for (int n : tables)
    if (Table* t = workAreas().table(workArea(n))) d.tables[n] = readCopy(*t).records;
  return d;
}

// Stacks three views over one work copy: rows_ walks the table, src_ adds an empty row after the
// last one, and grid_ draws and moves over src_. The members are declared and therefore built in
// that order because each one is made from the previous one. appendMode_ records that the cursor
// is on the empty row, so no record of t_ is current for editing.
class SectionGrid {
 public:
  // Builds one grid column for each section column. The field index comes from the layout and can
  // be negative, which editCell and pasteCell check before use.
  SectionGrid(SectionDef def, OpenReturn& ret, Table& t, int area)
      : def_(std::move(def)),
        ret_(ret),
        t_(t),
        area_(area),
        rows_(t),
        src_(rows_),
        grid_(src_, kTop, kLeft, kBottom, kRight) {
    for (size_t c = 0; c < def_.columns.size(); ++c) {
      const SectionColumn& col = def_.columns[c];
      int width = 0;
      Picture p = Picture::parse(col.picture);
      // Only scrolling pictures get an explicit width: the larger of the scroll length and the
      // heading's length in code points. A picture scrolling 10 under a 14-character heading gets
      // 14; every other column keeps width 0.
      if (p.scroll > 0) width = std::max<int>(p.scroll, int(toU32(col.heading).size()));
      grid_.columns.push_back({col.heading, col.picture, t_.layout().find(col.field), width});
    }
    grid_.frozen = def_.frozen;
    grid_.appendRow = true;
    // The lambda copies def_ instead of capturing this. filter_ is kept as a member so that
    // unfiltered() and the destructor can put back exactly this filter.
    filter_ = [d = def_](const Table& tb) { return d.accepts(tb.record()); };
    t_.setFilter(filter_);
  }
  // Lifts the filter so that the table is seen whole once the grid is gone. EDITA destroys the
  // grid before running a frame key and builds a new one afterwards.
  ~SectionGrid() { t_.setFilter(nullptr); }
  // Copies are refused: each grid installs its filter in the constructor and removes it in the
  // destructor, and a copy would lift the filter when it is destroyed.
  SectionGrid(const SectionGrid&) = delete;
  SectionGrid& operator=(const SectionGrid&) = delete;

  SectionExit run();
  // Where the grid opens: a row of the list (-1: the empty row) and a column.
  void startAt(long position, int column) {
    // run() reads this only when started_ is set. A position of 0 or more goes to that row, and a
    // negative position opens the grid on the empty row.
    startPosition_ = position;
    grid_.setColumn(column);
    started_ = true;
  }
  // A key of the return's frame that ended the grid (Alt+W, Alt+H), 0 for none; where it was.
  int frameKey() const { return frameKey_; }
  // -1 when the grid ended on the empty row or past the last record. It is computed before
  // leaveAppend in run().
  long lastPosition() const { return lastPosition_; }
  int lastColumn() const { return grid_.column(); }

 private:
  // Indexes the section's columns with the browse's column. fixColumn keeps that column between
  // the frozen columns and the last column before any key is handled.
  const SectionColumn& column() const { return def_.columns[size_t(grid_.column())]; }
  int field(const std::string& name) const { return t_.layout().find(name); }
  bool income() const { return def_.kind == SectionKind::Income; }
  // Only assets and debts carry line and item numbers; the numbering, insertion and catalogue keys
  // act only when this holds.
  bool numbered() const {
    return def_.kind == SectionKind::Assets || def_.kind == SectionKind::Debts;
  }

  // ADD_REC and REC_LOCK take no table. The grid therefore selects its own area before using them,
  // and again after anything that may have selected another area, such as the catalogue at area
  // 52.
  void select() { selectArea(area_); }
  void enterAppend() {
    // The Down key moves the browse's cursor onto the row that append() just added. appendMode_
    // then stops edits from touching whichever record t_ happens to be on.
    src_.append();
    grid_.handle(key::Down);  // the browse puts its cursor on the empty row
    appendMode_ = true;
  }
  void leaveAppend() {
    // Closes the empty row of src_. Every successful appendRecord calls this, because after it the
    // new record is a real row.
    src_.closeEmptyRow();
    appendMode_ = false;
  }
  void fixColumn();
  void drawFooters();
  // The position among the rows of the list (0 = first), and back to a position.
  long position();
  void goToPosition(long n);

  bool appendRecord();
  bool write(const std::string& name, const Value& v);
  void editCell();
  CellCheck preCheck();
  CellCheck check(const std::string& name, const Value& v);
  void afterWrite(const std::string& name, const Value& v, int& extraMoves);
  void recomputeTotals();
  void exitKey(int last, int extraMoves);
  void deleteRow();
  void deletePerson();
  bool insertAfterCurrent();
  void insertRow();
  void insertLines();
  void numberingKey(bool order);
  void monthlyBreakdown();
  void copyCell();
  void pasteCell();
  void fromCatalogue();
  void toCatalogue();

  SectionDef def_;
  OpenReturn& ret_;
  Table& t_;
  int area_;
  TableSource rows_;
  AppendRowSource src_;
  Browse grid_;
  bool appendMode_ = false;
  tax::CalcResult lastCalc_;
  // Also the predicate that unfiltered() restores, so that filtering and restoring always use the
  // same function.
  std::function<bool(const Table&)> filter_;  // the rows of the section
  bool started_ = false;
  // startPosition_ and started_ are set by startAt. lastPosition_ is set when run() ends.
  long startPosition_ = 0, lastPosition_ = 0;
  int frameKey_ = 0;

  // Runs `f` over every record of the work copy (the section's filter lifted meanwhile).
  template <class F>
  auto unfiltered(F f) {
    t_.setFilter(nullptr);
    struct Restore {
      SectionGrid* g;
      ~Restore() { g->t_.setFilter(g->filter_); }
    } restore{this};
    return f();
  }
};

// Counts the visible rows from the top until it meets the current record, so the third visible row
// gives 2. The table pointer moves while counting and goes back to the record afterwards. It gives
// -1 on the empty row or at end of file.
long SectionGrid::position() {
  if (appendMode_ || t_.eof()) return -1;
  uint32_t at = t_.recNo();
  long n = 0;
  for (t_.goTop(); !t_.eof() && t_.recNo() != at; t_.skip()) ++n;
  t_.goTo(at);
  return n;
}

// An empty list leaves the grid on the empty row. A position past the end stops on the last row:
// asked for 5 on three rows, the third skip reaches end of file and goBottom makes the third row
// current.
void SectionGrid::goToPosition(long n) {
  t_.goTop();
  if (t_.eof()) {
    enterAppend();
    return;
  }
  for (long i = 0; i < n; ++i) {
    t_.skip();
    if (t_.eof()) {
      t_.goBottom();
      break;
    }
  }
}

// In sections 1 and 2 the frozen columns change as the cursor moves. Past the third column,
// section 2 freezes two columns and section 1 freezes one; otherwise none is frozen. The column is
// then clamped between def_.frozen and the last column, so a stale column from startAt cannot
// index past columns.
void SectionGrid::fixColumn() {
  if (def_.OPC == 1 ||
      def_.OPC == 2)  // the payer's name (and CPF) stays in view once past column 3
    grid_.frozen = grid_.column() > 2 ? (def_.OPC == 2 ? 2 : 1) : 0;
  if (grid_.column() < def_.frozen) grid_.setColumn(def_.frozen);
  if (grid_.column() >= int(def_.columns.size())) grid_.setColumn(int(def_.columns.size()) - 1);
}

// Draws the row under the grid: a horizontal rule, then each footer at the left edge of its
// column, skipping columns that columnLeft reports as negative.
void SectionGrid::drawFooters() {
  Surface& s = display().surface();
  uint8_t attr = uint8_t(colors().COR_TEL1);
  s.fill(kBottom + 1, kLeft, kBottom + 1, kRight, U'─', attr);
  if (!def_.footers.empty()) {
    for (size_t c = 0; c < def_.footers.size(); ++c) {
      int x = grid_.columnLeft(int(c));
      if (x >= 0) s.write(kBottom + 1, x, def_.footers[c], attr);
    }
  }
  // Totals the sum field over the visible rows on every redraw. If the pointer was at end of file
  // it goes back to the last row; otherwise it returns to the same record. def_.column's result is
  // reduced by one to give the grid's column index.
  if (!def_.sumField.empty()) {
    Decimal sum;
    uint32_t at = t_.recNo();
    bool eof = t_.eof();
    for (t_.goTop(); !t_.eof(); t_.skip()) sum += t_.num(def_.sumField);
    if (eof)
      t_.goBottom();
    else
      t_.goTo(at);
    int c = def_.column(def_.sumField) - 1;
    int x = grid_.columnLeft(c);
    s.write(kBottom + 1, kLeft, def_.sumLabel, attr);
    if (x >= 0)
      s.write(kBottom + 1, x, TRANSFORM(Value(sum), def_.columns[size_t(c)].picture), attr);
  }
}

// Creates the record for the empty row. The line number and the person count are read over every
// record of the copy, before ADD_REC, so the new record does not count itself. NRODEPEN becomes
// the count plus one: with three persons in the copy, the new one gets 4.
bool SectionGrid::appendRecord() {
  select();
  int line = 0;
  if (!def_.lineField.empty()) {
    int last = 0;
    for (const Record& r : unfiltered([&] { return readCopy(t_); }).records)
      last = std::max<int>(last, int(r.num(def_.lineField).toInt()));
    line = newLineNumber(long(t_.recCount()) + 1, last);
  }
  long persons = def_.kind == SectionKind::Persons
                     ? long(unfiltered([&] { return readCopy(t_); }).records.size())
                     : 0;
  // A catalogue section (def_.area non-zero) writes no CPF. Each put runs only while the previous
  // ones succeeded, and unlock is called even after a failed put. On failure the cursor stays on
  // the empty row, because leaveAppend is not reached.
  if (!ADD_REC(5)) return false;
  // a catalogue's rows belong to no return
  Status st = def_.area ? Status::ok() : t_.put("CPF", Value(ret_.cpf));
  for (const auto& [name, value] : def_.stamps)
    if (st) st = t_.put(name, value);
  if (st && line > 0) st = t_.put(def_.lineField, Value(Decimal(line)));
  if (st && def_.kind == SectionKind::Persons)
    st = t_.put("NRODEPEN", Value(Decimal(int(persons + 1))));
  Status u = t_.unlock();
  if (!st || !u) {
    AVISOSN(!st ? st.message : u.message, 8);
    return false;
  }
  leaveAppend();
  return true;
}

// Typing into the empty row creates its record first, so the first accepted cell of a new row adds
// that row. Unlock is called even when put fails, and the first error found is the one shown.
bool SectionGrid::write(const std::string& name, const Value& v) {
  select();
  if (appendMode_) {
    if (!appendRecord()) return false;
  }
  if (!REC_LOCK(5)) return false;
  Status st = t_.put(name, v);
  Status u = t_.unlock();
  if (!st || !u) {
    AVISOSN(!st ? st.message : u.message, 8);
    return false;
  }
  return true;
}

// Cells that refuse an edit before it starts.
CellCheck SectionGrid::preCheck() {
  const std::string& f = column().field;
  if (def_.OPC == 20 && f == "I1_20")
    return {false, Value(), {"O imposto calculado não pode ser modificado!"}};
  if (def_.kind == SectionKind::Assets && f == "CODB") {
    std::string group = appendMode_ ? std::string() : trimBlanks(t_.str("GRPO"));
    return checkCodeGroup(group);
  }
  return {};
}

// Validates a typed value by section kind and column, and may return a changed value to be stored.
// The fourth member of CellCheck marks the message as a warning, which editCell shows without
// refusing the value. text() and number() fall back to an empty string or a zero Decimal when the
// value has another type. On the empty row, row is a blank record of the layout, so stored fields
// read as blank.
CellCheck SectionGrid::check(const std::string& f, const Value& v) {
  auto text = [&] {
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
  };
  auto number = [&] {
    return std::holds_alternative<Decimal>(v) ? std::get<Decimal>(v) : Decimal();
  };
  // The messages of the separator step come first, followed by the document check's own messages.
  auto doc = [](const DocCheck& d, std::vector<std::string> before = {}) {
    before.insert(before.end(), d.message.begin(), d.message.end());
    return CellCheck{d.ok, Value(d.value), before};
  };
  Record row = appendMode_ ? Record(&t_.layout()) : t_.record();
  switch (def_.kind) {
    case SectionKind::Income:
      if (f == "I1_3") {
        Separated s = POEPONTO(trimBlanks(text()), 0);
        return doc(CPFCGC(s.value, false), s.message);
      }
      if (f == "I1_8") {
        DocCheck c = VAL_CPF(text(), false);
        if (!c.ok) return doc(c);
        // A dependant's CPF must pass the CPF check and also match the persons list, which is read
        // from the work copy of table 3.
        return VE_RELDEP(c.value, 1, personRows(copiesOf(ret_, {3}).records(3)));
      }
      if (f == "I1_22") {
        if (trimBlanks(text()).empty()) return {true, v, {}};
        return VE_RELDEP(text(), 2, personRows(copiesOf(ret_, {3}).records(3)));
      }
      if (f == "I1_36") return rraMonth(text());
      // Always accepted; AVI_MOL's messages are only shown as warnings.
      if (f == "I1_4" || f == "I1_18") return {true, v, AVI_MOL(f, number(), row), true};
      break;
    case SectionKind::Persons:
      if (f == "CPFDEPEN" || f == "CPFRESPON") return doc(VAL_CPF(text(), false));
      if (f == "CPFHERDE") {
        Separated s = POEPONTO(trimBlanks(text()), 0);
        return doc(CPFCGC(s.value, false), s.message);
      }
      if (f == "NITDEPEN") {
        if (trimBlanks(text()).empty()) return {true, v, {}};
        return doc(VAL_NIT(text(), 2));
      }
      if (f == "MORAJUNT") return livesWithTitular(text());
      if (f == "TIT_DEPE") return recipientWhose(text());
      if (f == "PERCENT") return heirPercent(number());
      if (f == "CODIDEPEN" && def_.variant == 42) return recipientCode(int(number().toInt()));
      if (f == "DATADEPEN" && std::holds_alternative<Date>(v))
        return {true, v,
                TES_MES(int(row.num("CODIDEPEN").toInt()), std::get<Date>(v),
                        tax::edition2022().baseYear),
                true};
      break;
    case SectionKind::Payments: {
      // The payment code is read from the stored row, not from the value being typed. Checks of
      // other columns therefore use the code that was last written.
      int code = int(row.num("I6_3").toInt());
      if (f == "I6_3") {
        bool recipients = false;
        // Persons with code 98 or 99 make the recipients flag true for checkPaymentCode.
        for (const PersonRow& p : personRows(copiesOf(ret_, {3}).records(3)))
          if (p.code == 98 || p.code == 99) recipients = true;
        return checkPaymentCode(int(number().toInt()), recipients);
      }
      if (f == "I6_6") {
        DependantNumberCheck c =
            CONF_DEP(int(number().toInt()), code, personRows(copiesOf(ret_, {3}).records(3)));
        return {c.ok, v, c.message};
      }
      if (f == "I6_2") return checkPaymentDocument(code, text());
      if (f == "I6_5") {
        tax::NonDeductibleCheck c = tax::FCONFNDEDU(code, number(), row.num("I6_4"));
        // The check may replace the value. A value it does not refuse is still reported as a
        // warning.
        return {!c.refused, Value(c.value), c.message, !c.refused};
      }
      break;
    }
    case SectionKind::Leao:
      if (f == "I1_3" || f == "I1_40") return leaoDocument(f, text(), def_.OPC == 17);
      if (f == "I1_41") {
        tax::LetterContext lc;
        lc.payerCpf = trimBlanks(row.str("I1_3"));
        lc.beneficiaryCpf = trimBlanks(row.str("I1_40"));
        tax::LetterCheck c = tax::CHECK_LETRA(trimBlanks(text()), 0, lc);
        return {c.accepted, v, c.message, !c.error};
      }
      if (f == "DT_LC" && std::holds_alternative<Date>(v))
        return {true, Value(leaoEntryDate(std::get<Date>(v), tax::edition2022().baseYear)), {}};
      break;
    case SectionKind::Assets:
      if (f == "GRPO") return checkGroup(text());
      // The code is normalised against the group already stored in the row.
      if (f == "CODB") return {true, Value(normaliseCode(text(), trimBlanks(row.str("GRPO")))), {}};
      if (f == "JA_FEZ") return TES_JAFEZ(text());
      if (f == "I7_7") return TES_PAIS_abroad(text());
      break;
    default:
      break;
  }
  // Other columns, and kinds without checks, are accepted exactly as typed.
  return {true, v, {}};
}

// Calculates the whole return. The filter is lifted so that rows of this table outside the section
// are counted too. The result is written into IMP01 and IMP09 and kept in lastCalc_ for the
// payment check in afterWrite.
void SectionGrid::recomputeTotals() {
  // The whole return, every list with all its rows.
  ReturnData data = unfiltered([&] { return currentReturn(ret_); });
  lastCalc_ = tax::calculate(data);
  tax::writeTotals(lastCalc_, ret_.IMP01);
  tax::writeRegister(lastCalc_, ret_.IMP09);
}

// Effects of a write that has already been stored. extraMoves asks exitKey to skip columns: a
// payment code that skips the dependant number moves the cursor two columns. Every write made here
// goes through write(), so it locks and unlocks the current record.
void SectionGrid::afterWrite(const std::string& f, const Value& v, int& extraMoves) {
  if (def_.kind == SectionKind::Payments) {
    Record row = t_.record();
    int code = int(row.num("I6_3").toInt());
    if (f == "I6_3" && paymentSkipsNumber(code)) extraMoves = 1;
    if (f == "I6_6") {
      DependantNumberCheck c =
          CONF_DEP(int(row.num("I6_6").toInt()), code, personRows(copiesOf(ret_, {3}).records(3)));
      if (c.fillPayee) {
        (void)write("I6_1", Value(c.name));
        (void)write("I6_2", Value(c.cpf));
      }
    }
    if (f == "I6_4") {
      // This uses lastCalc_ as it stood before this write, because the recalculation at the end of
      // the method runs after this check.
      tax::PaymentAmountCheck c =
          tax::FDOAPAG(tax::edition2022(), code, row.num("I6_4"), lastCalc_.NPREVTIT);
      if (c.setNonDeductible) (void)write("I6_5", Value(c.nonDeductible));
      if (!c.warning.empty()) AVISOSN(c.warning, 0);
    }
  }
  // Only numeric values of these kinds trigger a recalculation; text edits and other sections
  // leave the totals alone.
  if (std::holds_alternative<Decimal>(v) &&
      (income() || numbered() || def_.kind == SectionKind::Payments || def_.kind == SectionKind::Leao ||
       def_.kind == SectionKind::Persons))
    recomputeTotals();
}

// Places the cursor after a write, according to the key that ended READ. PgDn, PgUp and Up move
// one row, except from the empty row. Down may land on the empty row and turn append mode on.
// Enter or a printable key moves extraMoves + 1 columns, and wraps to the first unfrozen column of
// the next row when the next column would reach ULT_POS. Any other key leaves the cursor where it
// is.
void SectionGrid::exitKey(int last, int extraMoves) {
  if (last == key::PgDn) {
    if (!appendMode_) grid_.handle(key::Down);
    return;
  }
  if (last == key::PgUp || last == key::Up) {
    if (!appendMode_) grid_.handle(key::Up);
    return;
  }
  if (last == key::Down) {
    grid_.handle(key::Down);
    if (grid_.onAppendRow()) appendMode_ = true;
    return;
  }
  if (last != key::Enter && !printable(last)) return;
  // Example: ULT_POS 5, column 3, one extra move. The first pass goes to column 4; on the second
  // pass 4 + 1 reaches 5, so the cursor wraps to def_.frozen on the next row.
  for (int i = 0; i <= extraMoves; ++i) {
    int c = grid_.column();
    if (c + 1 >= def_.ULT_POS) {
      grid_.setColumn(def_.frozen);
      grid_.handle(key::Down);
      if (grid_.onAppendRow()) appendMode_ = true;
      break;
    }
    grid_.setColumn(c + 1);
  }
}

// Edits the current cell with one Get placed over it on screen, repeating READ until the check
// accepts the value or Esc is pressed.
void SectionGrid::editCell() {
  CellCheck pre = preCheck();
  if (!pre.ok) {
    AVISOSN(pre.message, 8);
    // Discards pending keys, including a printable key that run() pushed back, so they are not
    // taken as grid commands.
    display().flushTypeAhead();
    return;
  }
  const SectionColumn& col = column();
  int f = field(col.field);
  if (f < 0) return;
  const FieldDef& fd = t_.layout().fields[size_t(f)];
  Value v = appendMode_ ? blankValue(fd) : t_.get(f);
  std::vector<Get> gets(1);
  Get& g = gets[0];
  // The two extra rows skip the heading and the separator above the data rows.
  g.row = kTop + 2 + grid_.screenRow();
  g.col = std::max(grid_.columnLeft(grid_.column()), kLeft);
  g.var = &v;
  g.picture = col.picture;
  if (fd.type == FieldType::Character) g.width = fd.width;
  if (fd.type == FieldType::Numeric) {
    g.decimals = fd.decimals;
    // The digits before the decimal point: width 12 with 2 decimals leaves 12 - 3 = 9.
    g.intDigits = fd.width - (fd.decimals > 0 ? fd.decimals + 1 : 0);
  }
  for (;;) {
    ReadExit r = READ(gets, {key::Up, key::Down, key::PgUp, key::PgDn});
    if (r == ReadExit::Escaped) return;
    int last = vars().ULTTECLA;
    CellCheck c = check(col.field, v);
    if (!c.message.empty()) AVISOSN(c.message, c.warning ? 0 : 8);
    if (!c.ok) continue;  // the cursor stays in the cell
    // A text result from a check replaces the typed value only in character fields. Results of any
    // other type always replace it.
    if (!std::holds_alternative<std::string>(c.value) || fd.type == FieldType::Character)
      v = c.value;
    // A failed write ends the edit without moving the cursor.
    if (!write(col.field, v)) return;
    int extra = 0;
    afterWrite(col.field, v, extra);
    // After an asset's code is stored, VEJA_IMOV edits a copy of the record. Only the fields that
    // changed are written back, and writing stops at the first failure.
    if (def_.kind == SectionKind::Assets && col.field == "CODB" && !t_.eof()) {  // the asset's details
      const Record before = t_.record();
      Record asset = before;
      if (VEJA_IMOV(asset, ret_))
        for (size_t i = 0; i < asset.size(); ++i)
          if (!(asset.at(int(i)) == before.at(int(i))) && !write(asset.layout()->fields[i].name, asset.at(int(i))))
            break;
    }
    exitKey(last, extra);
    return;
  }
}

// Remembers the row's position and returns to it afterwards. The row that took the deleted row's
// place becomes current, or the last row if the deleted row was the last, or the empty row if the
// list is now empty.
void SectionGrid::deleteRow() {
  if (appendMode_ || t_.eof()) return;
  long at = position();
  if (def_.kind == SectionKind::Persons) {
    deletePerson();
  } else {
    std::vector<std::string> q = income()
                                     ? incomeDeleteQuestion(t_.record())
                                     : std::vector<std::string>{"Confirma a Exclusão dessa linha?"};
    if (AVISOSN(q, 2) != "S") return;
    select();
    if (!REC_LOCK(5)) return;
    Status st = t_.deleteRecord();
    Status u = t_.unlock();
    if (!st || !u) AVISOSN(!st ? st.message : u.message, 8);
    // The recalculation also runs when the delete failed, since the totals are simply read again
    // from the copies.
    if (income() || numbered() || def_.kind == SectionKind::Payments) recomputeTotals();
  }
  goToPosition(at);
}

// Deleting a person also affects the lists that refer to that person's CPF. Tables 2, 3, 4, 6, 7,
// 8 and 12 are read unfiltered into d and changed in memory. Nothing is written until save()
// replaces them all, and save() stops at the first copy that fails.
void SectionGrid::deletePerson() {
  Record person = t_.record();
  const std::string name = trimBlanks(person.str("NOMEDEPEN")),
                    cpf = trimBlanks(person.str("CPFDEPEN"));
  const int code = int(person.num("CODIDEPEN").toInt());
  const uint32_t recno = t_.recNo();
  ReturnData d = unfiltered([&] { return copiesOf(ret_, {2, 3, 4, 6, 7, 8, 12}); });
  CopyRows persons = unfiltered([&] { return readCopy(t_); });
  // The person's place among all records of the work copy in record order, which is the order
  // copiesOf also reads in.
  size_t index = size_t(std::find(persons.recnos.begin(), persons.recnos.end(), recno) -
                        persons.recnos.begin());
  PersonFindings found = declaredFor(d, cpf);
  bool assetsDeleted = false, assetsKept = false;
  auto save = [&] {
    for (int n : {2, 3, 4, 6, 7, 8, 12})
      if (!replaceCopy(n, d.records(n))) return false;
    return true;
  };
  // Assets are asked about separately. Declining keeps them, and that choice is reported in the
  // final notice.
  if (found.assets) {
    if (AVISOSN(assetsQuestion(name), 2) == "S") {
      removeAssetsOf(d, cpf);
      assetsDeleted = true;
    } else {
      assetsKept = true;
    }
  }
  if (!found.others.empty()) {
    // If the operator declines here, the person stays. Only an asset removal that was already
    // agreed is saved, by replacing table 4 alone.
    if (AVISOSN(othersQuestion(found), 2) != "S") {
      if (assetsDeleted) (void)replaceCopy(4, d.records(4));
      AVISOSN(keptNotice(name, assetsDeleted), 0);
      return;
    }
    removeDeclaredOf(d, cpf);
  } else if (AVISOSN(confirmQuestion(name, code), 2) != "S") {
    if (assetsDeleted) (void)replaceCopy(4, d.records(4));
    return;
  }
  // Removal happens in this order: declared items first, then the person at index, then all seven
  // copies are saved.
  removePerson(d, index);
  if (!save()) return;
  AVISOSN(removedNotice(name, code, assetsKept), 0);
  recomputeTotals();
}

// A new asset or debt after the current row: line + 1, the later lines moved on (+ 11, + 21 ...).
// The new record becomes the current one.
bool SectionGrid::insertAfterCurrent() {
  // Works on the visible rows only, so the filter stays on. The pairs sort by line and then by
  // record number, so rows with equal lines keep record order. at is the current row's index in
  // that order.
  select();
  uint32_t current = t_.recNo();
  std::vector<std::pair<int, uint32_t>> rows;  // lines in line order, the current row among them
  for (t_.goTop(); !t_.eof(); t_.skip())
    rows.push_back({int(t_.num(def_.lineField).toInt()), t_.recNo()});
  std::stable_sort(rows.begin(), rows.end());
  std::vector<int> lines;
  size_t at = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    lines.push_back(rows[i].first);
    if (rows[i].second == current) at = i;
  }
  // insertAfterLine returns lines one entry longer, with the new row's number at at + 1. j walks
  // it and skips that slot, so each old row i meets its own new number. With three rows and at =
  // 0, i takes 0, 1, 2 while j takes 0, 2, 3.
  int newLine = insertAfterLine(lines, at);
  for (size_t i = 0, j = 0; i < rows.size(); ++i, ++j) {
    if (j == at + 1) ++j;  // the new row's place
    // Only rows whose line number changed are locked and rewritten.
    if (lines[j] == rows[i].first) continue;
    t_.goTo(rows[i].second);
    if (!REC_LOCK(5)) return false;
    Status st = t_.put(def_.lineField, Value(Decimal(lines[j])));
    Status u = t_.unlock();
    if (!st || !u) {
      AVISOSN(!st ? st.message : u.message, 8);
      return false;
    }
  }
  // The new record is given only a CPF and its line number, and it stays the current record.
  if (!ADD_REC(5)) return false;
  Status st = t_.put("CPF", Value(ret_.cpf));
  if (st) st = t_.put(def_.lineField, Value(Decimal(newLine)));
  Status u = t_.unlock();
  if (!st || !u) {
    AVISOSN(!st ? st.message : u.message, 8);
    return false;
  }
  return true;
}

// Only assets and debts (after the row) and incomes and notes (before the row) can insert; other
// kinds ignore the key. Insertion needs a real current row.
void SectionGrid::insertRow() {
  if (appendMode_ || t_.eof()) return;
  select();
  if (numbered()) {
    if (AVISOSN("Insere uma linha após esse Item?", 2, {}, "Insere linha") == "S")
      (void)insertAfterCurrent();
    return;
  }
  if (income() || def_.kind == SectionKind::Notes) {
    if (AVISOSN("Insere uma linha ANTES desse Item?", 2) != "S") return;
    uint32_t current = t_.recNo();
    // Before-insertion rebuilds the whole copy. insertBefore changes the vector of all records at
    // index at, and replaceCopy writes it back. The cursor then goes to record number at + 1,
    // which counts the inserted place from one.
    CopyRows all = unfiltered([&] { return readCopy(t_); });
    size_t at =
        size_t(std::find(all.recnos.begin(), all.recnos.end(), current) - all.recnos.begin());
    if (at >= all.records.size()) return;
    insertBefore(all.records, at, income());
    if (!replaceCopy(def_.table, all.records)) return;
    t_.goTo(uint32_t(at + 1));
  }
}

// Asks for a count of one digit (picture "@ 9", width 1), so at most 9 rows are added. Escape or
// zero does nothing.
void SectionGrid::insertLines() {
  if (!numbered() && def_.kind != SectionKind::Notes) return;
  Value v = Decimal(0);
  bool escaped = false;
  MensArgs a;
  a.var = &v;
  a.picture = "@ 9";
  a.width = 1;
  a.column = "C";
  a.escaped = &escaped;
  MENS(4, "Insere    linhas após esse Item.", a);
  const long n = std::get<Decimal>(v).toInt();
  if (escaped || n <= 0) return;
  select();
  for (long i = 0; i < n; ++i) {
    // insertAfterCurrent leaves the new row current, so repeated inserts follow one another after
    // the original row. Without a current row, or in other lists, plain records with a CPF are
    // appended instead.
    if (numbered() && !appendMode_ && !t_.eof()) {
      if (!insertAfterCurrent()) return;
      continue;
    }
    if (!ADD_REC(5)) return;
    Status st = t_.put("CPF", Value(ret_.cpf));
    Status u = t_.unlock();
    if (!st || !u) return (void)AVISOSN(!st ? st.message : u.message, 8);
    leaveAppend();
  }
}

// Alt+O (order true) and Alt+R. In sections 17 and 18, Alt+O reorders the section's rows by the
// cursor's column, rewrites the whole copy and returns the grid to its top. In asset and debt
// lists, both keys compute new line and item numbers for the visible rows.
void SectionGrid::numberingKey(bool order) {
  if (order && (def_.OPC == 17 || def_.OPC == 18)) {
    // the source rows in the order of the column; the grid back at its top
    if (appendMode_ || t_.eof()) return;
    CopyRows all = unfiltered([&] { return readCopy(t_); });
    if (!orderListBy(all.records, [&](const Record& r) { return def_.accepts(r); }, column().field)) return;
    if (!replaceCopy(def_.table, all.records)) return;
    select();
    t_.goTop();
    grid_.handle(key::Ctrl | key::PgUp);
    return;
  }
  if (!numbered() || appendMode_ || t_.eof()) return;
  const std::string& f = column().field;
  select();
  uint32_t current = t_.recNo();
  struct Row {
    uint32_t recno;
    int line, item;
    std::string key;
  };
  std::vector<Row> rows;
  // Assets also keep the group and code joined as a text key for ordering; debts leave it empty.
  for (t_.goTop(); !t_.eof(); t_.skip())
    rows.push_back(
        {t_.recNo(), int(t_.num(def_.lineField).toInt()), int(t_.num(def_.itemField).toInt()),
         def_.kind == SectionKind::Assets ? t_.str("GRPO") + t_.str("CODB") : std::string()});
  // A stable sort by line alone, so equal lines keep record order. at is the current row's index
  // in that order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.line < b.line; });
  size_t at = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].recno == current) at = i;
  std::vector<std::pair<uint32_t, std::pair<int, int>>> changes;  // record -> (line, item)
  if (order) {
    // Ordering applies only to assets, and only with the cursor on the group or the code column.
    if (def_.kind != SectionKind::Assets || (f != "GRPO" && f != "CODB")) return;
    std::vector<NumberedRow> nr;
    for (size_t i = 0; i < rows.size(); ++i)
      nr.push_back({rows[i].key, rows[i].line, rows[i].item, i});
    orderByGroupAndCode(nr);
    // NumberedRow's record member is the index into rows, which maps each result back to its
    // record number.
    for (const NumberedRow& r : nr) changes.push_back({rows[r.record].recno, {r.line, r.item}});
  } else if (f == def_.itemField) {
    if (AVISOSN("Reorganiza os nros dos Bens/dividas após esse Item?", 2) != "S") return;
    std::vector<int> items;
    for (const Row& r : rows) items.push_back(r.item);
    // A refusal leaves every record unchanged and puts the pointer back on the current row.
    CellCheck c = renumberItems(items, at);
    if (!c.ok) {
      t_.goTo(current);
      return (void)AVISOSN(c.message, 8);
    }
    for (size_t i = 0; i < rows.size(); ++i)
      changes.push_back({rows[i].recno, {rows[i].line, items[i]}});
  } else if (f == def_.lineField) {
    if (AVISOSN("Reorganiza os nros das Linhas após esse Item?", 2) != "S") return;
    std::vector<int> lines;
    for (const Row& r : rows) lines.push_back(r.line);
    renumberLinesAfter(lines, at);
    for (size_t i = 0; i < rows.size(); ++i)
      changes.push_back({rows[i].recno, {lines[i], rows[i].item}});
  } else {
    t_.goTo(current);
    return (void)AVISOSN("Posicione o cursor sobre a coluna Item ou Linha", 0);
  }
  // Only records whose line or item number changed are locked and rewritten. The first failure
  // stops the loop and leaves the remaining records with their old numbers.
  for (const auto& [recno, values] : changes) {
    t_.goTo(recno);
    if (int(t_.num(def_.lineField).toInt()) == values.first &&
        int(t_.num(def_.itemField).toInt()) == values.second)
      continue;
    if (!REC_LOCK(5)) break;
    Status st = t_.put(def_.lineField, Value(Decimal(values.first)));
    if (st) st = t_.put(def_.itemField, Value(Decimal(values.second)));
    Status u = t_.unlock();
    if (!st || !u) {
      AVISOSN(!st ? st.message : u.message, 8);
      break;
    }
  }
  // After reordering, the grid goes back to its top; after renumbering, it returns to the row it
  // was on.
  if (order) {
    t_.goTop();
    grid_.handle(key::Ctrl | key::PgUp);
  } else {
    t_.goTo(current);
  }
}

// Alt+U opens the monthly table of an amount. For a prefix column the twelve months live in fields
// named prefix plus a two-digit month: "I1_4" with March gives "I1_403". Adder columns (assets,
// debts, section 15's expense) keep no months and store only the total.
void SectionGrid::monthlyBreakdown() {
  const std::string f = column().field;
  std::string prefix;
  if ((def_.OPC == 1 || def_.OPC == 2) && (f == "I1_4" || f == "I1_6" || f == "I1_5")) prefix = f;
  if (def_.OPC == 4 && f == "I6_4") prefix = f;
  const bool adder = (numbered() && (f == "I7_3" || f == "I7_4" || f == "I8_3" || f == "I8_4")) ||
                     (def_.OPC == 15 && f == "VALODESP");
  if (prefix.empty() && !adder) return;
  const tax::Edition& e = tax::edition2022();
  MonthLimit limit{12, {}};
  if (!adder) {
    // Month columns may be limited to fewer months by the return's final flag and partition date;
    // adders always get all 12.
    limit = monthLimit(contextOf(ret_).finalReturn, partitionDate(ret_.IMP01));
    if (!limit.notice.empty()) AVISOSN(limit.notice, 0);
  }
  if (appendMode_) {
    // On the empty row, section 4 gives up, while other sections first create the row that will
    // receive the amounts.
    if (def_.OPC == 4) return;
    if (!appendRecord()) return;
  }
  std::array<Decimal, 12> months{};
  bool share = false;
  if (!adder) {
    for (int m = 1; m <= 12; ++m)
      months[size_t(m - 1)] = t_.num(prefix + (m < 10 ? "0" : "") + std::to_string(m));
    // share is true only in section 4, when the payment code stored in the row is 50.
    share = def_.OPC == 4 && t_.num("I6_3") == Decimal(50);
  }
  MonthlyBreakdown b = entry::monthlyBreakdown(months, limit.lastMonth, share, e);
  MBROWSE(b, t_.num(f), e);
  select();
  if (!REC_LOCK(5)) return;
  Status st = Status::ok();
  if (!adder) {
    std::array<Decimal, 12> values = monthValues(b);
    for (int m = 1; m <= 12 && st; ++m)
      st = t_.put(prefix + (m < 10 ? "0" : "") + std::to_string(m), Value(values[size_t(m - 1)]));
  }
  // rows[12], the thirteenth row of the breakdown, holds the total that goes into the column
  // itself. afterWrite then recalculates as after a typed amount.
  if (st) st = t_.put(f, Value(b.rows[12].value));
  Status u = t_.unlock();
  if (!st || !u) return (void)AVISOSN(!st ? st.message : u.message, 8);
  int extra = 0;
  afterWrite(f, Value(b.rows[12].value), extra);
}

// Keeps the Value itself for pasteCell and puts its text, formatted by the column's picture, on
// the display's clipboard.
void SectionGrid::copyCell() {
  if (appendMode_ || t_.eof()) return;
  Value v = t_.get(field(column().field));
  gridClipboard() = v;
  display().setClipboard(valueToClipboard(v, column().picture));
}

// Pastes only into a field of the same value type, otherwise it rings the bell. Text is cut to the
// field width in code points. The value then passes the same checks and write path as a typed
// value, but the cursor does not move.
void SectionGrid::pasteCell() {
  int f = field(column().field);
  if (f < 0) return;
  const FieldDef& fd = t_.layout().fields[size_t(f)];
  const Value& clip = gridClipboard();
  if (clip.index() != blankValue(fd).index()) return display().bell();
  CellCheck pre = preCheck();
  if (!pre.ok) return (void)AVISOSN(pre.message, 8);
  Value v = clip;
  if (auto* s = std::get_if<std::string>(&v)) *s = toUtf8(toU32(*s).substr(0, size_t(fd.width)));
  CellCheck c = check(column().field, v);
  if (!c.message.empty()) AVISOSN(c.message, c.warning ? 0 : 8);
  if (!c.ok) return;
  if (!write(column().field, c.value)) return;
  int extra = 0;
  afterWrite(column().field, c.value, extra);
}

// Alt+F5 on an asset or debt list: the catalogue of descriptions; the row taken there with
// Ctrl+Enter becomes a new row after the last one (items and lines going on from the last).
void SectionGrid::fromCatalogue() {
  // Opens the catalogue as a nested editor. If it ends with Taken, the row chosen there is the
  // current record of the catalogue at area 52. The grid's own area is selected again at once,
  // because the nested editor selected another.
  SectionExit how = EDITA(31, def_.OPC, ret_);
  select();
  Table* cat = workAreas().table(52);
  if (how != SectionExit::Taken || !cat || cat->eof()) return;
  const std::string description = trimRight(cat->str("DESCRICAO"));
  const int code = int(cat->num("CODIGO").toInt());
  // The new item number follows the highest item among the visible rows: items 1, 2 and 7 give 8.
  int lastItem = 0;
  for (t_.goTop(); !t_.eof(); t_.skip())
    lastItem = std::max<int>(lastItem, int(t_.num(def_.itemField).toInt()));
  if (!appendRecord()) return;
  const bool assets = def_.kind == SectionKind::Assets;
  if (!write(def_.itemField, Value(Decimal(lastItem + 1))) ||
      !write(assets ? "I7_2" : "I8_2", Value(description)))
    return;
  if (assets) {
    // A debt keeps code % 100, so catalogue code 312 becomes 12.
    auto [group, codb] = groupAndCodeOf(code);
    if (!write("GRPO", Value(group)) || !write("CODB", Value(codb))) return;
  } else {
    if (!write("I8_5", Value(Decimal(code % 100)))) return;
  }
  recomputeTotals();
}

// Ctrl+Enter on an asset or debt: its description goes to the catalogue (with the asset's group
// and code as one number, the debt's code) unless the catalogue has it already.
void SectionGrid::toCatalogue() {
  // Nothing is added for the empty row or a blank description. The description is compared after
  // trimming its right side.
  if (appendMode_ || t_.eof()) return;
  const bool assets = def_.kind == SectionKind::Assets;
  const std::string description = trimRight(t_.str(assets ? "I7_2" : "I8_2"));
  if (description.empty()) return;
  const int code = assets ? catalogueCode(t_.str("GRPO"), t_.str("CODB")) : int(t_.num("I8_5").toInt());
  // The catalogue is opened when it is not already open. If opening fails, only the grid's area is
  // selected again.
  if (!workAreas().table(52) && !ABERTURA(52)) return select();
  Table* cat = selectArea(52);
  bool there = false;
  // A linear search over the catalogue for the same trimmed description; a match means no record
  // is added.
  for (cat->goTop(); !cat->eof() && !there; cat->skip()) there = trimRight(cat->str("DESCRICAO")) == description;
  if (!there && ADD_REC(5)) {
    Status st = cat->put("DESCRICAO", Value(description));
    if (st) st = cat->put("CODIGO", Value(Decimal(code)));
    Status u = cat->unlock();
    if (!st || !u) AVISOSN(!st ? st.message : u.message, 8);
  }
  select();
}

SectionExit SectionGrid::run() {
  // A section with fewer columns than N_CAM does not open.
  if (int(def_.columns.size()) < def_.N_CAM) return SectionExit::Escaped;  // the grid cannot open
  Surface& s = display().surface();
  // The saved area includes the footer row under the grid, and it is restored before returning.
  auto saved = s.save(kTop, kLeft, kBottom + 1, kRight);
  std::string hint = MRODAPE(def_.hint);
  if (!hint.empty()) MENS(0, hint);
  t_.goTop();
  // Without startAt, the grid opens on the first row, or on the empty row when the list is empty.
  if (started_ && startPosition_ >= 0) goToPosition(startPosition_);
  if (src_.empty() || (started_ && startPosition_ < 0)) enterAppend();
  SectionExit exit = SectionExit::Escaped;
  // Each key redraws the grid and its footers after fixColumn. The tests run in order, so the
  // earlier ones take priority: exit keys, then the note jump, editing, Ctrl+Enter by section, the
  // command keys, handling of the empty row, and finally ordinary movement.
  for (;;) {
    fixColumn();
    grid_.draw();
    drawFooters();
    Event e = display().inkey();
    const int k = e.key;
    if (k == key::Tab || k == key::BackTab || isScreenKey(k)) {
      exit = SectionExit::Key;
      break;
    }
    if (k == key::Esc) break;
    if (k == key::alt('t')) {
      exit = SectionExit::Left;
      break;
    }
    // exit stays Escaped here; EDITA looks at frameKey() first.
    if (k == key::alt('w') || k == key::alt('h')) {  // the frame saves or pauses the clock
      frameKey_ = k;
      break;
    }
    // Ctrl+Enter on a note of the check: the screen loop goes on to the screen of its data
    if (k == key::CtrlJ && def_.table == 11 && !appendMode_ && !t_.eof() && noteScreen(t_.record())) {
      followNote(t_.record());
      vars().ULTTECLA = k;
      exit = SectionExit::Key;
      break;
    }
    if (k == key::Enter || printable(k)) {
      if (k != key::Enter) display().pushKey(e);
      editCell();
      continue;
    }
    // In the catalogue (section 31), Ctrl+Enter on a real row ends the grid with Taken, leaving
    // that row current for fromCatalogue.
    if (k == key::CtrlJ && def_.OPC == 31) {
      if (appendMode_ || t_.eof()) continue;
      exit = SectionExit::Taken;
      break;
    }
    if (k == key::CtrlJ && numbered()) {
      toCatalogue();
      continue;
    }
    if (k == key::alt(key::F(5)) && numbered()) {
      fromCatalogue();
      continue;
    }
    if (k == key::Del) {
      deleteRow();
      continue;
    }
    if (k == key::Ins) {
      insertRow();
      continue;
    }
    if (k == key::alt('l')) {
      insertLines();
      continue;
    }
    if (k == key::alt('o')) {
      numberingKey(true);
      continue;
    }
    if (k == key::alt('r')) {
      numberingKey(false);
      continue;
    }
    if (k == key::alt('u')) {
      monthlyBreakdown();
      continue;
    }
    if (k == key::alt('m')) {
      copyCell();
      continue;
    }
    if (k == key::alt('c')) {
      pasteCell();
      continue;
    }
    // On the empty row, Down and PgDn are ignored. Up and the page keys close it first; Up then
    // only redraws, because closing the empty row already makes the last row current.
    if (appendMode_) {
      if (k == key::Down || k == key::PgDn) continue;  // the empty row stays
      if (k == key::Up || k == key::PgUp || k == (key::Ctrl | key::PgUp) ||
          k == (key::Ctrl | key::PgDn)) {
        leaveAppend();
        if (k == key::Up) {
          grid_.draw();  // the last row is current again
          continue;
        }
      }
    }
    // Right at the last column and Left at the first unfrozen column are ignored, so the browse
    // never scrolls past those edges.
    if (k == key::Right && grid_.column() + 1 >= int(def_.columns.size())) continue;
    if (k == key::Left && grid_.column() <= def_.frozen) continue;
    bool wasAppend = appendMode_;
    grid_.handle(e);
    // Horizontal moves keep append mode, because they do not leave the empty row.
    if (grid_.onAppendRow())
      appendMode_ = true;
    else if (wasAppend && (k == key::Left || k == key::Right || k == key::Home || k == key::End))
      appendMode_ = true;
  }
  // Taken before leaveAppend, so ending on the empty row records -1 and the next grid opens there
  // again.
  lastPosition_ = position();
  leaveAppend();
  s.restore(kTop, kLeft, kBottom + 1, kRight, saved);
  // Incomes, assets and debts recalculate on exit so the screens that come next show current
  // totals.
  if (income() || numbered()) recomputeTotals();  // the totals the screens show next
  return exit;
}

// The heirs' list of a final return: with dependants and no heir yet, the operator may turn every
// dependant into an heir (code 100, the CPF as the heir's document). The list opens afterwards
// even without heirs, so that the first one can be typed. False when the change could not be
// written.
bool turnDependantsIntoHeirs(Table& t, const SectionDef& heirs) {
  // Reads the records visible through the table's filter at the time of the call. Codes below 98
  // count as dependants. Converting sets code 100 and copies the CPF, passed through CONTAPONTO,
  // into CPFHERDE. Table 3's copy is then replaced by these records.
  CopyRows all = readCopy(t);
  bool dependants = false, anyHeir = false;
  for (const Record& r : all.records) {
    dependants = dependants || r.num("CODIDEPEN") < Decimal(98);
    anyHeir = anyHeir || heirs.accepts(r);
  }
  if (dependants && !anyHeir &&
      AVISOSN(std::vector<std::string>{"Deseja transformar os dependentes em Herdeiros?",
                                       "Isso só deve ser feito se nenhum deles tenha os",
                                       "rendimentos declarados"},
              2) == "S") {
    for (Record& r : all.records)
      if (r.num("CODIDEPEN") < Decimal(98)) {
        r.set("CODIDEPEN", Decimal(100));
        r.set("CPFHERDE", CONTAPONTO(trimBlanks(r.str("CPFDEPEN"))).value);
      }
    return replaceCopy(3, all.records);
  }
  return true;
}

// The social-security or tax-paid list of a carnê-leão page holds one row, named after its
// source ("INSS - Grps", "Receita Federal"): an empty list gets it before it opens.
bool firstLeaoRow(Table& t, const SectionDef& def, const OpenReturn& ret) {
  // Does nothing when the list already has a row. Otherwise it appends a record with the return's
  // CPF and the section's stamps on the area EDITA selected.
  CopyRows all = readCopy(t);
  for (const Record& r : all.records)
    if (def.accepts(r)) return true;
  if (!ADD_REC(5)) return false;
  Status st = t.put("CPF", Value(ret.cpf));
  for (const auto& [name, value] : def.stamps)
    if (st) st = t.put(name, value);
  Status u = t.unlock();
  if (!st || !u) {
    AVISOSN(!st ? st.message : u.message, 8);
    return false;
  }
  return true;
}

}  // namespace

// Opens the grid of one section of the open return and returns how it ended. Every refusal before
// the grid opens sets ULTTECLA to Esc and returns Escaped.
SectionExit EDITA(int section, int variant, OpenReturn& ret) {
  // Sections 3 and 20 take their sub-page from the screen on show.
  int v = (section == 3 || section == 20) ? (variant != 0 ? variant : ret.OPCIR_1) : variant;
  SectionContext ctx = contextOf(ret);
  std::optional<SectionDef> def = sectionDef(section, v, ctx);
  if (!def) {
    AVISOSN(
        std::vector<std::string>{"Esta função ainda não está disponível nesta versão do programa."},
        0, {}, "Aviso");
    vars().ULTTECLA = key::Esc;
    return SectionExit::Escaped;
  }
  if (section == 3 && def->variant == 45 && !ctx.finalReturn) {
    AVISOSN("Preenchimento de Herdeiros só em declaracao Final", 0);
    vars().ULTTECLA = key::Esc;
    return SectionExit::Escaped;
  }
  // Sections with their own area are opened on demand; the others use the work area of their
  // table.
  const int area = def->area ? def->area : workArea(def->table);
  if (def->area && !workAreas().table(area)) (void)ABERTURA(area);
  Table* t = selectArea(area);
  if (!t && def->area) {
    vars().ULTTECLA = key::Esc;
    return SectionExit::Escaped;  // the catalogue's open told why
  }
  if (!t) {
    AVISOSN("A cópia de trabalho da tabela IMP" + std::string(def->table < 10 ? "0" : "") +
                std::to_string(def->table) + " não está aberta.",
            8);
    vars().ULTTECLA = key::Esc;
    return SectionExit::Escaped;
  }
  if (section == 3 && def->variant == 45 && !turnDependantsIntoHeirs(*t, *def)) {
    vars().ULTTECLA = key::Esc;
    return SectionExit::Escaped;
  }
  if (section == 24 && !firstLeaoRow(*t, *def, ret)) {
    vars().ULTTECLA = key::Esc;
    return SectionExit::Escaped;
  }
  // The grid gets every key (the frame's hot keys could replace the work copies under it); a
  // frame key ends it, runs with no grid open, and the grid opens again where it was.
  long position = 0;
  int column = -1;
  // a note followed from the notes list: its list opens on the note's row and column
  if (auto cell = takeFollowedCell(); cell && cell->page == ret.OPCIR_1) {
    position = cell->row;
    column = std::min(cell->column, int(def->columns.size()) - 1);
  }
  // Repeats while the grid ends on a frame key. HotKeysOff and the grid live only inside the
  // braces, so the filter is lifted and hot keys come back before the dialog runs the key. The
  // area is selected again each time, because the frame may have replaced the work copies. Every
  // later pass reopens at the last position and column.
  for (;;) {
    int frameKey = 0;
    SectionExit exit;
    {
      HotKeysOff off;
      t = selectArea(area);
      if (!t) return SectionExit::Escaped;
      SectionGrid grid(*def, ret, *t, area);
      if (column >= 0) grid.startAt(position, column);
      exit = grid.run();
      frameKey = grid.frameKey();
      position = grid.lastPosition();
      column = grid.lastColumn();
    }
    if (frameKey == 0) return exit;
    if (LDialog* d = activeDialog()) (void)d->runKey(frameKey);
  }
}

}  // namespace tx::entry
