// The spouse page (56) and the final-return page of an estate (57) of an open return: their
// fields over the register (IMP09) and totals (IMP01) record variables, the spouse's amounts
// fetched from the spouse's own register record, and the rules of tx/entry/identification_rules.h.
#include <algorithm>
#include <memory>

#include "identification_screen.h"
#include "register.h"
#include "tx/screen/frames.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"
#include "tx/store/table.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::shell {
namespace {

using entry::FieldCheck;
using screen::Get;
using namespace form;

constexpr char kMoney[] = "@E 999,999,999.99";  // 14 characters

bool yes(Record& r, const char* f) { return upperText(var(r, f)) == "S"; }

// ---- the spouse's register record -------------------------------------------------------
// The spouse's register record, open in the folder where it was found.
struct SpouseRecord {
  std::string folder;  // without the trailing "/"
  std::unique_ptr<Table> reg;
};

// Looks for `cpf` in the register of the folder it was last found in (DIRCONJU, or the current
// folder), then in the terminal's other folders, in the order of its list.
std::optional<SpouseRecord> findSpouse(const std::string& cpf, const std::string& DIRCONJU) {
  std::vector<std::string> folders{DIRCONJU.empty() ? withoutSlash(storeContext().LOCARQ) : withoutSlash(DIRCONJU)};
  for (const std::string& f : terminalFolders())
    if (std::find(folders.begin(), folders.end(), withoutSlash(f)) == folders.end()) folders.push_back(withoutSlash(f));
  for (const std::string& folder : folders) {
    StoreContext ctx = storeContext();
    ctx.LOCARQ = withSlash(folder);
    auto entry = catalogueEntry(9, ctx);
    if (!entry || !folderExists(folder) || findFile(entry->folder, entry->name + ".DBF").empty()) continue;
    Status st;
    auto t = Table::open(entry->path(), OpenMode::Shared, &st);
    if (!t) continue;
    for (t->goTop(); !t->eof(); t->skip())
      if (trimBlanks(t->str("CPF")) == cpf) return SpouseRecord{folder, std::move(t)};
  }
  return std::nullopt;
}

// FETCH: the spouse's amounts into this return, as the fetch answer asks.
void fetchSpouse(entry::OpenReturn& ret) {
  Record& r = ret.IMP09;
  if (!entry::fetchesSpouse(r)) {
    if (text(var(r, "CPFCONJU")).empty() || (!yes(r, "I9_4") && !yes(r, "I9_5")))
      entry::clearSpouseAmounts(r, ret.IMP01);
    return;
  }
  auto found = findSpouse(text(var(r, "CPFCONJU")), text(var(r, "DIRCONJU")));
  if (!found) {
    screen::AVISOSN(entry::spouseNotFound(), 8);
    entry::clearSpouseAmounts(r, ret.IMP01);
    return;
  }
  Record spouse = found->reg->record();
  if (entry::spouseAlsoFetches(spouse)) {
    if (screen::AVISOSN(entry::spouseAlsoFetchesQuestion(), 2) == "S") {
      entry::stopSpouseFetching(spouse);
      Status st = found->reg->tryLockRecord();
      if (st) st = found->reg->putRecord(spouse);
      if (Status u = found->reg->unlock(); st) st = u;
      if (!st) {
        screen::AVISOSN(std::vector<std::string>{"A marca da outra declaração não foi retirada:", st.message}, 8);
        r.set("I9_4", std::string("N"));
        entry::clearSpouseAmounts(r, ret.IMP01);
        return;
      }
    } else {
      r.set("I9_4", std::string("N"));
      entry::clearSpouseAmounts(r, ret.IMP01);
      return;
    }
  }
  shown(entry::takeSpouseValues(r, ret.IMP01, spouse));
  r.set("DIRCONJU", found->folder);
}

// ---- spouse (page 56) ---------------------------------------------------------------------
constexpr int kAmountCol = 44;

void showSpouseAmounts(Record& r) {
  static const char* kAmounts[] = {"I13_1C", "I13_4C", "I13_2C", "I13_3C", "I13_5C"};
  for (int i = 0; i < 5; ++i) say(7 + i, kAmountCol, screen::TRANSFORM(Value(r.num(kAmounts[i])), kMoney), 14);
  say(13, kAmountCol, screen::TRANSFORM(Value(r.num("I9_2")), kMoney), 14);
}

}  // namespace

