// Asset details by kind, the completeness mark JA_FEZ, reference numbers and heirs' shares.
#include "tx/entry/asset_details.h"

#include <algorithm>
#include <initializer_list>

#include "tx/store/text.h"

namespace tx::entry {
namespace {

bool filled(const Record& r, std::string_view field) { return !trimBlanks(r.str(field)).empty(); }

bool allFilled(const Record& r, std::initializer_list<std::string_view> fields) {
  return std::all_of(fields.begin(), fields.end(), [&](std::string_view f) { return filled(r, f); });
}

bool abroad(const Record& asset) { return asset.str("I7_7") == "S"; }

bool digitsOnly(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool inRange(int code, int first, int last) { return code >= first && code <= last; }

// The heirs of the return: persons of code 100.
std::vector<const Record*> heirs(const ReturnData& data) {
  std::vector<const Record*> out;
  for (const Record& p : data.records(3))
    if (p.num("CODIDEPEN") == Decimal(100)) out.push_back(&p);
  return out;
}

bool shareRowOf(const Record& row, int reference) {
  return !row.logical("PARCELAN") && row.num("REFEREN") == Decimal(reference);
}

// The copies of the asset a share row carries, refreshed on every "S".
void copyAsset(const Record& asset, Record& row) {
  row.set("VALORBEM", asset.num("I7_4"));
  row.set("DESCRBEM", asset.str("I7_2"));
  row.set("CODIGBEM", Decimal(assetCode(asset)));
  for (const char* f : {"I7_7", "I7_8", "GRPO", "CODB"}) row.set(f, asset.str(f));
}

}  // namespace

int assetCode(const Record& asset) {
  std::string g = trimBlanks(asset.str("GRPO")), c = trimBlanks(asset.str("CODB"));
  if (!digitsOnly(g) || !digitsOnly(c)) return 0;
  return std::stoi(g) * 100 + std::stoi(c);
}

DetailKind detailKind(int code, const std::map<int, int>& kinds) {
  if (inRange(code, 101, 199)) return DetailKind::Property;
  auto it = kinds.find(code);
  if (it == kinds.end()) return DetailKind::Unknown;
  switch (it->second) {
    case 2: return DetailKind::Vehicle;
    case 3: return DetailKind::Aircraft;
    case 4: return DetailKind::Boat;
    case 5: return DetailKind::BankAccount;
    case 6: return DetailKind::Investment;
    case 7: return DetailKind::Right;
    default: return DetailKind::None;
  }
}

std::map<int, int> detailKinds(const std::vector<Record>& codbens) {
  std::map<int, int> out;
  for (const Record& r : codbens) {
    std::string code = trimBlanks(r.str("GRUBEM"));
    if (digitsOnly(code)) out[std::stoi(code)] = int(r.num("TIPO").toInt());
  }
  return out;
}

std::vector<DetailField> detailFields(DetailKind kind, int code, bool abroadAsset, bool registered,
                                      bool dependantCpf) {
  std::vector<DetailField> f;
  auto dependant = [&] {
    if (dependantCpf) f.push_back({"CPFDEP", "CPF do dependente", "@r 999.999.999-99"});
  };
  switch (kind) {
    case DetailKind::Property:
      if (abroadAsset) {
        f = {{"ENDEIMO", "Endereço", "@s30"},   {"NUMIMO", "Número", ""},       {"COMPIMO", "Complemento", "@s18"},
             {"BAIRIMO", "Bairro", "@s29"},     {"MUNICIMO", "Cidade", "@s21"}, {"AREAIMO", "Área", "@z 999,999.9"},
             {"UNIDADE", "Unidade M2 (S/N)", "@!"}, {"DATA_IMO", "Data aquisição", "@D"}};
        return f;
      }
      f = {{"CEPIMO", "CEP", "@r 99999-999"}, {"ENDEIMO", "Endereço", "@s30"},   {"NUMIMO", "Número", ""},
           {"COMPIMO", "Complemento", "@s18"}, {"BAIRIMO", "Bairro", "@s29"},    {"UFIMO", "UF", "@!"},
           {"MUNICIMO", "Município", "@s21"}};
      if (code == 114) {
        f.push_back({"REG_NIRF", "NIRF", "@S8"});
        f.push_back({"DATA_IMO", "Data aquisição", "@D"});
      } else if (code == 116) {
        f.push_back({"DATA_IMO", "Data aquisição", "@D"});
      } else if (code != 117) {
        f.push_back({"REG_IPTU", "Inscrição IPTU", "@S20"});
        f.push_back({"DATA_IMO", "Data aquisição", "@D"});
      }
      f.push_back({"AREAIMO", "Área", "@z 999,999.9"});
      f.push_back({"UNIDADE", "Unidade M2 (S/N)", "@!"});
      f.push_back({"REGISTRO", "Registrado no cartório de imóveis?", "@!"});
      if (registered) {
        f.push_back({"CARTORIO", "Cartório", "@S23"});
        f.push_back({"MATRICU", "Matrícula", "@S27"});
      }
      return f;
    case DetailKind::Vehicle:
      if (abroadAsset) return {{"REG_AVI", "Registro", "@S30"}};
      return {{"RENAVAM", "RENAVAM", "@S11"}, {"DATA_IMO", "Data aquisição", "@D"}};
    case DetailKind::Aircraft:
      return {{"REG_AVI", "Registro da aeronave", "@S30"}, {"DATA_IMO", "Data aquisição", "@D"}};
    case DetailKind::Boat:
      return {{"REG_BAR", "Registro da embarcação", "@S30"}, {"DATA_IMO", "Data aquisição", "@D"}};
    case DetailKind::BankAccount:
      if (!abroadAsset) {
        f.push_back({"NROBANCO", "Banco", "@R 999"});
        f.push_back({"CPF_CNPJ", "CNPJ", "@r 99.999.999/9999-99"});
      }
      f.push_back({"AGENCBAN", "Agência", "@r 9999"});
      f.push_back({"CONTABAN", "Conta", "@r 9999999999999"});
      f.push_back({"DVBAN", "DV", "@r !!"});
      f.push_back({"REG_AVI", "Nome do banco", "@S30"});
      dependant();
      return f;
    case DetailKind::Investment: {
      const bool named = code == 302 || code == 399 || code == 501;
      if (!abroadAsset) f.push_back({"CPF_CNPJ", "CNPJ", "@r 99.999.999/9999-99"});
      f.push_back({"REG_AVI", named ? " Nome " : "Banco ", "@S30"});
      dependant();
      return f;
    }
    case DetailKind::Right:
      if (abroadAsset) return {};
      f.push_back({"CPF_CNPJ", "CPF ou CNPJ", "@r 99.999.999/9999-99"});
      f.push_back({"REG_AVI", "Nome", "@S30"});
      dependant();
      return f;
    default:
      return {};
  }
}

std::vector<std::string> groupRefusal(std::string_view group) {
  std::string g = trimBlanks(group);
  if (g.empty()) return {"Código do grupo vazio!"};
  if (!groupValid(g)) return {"Código do grupo errado!"};
  return {};
}

CellCheck VE_REGIS(std::string_view answer) {
  CellCheck c;
  c.value = std::string(answer);
  if (answer == "S" || answer == "N") return c;
  c.ok = false;
  c.message = {"Informe com 'S'(Sim) ou 'N'(Não) se o imóvel está  registrado em Cartório!"};
  return c;
}

CellCheck VERUNI(std::string_view unit, bool firstShow) {
  CellCheck c;
  c.value = std::string(unit);
  if (unit == "S" || unit == "N" || (firstShow && trimBlanks(unit).empty())) return c;
  c.ok = false;
  c.message = {"Informe com S (sim) se a unidade de medida do imóvel é M2",
               "ou N (Não) se a unidade de medida do imóvel é Ha   "};
  return c;
}

DocCheck rightDocument(std::string_view typed) {
  std::string digits = TIRA_PONTO(typed);
  if (digits.empty()) return DocCheck{true, {}, ""};
  if (digits.size() == 11) return VAL_CPF(digits, false);
  if (digits.size() == 14) return VAL_CGC(digits, false);
  DocCheck refused;
  refused.ok = false;
  refused.message = {digits.size() < 11 ? "CPF errado" : "CNPJ errado"};
  refused.value = std::string(typed);
  return refused;
}

std::string accountNumber(std::string_view typed) {
  std::string t = trimBlanks(typed);
  if (t.size() >= 13) return t.substr(t.size() - 13);
  return std::string(13 - t.size(), ' ') + t;
}

std::string CONFIR_IMO(const Record& asset) {
  const bool details = allFilled(asset, {"ENDEIMO", "NUMIMO", "BAIRIMO", "MUNICIMO", "UNIDADE"}) &&
                       asset.num("AREAIMO") > Decimal();
  const bool dated = !asset.date("DATA_IMO").empty();
  bool complete = false;
  if (abroad(asset)) {
    // Abroad the window asks no notary data: the details and the date make it complete.
    complete = details && dated;
  } else {
    switch (assetCode(asset)) {
      case 117: complete = details; break;
      case 114: complete = details && filled(asset, "REG_NIRF") && dated; break;
      case 116: complete = details && dated; break;
      default: complete = details && dated && filled(asset, "REG_IPTU"); break;
    }
  }
  return complete ? "S" : "P";
}

Completion windowCompletion(const Record& asset, DetailKind kind) {
  const bool out = abroad(asset);
  switch (kind) {
    case DetailKind::Property: return {CONFIR_IMO(asset), {}};
    case DetailKind::Vehicle: return {filled(asset, out ? "REG_AVI" : "RENAVAM") ? "S" : "N", {}};
    case DetailKind::Aircraft: return {filled(asset, "REG_AVI") ? "S" : "N", {}};
    case DetailKind::Boat: return {filled(asset, "REG_BAR") ? "S" : "N", {}};
    case DetailKind::BankAccount: {
      bool ok = allFilled(asset, {"AGENCBAN", "CONTABAN", "DVBAN"}) &&
                (out || allFilled(asset, {"NROBANCO", "CPF_CNPJ"}));
      if (ok) return {"S", {}};
      return {"P", {"Preencha corretamente as Informações Bancarias"}};
    }
    case DetailKind::Investment:
      if (out || filled(asset, "CPF_CNPJ")) return {"S", {}};
      return {"N", {"Preencher o CNPJ é obrigatório!"}};
    case DetailKind::Right:
      if (out || filled(asset, "CPF_CNPJ")) return {"S", {}};
      return {"N", {"Preencher o CPF ou CNPJ é obrigatório!"}};
    case DetailKind::None: return {"S", {}};
    default: return {asset.str("JA_FEZ"), {}};
  }
}

std::string PROC_DEP(const Record& asset, bool hasDependants, bool spouseIsDependant) {
  const int code = assetCode(asset);
  if (!hasDependants || code == 501 || code == 502 || filled(asset, "CPFDEP")) return {};
  const std::string text = upperAscii(asset.str("I7_2"));
  for (const char* w : {"FILHO", "FILHA", "DEPENDENTE"})
    if (text.find(w) != std::string::npos) return w;
  if (spouseIsDependant)
    for (const char* w : {"ESPOSA", "MARIDO", "CONJUGE"})
      if (text.find(w) != std::string::npos) return w;
  return {};
}

std::string checkedCompleteness(const Record& asset, const std::string& dependantWord, std::string* missingRegister) {
  const int code = assetCode(asset);
  auto registerOf = [&](const char* field, const char* text) -> std::string {
    if (filled(asset, field)) return "S";
    if (missingRegister) *missingRegister = text;
    return "N";
  };
  const bool dep = !dependantWord.empty();
  if (inRange(code, 101, 199)) return CONFIR_IMO(asset);
  if (code == 201) return registerOf("RENAVAM", "Obrigatorio colocar o nro do RENAVAM!");
  if (code == 202) return registerOf("REG_AVI", "Obrigatorio colocar o registro da Aeronave!");
  if (code == 203) return registerOf("REG_BAR", "Obrigatorio colocar o registro da Embarcacao!");
  // A deposit in savings or in a current account: the bank's data (checked before the
  // institutions' rule, which would otherwise take code 401 too).
  if (code == 401 || code == 601) {
    if (!allFilled(asset, {"NROBANCO", "AGENCBAN", "CONTABAN", "DVBAN", "CPF_CNPJ"})) return "P";
    return dep ? "P" : "S";
  }
  if (inRange(code, 205, 299) || inRange(code, 406, 499) || inRange(code, 602, 698) || inRange(code, 800, 994) ||
      code == 9999)
    return "S";
  if (code == 301 || code == 302 || code == 339 || code == 402 || code == 501 || code == 502 || code == 599 ||
      inRange(code, 995, 998)) {
    if (abroad(asset)) return dep ? "N" : "S";
    return filled(asset, "CPF_CNPJ") && !dep ? "S" : "N";
  }
  return asset.str("JA_FEZ");
}

bool assignReferenceNumbers(std::vector<Record>& assets) {
  long highest = 0;
  for (const Record& a : assets) highest = std::max<long>(highest, long(a.num("I7_6").toInt()));
  bool changed = false;
  for (Record& a : assets)
    if (a.num("I7_6").isZero()) {
      a.set("I7_6", Decimal(static_cast<long long>(++highest)));
      changed = true;
    }
  return changed;
}

std::vector<Institution> institutions(const std::vector<Record>& auxBanco) {
  std::vector<Institution> out;
  for (const Record& r : auxBanco) {
    Institution i{trimBlanks(r.str("NOME")), trimBlanks(r.str("CNPJ"))};
    if (!i.NOME.empty() || !i.CNPJ.empty()) out.push_back(std::move(i));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Institution& a, const Institution& b) { return upperAscii(a.NOME) < upperAscii(b.NOME); });
  return out;
}

bool offersInstitutions(DetailKind kind) {
  return kind == DetailKind::Vehicle || kind == DetailKind::Aircraft || kind == DetailKind::Boat ||
         kind == DetailKind::Investment || kind == DetailKind::Right;
}

void takeInstitution(Record& asset, const Institution& chosen) {
  asset.set("REG_AVI", chosen.NOME);
  if (!abroad(asset)) asset.set("CPF_CNPJ", chosen.CNPJ);
}

std::optional<Institution> newInstitution(const Record& asset, DetailKind kind, const std::vector<Institution>& list) {
  if (kind < DetailKind::Vehicle || kind > DetailKind::Right) return std::nullopt;
  Institution i{trimBlanks(asset.str("REG_AVI")), trimBlanks(asset.str("CPF_CNPJ"))};
  if (i.NOME.empty() || i.CNPJ.empty()) return std::nullopt;
  const std::string digits = TIRA_PONTO(i.CNPJ);
  for (const Institution& known : list)
    if (TIRA_PONTO(known.CNPJ) == digits) return std::nullopt;
  return i;
}

HeirsAnswer ANEXHER(ReturnData& data, size_t index, std::string_view answer, Date partition) {
  HeirsAnswer out;
  if (answer == "N") return out;
  if (answer != "S") {
    out.ok = false;
    out.message = {"Informe com 'S'(Sim) ou 'N'(Não) para digitar o percentual de cada herdeiro"};
    return out;
  }
  auto& assets = data.tables[4];
  if (index >= assets.size()) return out;
  const Record* imp01 = data.single(1);
  if (imp01 && imp01->str("IndSfim") == "S" && assets[index].logical("FLAG2"))
    out.message.push_back("Zere o percentual de todos herdeiros");
  const auto persons = heirs(data);
  if (persons.empty()) {
    out.message.push_back("Cadastre antes os nomes e CPF/CNPJ dos herdeiros");
    return out;
  }
  assignReferenceNumbers(assets);
  const Record asset = assets[index];
  const int reference = int(asset.num("I7_6").toInt());
  bool any = false;
  for (Record& row : data.tables[20])
    if (shareRowOf(row, reference)) {
      copyAsset(asset, row);
      any = true;
    }
  if (!any) {
    for (const Record* heir : persons) {
      Record& row = data.add(20);
      row.set("REFEREN", Decimal(reference));
      row.set("NOMEDEPEN", heir->str("NOMEDEPEN"));
      row.set("NRODEPEN", heir->num("NRODEPEN"));
      row.set("CPFHERDE", heir->str("CPFHERDE"));
      row.set("PERCENT", heir->num("PERCENT"));
      copyAsset(asset, row);
      for (const char* f : {"ENDEIMO", "NUMIMO", "COMPIMO", "BAIRIMO", "CEPIMO", "MUNICIMO", "UFIMO", "CODMIMO",
                            "MATRICU", "LIVRORG", "CARTORIO", "AREAIMO", "UNIDADE", "REGISTRO", "CPF_CNPJ",
                            "RENAVAM", "REG_NIRF", "REG_IPTU", "REG_AVI", "REG_BAR", "NROBANCO"}) {
        const Layout* l = asset.layout();
        if (l && l->find(f) >= 0) row.set(f, asset.at(l->find(f)));
      }
      row.set("DATA_IMO", partition);
    }
  }
  out.openGrid = true;
  return out;
}

bool flagToInventory(bool finalReturn, bool assetsToInventory, std::string_view answer) {
  return finalReturn && assetsToInventory && answer == "S";
}

std::vector<ShareFinding> shareFindings(const ReturnData& data) {
  std::vector<ShareFinding> out;
  const auto& assets = data.records(4);
  for (size_t i = 0; i < assets.size(); ++i) {
    const int reference = int(assets[i].num("I7_6").toInt());
    if (reference == 0) continue;
    ShareFinding f;
    f.asset = i;
    bool rows = false;
    for (const Record& row : data.records(20)) {
      if (!shareRowOf(row, reference)) continue;
      rows = true;
      f.total += row.num("PERCENT");
      if (row.num("VALORBEM") != assets[i].num("I7_4")) f.valueOff = true;
    }
    if (!rows) continue;
    // an asset still to be inventoried has its shares cleared on purpose
    f.sharesOff = !assets[i].logical("FLAG2") && f.total != Decimal(100);
    if (f.sharesOff || f.valueOff) out.push_back(f);
  }
  return out;
}

Decimal defaultSharesTotal(const ReturnData& data, bool* anyHeir) {
  Decimal total;
  const auto persons = heirs(data);
  for (const Record* h : persons) total += h->num("PERCENT");
  if (anyHeir) *anyHeir = !persons.empty();
  return total;
}

}  // namespace tx::entry
