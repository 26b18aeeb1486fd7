// The form pages of an open return: identification (screen 6), departure (page 58) and the
// status fields of screen 11; the pieces every form page is read with. Fields edit the return's record variables in place; the checks and
// derived values are the identification rules (tx/entry/identification_rules.h).
#include "identification_screen.h"

#include <functional>

#include "tx/entry/code_lookup.h"
#include "tx/entry/document_numbers.h"
#include "tx/entry/identification_rules.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/frames.h"
#include "tx/screen/get.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/char_folding.h"
#include "tx/store/credentials.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::shell {

namespace form {

namespace key = screen::key;
using entry::FieldCheck;
using screen::Get;

// Keys that end a page: the screen keys, leaving, and the frame's save and clock keys.
static const std::vector<int>& pageKeys() {
  // Built once, on first use. The list holds F1 to F12, Alt with F1, F2, F3 and F7, Alt with the
  // letters x, z, t, w and h, and PgUp: 22 keys in all, each of which ends a READ.
  static const std::vector<int> keys = [] {
    std::vector<int> k;
    for (int n = 1; n <= 12; ++n) k.push_back(key::F(n));
    for (int n : {1, 2, 3, 7}) k.push_back(key::Alt | key::F(n));
    for (char32_t c : {U'x', U'z', U't', U'w', U'h'}) k.push_back(key::altLetter(c));
    k.push_back(key::PgUp);
    return k;
  }();
  return keys;
}

// The value of a record variable, edited in place.
Value& var(Record& r, std::string_view field) {
  // One shared fallback is handed out for every field the layout lacks. It is reset to a blank
  // text on each such call, so nothing written through it survives, and two Gets bound to missing
  // fields share this one object.
  static Value none;
  // A record with no layout is treated like one whose layout lacks the field.
  const int i = r.layout() ? r.layout()->find(field) : -1;
  if (i < 0) return none = std::string();
  return r.at(i);
}
int widthOf(const Record& r, std::string_view field) {
  const int i = r.layout() ? r.layout()->find(field) : -1;
  // A missing field gives width 0, the same as field()'s default width.
  return i < 0 ? 0 : r.layout()->fields[size_t(i)].width;
}
std::string text(const Value& v) {
  // Numbers and dates give "" here, which is why the page reads numeric variables through r.num
  // instead.
  return std::holds_alternative<std::string>(v) ? trimBlanks(std::get<std::string>(v)) : std::string();
}
std::string upperText(const Value& v) { return upperAscii(text(v)); }

// Shows a check's message (an error box when it refuses, a notice otherwise); its verdict.
bool shown(const FieldCheck& c) {
  if (!c.message.empty()) screen::AVISOSN(c.message, c.ok ? 0 : 8);
  return c.ok;
}
bool shown(const entry::DocCheck& c, Value& v) {
  if (!c.message.empty()) screen::AVISOSN(c.message, c.ok ? 0 : 8);
  // The checked value replaces the entry only when the check passes, so a refused entry keeps what
  // the operator typed.
  if (c.ok) v = c.value;
  return c.ok;
}

void say(int row, int col, std::string_view s, int width) {
  // Padding and cutting are done on code points, not UTF-8 bytes. For example, "Retificações: 2"
  // counts as 15 characters and gets 5 blanks to fill a width of 20.
  std::u32string t = screen::toU32(s);
  t.resize(size_t(width), U' ');
  screen::display().surface().write(row, col, screen::toUtf8(t), uint8_t(screen::colors().COR_TEL1));
}

// Reads the page until a key leaves it. Alt+W and Alt+H run in the frame and the page goes on.
entry::SectionExit readPage(std::vector<Get>& gets, const std::function<FieldCheck()>& leaving) {
  // The loop runs READ again after a frame key, or while the leaving check refuses.
  for (;;) {
    screen::ReadExit how;
    {
      // Hot keys are off only for the READ itself; leaving the scope restores them before the
      // frame keys below run.
      screen::HotKeysOff off;
      how = screen::READ(gets, pageKeys());
    }
    // Taken by reference, so the rewrites below become the key that callers later read.
    int& k = screen::vars().ULTTECLA;
    if (how == screen::ReadExit::Key && (k == key::altLetter(U'w') || k == key::altLetter(U'h'))) {
      const int frameKey = k;
      // The frame key goes to the active dialog when there is one; its result is ignored and the
      // page is read again.
      if (screen::LDialog* d = screen::activeDialog()) (void)d->runKey(frameKey);
      continue;
    }
    // The leaving check runs for every way out, Esc included.
    if (leaving && !shown(leaving())) continue;  // the page keeps the operator until it is right
    if (how == screen::ReadExit::Escaped) {
      k = key::Esc;
      return entry::SectionExit::Escaped;
    }
    if (how == screen::ReadExit::Saved) {
      // A save is reported as PgDn, so callers treat it like moving on; status() relies on this.
      k = key::PgDn;
      return entry::SectionExit::Key;
    }
    // Alt+T gives Left. Every other page key gives Key, and the key itself stays in ULTTECLA.
    return k == key::altLetter(U't') ? entry::SectionExit::Left : entry::SectionExit::Key;
  }
}

Get field(int row, int col, Value& v, std::string picture, int width) {
  // Only position, variable, picture and width are set; when, valid and masked keep their
  // defaults. The Get keeps a pointer to v, so v must outlive the read.
  Get g;
  g.row = row;
  g.col = col;
  g.var = &v;
  g.picture = std::move(picture);
  g.width = width;
  return g;
}

}  // namespace form