entry::SectionExit spousePage(entry::OpenReturn& ret) {
  Record& r = ret.IMP09;
  const int window = screen::MTELA(5, 56);
  auto hasCpf = [&r] { return !text(var(r, "CPFCONJU")).empty(); };
  showSpouseAmounts(r);
  std::vector<Get> g;
  Get cpf = field(4, 24, var(r, "CPFCONJU"), "@r 999.999.999-99", 11);
  cpf.valid = [&](Value& v) {
    if (!shown(entry::VAL_CPF(text(v), false), v)) return false;
    if (text(v).empty()) {
      r.set("CPFCONJU", std::string());
      fetchSpouse(ret);
      showSpouseAmounts(r);
    }
    return true;
  };
  g.push_back(std::move(cpf));
  Get fetch = field(4, 45, var(r, "I9_4"), "!", 1);
  fetch.when = hasCpf;
  fetch.valid = [&](Value& v) {
    if (!shown(entry::spouseFetchAnswer(text(v)))) return false;
    r.set("I9_4", upperText(v));
    if (yes(r, "I9_4")) r.set("I9_5", std::string("N"));
    fetchSpouse(ret);
    v = std::string(r.str("I9_4"));
    showSpouseAmounts(r);
    say(4, 55, r.str("I9_5"), 1);
    return true;
  };
  g.push_back(std::move(fetch));
  Get manual = field(4, 55, var(r, "I9_5"), "!", 1);
  manual.when = [&] { return hasCpf() && !yes(r, "I9_4"); };
  manual.valid = [&](Value& v) {
    if (!shown(entry::spouseManualAnswer(r, ret.IMP01, text(v)))) return false;
    showSpouseAmounts(r);
    return true;
  };
  g.push_back(std::move(manual));
  Get delivered = field(5, 55, var(r, "I9_6"), "!", 1);
  delivered.when = [&] { return hasCpf() && !yes(r, "I9_4") && !yes(r, "I9_5"); };
  delivered.valid = [](Value& v) { return shown(entry::SNAO(text(v))); };
  g.push_back(std::move(delivered));
  static const char* kAmounts[] = {"I13_1C", "I13_4C", "I13_2C", "I13_3C", "I13_5C"};
  for (int i = 0; i < 5; ++i) {
    Get a = field(7 + i, kAmountCol, var(r, kAmounts[i]), kMoney);
    a.when = [&] { return hasCpf() && yes(r, "I9_5"); };
    a.valid = [&, f = kAmounts[i]](Value& v) {
      r.set(f, v);
      entry::spouseTotal(r, ret.IMP01);
      showSpouseAmounts(r);
      return true;
    };
    g.push_back(std::move(a));
  }
  entry::SectionExit how = readPage(g);
  screen::FECHAJAN(window);
  return how;
}

