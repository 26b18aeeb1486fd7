// Screen 8 of an open return: the capital gains of the taxpayer (pages 81 property, 82 movables,
// 83 shares and quotas, 84 currency in cash) and of the dependants (85 to 88), one list per kind
// with the alienation's form. Every change reruns the gain computation on the alienation and
// its operations; the exemption questions are asked here and their answers (Esc is no answer,
// which never grants an exemption) settle the flags.
#include "gains_screens.h"

#include <set>
#include <string>
#include <vector>

#include "return_screens.h"
#include "tx/entry/section_columns.h"
#include "tx/gains/alienation.h"
#include "tx/gains/rules.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

namespace key = screen::key;
using gains::Kind;

constexpr char kMoney[] = "@E 999,999,999.99";

int intOf(const Record& r, const char* f) { return int(r.num(f).toInt()); }

std::string money(Decimal d) { return screen::TRANSFORM(Value(d), kMoney); }

// An alienation of the work copy and where it lies there (0: not written yet).
struct Row {
  Record record;
  uint32_t recno = 0;
};

class GainsScreen {
 public:
  GainsScreen(entry::OpenReturn& ret, int page) : ret_(ret), page_(page), kind_(gainsPageKind(page)) {
    params_ = programCalcParams();
  }

  int run() {
    screen::HotKeysOff own;
    screen::MENS(0, entry::MRODAPE(13));
    for (;;) {
      std::vector<Row> rows = load();
      std::vector<std::vector<Value>> shown;
      for (const Row& r : rows) {
        const Record& a = r.record;
        shown.push_back({Value(a.num("BEM_NRO")), Value(trimBlanks(a.str("ESPC_BEM"))), Value(a.date("DATA_ALI")),
                         Value(a.num("VAL_ALI")), Value(a.num("GAN_TRIV")), Value(a.num("VAL_IMPOSV"))});
      }
      screen::LDialog* d = screen::LDLGSHOW(1, 0, 22, 79, gainsPageTitle(page_));
      if (!d) return key::Esc;
      screen::VectorSource src(shown);
      screen::Browse b(src, 2, 1, 21, 78);
      b.columns = {{"Nro", "@Z 99", 0, 0},           {"Descrição", "@S30", 1, 0}, {"Alienação", "", 2, 0},
                   {"Valor", kMoney, 3, 0}, {"Ganho tributável", kMoney, 4, 0},  {"Imposto", kMoney, 5, 0}};
      screen::Event e = b.run();
      const long at = src.pos;
      d->close();
      if (e.key == key::Ins) {
        Row fresh = newAlienation(rows);
        edit(fresh);
      } else if (e.key == key::Del && !rows.empty()) {
        if (screen::AVISOSN("Confirma a Exclusão dessa linha?", 2) == "S") remove(rows[size_t(at)]);
      } else if (e.key == key::Enter && !rows.empty()) {
        edit(rows[size_t(at)]);
      } else if (e.key == key::Esc || isScreenKey(e.key)) {
        screen::MENS(0, "");
        return e.key;
      }
    }
  }

 private:
  static bool isScreenKey(int k) {
    for (int s : formScreenKeys())
      if (s == k) return true;
    return false;
  }

  bool belongs(const Record& a) const {
    if (Kind(intOf(a, "TIPO_BEM")) != kind_) return false;
    const bool titular = trimBlanks(a.str("CPFALIEN")).empty() || trimBlanks(a.str("CPFALIEN")) == ret_.cpf;
    return gainsPageOfDependant(page_) ? !titular : titular;
  }

