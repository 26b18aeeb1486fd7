// Start-up decisions without a screen: program folder, terminal, reminders, stored corrections.
#include <sys/statfs.h>
#include <sys/stat.h>

#include <cctype>

#include "tx/shell/edition.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

Date DDIAENTRA() { return *Date::ymd(2022, 5, 31); }
Date DDIADEBA() { return *Date::ymd(2022, 5, 10); }

ProgramFolder resolveProgramFolder(const char* envValue, const std::string& currentFolder, const char* xdgDataHome,
                                   const char* home) {
  ProgramFolder r;
  std::string env = envValue ? trim(envValue) : std::string();
  if (!env.empty()) {
    if (folderExists(env)) {
      r.path = withoutTrailingSlash(env);
      return r;
    }
    r.warning = "<Dir> " + env + " não encontrado. Assumindo o padrão!";
  }
  if (!currentFolder.empty() && !findFile(currentFolder + "/", "CONFIG.DBF").empty()) {
    r.path = withoutTrailingSlash(currentFolder);
    return r;
  }
  std::string base;
  if (xdgDataHome && *xdgDataHome == '/') base = xdgDataHome;
  else if (home && *home) base = std::string(home) + "/.local/share";
  else base = currentFolder;
  r.path = withoutTrailingSlash(base) + "/tx2022";
  r.isDefault = true;
  return r;
}

std::optional<std::string> twoDigits(std::string_view text) {
  std::string t = trim(text);
  if (t.empty() || t.size() > 2) return std::nullopt;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return t.size() == 1 ? "0" + t : t;
}

std::string resolveTerminal(const char* envTerminal, const std::optional<std::string>& argument, bool networkFolder,
                            const std::function<std::string()>& prompt) {
  if (envTerminal && *envTerminal)
    if (auto t = twoDigits(envTerminal)) return *t;
  if (argument)
    if (auto t = twoDigits(*argument)) return *t;
  if (networkFolder && prompt)
    if (auto t = twoDigits(prompt())) return *t;
  return "00";
}

bool onNetworkFileSystem(const std::string& folder) {
  struct statfs fs {};
  if (statfs(folder.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
      return true;
    default:
      return false;
  }
}

int backupReminderInterval(Date today, Date lastBackup) {
  if (today.year() != NANOATUAL || today.month() > 6) return 0;
  int interval = today.month() == DDIAENTRA().month() ? 2 : 5;
  long days = lastBackup.empty() ? interval : today - lastBackup;
  return days >= interval ? interval : 0;
}

bool correctDueDates(Record& define) {
  if (define.date("VCTO1") != *Date::ymd(2022, 4, 29)) return false;
  const int year = 2000 + std::stoi(CANOATUAL);
  const int md[8][2] = {{5, 31}, {6, 30}, {7, 29}, {8, 31}, {9, 30}, {10, 31}, {11, 30}, {12, 30}};
  for (int i = 0; i < 8; ++i) define.set("VCTO" + std::to_string(i + 1), *Date::ymd(year, md[i][0], md[i][1]));
  return true;
}

bool correctDollar(Record& define) {
  if (define.num("VAL_DOLAR") != *Decimal::parse("4.0301")) return false;
  define.set("VAL_DOLAR", *Decimal::parse("5.5799"));
  return true;
}

std::string LOCIRPF(std::string_view rotaRecei, std::string_view rotaJava) {
  std::string recei = trim(rotaRecei), java = trim(rotaJava);
  if (recei.empty() || java.empty()) return {};
  return withoutTrailingSlash(java) + "/";
}

}  // namespace tx::shell