entry::SectionExit estatePage(entry::OpenReturn& ret) {
  Record& d = ret.IMP01;
  Record& r = ret.IMP09;
  const int baseYear = tax::edition2022().baseYear;
  const int window = screen::MTELA(5, 57);
  auto isFinal = [&d] { return yes(d, "DecFinal"); };
  std::vector<Get> g;
  auto sn = [&](int row, int col, const char* f, std::function<bool()> when = {}) -> Get& {
    Get x = field(row, col, var(d, f), "!", 1);
    x.when = std::move(when);
    x.valid = [](Value& v) { return shown(entry::SNAO(text(v))); };
    g.push_back(std::move(x));
    return g.back();
  };
  // the switches
  sn(2, 30, "DecFinal").valid = [&](Value& v) {
    if (!shown(entry::SNAO(text(v)))) return false;
    d.set("DecFinal", upperText(v));
    if (isFinal()) entry::finalReturnSet(r, d);
    return true;
  };
  g.push_back(field(2, 47, var(d, "AnoObito"), "@Z 9999"));
  const std::string inventoryBefore = upperText(var(d, "IndSfim"));
  sn(3, 21, "IndSfim", isFinal).valid = [&, inventoryBefore](Value& v) {
    if (!shown(entry::SNAO(text(v)))) return false;
    if (upperText(v) != inventoryBefore) shown(entry::inventoryAnswer(text(v)));
    return true;
  };
  sn(3, 40, "Indsobre");
  sn(3, 58, "IndPeS", [&] { return isFinal() && yes(d, "Indsobre"); });

  // the partition (top) and over-partition (bottom) blocks
  for (const bool over : {false, true}) {
    const int top = over ? 13 : 5;
    const std::string x = over ? "2" : "";
    auto shows = [&d, over] {
      entry::EstateBlocks b = entry::estateBlocks(d);
      return over ? b.overPartition : b.partition;
    };
    auto judicial = [&d, shows, x] { return shows() && upperText(var(d, "DecJudi" + x)) == "S"; };
    auto deed = [&d, shows, x] { return shows() && upperText(var(d, "DecJudi" + x)) == "N"; };
    auto named = [&](const std::string& name) -> Value& { return var(d, name); };
    Get cpf = field(top, 22, named("CpfInvent" + x), "@r 999.999.999-99", 11);
    cpf.when = shows;
    cpf.valid = [](Value& v) { return shown(entry::VAL_CPF(text(v), true), v); };
    g.push_back(std::move(cpf));
    Get name = field(top, 43, named("NomInvent" + x), "@!S35", widthOf(d, "NomInvent" + x));
    name.when = shows;
    g.push_back(std::move(name));
    // the couple's answers exist once: the over-partition block asks them only when alone
    auto couple = [&d, shows, over] { return shows() && (!over || !entry::estateBlocks(d).partition); };
    sn(top + 1, 9, "Meeiro", couple).valid = [&r](Value& v) {
      return shown(entry::halfOwnerCheck(text(v), text(var(r, "CPFCONJU"))));
    };
    sn(top + 1, 28, "Morte2", couple);
    sn(top + 1, 54, "InvConj", [couple, &d] { return couple() && yes(d, "Morte2"); });
    Get j = field(top + 1, 67, named("DecJudi" + x), "!", 1);
    j.when = shows;
    j.valid = [&](Value& v) {
      if (!shown(entry::SNAO(text(v)))) return false;
      entry::judicialAnswered(r, d);
      return true;
    };
    g.push_back(std::move(j));
    Get process = field(top + 2, 10, named("nroProces" + x), "@!", widthOf(d, "nroProces" + x));
    process.when = judicial;
    g.push_back(std::move(process));
    Get court = field(top + 2, 42, named("VaraCivil" + x), "@!", widthOf(d, "VaraCivil" + x));
    court.when = judicial;
    g.push_back(std::move(court));
    Get district = field(top + 2, 56, named("Comarca" + x), "@!S22", widthOf(d, "Comarca" + x));
    district.when = judicial;
    g.push_back(std::move(district));
    Get uf = field(top + 3, 4, named("UFProces" + x), "@!", 2);
    uf.when = [judicial, deed] { return judicial() || deed(); };
    uf.valid = [](Value& v) { return shown(entry::ufCheck(text(v))); };
    g.push_back(std::move(uf));
    Get parti = field(top + 3, 25, named("DataParti" + x), "@D");
    parti.when = judicial;
    g.push_back(std::move(parti));
    Get decision = field(top + 3, 45, named("Datadecis" + x), "@D");
    decision.when = judicial;
    decision.valid = [&d, x, over, baseYear](Value& v) {
      return shown(entry::decisionDateCheck(d.date("DataParti" + x), std::get<Date>(v), baseYear, over));
    };
    g.push_back(std::move(decision));
    Get notary = field(top + 4, 10, named("NomeCarto" + x), "@!S32", widthOf(d, "NomeCarto" + x));
    notary.when = deed;
    g.push_back(std::move(notary));
    Get cnpj = field(top + 4, 49, named("CnpjCarto" + x), "@r 99.999.999/9999-99", 14);
    cnpj.when = deed;
    cnpj.valid = [](Value& v) { return shown(entry::VAL_CGC(text(v), false), v); };
    g.push_back(std::move(cnpj));
    Get city = field(top + 5, 11, named("MuniCarto" + x), "@!S30", widthOf(d, "MuniCarto" + x));
    city.when = deed;
    g.push_back(std::move(city));
    Get book = field(top + 5, 49, named("Livrcarto" + x), "@ 9999999");
    book.when = deed;
    g.push_back(std::move(book));
    Get page = field(top + 5, 64, named("FolhCarto" + x), "@ 9999999");
    page.when = deed;
    g.push_back(std::move(page));
    Get lavra = field(top + 6, 19, named("DataLavra" + x), "@D");
    lavra.when = deed;
    lavra.valid = [over, baseYear](Value& v) { return shown(entry::deedDateCheck(std::get<Date>(v), baseYear, over)); };
    g.push_back(std::move(lavra));
  }

  entry::SectionExit how = readPage(g, [&]() -> FieldCheck {
    if (entry::asksCancelFinal(d) && screen::AVISOSN("Deseja cancelar como declaração final?", 2) == "S")
      entry::clearEstate(d);
    return entry::leaveEstatePage(d);
  });
  screen::FECHAJAN(window);
  return how;
}

}  // namespace tx::shell
