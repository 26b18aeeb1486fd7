// Writes a new table file with its records in one go: the bulk writer of installs and rebuilds.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "dbf_file.h"
#include "memo_file.h"
#include "os_file.h"
#include "tx/store/codepage.h"
#include "tx/store/table.h"

namespace tx {

namespace {

// "dir/NAME.DBF" -> "dir/NAME.DBT" (".dbt" for a lower-case extension).
std::string memoNameFor(const std::string& dbfPath) {
  const std::string base = os::baseOf(dbfPath);
  const auto dot = base.rfind('.');
  const std::string stem =
      dbfPath.substr(0, dbfPath.size() - (dot == std::string::npos ? 0 : base.size() - dot));
  const bool upper = dot != std::string::npos && dot + 1 < base.size() &&
                     std::isupper((unsigned char)base[dot + 1]);
  return stem + (upper ? ".DBT" : ".dbt");
}

// Writes `bytes` to a new file `tmp` and syncs it.
os::Err writeWhole(const std::string& tmp, const std::string& bytes) {
  os::File f;
  os::Err e = os::File::create(tmp, &f);
  if (!e) e = f.writeAt(0, bytes.data(), bytes.size());
  if (!e) e = os::syncCreated(f);
  return e;
}

}  // namespace

Status Table::createWith(const std::string& pathIn, const Layout& layout,
                         const std::vector<Record>& records) {
  const std::string path =
      os::baseOf(pathIn).find('.') == std::string::npos ? pathIn + ".DBF" : pathIn;
  const std::string name = os::baseOf(path);
  if (std::string err = dbf::checkLayout(layout); !err.empty())
    return Status::fail(Status::Invalid, err);
  if (os::resolveCase(path) != path || os::exists(path))
    return Status::fail(Status::Invalid, "O arquivo " + name + " já existe");

  int recLen = 1;
  bool withMemo = false;
  for (const auto& f : layout.fields) {
    recLen += f.width;
    withMemo = withMemo || f.type == FieldType::Memo;
  }
  std::string table = dbf::makeHeader(layout, uint32_t(records.size()), dbf::newGeneration());
  const size_t dataStart = table.size();
  table.resize(dataStart + records.size() * size_t(recLen) + 1, ' ');
  table.back() = '\x1A';
  std::string memo = withMemo ? memo::emptyFile() : std::string();
  uint32_t nextBlock = 1;

  // For each field of the layout, its index in the records' layout (-1: none).
  const Layout* cachedFrom = nullptr;
  std::vector<int> source(layout.fields.size(), -1);
  for (size_t r = 0; r < records.size(); ++r) {
    const Record& rec = records[r];
    if (rec.layout() != cachedFrom) {
      cachedFrom = rec.layout();
      for (size_t j = 0; j < layout.fields.size(); ++j)
        source[j] = cachedFrom
                        ? (cachedFrom == &layout ? int(j) : cachedFrom->find(layout.fields[j].name))
                        : -1;
    }
    char* out = table.data() + dataStart + r * size_t(recLen) + 1;  // after the deletion flag
    for (size_t j = 0; j < layout.fields.size(); ++j) {
      const FieldDef& f = layout.fields[j];
      if (source[j] >= 0 && f.type == FieldType::Memo) {
        const auto* text = std::get_if<std::string>(&rec.at(source[j]));
        if (text && !text->empty()) {
          std::string block = utf8ToCp850(*text) + "\x1A\x1A";
          block.resize((block.size() + memo::kBlock - 1) / memo::kBlock * memo::kBlock, '\0');
          const std::string number = std::to_string(nextBlock);
          std::memcpy(out + f.width - number.size(), number.data(), number.size());
          memo += block;
          nextBlock += uint32_t(block.size() / memo::kBlock);
        }
      } else if (source[j] >= 0) {
        if (std::string err = dbf::encode(f, rec.at(source[j]), out); !err.empty())
          return Status::fail(Status::Invalid,
                              name + " registro " + std::to_string(r + 1) + ": " + err);
      }  // a field the records lack stays blank
      out += f.width;
    }
  }
  if (withMemo)
    for (int k = 0; k < 4; ++k) memo[size_t(k)] = char((nextBlock >> (8 * k)) & 0xFF);

  // Private names in the same folder, so that the renames stay inside it.
  const std::string tmp = os::tempNameFor(path);
  const std::string memoPath = withMemo ? os::resolveCase(memoNameFor(path)) : std::string();
  const std::string memoTmp = withMemo ? os::tempNameFor(memoPath) : std::string();
  auto fail = [&](const os::Err& e, const std::string& file) {
    os::removeFile(tmp);
    if (withMemo) os::removeFile(memoTmp);
    return Status::fail(Status::IoError,
                        "Não foi possível criar " + os::baseOf(file) + ": " + e.text());
  };
  os::removeFile(tmp);
  if (withMemo) {
    os::removeFile(memoTmp);
    if (os::Err e = writeWhole(memoTmp, memo)) return fail(e, memoPath);
  }
  if (os::Err e = writeWhole(tmp, table)) return fail(e, path);
  // The memo file goes first: a table never appears without its memos.
  if (withMemo)
    if (os::Err e = os::renameFile(memoTmp, memoPath)) return fail(e, memoPath);
  if (os::Err e = os::renameNoReplace(tmp, path)) {
    if (e.code == EEXIST) {
      os::removeFile(tmp);
      return Status::fail(Status::Invalid, "O arquivo " + name + " já existe");
    }
    return fail(e, path);
  }
  return Status::ok();
}

void Table::deferCreationSyncs() { os::beginDeferredCreations(); }

Status Table::endCreationSyncs() {
  if (os::Err e = os::endDeferredCreations())
    return Status::fail(Status::IoError, "Não foi possível gravar no disco as tabelas criadas: " + e.text());
  return Status::ok();
}

}  // namespace tx
