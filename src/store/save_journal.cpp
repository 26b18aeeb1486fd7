// The terminal's save journal on disk: writing it whole and synced, reading it back, turning it
// back, dropping it.
//
// Layout: "TXDIARIO1\n", one byte 'F' (finish the save) or 'V' (bring the old records back),
// "\n", the body, then 16 hex digits of the body's FNV-1a hash and "\n". The body is a run of
// items "<length>:<bytes>": the folder, the entry count, and per entry its table, CPF and two
// record lists (count, then per record its field count and, per field, name, kind and value).
#include "save_journal.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "os_file.h"

namespace tx::journal {
namespace {

constexpr char kMagic[] = "TXDIARIO1\n";
constexpr size_t kMagicLen = sizeof kMagic - 1;
constexpr size_t kDirectionAt = kMagicLen;
constexpr size_t kBodyAt = kMagicLen + 2;
constexpr size_t kTrailerLen = 17;

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex16(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

void item(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

void value(std::string& out, const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    item(out, "C");
    item(out, *s);
  } else if (auto* d = std::get_if<Decimal>(&v)) {
    item(out, "N");
    item(out, d->toString());
  } else if (auto* dt = std::get_if<Date>(&v)) {
    item(out, "D");
    item(out, dt->stored());
  } else {
    item(out, "L");
    item(out, std::get<bool>(v) ? "T" : "F");
  }
}

void records(std::string& out, const std::vector<Fields>& list) {
  item(out, std::to_string(list.size()));
  for (const Fields& rec : list) {
    item(out, std::to_string(rec.size()));
    for (const auto& [name, v] : rec) {
      item(out, name);
      value(out, v);
    }
  }
}

// Reads the body back; every step checks what it reads.
class Parser {
 public:
  explicit Parser(std::string_view body) : rest_(body) {}
  bool item(std::string_view* out) {
    auto colon = rest_.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 12) return false;
    size_t len = 0;
    auto [p, ec] = std::from_chars(rest_.data(), rest_.data() + colon, len);
    if (ec != std::errc() || p != rest_.data() + colon || len > rest_.size() - colon - 1) return false;
    *out = rest_.substr(colon + 1, len);
    rest_.remove_prefix(colon + 1 + len);
    return true;
  }
  bool number(size_t* n) {
    std::string_view t;
    if (!item(&t)) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), *n);
    return ec == std::errc() && p == t.data() + t.size();
  }
  bool value(Value* v) {
    std::string_view kind, text;
    if (!item(&kind) || !item(&text)) return false;
    if (kind == "C") {
      *v = std::string(text);
    } else if (kind == "N") {
      auto d = Decimal::parse(text);
      if (!d) return false;
      *v = *d;
    } else if (kind == "D") {
      auto d = Date::fromStored(text);
      if (!d) return false;
      *v = *d;
    } else if (kind == "L" && (text == "T" || text == "F")) {
      *v = text == "T";
    } else {
      return false;
    }
    return true;
  }
  bool records(std::vector<Fields>* list) {
    size_t count = 0;
    if (!number(&count) || count > rest_.size()) return false;
    list->resize(count);
    for (Fields& rec : *list) {
      size_t fields = 0;
      if (!number(&fields) || fields > rest_.size()) return false;
      rec.resize(fields);
      for (auto& [name, v] : rec) {
        std::string_view n;
        if (!item(&n) || !value(&v)) return false;
        name = std::string(n);
      }
    }
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

Status failed(const std::string& what, const std::string& path, const os::Err& e) {
  return Status::fail(Status::IoError, what + " " + os::baseOf(path) + ": " + e.text());
}

}  // namespace

std::string pathFor(const std::string& workFolder, const std::string& terminal) {
  return workFolder + "SALVA" + terminal + ".JOR";
}

Status write(const std::string& path, const Journal& j) {
  std::string body;
  item(body, j.folder);
  item(body, std::to_string(j.entries.size()));
  for (const Entry& e : j.entries) {
    item(body, std::to_string(e.table));
    item(body, e.cpf);
    records(body, e.before);
    records(body, e.after);
  }
  std::string bytes = kMagic;
  bytes += j.forward ? 'F' : 'V';
  bytes += '\n';
  bytes += body;
  bytes += hex16(fnv1a(body)) + "\n";

  // The file stays between saves (created once, its folder synced then), so a save costs one
  // sync here. A journal torn by a crash while it was written fails its hash and is read as no
  // journal: no table had been touched yet.
  os::File f;
  os::Err e = os::File::open(path, &f);
  if (e.code == ENOENT) {
    e = os::File::create(path, &f, 0600);
    if (e.code == EEXIST) e = os::File::open(path, &f);
    if (!e) e = os::syncDir(os::dirOf(path));
  }
  if (!e) e = f.writeAt(0, bytes.data(), bytes.size());
  if (!e) e = f.truncate(bytes.size());
  if (!e) e = f.sync();
  if (e) {
    (void)f.truncate(0);  // not decided: the failure below says so, and nothing is left to replay
    return failed("Não foi possível gravar o diário de gravação", path, e);
  }
  return Status::ok();
}

Status read(const std::string& path, Journal* j) {
  os::File f;
  if (auto e = os::File::open(path, &f, true)) {
    if (e.code == ENOENT) return Status::fail(Status::NotFound, "");
    return failed("Não foi possível ler o diário de gravação", path, e);
  }
  uint64_t size = 0;
  if (auto e = f.size(&size)) return failed("Não foi possível ler o diário de gravação", path, e);
  if (size == 0) return Status::fail(Status::NotFound, "");  // dropped
  std::string bytes(size, '\0');
  if (auto e = f.readAt(0, bytes.data(), bytes.size())) return failed("Não foi possível ler o diário de gravação", path, e);
  // a journal torn while it was written (no table touched yet) reads as damaged too: the caller
  // can tell it apart only by its words, and both mean the save did not decide
  const Status damaged = Status::fail(Status::Corrupt, "O diário de gravação " + os::baseOf(path) + " está danificado");
  if (bytes.size() < kBodyAt + kTrailerLen || bytes.compare(0, kMagicLen, kMagic) != 0 || bytes[kBodyAt - 1] != '\n' ||
      bytes.back() != '\n')
    return damaged;
  const char direction = bytes[kDirectionAt];
  if (direction != 'F' && direction != 'V') return damaged;
  std::string_view body(bytes.data() + kBodyAt, bytes.size() - kBodyAt - kTrailerLen);
  if (hex16(fnv1a(body)) != std::string_view(bytes).substr(bytes.size() - kTrailerLen, 16)) return damaged;

  Parser p(body);
  std::string_view folder;
  size_t count = 0;
  if (!p.item(&folder) || !p.number(&count) || count > body.size()) return damaged;
  j->folder = std::string(folder);
  j->forward = direction == 'F';
  j->entries.assign(count, {});
  for (Entry& e : j->entries) {
    std::string_view cpf;
    size_t table = 0;
    if (!p.number(&table) || table < 1 || table > 21 || !p.item(&cpf) || !p.records(&e.before) || !p.records(&e.after))
      return damaged;
    e.table = int(table);
    e.cpf = std::string(cpf);
  }
  if (!p.done()) return damaged;
  return Status::ok();
}

Status turnBack(const std::string& path) {
  os::File f;
  if (auto e = os::File::open(path, &f)) return failed("Não foi possível gravar o diário de gravação", path, e);
  const char back = 'V';
  os::Err e = f.writeAt(kDirectionAt, &back, 1);
  if (!e) e = f.sync();
  if (e) return failed("Não foi possível gravar o diário de gravação", path, e);
  return Status::ok();
}

Status remove(const std::string& path) {
  // Emptied, not synced: every table it named is synced already, and should the emptying be
  // lost to a power cut, finishing the journal again gives the same tables.
  os::File f;
  os::Err e = os::File::open(path, &f);
  if (e.code == ENOENT) return Status::ok();
  if (!e) e = f.truncate(0);
  if (e) return failed("Não foi possível apagar o diário de gravação", path, e);
  return Status::ok();
}

}  // namespace tx::journal
