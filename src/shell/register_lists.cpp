// The register's lists (full with footer, short, rural only, by name, CPF or status) and the
// function keys of the register screen: details, pendencies, updated taxes and refunds, folders.
#include <algorithm>
#include <map>

#include "register.h"
#include "tx/entry/register_figures.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/credentials.h"
#include "tx/store/text.h"
#include "tx/tax/late_payment.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

// Register rows: computed columns over IMP09 in its active order. A typed digit seeks in CPF
// order, anything else in name order (nearest match).
class RegisterSource : public screen::TableSource {
 public:
  RegisterSource(Table& t, std::vector<std::string> fields) : screen::TableSource(t), t_(t), fields_(std::move(fields)) {}
  Value value(int column) const override {
    const std::string& f = fields_[size_t(column)];
    if (f == "STATUS") return VE_STAT(int(t_.num("ESTATUS").toInt()), 3);
    if (f == "NOME24") return trimRight(t_.str("NOMECONTR")).substr(0, 24);
    if (f == "RECIBO") {  // blank while the return has no receipt (no lone separator)
      std::string r = trimRight(t_.str("RECIBOATU"));
      return r.empty() ? std::string() : screen::TRANSFORM(Value(r), "@R 9999999999-99");
    }
    return t_.get(f);
  }
  bool seek(std::string_view prefix) override {
    if (prefix.empty()) return false;
    bool digit = prefix[0] >= '0' && prefix[0] <= '9';
    t_.setOrder(digit ? 1 : 2);
    t_.seek(Value(std::string(prefix)), true);
    if (t_.eof()) t_.goBottom();
    return true;
  }

 private:
  Table& t_;
  std::vector<std::string> fields_;
};

struct Column {
  const char* heading;
  const char* field;
  const char* picture;
};

constexpr Column kFull[] = {
    {"Nome do Contribuinte", "NOME24", ""}, {"CPF", "CPF", "@R 999.999.999-99"},
    {"Estatus", "STATUS", ""},              {"St", "ESTATUS", "@Z 99"},
    {"Nro. Recibo", "RECIBO", ""}, {"ZEB", "TEMRURAL", "@!"},
    {"Sim", "USAPADRAO", "@!"},             {"Impo/Rest.", "IMPPGRE", "@Ez 99,999,999.99"},
    {"Ret", "NRETIF", "@z 999"},            {"Qt", "NRQUOTA", "@Z 9"},
    {"Quota IR", "DFQUOTA", "@Ez 9999,999.99"}, {"Qt", "NRCLEAO", "@Z 99"},
    {"Carne Leao", "DFCLEAO", "@Ez 9999,999.99"}, {"Qt", "NRGCAPIT", "@Z 99"},
    {"Gan.Capital", "DFGCAPIT", "@Ez 9999,999.99"}, {"Qt", "NRRVARIV", "@Z 99"},
    {"R.Variável", "DFRVARIV", "@Ez 9999,999.99"}, {"Sobra", "INDGAS", "@z 999.99"},
    {"Operador", "NOMEAG", ""},
};
constexpr Column kShort[] = {
    {"Nome do Contribuinte", "NOMECONTR", "@S50"}, {"CPF", "CPF", "@R 999.999.999-99"}, {"status", "STATUS", ""}};

// The footer figures of the rows the list shows (taken when it opens).
entry::RegisterFooter footerOf(Table& t) {
  uint32_t rec = t.recNo();
  std::vector<entry::RegisterRow> rows;
  for (t.goTop(); !t.eof(); t.skip())
    rows.push_back({trimRight(t.str("USAPADRAO")), !trimRight(t.str("RECIBOATU")).empty(), t.str("TEMRURAL") == "S"});
  t.goTo(rec);
  return entry::registerFooter(rows);
}

