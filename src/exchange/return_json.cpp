// Reading and writing returns as "tx2022-return/1" JSON, with exact decimal numbers.
#include "tx/exchange/return_json.h"

#include <nlohmann/json.hpp>

#include "tx/entry/blank_return.h"
#include "tx/store/layouts.h"

namespace tx::exchange {
namespace {

using nlohmann::json;

// Builds a json tree, keeping the text of every non-integer number (as a string tagged by
// kRawNumber) so that it can be read as an exact decimal.
constexpr char kRawNumber = '\x01';

class ExactSax : public nlohmann::json_sax<json> {
 public:
  json root;
  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t, const string_t& s) override { return put(json(kRawNumber + s)); }
  bool string(string_t& v) override { return put(json(v)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override {
    errorAt = pos;
    return false;
  }
  size_t errorAt = 0;

 private:
  json* place(json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    top[key_] = std::move(v);
    return &top[key_];
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  std::vector<json*> stack_;
  std::string key_;
};

bool parseExact(std::string_view text, json& out, std::string& error) {
  ExactSax sax;
  if (!json::sax_parse(text.begin(), text.end(), &sax)) {
    error = "Documento JSON inválido perto do caractere " + std::to_string(sax.errorAt);
    return false;
  }
  out = std::move(sax.root);
  return true;
}

bool upperEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (toupper(static_cast<unsigned char>(a[i])) != toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int returnTableNumber(std::string_view name) {
  for (int n = 1; n <= 21; ++n) {
    const Layout* l = layoutFor(n);
    if (l && upperEquals(l->name, name)) return n;
  }
  return 0;
}

// The value of `j` for field `f`, or an error text.
bool toValue(const FieldDef& f, const json& j, Value& out, std::string& error) {
  auto bad = [&](const std::string& what) {
    error = "campo " + f.name + ": " + what;
    return false;
  };
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Memo:
      if (!j.is_string() || (!j.get_ref<const std::string&>().empty() && j.get_ref<const std::string&>()[0] == kRawNumber))
        return bad("espera um texto");
      out = j.get<std::string>();
      break;
    case FieldType::Numeric: {
      std::optional<Decimal> d;
      if (j.is_number_integer()) d = Decimal::parse(j.dump());
      else if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        d = Decimal::parse(!s.empty() && s[0] == kRawNumber ? std::string_view(s).substr(1) : std::string_view(s));
        if (!d && !s.empty() && s[0] == kRawNumber) return bad("número " + s.substr(1) + " fora do formato decimal");
      }
      if (!d) return bad("espera um número");
      out = *d;
      break;
    }
    case FieldType::Date: {
      if (!j.is_string()) return bad("espera uma data AAAA-MM-DD");
      const auto& s = j.get_ref<const std::string&>();
      if (s.empty()) {
        out = Date();
        break;
      }
      std::optional<Date> d = dateFromIso(s);
      if (!d) return bad("data inválida \"" + s + "\"");
      out = *d;
      break;
    }
    case FieldType::Logical:
      if (!j.is_boolean()) return bad("espera true ou false");
      out = j.get<bool>();
      break;
  }
  std::string why;
  if (!fitsField(f, out, &why)) return bad(why);
  return true;
}

ParsedReturn readOne(const json& doc, const Clock& clock) {
  ParsedReturn r;
  auto fail = [&](std::string m) {
    r.error = std::move(m);
    return r;
  };
  if (!doc.is_object()) return fail("cada declaração deve ser um objeto JSON");
  auto fmt = doc.find("format");
  if (fmt == doc.end() || !fmt->is_string() || *fmt != kReturnFormat)
    return fail(std::string("formato deve ser \"") + kReturnFormat + "\"");
  auto cpf = doc.find("CPF");
  if (cpf == doc.end() || !cpf->is_string()) return fail("CPF ausente");
  r.data.cpf = cpf->get<std::string>();
  if (r.data.cpf.size() != 11 || r.data.cpf.find_first_not_of("0123456789") != std::string::npos)
    return fail("CPF " + r.data.cpf + " deve ter 11 dígitos");
  auto tables = doc.find("tables");
  if (tables != doc.end() && !tables->is_object()) return fail("\"tables\" deve ser um objeto");
  if (tables != doc.end()) {
    for (auto it = tables->begin(); it != tables->end(); ++it) {
      int n = returnTableNumber(it.key());
      if (n == 0) return fail("tabela " + it.key() + " desconhecida");
      if (!it->is_array()) return fail(it.key() + " deve ser uma lista de registros");
      const Layout* layout = layoutFor(n);
      auto& list = r.data.tables[n];
      for (size_t k = 0; k < it->size(); ++k) {
        const json& rec = (*it)[k];
        std::string where = layout->name + "[" + std::to_string(k) + "]";
        if (!rec.is_object()) return fail(where + ": registro deve ser um objeto");
        if ((n == 1 || n == 9) && !list.empty()) return fail(where + ": a tabela tem um só registro por CPF");
        Record record = entry::blankRecord(n, clock);
        record.set("CPF", r.data.cpf);
        for (auto f = rec.begin(); f != rec.end(); ++f) {
          int i = layout->find(f.key());
          if (i < 0) return fail(where + ": campo " + f.key() + " desconhecido");
          Value v;
          std::string why;
          if (!toValue(layout->fields[i], f.value(), v, why)) return fail(where + ": " + why);
          if (upperEquals(f.key(), "CPF") && std::get<std::string>(v) != r.data.cpf)
            return fail(where + ": CPF " + std::get<std::string>(v) + " difere do CPF da declaração");
          record.set(layout->fields[i].name, std::move(v));
        }
        list.push_back(std::move(record));
      }
    }
  }
  for (int n : {9, 1}) {
    auto& list = r.data.tables[n];
    if (list.empty()) {
      list.push_back(entry::blankRecord(n, clock));
      list.back().set("CPF", r.data.cpf);
    }
  }
  return r;
}

std::string valueText(const FieldDef& f, const Value& v) {
  switch (f.type) {
    case FieldType::Numeric: {
      std::string t = std::get<Decimal>(v).toString(f.decimals);
      return t;
    }
    case FieldType::Date: {
      return "\"" + isoDate(std::get<Date>(v)) + "\"";
    }
    case FieldType::Logical: return std::get<bool>(v) ? "true" : "false";
    default: return jsonString(std::get<std::string>(v));
  }
}

}  // namespace

std::string jsonString(std::string_view utf8) { return json(std::string(utf8)).dump(-1, ' ', false, json::error_handler_t::replace); }

std::vector<ParsedReturn> parseReturns(std::string_view text, const Clock& clock) {
  std::vector<ParsedReturn> out;
  json doc;
  std::string error;
  if (parseExact(text, doc, error)) {
    if (doc.is_array())
      for (const auto& item : doc) out.push_back(readOne(item, clock));
    else
      out.push_back(readOne(doc, clock));
    return out;
  }
  // JSON Lines: one return per non-empty line.
  size_t start = 0, lineNo = 0;
  bool anyLine = false;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++lineNo;
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
      json one;
      std::string lineError;
      if (!parseExact(line, one, lineError)) {
        if (!anyLine && lineNo == 1 && end == text.size()) return {ParsedReturn{{}, error}};
        out.push_back(ParsedReturn{{}, "linha " + std::to_string(lineNo) + ": " + lineError});
      } else {
        out.push_back(readOne(one, clock));
      }
      anyLine = true;
    }
    start = end + 1;
  }
  if (out.empty()) out.push_back(ParsedReturn{{}, "Documento vazio"});
  return out;
}

