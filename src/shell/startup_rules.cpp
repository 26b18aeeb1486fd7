// Start-up decisions without a screen: program folder, terminal, reminders, stored corrections.
#include <sys/statfs.h>
#include <sys/stat.h>

#include <cctype>

#include "tx/shell/edition.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::shell {

Date DDIAENTRA() { return tax::edition2022().filingDeadline; }
Date DDIADEBA() { return tax::edition2022().lastSingleQuotaDebit; }

ProgramFolder resolveProgramFolder(const char* envValue, const std::string& currentFolder, const char* xdgDataHome,
                                   const char* home) {
  ProgramFolder r;
  std::string env = envValue ? trimBlanks(envValue, " \t") : std::string();
  if (!env.empty()) {
    if (folderExists(env)) {
      r.path = withoutSlash(env);
      return r;
    }
    r.warning = "<Dir> " + env + " não encontrado. Assumindo o padrão!";
  }
  if (!currentFolder.empty() && !findFile(currentFolder + "/", "CONFIG.DBF").empty()) {
    r.path = withoutSlash(currentFolder);
    return r;
  }
  std::string base;
  if (xdgDataHome && *xdgDataHome == '/') base = xdgDataHome;
  else if (home && *home) base = std::string(home) + "/.local/share";
  else base = currentFolder;
  r.path = withoutSlash(base) + "/tx2022";
  r.isDefault = true;
  return r;
}

std::optional<std::string> twoDigits(std::string_view text) {
  std::string t = trimBlanks(text, " \t");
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
  const tax::DayMonth former = tax::kFormerFirstQuotaDue;
  if (define.date("VCTO1") != *Date::ymd(tax::kExercise, former.month, former.day)) return false;
  const auto& due = tax::edition2022().quotaDueDates;
  for (int i = 0; i < 8; ++i) define.set("VCTO" + std::to_string(i + 1), due[i]);
  return true;
}

bool correctDollar(Record& define) {
  if (define.num("VAL_DOLAR") != *Decimal::parse("4.0301")) return false;
  define.set("VAL_DOLAR", *Decimal::parse("5.5799"));
  return true;
}

std::string LOCIRPF(std::string_view rotaRecei, std::string_view rotaJava) {
  std::string recei = trimBlanks(rotaRecei, " \t"), java = trimBlanks(rotaJava, " \t");
  if (recei.empty() || java.empty()) return {};
  return withoutSlash(java) + "/";
}

}  // namespace tx::shell