// The one list engine of the register: a framed dialog around a browse. `keys` may serve a key
// (returning true when the list ends with the current row taken); Enter and Ctrl+Enter take
// the row, Esc leaves without.
bool runList(screen::RowSource& src, std::vector<screen::BrowseColumn> cols, int top, int left, int bottom, int right,
             const std::string& title, const std::vector<std::string>& footer,
             const std::function<bool(int key, bool& taken)>& keys = nullptr) {
  screen::LDialog* d = screen::LDLGSHOW(top, left, bottom, right, title);
  if (!d) return false;
  int listBottom = bottom - int(footer.size());
  screen::Browse b(src, top, left, listBottom, right);
  b.columns = std::move(cols);
  b.frozen = 1;
  b.headingRule = U'═';
  b.columnRule = U'│';
  uint8_t attr = screen::attrOf(screen::colors().CORSELE);
  b.colour = attr;
  auto& surface = screen::display().surface();
  bool taken = false;
  for (;;) {
    b.draw();
    for (size_t i = 0; i < footer.size(); ++i) surface.write(listBottom + 1 + int(i), left, footer[i], attr);
    screen::Event e = screen::display().inkey();
    if (b.handle(e)) continue;
    if (e.key == key::Enter || e.key == key::CtrlJ) {
      taken = !src.empty();
      break;
    }
    if (e.key == key::Esc) break;
    bool ends = false;
    if (keys) ends = keys(e.key, taken);
    if (ends) break;
  }
  d->close();
  return taken;
}

std::vector<screen::BrowseColumn> columnsOf(const Column* c, size_t n, std::vector<std::string>& fields) {
  std::vector<screen::BrowseColumn> out;
  for (size_t i = 0; i < n; ++i) {
    fields.push_back(c[i].field);
    out.push_back({c[i].heading, c[i].picture, int(i), 0});
  }
  return out;
}

std::string dateText(Date d) { return d.shown(); }

}  // namespace

bool registerList(int order, bool shortList, bool ruralOnly) {
  Table* t = registerTable();
  if (!t) return false;
  selectArea(9);
  uint32_t rec = t->recNo();
  t->setOrder(order);
  if (ruralOnly) t->setFilter([](const Table& r) { return r.str("TEMRURAL") == "S"; });
  std::vector<std::string> fields;
  auto cols = shortList ? columnsOf(kShort, std::size(kShort), fields) : columnsOf(kFull, std::size(kFull), fields);
  RegisterSource src(*t, fields);
  if (t->eof()) t->goTop();
  std::vector<std::string> footer;
  if (!shortList) {
    std::string rule = "┴";
    for (int i = 0; i < 77; ++i) rule += "─";
    footer = {rule, footerOf(*t).text()};
  }
  auto keys = [&](int k, bool&) {
    if (k == key::F(1) || k == key::F(2) || k == key::F(3)) t->setOrder(k == key::F(1) ? 2 : k == key::F(2) ? 1 : 3);
    else if (k == key::F(6)) MOS_DETAL();
    else if (k == key::F(11)) MOS_PEND();
    return false;
  };
  bool taken = shortList ? runList(src, cols, 1, 1, 14, 79, "F1- Ordena pelo nome Nro F2 - Ordena pelo Número", footer, keys)
                         : runList(src, cols, 3, 1, 23, 78, "F1- Ordena pelo nome Nro F2 - Ordena pelo Número", footer, keys);
  if (ruralOnly) t->setFilter(nullptr);
  if (!taken) t->goTo(rec);
  t->setOrder(1);
  return taken;
}

void BNOME2(std::string& name, std::string& cpf) {
  Table* t = registerTable();
  if (!t) return;
  selectArea(9);
  std::string wanted = trimRight(name);
  t->setOrder(2);
  bool exact = !wanted.empty() && t->seek(Value(wanted), true) && !t->eof() &&
               trimRight(t->str("NOMECONTR")) == wanted;
  // Nothing here starts with the name: the terminal's other folders are searched.
  bool here = !t->eof() && t->str("NOMECONTR").starts_with(wanted);
  if (!exact && !here && !wanted.empty()) {
    std::string found = wanted, foundName;
    if (BUSCA_OUTRO(found, 2, 1, &foundName)) {
      t = registerTable();
      t->setOrder(1);
      cpf = trimRight(t->str("CPF"));
      name = foundName;
      return;
    }
    t = registerTable();
    if (!t) return;
    t->setOrder(2);
    t->seek(Value(wanted), true);
  }
  if (t->eof()) t->goBottom();
  bool chosen = exact || registerList(2, true);
  if (!t->eof() && (chosen || exact)) {
    cpf = trimRight(t->str("CPF"));
    name = trimRight(t->str("NOMECONTR"));
  }
  t->setOrder(1);
}

