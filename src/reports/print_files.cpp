// The print channel's files: trailing page rule, safe names, group files, private writes.
#include "tx/reports/print_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tx/reports/print_device.h"
#include "tx/store/char_folding.h"
#include "tx/store/text.h"

namespace tx::reports {

bool dropTrailingFormFeed(std::string& f) {
  if (f.empty()) return false;
  if (f.size() >= 2 && f[f.size() - 2] == FF) f[f.size() - 2] = ' ';
  return true;
}

std::string safeFileNamePart(std::string_view utf8) {
  std::string out;
  for (char c : foldToAscii(utf8)) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (keep) out += c;
  }
  return out;
}

std::string keptCopyName(std::string_view cpf, std::string_view name) {
  std::string n = trimBlanks(safeFileNamePart(name));
  size_t first = n.find(' ');
  std::string part = n;
  if (first != std::string::npos) part = n.substr(0, first + 1) + n.substr(n.rfind(' ') + 1);
  return safeFileNamePart(cpf) + part + ".TXT";
}

std::string jobName(int QUEIMP, std::string_view year, std::string_view cpf) {
  const char* kind = "Decla-";
  if (QUEIMP == 3) kind = "ARural-";
  else if (QUEIMP == 4 || QUEIMP == 10) kind = "LCaixa-";
  else if (QUEIMP == 9) kind = "Anota-";
  return kind + safeFileNamePart(year) + "-" + safeFileNamePart(cpf);
}

std::string groupFileText(const std::vector<std::string>& cpfs) {
  std::string out;
  for (const auto& c : cpfs) out += "\"" + c + "\"\r\n";
  return out;
}

std::vector<std::string> readGroupText(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.size() == 13 && line.front() == '"' && line.back() == '"') {
      std::string_view cpf = line.substr(1, 11);
      if (cpf.find_first_not_of("0123456789") == std::string_view::npos) out.emplace_back(cpf);
    }
  }
  return out;
}

std::optional<std::string> groupFileName(std::string_view name) {
  std::string n = trimBlanks(safeFileNamePart(name));
  if (n.empty()) return std::nullopt;
  return n + ".grp";
}

std::string writePrivateFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  std::string err;
  if (::fchmod(fd, 0600) != 0) err = std::strerror(errno);
  size_t done = 0;
  while (err.empty() && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = std::strerror(errno);
    else done += size_t(n);
  }
  if (::close(fd) != 0 && err.empty()) err = std::strerror(errno);
  return err;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tx::reports