  std::vector<Row> load() const {
    std::vector<Row> rows;
    Table* t = workAreas().table(entry::workArea(7));
    if (!t) return rows;
    t->setFilter(nullptr);
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) {
      Record r = t->record();
      if (belongs(r)) rows.push_back({r, t->recNo()});
    }
    t->setOrder(1);
    return rows;
  }

  // A new alienation with the lowest free number of the return.
  Row newAlienation(const std::vector<Row>&) const {
    std::set<int> used;
    if (Table* t = workAreas().table(entry::workArea(7))) {
      t->setFilter(nullptr);
      for (t->goTop(); !t->eof(); t->skip()) used.insert(int(t->num("BEM_NRO").toInt()));
    }
    int n = 1;
    while (used.count(n)) ++n;
    Row r;
    r.record = Record(layoutFor(7));
    r.record.set("CPF", ret_.cpf);
    r.record.set("BEM_NRO", Decimal(n));
    r.record.set("TIPO_BEM", Decimal(int(kind_)));
    r.record.set("CPFALIEN", gainsPageOfDependant(page_) ? std::string() : ret_.cpf);
    for (const char* f : {"PEQ_VALOR", "UNIC_IMOV", "VEN_PRAZO", "VENDAANT", "MAISDE1", "USA_ART31"})
      r.record.set(f, std::string("N"));
    r.record.set("USU_440", std::string("S"));
    r.record.set("BEMBRASIL", std::string("S"));
    return r;
  }

  // The alienation's operations or cost parcels in the work copy of table 8.
  std::vector<Row> parcelsOf(const Record& a) const {
    std::vector<Row> out;
    Table* t = workAreas().table(entry::workArea(8));
    if (!t) return out;
    t->setFilter(nullptr);
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip())
      if (t->num("BEM_NRO") == a.num("BEM_NRO") && t->num("RVAR_NRO").isZero()) out.push_back({t->record(), t->recNo()});
    t->setOrder(1);
    return out;
  }

  // The gain computation over the alienation and its parcels; the warnings not shown yet.
  void recompute(Row& r, std::vector<Row>& parcels) {
    std::vector<Record*> ps;
    for (Row& p : parcels) ps.push_back(&p.record);
    gains::GainSteps s = gains::FCALGAN(r.record, ps, {params_.edition->baseYear, std::nullopt});
    for (const std::string& w : s.warnings)
      if (shownWarnings_.insert(w).second) screen::AVISOSN(w, 8);
    steps_ = s;
  }

  // The small-value and single-property questions once the value is known.
  // `smallValue`: ask the small-value question again (the value or the date changed); otherwise
  // its earlier answer stands.
  void askExemptions(Row& r, bool smallValue) {
    Record& a = r.record;
    gains::ExemptionAnswers ans;
    if (trimBlanks(a.str("PEQ_VALOR")) == "S") ans.sameNatureAbove = false;
    else if (trimBlanks(a.str("OUTRAVEN")) == "S") ans.sameNatureAbove = true;
    const Decimal limit = gains::smallValueLimit(a);
    auto answer = [](const std::vector<std::string>& q) -> std::optional<bool> {
      // The yes/no box itself: AVISOSN would turn Esc into "N", which grants the small value.
      const int b = screen::MSGALERT(q, {"Sim", "Não"}, "", "");
      if (b == 1) return true;
      if (b == 2) return false;
      return std::nullopt;  // Esc: no answer
    };
    if (smallValue && kind_ != Kind::Currency && a.num("VAL_ALI") > Decimal() && a.num("VAL_ALI") <= limit &&
        !a.date("DATA_ALI").empty()) {
      char mm[8];
      std::snprintf(mm, sizeof mm, "%02d", a.date("DATA_ALI").month());
      ans.sameNatureAbove = answer(std::vector<std::string>{
          "O valor do conjunto dos bens ou direitos da mesma natureza,",
          std::string("alienados em ") + mm + "/20" + CANOANTER + ", é superior a " + " R$ " +
              screen::TRANSFORM(Value(limit), "@E 999,999.99") + "?"});
    }
    int properties = 0;
    if (kind_ == Kind::Property && a.num("VAL_ALI") > gains::gainRules().smallValue) {
      if (Table* t = workAreas().table(entry::workArea(4))) {
        t->setFilter(nullptr);
        for (t->goTop(); !t->eof(); t->skip())
          if (trimBlanks(t->str("GRPO")) == "01" && t->num("I7_3") > Decimal() && t->num("I7_4") > Decimal()) ++properties;
      }
      ans.onlyProperty = trimBlanks(a.str("UNIC_IMOV")) == "S";
      if (*ans.onlyProperty && a.num("VAL_ALI") <= gains::gainRules().singlePropertyLimit) {
        std::vector<std::string> q{"Nos últimos 5 anos foi efetuada outra alienação",
                                   "de imóvel a qualquer título, tributada ou não?"};
        if (gainsPageOfDependant(page_)) q.push_back("no CPF desse dependente? ");
        ans.otherAlienation5y = answer(q);
      }
    }
    for (const std::string& m : gains::settleExemptions(a, ans, properties)) screen::AVISOSN(m, 0);
  }

  void drawComputed(const Record& a) {
    const std::pair<const char*, Decimal> lines[] = {
        {"Resultado I  ", steps_.resultI},        {"Tributável   ", a.num("GAN_TRIV")},
        {"Isento       ", a.num("VAL_NAOTRI")},    {"Imposto      ", a.num("VAL_IMPOSV")},
        {"Imposto ano  ", a.num("VAL_IMPOSP")},    {"Recebido     ", a.num("VAL_RECOL")}};
    int row = 12;
    for (const auto& [label, v] : lines) say(row++, 48, label + money(v));
    say(row, 48, "Alíq. média  " + screen::TRANSFORM(Value(a.num("PERIMP")), "@E 999.999999"));
  }

  // The form of one alienation; what was typed is written back when the form is left.
  void edit(Row r) {
    std::vector<Row> parcels = parcelsOf(r.record);
    shownWarnings_.clear();
    recompute(r, parcels);
    screen::LDialog* d = screen::LDLGSHOW(1, 0, 22, 79, gainsPageTitle(page_) + " - Ganho nro " +
                                                            std::to_string(r.record.num("BEM_NRO").toInt()));
    if (!d) return;
    struct Spec {
      const char* label;
      const char* field;
      const char* picture;
    };
    std::vector<Spec> specs;
    if (gainsPageOfDependant(page_)) specs.push_back({"CPF do dependente", "CPFALIEN", "@R 999.999.999-99"});
    specs.push_back({"Descrição", "ESPC_BEM", "@S40"});
    if (kind_ == Kind::Movable) specs.push_back({"Bem no Brasil (S/N)", "BEMBRASIL", "@!"});
    if (kind_ == Kind::Shares) {
      specs.push_back({"Tipo de participação (1-7)", "TIPOPART", "9"});
      specs.push_back({"CNPJ da sociedade", "CGC_SOCIE", "@R 99.999.999/9999-99"});
    }
    specs.push_back({"Data de aquisição", "DATA_ADQ", ""});
    specs.push_back({"Data de alienação", "DATA_ALI", ""});
    specs.push_back({"Valor de alienação", "VAL_ALI", kMoney});
    if (kind_ != Kind::Shares && kind_ != Kind::Currency) specs.push_back({"Custo de aquisição", "CUS_ATUAL", kMoney});
    specs.push_back({"Corretagem", "VAL_CORR", kMoney});
    if (kind_ == Kind::Movable) {
      specs.push_back({"Exterior: valor em US$", "VALALIUS", kMoney});
      specs.push_back({"Dólar na aquisição", "DOLARAQU", "@E 9999.9999"});
      specs.push_back({"Dólar na venda", "DOLARVEN", "@E 9999.9999"});
      specs.push_back({"Custo US$ origem nacional", "AQUI_BR", kMoney});
      specs.push_back({"Custo US$ moeda estrangeira", "AQUI_US", kMoney});
    }
    if (kind_ == Kind::Shares) specs.push_back({"Imposto retido na fonte", "LEI_11083", kMoney});
    if (kind_ == Kind::Property) specs.push_back({"Único imóvel (S/N)", "UNIC_IMOV", "@!"});
    specs.push_back({"Venda a prazo (S/N)", "VEN_PRAZO", "@!"});
    std::vector<Value> values;
    values.reserve(specs.size());
    std::vector<FormField> fields;
    const int top = 3;
    for (size_t i = 0; i < specs.size(); ++i) {
      const Spec& s = specs[i];
      const Layout* l = layoutFor(7);
      const int fi = l ? l->find(s.field) : -1;
      values.push_back(fi >= 0 ? r.record.at(fi) : Value(std::string()));
      FormField f;
      if (auto* text = std::get_if<std::string>(&values.back())) {
        const int w = fi >= 0 ? l->fields[size_t(fi)].width : 1;
        *text = trimRight(*text);
        text->resize(size_t(w), ' ');
        f.get.width = w;
      }
      f.get.row = top + int(i);
      f.get.col = 30;
      f.get.picture = s.picture;
      f.get.name = s.field;
      const std::string field = s.field;
      f.apply = [this, &r, &parcels, field](Value& v) {
        if (auto* text = std::get_if<std::string>(&v)) *text = trimBlanks(*text);
        if (field == "BEMBRASIL" || field == "VEN_PRAZO" || field == "UNIC_IMOV") {
          const std::string t = upperAscii(trimBlanks(std::get<std::string>(v)));
          if (t != "S" && t != "N") {
            screen::AVISOSN("Marque com S (sim) ou N (não).", 8);
            return false;
          }
          v = t;
        }
        if (field == "CPFALIEN") {
          const std::string cpf = trimBlanks(std::get<std::string>(v));
          if (cpf.empty() || cpf == ret_.cpf) {
            screen::AVISOSN("Informe o CPF do dependente que alienou o bem", 8);
            return false;
          }
        }
        if (auto* n = std::get_if<Decimal>(&v); n && n->isNegative()) {
          screen::AVISOSN("O valor não pode ser negativo", 8);
          return false;
        }
        r.record.set(field, v);
        if (field == "VAL_ALI" || field == "DATA_ALI" || field == "UNIC_IMOV")
          askExemptions(r, field != "UNIC_IMOV");
        recompute(r, parcels);
        return true;
      };
      fields.push_back(std::move(f));
    }
    for (size_t i = 0; i < fields.size(); ++i) fields[i].get.var = &values[i];
    auto draw = [&] {
      for (size_t i = 0; i < specs.size(); ++i)
        say(top + int(i), 2, std::string(specs[i].label));
      drawComputed(r.record);
    };
    draw();
    bool never = false;
    (void)readForm(fields, {key::PgDn}, draw, never, nullptr, 0, false);
    d->close();
    store(r, parcels);
  }

  // Writes the alienation and its parcels into the work copies, then recomputes the return.
  void store(Row& r, std::vector<Row>& parcels) {
    Status s;
    if (Table* t = workAreas().table(entry::workArea(7))) {
      t->setFilter(nullptr);
      if (r.recno == 0) {
        s = t->tryAppend();
      } else if (t->goTo(r.recno)) {
        s = t->tryLockRecord();
      }
      if (s) s = t->putRecord(r.record);
      Status u = t->unlock();
      if (s) s = u;
    }
    if (Table* t = workAreas().table(entry::workArea(8)); s && t) {
      t->setFilter(nullptr);
      for (Row& p : parcels) {
        if (!t->goTo(p.recno)) continue;
        s = t->tryLockRecord();
        if (s) s = t->putRecord(p.record);
        Status u = t->unlock();
        if (s) s = u;
        if (!s) break;
      }
    }
    if (!s) screen::AVISOSN(s.message, 8);
    (void)recomputeOpenReturn(ret_, params_);
  }

  // Deletes an alienation with its parcels.
  void remove(const Row& r) {
    Status s;
    if (Table* t = workAreas().table(entry::workArea(8))) {
      t->setFilter(nullptr);
      for (const Row& p : parcelsOf(r.record)) {
        if (!t->goTo(p.recno)) continue;
        s = t->tryLockRecord();
        if (s) s = t->deleteRecord();
        Status u = t->unlock();
        if (!s || !u) break;
      }
    }
    if (Table* t = workAreas().table(entry::workArea(7)); s && t && t->goTo(r.recno)) {
      s = t->tryLockRecord();
      if (s) s = t->deleteRecord();
      Status u = t->unlock();
      if (s) s = u;
    }
    if (!s) screen::AVISOSN(s.message, 8);
    (void)recomputeOpenReturn(ret_, params_);
  }

  entry::OpenReturn& ret_;
  int page_;
  Kind kind_;
  tax::CalcParams params_;
  gains::GainSteps steps_;
  std::set<std::string> shownWarnings_;
};

}  // namespace

Kind gainsPageKind(int page) {
  switch ((page - 81) % 4) {
    case 0: return Kind::Property;
    case 1: return Kind::Movable;
    case 2: return Kind::Shares;
    default: return Kind::Currency;
  }
}

bool gainsPageOfDependant(int page) { return page >= 85 && page <= 88; }

std::string gainsPageTitle(int page) {
  static const char* const names[] = {"Ganho de Imóveis", "Ganho de Móveis", "Ganho de P. Societária",
                                      "Ganho de Moedas"};
  std::string t = names[(page - 81) % 4];
  return gainsPageOfDependant(page) ? t + " - Dependente" : t;
}

int gainsScreen(entry::OpenReturn& ret, int page) { return GainsScreen(ret, page).run(); }

}  // namespace tx::shell