namespace {

namespace key = screen::key;
using entry::FieldCheck;
using screen::Get;
using namespace form;

// ---- identification (screen 6) ----------------------------------------------------------
entry::SectionExit identification(entry::OpenReturn& ret) {
  // The page edits IMP09, and reads IMP01 only for the tax to pay and the final-return flag.
  Record& r = ret.IMP09;
  ProgramState& ps = programState();
  const tax::Edition& e = tax::edition2022();
  // The age is taken at 31 December of the edition's base year.
  const Date yearEnd = *Date::ymd(e.baseYear, 12, 31);
  // The window stays open through the read and is closed with FECHAJAN before returning, whatever
  // the exit.
  const int window = screen::MOSTEL(6);

  // on entry: derived answers, the age, the rectifications, who edits
  if (text(var(r, "CPFCONJU")).empty() || text(var(r, "TEMCONJU")).empty())
    r.set("TEMCONJU", std::string(text(var(r, "CPFCONJU")).empty() ? "N" : "S"));
  // When both residence flags are blank, the page starts with residence in Brazil.
  if (text(var(r, "EBRASIL")).empty() && text(var(r, "EXTERIOR")).empty()) {
    r.set("EBRASIL", std::string("S"));
    r.set("EXTERIOR", std::string("N"));
  }
  // Years are blank when zero, and months show whenever either part is nonzero. For example, 0
  // years 5 months shows "" and "5", while 30 years 0 months shows "30" and "0".
  auto showAge = [&] {
    entry::Age a = entry::ageAt(r.date("NASCIMENTO"), yearEnd);
    say(2, 65, a.years ? std::to_string(a.years) : "", 2);
    say(2, 72, a.years || a.months ? std::to_string(a.months) : "", 2);
  };
  showAge();
  // The count of rectifications appears only when NRETIF is positive.
  if (r.num("NRETIF") > Decimal()) say(21, 2, "Retificações: " + std::to_string(r.num("NRETIF").toInt()), 20);
  say(21, 40, "CPF " + screen::TRANSFORM(Value(ret.cpf), "@r 999.999.999-99") + " " + ps.NOMEAG, 38);
  // The name is found by a linear search of the country table. It is shown only when living abroad
  // with a code set; otherwise, or with no table or an unknown code, the 31 columns are blanked.
  auto showCountry = [&] {
    std::string name;
    if (upperText(var(r, "EXTERIOR")) == "S" && !text(var(r, "CODPAIS")).empty())
      if (auto rows = entry::codeRows(60, "CODPAIS", [](const Table& t) { return t.str("NOMPAIS"); }))
        for (const entry::CodeRow& row : *rows)
          if (row.code == text(var(r, "CODPAIS"))) name = row.description;
    say(14, 10, name, 31);
  };
  showCountry();

  // These three are fixed at page entry, so edits made during the page do not change them.
  const bool taxToPay = ret.IMP01.num("I13_36") > Decimal();
  const int quotas = int(r.num("QTD_QUOTA").toInt());
  const bool finalReturn = upperText(var(ret.IMP01, "DecFinal")) == "S";
  auto abroad = [&] { return upperText(var(r, "EXTERIOR")) == "S"; };
  // yes builds a when predicate. f points to a string literal, so capturing it by value stays
  // valid for the whole read.
  auto yes = [&](const char* f) { return [&r, f] { return upperText(var(r, f)) == "S"; }; };
  // This is a page-local answer, not a record variable. It starts as "N" each time the page opens,
  // so the cell-phone fields start masked and skipped.
  Value cellShown = std::string("N");
  std::vector<Get> g;
  // The later valid closures reach other Gets by index, not pointer, because push_back may
  // reallocate g.
  size_t accountIx = 0, cellDdd = 0, cellNumber = 0;
  // add returns the index of the Get it appended.
  auto add = [&](Get x) {
    g.push_back(std::move(x));
    return g.size() - 1;
  };
  auto sn = [&](int row, int col, const char* f) {
    // A one-character upper-cased S/N answer, checked by SNAO.
    Get x = field(row, col, var(r, f), "!", 1);
    x.valid = [](Value& v) { return shown(entry::SNAO(text(v))); };
    return add(std::move(x));
  };
  auto cpf = [&](int row, int col, const char* f, bool required) {
    // The document check writes the checked number back into the variable when it passes; required
    // decides whether blank is refused.
    Get x = field(row, col, var(r, f), "@r 999.999.999-99", 11);
    x.valid = [required](Value& v) { return shown(entry::VAL_CPF(text(v), required), v); };
    return add(std::move(x));
  };
  auto receipt = [&](int row, int col, const char* f) {
    Get x = field(row, col, var(r, f), "@r 9999999999-99", 12);
    x.valid = [](Value& v) { return shown(entry::receiptCheck(text(v)), v); };
    return add(std::move(x));
  };
  auto plain = [&](int row, int col, const char* f, std::string picture = "") {
    // Width comes from the record layout, and no check is attached.
    return add(field(row, col, var(r, f), std::move(picture), widthOf(r, f)));
  };

  // 1-2 rural activity
  {
    Get x = field(3, 62, var(r, "TEMRURAL"), "!", 1);
    // N is refused while any of the four rural amounts is nonzero. An accepted N clears
    // ATV_BRASIL, while any other accepted answer marks CATVATUAL.
    x.valid = [&](Value& v) {
      if (!shown(entry::SNAO(text(v)))) return false;
      const bool inUse = r.num("TRIB_BR") != Decimal() || r.num("TRIB_EX") != Decimal() ||
                         r.num("NTRIB_BR") != Decimal() || r.num("NTRIB_EX") != Decimal();
      if (upperText(v) == "N" && inUse) {
        screen::AVISOSN(std::vector<std::string>{"Existem lançamentos na Atividade que devem ser retirados",
                                                 "antes da retirada da Atividade Rural!"},
                        8);
        return false;
      }
      if (upperText(v) == "N") r.set("ATV_BRASIL", std::string());
      else ret.CATVATUAL = "S";
      return true;
    };
    add(std::move(x));
    Get y = field(3, 76, var(r, "ZEB_EXTER"), "!", 1);
    // The abroad question is entered only when TEMRURAL is S, and N is refused while foreign rural
    // amounts remain.
    y.when = yes("TEMRURAL");
    y.valid = [&](Value& v) {
      if (!shown(entry::SNAO(text(v)))) return false;
      if (upperText(v) == "N" && (r.num("TRIB_EX") != Decimal() || r.num("NTRIB_EX") != Decimal())) {
        screen::AVISOSN(std::vector<std::string>{"Existem lançamentos na Atividade que devem ser retirados",
                                                 "antes da retirada da Atividade Rural no exterior!"},
                        8);
        return false;
      }
      return true;
    };
    add(std::move(y));
  }
  // 3-5 name, birth, voter registration
  {
    Get x = field(2, 6, var(r, "NOMECONTR"), "@S50", widthOf(r, "NOMECONTR"));
    add(std::move(x));
    Get b = field(3, 12, var(r, "NASCIMENTO"), "@D");
    // The birth date is always accepted; leaving it only redraws the age.
    b.valid = [&](Value&) {
      showAge();
      return true;
    };
    add(std::move(b));
    Get t = field(3, 35, var(r, "TITULO"), "@r 99999999999-99", 13);
    // The voter registration is skipped on a final return.
    t.when = [finalReturn] { return !finalReturn; };
    add(std::move(t));
  }
  // 6-8 spouse
  {
    Get x = field(4, 28, var(r, "TEMCONJU"), "@!", 1);
    x.valid = [&](Value& v) {
      if (!shown(entry::SNAO(text(v)))) return false;
      // N resets TIPOREL to zero; the spouse's CPF is left as it was.
      if (upperText(v) == "N") r.set("TIPOREL", Decimal());
      return true;
    };
    add(std::move(x));
    Get t = field(4, 50, var(r, "TIPOREL"), "9");
    t.when = yes("TEMCONJU");
    // TIPOREL is read as a Decimal, which the numeric picture keeps it.
    t.valid = [](Value& v) { return shown(entry::tipoRelCheck(int(std::get<Decimal>(v).toInt()))); };
    add(std::move(t));
    size_t c = cpf(4, 57, "CPFCONJU", false);
    // The spouse's CPF is optional and is asked only when there is a spouse.
    g[c].when = yes("TEMCONJU");
  }
  // 9-13 rectification, delivery, receipts
  {
    Get x = field(5, 14, var(r, "RETIFICA"), "!", 1);
    x.valid = [&](Value& v) {
      // The upper-cased answer is stored before the rule runs, so the rule sees it normalized. The
      // rule's yes/no questions are shown with severity 2, and "S" means yes.
      r.set("RETIFICA", upperText(v));
      FieldCheck c = entry::RETIFICA(r, text(v), storeContext().CANOATUAL, [](const std::string& q) {
        return screen::AVISOSN(q, 2) == "S";
      });
      return shown(c);
    };
    add(std::move(x));
    plain(5, 27, "DENTREGA", "@D");
    size_t n = receipt(5, 63, "NRORECIBO");
    // The receipt of the original is asked only when rectifying; the other two receipts are always
    // asked.
    g[n].when = yes("RETIFICA");
    receipt(6, 23, "RECIBOATU");
    receipt(6, 61, "RECIBOANT");
  }
  // 14-18 automatic debit and the bank
  {
    Get x = field(7, 13, var(r, "DEBITAUT"), "!", 1);
    // The rule decides from the quotas, today's date and the delivery date. It is evaluated on
    // each entry to the field, so a new delivery date counts.
    x.when = [&, quotas] { return entry::debitEnterable(quotas, clock().today(), r.date("DENTREGA")); };
    x.valid = [](Value& v) { return shown(entry::SNAO(text(v))); };
    add(std::move(x));
    Get k = field(7, 27, var(r, "TIPOCONTA"), "9");
    k.valid = [](Value& v) { return shown(entry::tipoContaCheck(int(std::get<Decimal>(v).toInt()))); };
    add(std::move(k));
    Get b = field(7, 36, var(r, "BANCO"), "@r ###", 3);
    // A kind-4 account or a blank code skips the table. When the table cannot be read, any code
    // passes. An unlisted code shows an error and opens the lookup, and cancelling it refuses the
    // bank. Every accepted bank resets the account's picture through accountIx, which is set once
    // the account Get is added, before any read.
    b.valid = [&, taxToPay](Value& v) {
      const int kind = int(r.num("TIPOCONTA").toInt());
      if (!shown(entry::emptyBankCheck(kind, text(v)))) return false;
      if (!text(v).empty() && kind != 4) {
        const bool debit = entry::bankForDebit(taxToPay, text(var(r, "DEBITAUT")));
        auto rows = entry::codeRows(55, "NUMBAN", [](const Table& t) { return t.str("NOMEBAN"); },
                             [debit](const Table& t) { return trimBlanks(t.str(debit ? "DEBAUTO" : "DEPOSITO")) == "S"; });
        // found starts true only when there is no table.
        bool found = !rows;
        if (rows)
          for (const entry::CodeRow& row : *rows) found = found || row.code == text(v);
        if (!found) {
          screen::AVISOSN(entry::bankNotAllowed(debit), 8);
          if (!entry::lookUpCode(v, rows, "Bancos para débito automático")) return false;
        }
      }
      entry::AccountPicture p = entry::PICBANCO(text(v), std::get<std::string>(var(r, "CONTACO")));
      g[accountIx].picture = p.picture;
      return true;
    };
    add(std::move(b));
    Get a = field(7, 49, var(r, "AGENCIA"), "@r !!!!", 4);
    a.valid = [&](Value& v) { return shown(entry::agencyCheck(int(r.num("TIPOCONTA").toInt()), text(v))); };
    add(std::move(a));
    // The first picture comes from the bank and account held at page entry.
    Get c = field(7, 61, var(r, "CONTACO"), entry::PICBANCO(text(var(r, "BANCO")), r.str("CONTACO")).picture,
                  widthOf(r, "CONTACO"));
    c.when = [&] {
      // For bank code "104" the help is shown on every entry to the account; the field is always
      // enterable.
      if (text(var(r, "BANCO")) == "104") screen::AVISOSN(entry::caixaAccountHelp(), 0);
      return true;
    };
    c.valid = [&](Value& v) {
      // The account is reformatted through PICBANCO and stored as PICBANCO returns it; the field
      // always accepts.
      entry::AccountPicture p = entry::PICBANCO(text(var(r, "BANCO")), std::get<std::string>(v));
      v = p.account;
      return true;
    };
    accountIx = add(std::move(c));
  }
  sn(8, 61, "E_INVALIDO");
  // 20-23 where the taxpayer lives
  {
    for (const char* f : {"EBRASIL", "EXTERIOR"}) {
      // The second letter picks the column: 'B' (EBRASIL) is column 8, and EXTERIOR is column 18.
      Get x = field(10, f[1] == 'B' ? 8 : 18, var(r, f), "!", 1);
      x.valid = [&, f](Value& v) {
        // The rule sets both flags in the record. Both are redrawn because answering one changes
        // the other, and v takes the rule's value for its own flag.
        const bool ok = shown(entry::setAddressAbroad(r, f, text(v)));
        if (ok) {
          screen::display().surface().write(10, 8, r.str("EBRASIL"), uint8_t(screen::colors().COR_TEL1));
          screen::display().surface().write(10, 18, r.str("EXTERIOR"), uint8_t(screen::colors().COR_TEL1));
          v = std::string(r.str(f));
        }
        return ok;
      };
      add(std::move(x));
    }
    size_t p = cpf(10, 48, "PROCBRASIL", false);
    // The attorney's CPF is asked only when living abroad.
    g[p].when = abroad;
    sn(10, 74, "NOVOEND");
  }
  // 24-31 address
  {
    Get cep = field(11, 4, var(r, "CEP"), "@r 99999-999", 8);
    cep.when = [&] { return !abroad(); };
    cep.valid = [](Value&) { return true; };  // the postal-code lookup is a later addition: nothing yet
    add(std::move(cep));
    Get t = field(11, 18, var(r, "TIPOEND"), "@!", widthOf(r, "TIPOEND"));
    t.when = [&] { return !abroad(); };
    t.valid = [](Value& v) {
      if (text(v).empty()) return true;
      // The lookup's outcome is not checked, so the street type is accepted either way.
      entry::lookUpCode(v, entry::codeRows(65, "NOMELOGRA", [](const Table& tt) { return tt.str("NOMELOGRA"); }), "Tipos de logradouro");
      return true;
    };
    add(std::move(t));
    plain(11, 41, "ENDERECO");
    plain(12, 8, "NUMERO");
    plain(12, 27, "COMPLEM");
    plain(12, 57, "BAIRRO", "@S19");
    Get uf = field(13, 4, var(r, "UF"), "@!", 2);
    uf.when = [&] { return !abroad(); };
    // The state check applies only in Brazil, since the field is skipped abroad.
    uf.valid = [](Value& v) { return shown(entry::ufCheck(text(v))); };
    add(std::move(uf));
    // The city code is drawn once at entry; it is redrawn when a city is chosen.
    say(13, 58, r.str("CODMUNI"), 4);
    Get m = field(13, 19, var(r, "MUNICIPIO"), "", widthOf(r, "MUNICIPIO"));
    m.valid = [&](Value& v) {
      if (abroad()) return true;  // a city abroad is free text
      const std::string state = upperText(var(r, "UF"));
      // The city table is narrowed to the state typed, and its description column holds the city
      // number.
      auto rows = entry::codeRows(64, "NOMEMUNI", [](const Table& t) { return t.str("NROMUNI"); },
                           [state](const Table& t) { return trimBlanks(t.str("UNIFED")) == state; });
      if (auto row = entry::lookUpCode(v, rows, "Municípios de " + state)) {
        // CODMUNI takes that number only when the table was read. Choosing a city clears the
        // country and embassy codes, which apply only abroad.
        if (rows) r.set("CODMUNI", row->description);
        r.set("CODPAIS", std::string());
        r.set("CODEMB", std::string());
        say(13, 58, r.str("CODMUNI"), 4);
      }
      return true;
    };
    add(std::move(m));
    Get c = field(14, 6, var(r, "CODPAIS"), "@!", 3);
    c.when = abroad;
    // The code is stored trimmed even when the lookup is cancelled, and the country name is
    // redrawn from it.
    c.valid = [&](Value& v) {
      if (!text(v).empty()) entry::lookUpCode(v, entry::codeRows(60, "CODPAIS", [](const Table& t) { return t.str("NOMPAIS"); }), "Países");
      r.set("CODPAIS", text(v));
      showCountry();
      return true;
    };
    add(std::move(c));
    Get em = field(14, 53, var(r, "CODEMB"), "@!", 3);
    em.when = abroad;
    em.valid = [&](Value& v) {
      if (text(v).empty()) return true;
      // The description joins city, country and representation; the 22 columns are blanked when
      // nothing was chosen.
      auto row = entry::lookUpCode(v, entry::codeRows(61, "CD_EX", [](const Table& t) {
                          return trimBlanks(t.str("CIDADE")) + ", " + trimBlanks(t.str("PAIS")) + ", " + t.str("REPRES");
                        }),
                        "Embaixadas e consulados");
      say(14, 57, row ? row->description : "", 22);
      return true;
    };
    add(std::move(em));
  }
  // 34-39 phones and e-mail
  {
    plain(15, 10, "DDDTEL", "@R 99");
    plain(15, 14, "TELEFO", "@R #9999-9999");
    Get s = field(15, 32, cellShown, "@!", 1);
    s.valid = [&](Value& v) {
      if (!shown(entry::SNAO(text(v)))) return false;
      // S unmasks both cell-phone fields, and any other answer masks them again.
      g[cellDdd].masked = g[cellNumber].masked = upperText(v) != "S";
      return true;
    };
    add(std::move(s));
    cellDdd = plain(15, 42, "DDDFAX", "@R 99");
    cellNumber = plain(15, 47, "TELCELU", "@R #9999-9999");
    for (size_t i : {cellDdd, cellNumber}) {
      g[i].masked = true;
      // cellShown is captured by reference; it lives until readPage returns.
      g[i].when = [&] { return upperText(cellShown) == "S"; };
    }
    Get m = field(16, 38, var(r, "EMAIL"), "@S40", widthOf(r, "EMAIL"));
    // The e-mail is skipped on a final return.
    m.when = [finalReturn] { return !finalReturn; };
    m.valid = [](Value& v) { return shown(entry::CHECKEMAIL(text(v))); };
    add(std::move(m));
  }
  // 40-45 occupation and NIT
  {
    // These reread the tables on each call instead of keeping rows across the page.
    auto natures = [] { return entry::codeRows(59, "CODAT", [](const Table& t) { return t.str("DESCRAT"); }); };
    auto occupations = [] { return entry::codeRows(58, "CDPRO", [](const Table& t) { return t.str("OCUPACAO"); }); };
    auto natureIs81 = [&] { return text(var(r, "CODAT")) == "81"; };
    Get n = field(18, 5, var(r, "CODAT"), "99", 2);
    n.valid = [&, natures](Value& v) {
      if (text(v).empty()) return true;
      if (auto row = entry::lookUpCode(v, natures(), "Natureza da ocupação")) r.set("DESCRAT", row->description);
      // Nature "81" has no main occupation, so the occupation code and text are cleared.
      if (text(v) == "81") {
        screen::AVISOSN("O código " + text(v) + " não tem a ocupação principal", 0);
        r.set("CDPRO", std::string());
        r.set("OCUPACAO", std::string());
      }
      say(18, 8, r.str("DESCRAT"), 58);
      return true;
    };
    add(std::move(n));
    Get d = field(18, 8, var(r, "DESCRAT"), "@KS58", widthOf(r, "DESCRAT"));
    // The description can be typed only when the code is blank; a match through the lookup fills
    // in the code.
    d.when = [&] { return text(var(r, "CODAT")).empty(); };
    d.valid = [&, natures](Value& v) {
      if (text(v).empty()) return true;
      if (auto row = entry::lookUpCode(v, natures(), "Natureza da ocupação", true)) r.set("CODAT", row->code);
      return true;
    };
    add(std::move(d));
    Get c = field(19, 5, var(r, "CDPRO"), "999", 3);
    // The occupation code is skipped on a final return and when the nature is "81".
    c.when = [&, finalReturn] { return !finalReturn && !natureIs81(); };
    c.valid = [&, occupations](Value& v) {
      if (text(v).empty()) return true;
      if (auto row = entry::lookUpCode(v, occupations(), "Ocupação principal")) r.set("OCUPACAO", row->description);
      say(19, 9, r.str("OCUPACAO"), 69);
      return true;
    };
    add(std::move(c));
    Get o = field(19, 9, var(r, "OCUPACAO"), "@KS69", widthOf(r, "OCUPACAO"));
    // The occupation text is entered only when its code is blank and the nature is not "81".
    o.when = [&] { return text(var(r, "CDPRO")).empty() && !natureIs81(); };
    o.valid = [&, occupations](Value& v) {
      if (text(v).empty()) return true;
      if (auto row = entry::lookUpCode(v, occupations(), "Ocupação principal", true)) r.set("CDPRO", row->code);
      return true;
    };
    add(std::move(o));
    Get reg = field(20, 24, var(r, "REGPROF"), "@!", widthOf(r, "REGPROF"));
    // The registration is asked only for the six occupation codes listed.
    reg.when = [&] {
      const std::string p = text(var(r, "CDPRO"));
      return p == "225" || p == "226" || p == "229" || p == "241" || p == "254" || p == "255";
    };
    add(std::move(reg));
    Get nit = field(20, 58, var(r, "NIT_TIT"), "@r 999.99999.99-9", 11);
    nit.valid = [](Value& v) { return shown(entry::VAL_NIT(text(v), 2), v); };
    add(std::move(nit));
  }

  // This page passes no leaving check, so any page key leaves at once.
  entry::SectionExit how = readPage(g);
  // rural activity declared with no activity on show: the activity in Brazil
  if (how == entry::SectionExit::Escaped && upperText(var(r, "TEMRURAL")) == "S" && ret.CATVATUAL.empty())
    ret.CATVATUAL = "S";
  // The window closes whatever the exit, Esc included.
  screen::FECHAJAN(window);
  return how;
}

// ---- departure (page 58) ----------------------------------------------------------------
entry::SectionExit departure(entry::OpenReturn& ret) {
  Record& d = ret.IMP01;
  const int baseYear = tax::edition2022().baseYear;
  const int window = screen::MTELA(5, 58);
  // Read on each call, so answering S opens the remaining fields during the same read.
  auto departing = [&d] { return upperText(var(d, "DecSaida")) == "S"; };
  std::vector<Get> g;
  Get s = field(6, 52, var(d, "DecSaida"), "!", 1);
  s.valid = [&](Value& v) {
    if (!shown(entry::SNAO(text(v)))) return false;
    // departureSet gets both records, so the answer can change IMP09 as well as IMP01.
    entry::departureSet(ret.IMP09, d, text(v));
    return true;
  };
  g.push_back(std::move(s));
  Get c = field(8, 17, var(d, "CpfInvent"), "@r 999.999.999-99", 11);
  c.when = departing;
  c.valid = [](Value& v) { return shown(entry::VAL_CPF(text(v), false), v); };
  g.push_back(std::move(c));
  Get n = field(9, 17, var(d, "NomInvent"), "@!", widthOf(d, "NomInvent"));
  n.when = departing;
  g.push_back(std::move(n));
  Get a = field(10, 21, var(d, "EndInvent"), "@S46", widthOf(d, "EndInvent"));
  a.when = departing;
  g.push_back(std::move(a));
  Get out = field(12, 26, var(d, "DataSaida"), "@D");
  out.when = departing;
  // The departure date is checked against the edition's base year.
  out.valid = [baseYear](Value& v) { return shown(entry::departureDateCheck(std::get<Date>(v), baseYear)); };
  g.push_back(std::move(out));
  Get res = field(12, 59, var(d, "Datadecis"), "@D");
  res.when = departing;
  res.valid = [&, baseYear](Value& v) {
    // The resident date is compared with the departure date as it stands in the record at check
    // time.
    return shown(entry::residentDateCheck(std::get<Date>(v), d.date("DataSaida"), baseYear));
  };
  g.push_back(std::move(res));
  // The leaving check holds the operator on the page, even on Esc, until the departure data passes
  // it.
  entry::SectionExit how = readPage(g, [&d] { return entry::leaveDeparturePage(d); });
  screen::FECHAJAN(window);
  return how;
}

// ---- status fields (screen 11) ----------------------------------------------------------
std::optional<entry::SectionExit> status(entry::OpenReturn& ret) {
  Record& r = ret.IMP09;
  const int window = screen::MOSTEL(11);
  // the site access code and password are edited in clear only in memory, and shown masked
  std::string error;
  // A failure to open the key file leaves keyFile empty and keeps the reason in error for the
  // message after the read.
  auto keyFile = CredentialKey::open(storeContext().ARQDEF, true, &error);
  auto clear = [&](const CredentialField& f) {
    std::string why;
    // With no key file a null key is passed; any failed read gives a blank, and its reason is
    // dropped.
    auto v = readCredential(r, f, keyFile ? &*keyFile : nullptr, &why);
    return v ? *v : std::string();
  };
  // The starting values are kept so that only changed secrets are written after the read.
  const std::string password0 = clear(kAccessPassword), code0 = clear(kAccessCode);
  Value password = password0, code = code0;
  auto describe = [&] {
    std::string d;
    // The number is compared as text with the table codes; for example, 7 becomes "7".
    const std::string wanted = std::to_string(r.num("ESTATUS").toInt());
    if (auto rows = entry::codeRows(66, "COD", [](const Table& t) { return t.str("DESCRICAO"); }))
      for (const entry::CodeRow& row : *rows)
        if (row.code == wanted) d = row.description;
    say(2, 14, d, 40);
  };
  describe();
  std::vector<Get> g;
  Get st = field(2, 11, var(r, "ESTATUS"), "99");
  st.valid = [&](Value& v) {
    const std::string wanted = std::to_string(std::get<Decimal>(v).toInt());
    // When the table cannot be read, any number is accepted. An unlisted number opens the lookup,
    // cancelling refuses, and the chosen code is converted back to a number.
    if (auto rows = entry::codeRows(66, "COD", [](const Table& t) { return t.str("DESCRICAO"); })) {
      bool found = false;
      for (const entry::CodeRow& row : *rows) found = found || row.code == wanted;
      if (!found) {
        Value typed = wanted;
        auto row = entry::lookUpCode(typed, rows, "Estatus");
        if (!row) return false;
        v = Decimal(std::stoi(row->code));
      }
    }
    // The value is stored and then the description is redrawn.
    r.set("ESTATUS", v);
    describe();
    return true;
  };
  g.push_back(std::move(st));
  g.push_back(field(3, 11, var(r, "EMPRESA"), "", widthOf(r, "EMPRESA")));
  g.push_back(field(4, 7, var(r, "DDDFAX"), "@R 99"));
  g.push_back(field(4, 20, var(r, "TELCELU"), "@R #9999-9999"));
  g.push_back(field(4, 42, var(r, "TELESCR"), "@R #9999-9999"));
  g.push_back(field(4, 64, var(r, "TELSECR"), "@R #9999-9999"));
  g.push_back(field(5, 50, var(r, "ULTRESI"), "@D"));
  g.push_back(field(6, 50, var(r, "ULTIMOV"), "@D"));
  // The secrets are bound to page locals, not record variables, and are typed masked up to each
  // credential's clear length.
  Get pw = field(7, 19, password, "@ 999999999999", kAccessPassword.maxClear);
  pw.masked = true;
  g.push_back(std::move(pw));
  Get cd = field(7, 41, code, "@ 999999999999", kAccessCode.maxClear);
  cd.masked = true;
  g.push_back(std::move(cd));
  g.push_back(field(7, 65, var(r, "VALIDSENA"), "@D"));
  g.push_back(field(8, 33, var(r, "NROBEN1"), "@ 99999999999", 11));
  g.push_back(field(8, 67, var(r, "NROBEN2"), "@ 99999999999", 11));
  entry::SectionExit how = readPage(g);
  // what changed is kept protected; a secret that cannot be protected is not kept
  for (auto [f, v, before] : {std::tuple{kAccessPassword, &password, &password0}, std::tuple{kAccessCode, &code, &code0}}) {
    const std::string now = text(*v);
    if (now == trimBlanks(*before)) continue;
    std::string why = error;
    if (!keyFile || !writeCredential(r, f, *keyFile, now, &why))
      screen::AVISOSN(std::vector<std::string>{"A senha e o código de acesso não foram guardados:", why}, 8);
  }
  screen::FECHAJAN(window);
  // Enter past the last field (or PgDn) goes on to the list of notices of this screen
  if (how == entry::SectionExit::Key && screen::vars().ULTTECLA == key::PgDn) return std::nullopt;
  return how;
}

}  // namespace

std::optional<entry::SectionExit> formPage(entry::OpenReturn& ret, entry::ScreenAt at) {
  // The page is chosen from OPCIR_1; any value other than 61, 56, 57, 58 and 62 is not a form
  // page.
  switch (at.OPCIR_1) {
    case 61: return identification(ret);
    case 56: return spousePage(ret);
    case 57: return estatePage(ret);
    case 58: return departure(ret);
    case 62: return status(ret);
    default: return std::nullopt;
  }
}

}  // namespace tx::shell