std::string writeReturn(const ReturnData& data, const Clock& clock) {
  std::string out = "{\"format\":";
  out += jsonString(kReturnFormat);
  out += ",\"CPF\":" + jsonString(data.cpf) + ",\"tables\":{";
  bool firstTable = true;
  for (const auto& [n, records] : data.tables) {
    if (records.empty() || n < 1 || n > 21) continue;
    const Layout* layout = layoutFor(n);
    if (!firstTable) out += ",";
    firstTable = false;
    out += jsonString(layout->name) + ":[";
    Record start = entry::blankRecord(n, clock);
    for (size_t k = 0; k < records.size(); ++k) {
      const Record& rec = records[k];
      if (k) out += ",";
      out += "{";
      bool firstField = true;
      for (size_t i = 0; i < layout->fields.size(); ++i) {
        const FieldDef& f = layout->fields[i];
        int ri = rec.layout() ? rec.layout()->find(f.name) : -1;
        Value v = ri >= 0 ? rec.at(ri) : blankValue(f);
        if (upperEquals(f.name, "CPF")) continue;  // the return's CPF
        // Blank fields are left out, unless loading would start them with another value.
        if (v == blankValue(f) && v == start.at(int(i))) continue;
        if (!firstField) out += ",";
        firstField = false;
        out += jsonString(f.name) + ":" + valueText(f, v);
      }
      out += "}";
    }
    out += "]";
  }
  out += "}}";
  return out;
}

std::string isoDate(Date d) {
  if (d.empty()) return "";
  const std::string s = d.stored();
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

std::optional<Date> dateFromIso(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  std::optional<Date> d = Date::fromStored(std::string(s.substr(0, 4)) + std::string(s.substr(5, 2)) + std::string(s.substr(8, 2)));
  if (!d || d->empty()) return std::nullopt;
  return d;
}

}  // namespace tx::exchange