void MOS_DETAL() {
  Table* t = registerTable();
  if (!t || t->eof()) return;
  // The site access code and password stay masked; one of them shows in clear only when asked.
  std::string error;
  auto keyFile = CredentialKey::open(storeContext().ARQDEF, false, &error);
  auto reveal = [&](const CredentialField& f) {
    std::string why;
    auto clear = revealCredential(keyFile ? &*keyFile : nullptr, f, trimRight(t->str(f.field)), &why);
    return clear ? *clear : why;
  };
  int shown = 0;  // 0 none, 1 the password, 2 the access code
  screen::LDialog* d = screen::LDLGSHOW(6, 1, 18, 78, "Detalhes");
  if (!d) return;
  uint8_t attr = screen::attrOf(d->colour);
  auto& s = screen::display().surface();
  Date birth = t->date("NASCIMENTO");
  Date today = clock().today();
  int age = birth.empty() ? 0 : birth.ageOn(today);
  for (;;) {
    s.fill(6, 1, 18, 78, U' ', attr);
    std::string senha = shown == 1 ? reveal(kAccessPassword) : entry::masked(trimRight(t->str("SENACESSO")));
    std::string codigo = shown == 2 ? reveal(kAccessCode) : entry::masked(trimRight(t->str("CODACESSO")));
    auto f = [&](const char* n) { return trimRight(t->str(n)); };
    auto p = [&](const char* n, const char* pic) { return f(n).empty() ? std::string() : screen::TRANSFORM(t->get(n), pic); };
    std::vector<std::string> lines = {
        "CPF " + p("CPF", "@R 999.999.999-99") + "  Senha " + senha + "  Código de acesso " + codigo + "  ZEB " + f("TEMRURAL") +
            "  Idade " + std::to_string(age),
        "Nome " + f("NOMECONTR") + "  Nasc. " + dateText(birth),
        "Título " + p("TITULO", "@r 99999999999-99") + "  CPF cônjuge " + p("CPFCONJU", "@R 999.999.999-99"),
        "Reside no Brasil " + f("EBRASIL") + "  Exterior " + f("EXTERIOR") + "  Retificadora " + f("RETIFICA"),
        "Recibos: anterior " + f("RECIBOANT") + "  deste ano " + f("RECIBOATU") + "  último " + f("NRORECIBO"),
        "Banco " + f("BANCO") + "  Agência " + p("AGENCIA", "@r !!!!!-!") + "  Conta " + p("CONTACO", "@r !!!!!!!!!!!!!-!!"),
        f("TIPOEND") + " " + f("ENDERECO") + "  Novo end. " + f("NOVOEND"),
        "Número " + f("NUMERO") + "  Compl. " + f("COMPLEM") + "  Bairro " + f("BAIRRO"),
        "CEP " + p("CEP", "@r 99999-999") + "  UF " + f("UF") + "  Município " + f("CODMUNI") + " " + f("MUNICIPIO"),
        "País " + f("CODPAIS") + "  Embaixada " + f("CODEMB") + "  Telefone (" + f("DDDTEL") + ") " + f("TELEFO") + "  Fax (" +
            f("DDDFAX") + ") " + f("NROFAX"),
        "E-mail " + f("EMAIL"),
        "S=mostra a senha  C=mostra o código de acesso  outra tecla fecha",
    };
    for (size_t i = 0; i < lines.size(); ++i) s.write(6 + int(i), 2, lines[i], attr);
    screen::Event e = screen::display().rawKey();
    int k = e.key >= 'a' && e.key <= 'z' ? e.key - 32 : e.key;
    if (k == 'S') shown = 1;
    else if (k == 'C') shown = 2;
    else break;
  }
  d->close();
}

void MOS_PEND() {
  Table* reg = registerTable();
  if (!reg || reg->eof()) return;
  std::string cpf = trimRight(reg->str("CPF"));
  bool opened = !workAreas().table(11);
  if (opened && !ABERTURA(11)) {
    screen::AVISOSN("Terminal com esse nro aberto em outro local", 8);
    selectArea(9);
    return;
  }
  Table* t = selectArea(11);
  t->setOrder(1);
  std::vector<std::vector<Value>> rows;
  for (bool f = t->seek(cpf); f && !t->eof() && trimRight(t->str("CPF")) == cpf; t->skip())
    rows.push_back({t->get("CODERR"), t->get("OBSERV")});
  if (opened) workAreas().close(11);
  selectArea(9);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return std::get<Decimal>(a[0]) < std::get<Decimal>(b[0]); });
  if (rows.empty()) {
    screen::AVISOSN(std::vector<std::string>{"Não existem pendências nesse CPF", "ou a declaração ainda não foi processada"}, 0);
    return;
  }
  screen::VectorSource src(std::move(rows));
  runList(src, {{"Cód", "@Z 99", 0, 0}, {"Pendência", "", 1, 0}}, 3, 1, 20, 78, "Pendências", {});
}

void IMPCORRIG() {
  // The Selic table must reach the previous month.
  std::map<int, Decimal> selic;
  if (ABERTURA(51)) {
    Table* t = selectArea(51);
    for (t->goTop(); !t->eof(); t->skip()) {
      std::string ym = trimRight(t->str("ANOMES"));
      if (ym.size() == 6 && ym.find_first_not_of("0123456789") == std::string::npos) selic[std::stoi(ym)] = t->num("TJM");
    }
    workAreas().close(51);
  }
  Date today = clock().today();
  const int thisMonth = today.year() * 100 + today.month();
  if (selic.empty() || tax::selicStale(selic.rbegin()->first, thisMonth)) {
    screen::AVISOSN(std::vector<std::string>{"Atenção! A tabela da Selic não está atualizada.",
                                             "Atualize-a para o cálculo ficar correto!"},
                    0);
    selectArea(9);
    return;
  }
  Date deadline = DDIAENTRA();
  // Updated as a payment made today: the Selic after the filing deadline's month, plus 1 %.
  Decimal percent = tax::selicInterest(deadline.year() * 100 + deadline.month(), thisMonth, selic).percent;
  if (!ABERTURA(44, true)) {
    screen::AVISOSN("Opção sendo usada em outro terminal", 8);
    selectArea(9);
    return;
  }
  Table* out = selectArea(44);
  Status st = out->zap();
  Table* reg = registerTable();
  if (st && reg) {
    uint32_t rec = reg->recNo();
    for (reg->goTop(); st && !reg->eof(); reg->skip()) {
      Decimal due = reg->num("IMPPGRE");
      if (due == Decimal()) continue;
      int quotas = int(reg->num("QTD_QUOTA").toInt());
      entry::Correction c = entry::correctedAmount(due, quotas, percent);
      st = out->tryAppend();
      if (!st) break;
      const std::pair<const char*, Value> values[] = {
          {"CPF", reg->get("CPF")},       {"NOMECONTR", reg->get("NOMECONTR")}, {"NASCIMENTO", reg->get("NASCIMENTO")},
          {"IMPPGRE", due},               {"QTD_QUOTA", Decimal(quotas)},       {"IMPOSTO", c.IMPOSTO},
          {"RESTITU", c.RESTITU},         {"CORRIGI", c.CORRIGI}};
      for (const auto& [field, v] : values)
        if (st) st = out->put(field, v);
      if (Status u = out->unlock(); st) st = u;
    }
    reg->goTo(rec);
  }
  if (!st) screen::AVISOSN(st.message, 8);
  out->setOrder(2);
  screen::TableSource src(*out);
  const Layout& l = out->layout();
  std::vector<screen::BrowseColumn> cols = {
      {"CPF", "@R 999.999.999-99", l.find("CPF"), 0},
      {" Nome do Contribuinte ", "@S22", l.find("NOMECONTR"), 0},
      {"Quo", "@Z 9", l.find("QTD_QUOTA"), 0},
      {"IR Devido", "@Ez 99,999,999.99", l.find("IMPOSTO"), 0},
      {"Restitucao", "@Ez 99,999,999.99", l.find("RESTITU"), 0},
      {"Corrigido", "@Ez 99,999,999.99", l.find("CORRIGI"), 0},
      {"Aniversario", "@D", l.find("NASCIMENTO"), 0},
  };
  out->goTop();
  runList(src, cols, 2, 1, 20, 79,
          "Imposto ou devolução atualizado. Ctrl Enter acessa a Receita para ver a Restituição.", {},
          [](int k, bool&) {
            if (k == key::CtrlJ) notAvailable(9);  // the refund query on the tax authority's site
            return false;
          });
  workAreas().close(44);
  selectArea(9);
}

void MOS_DIR() {
  std::string selected;
  std::vector<std::string> folders = terminalFolders(&selected);
  std::vector<std::vector<Value>> rows;
  for (const auto& f : folders) rows.push_back({std::string(f == selected ? "S" : "N"), f.substr(0, 52)});
  screen::VectorSource src(rows, 1);
  if (runList(src, {{"Sel", "@!", 0, 0}, {"Drive e Pasta", "", 1, 0}}, 2, 16, 18, 73, "Pastas", {}) && !rows.empty()) {
    const std::string& chosen = folders[size_t(src.pos)];
    if (chosen != selected) TROCASIM(chosen);
  }
  selectArea(9);
}

}  // namespace tx::shell
