// Sending returns to the official program from the screens (commands 61-63) and the settings
// the batch export shares with them.
#include "sending.h"

#include <cstdlib>
#include <cstdio>
#include <utility>

#include "register.h"
#include "tx/entry/marking_list.h"
#include "tx/entry/return_tables.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/date.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

std::string twoDigits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

std::string clockText(long seconds) {
  char b[32];
  std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return b;
}

// The terminal's settings, with the operator's answers to the questions of a send.
std::optional<exchange::ExportSettings> screenSettings() {
  const ProgramState& s = programState();
  std::string error;
  auto settings = exportSettings({s.LOCIRPF, s.ENV_STAT, s.OPC_TRAN, {}}, error);
  if (!settings) {
    screen::AVISOSN(error, 8);
    return std::nullopt;
  }
  settings->params = programCalcParams();
  settings->confirm = [](const std::vector<std::string>& q) {
    screen::display().bell();
    return screen::AVISOSN(q, 2) == "S";
  };
  settings->askDebit = [](const std::vector<std::string>& q) {
    std::vector<std::string> lines(q.begin(), q.begin() + 1);
    int b = screen::MSGALERT(lines, {q.size() > 1 ? q[1] : "1", q.size() > 2 ? q[2] : "2", q.size() > 3 ? q[3] : "3"},
                             "", "Débito automático");
    return b >= 1 && b <= 3 ? std::to_string(b) : std::string("2");
  };
  return settings;
}

std::string g_sentNotice;  // the automatic sending's message until the main screen shows it

// One return sent; false when the operator or a failure stopped it.
bool sendOne(const std::string& cpf, const exchange::ExportSettings& settings,
             const exchange::ReferenceNames& names, bool automatic, long started) {
  screen::MENS(0, "Transferindo " + cpf + " para o programa da receita...");
  exchange::ExportOutcome o = exchange::PREPARA(cpf, settings, names);
  screen::MENS(0, "");
  for (const auto& m : o.messages) screen::AVISOSN(m, 8);
  if (!o.ok) {
    screen::AVISOSN(o.error.empty() ? std::vector<std::string>{"A declaração NÃO foi transferida para o programa da receita!"}
                                    : o.error,
                    8);
    return false;
  }
  if (automatic) {
    screen::display().bell();
    g_sentNotice = "Declaração de " + o.name + " foi transferida e " + twoDigits(o.NROGAN) + " GCap";
    screen::MENS(0, g_sentNotice);
    return true;
  }
  std::vector<std::string> lines{"A declaração foi transferida para o programa da receita!"};
  if (o.NROGAN > 0) lines.push_back("Transferidos " + twoDigits(o.NROGAN) + " Ganho(s) de Capital");
  long elapsed = clock().secondsOfDay() - started;
  if (elapsed < 0) elapsed += 24 * 3600;
  lines.push_back("em " + clockText(elapsed));
  screen::AVISOSN(lines, 0);
  return true;
}

// Esc between two taxpayers asks whether to stop.
bool abandoned() {
  for (auto e = screen::display().poll(); e; e = screen::display().poll())
    if (e->key == screen::key::Esc)
      return screen::AVISOSN("Abandona a transferência para a receita? ", 2) == "S";
  return false;
}

}  // namespace

std::optional<exchange::ExportSettings> exportSettings(const SendingSource& source, std::string& error) {
  exchange::ExportSettings s;
  s.official.folder = withSlash(source.folder);
  s.ENV_STAT = source.ENV_STAT;
  s.OPC_TRAN = source.OPC_TRAN;
  s.official.terminal = storeContext().NUSU;
  std::string tool = source.hashTool;
  if (tool.empty())
    if (const char* env = std::getenv("TX2022_HASH_TOOL")) tool = env;
  s.official.hashCommand = tool.empty() ? exchange::defaultHashCommand() : exchange::parseHashCommand(tool);
  if (s.official.hashCommand.empty()) {
    error = "Programa de controle inválido: " + tool;
    return std::nullopt;
  }
  if (s.official.folder.empty()) {
    error = "Preencha em Env Receita o Local onde está o programa da receita";
    return std::nullopt;
  }
  return s;
}

bool officialProgramCheck() {
  if (programState().LOCIRPF.empty()) {
    screen::AVISOSN("Preencha abaixo em Pasta do IRPF a pasta do programa da receita", 8);
    return false;
  }
  screen::AVISOSN(std::vector<std::string>{"Evite enviar declarações para a Receita com o IRPF sendo",
                                           "usado. Ele aberto poderá causar problemas com os dados."},
                  0);
  return true;
}

std::string takeSentNotice() {
  return std::exchange(g_sentNotice, std::string());
}

void sendReturn(const std::string& cpf, bool automatic) {
  const long started = clock().secondsOfDay();
  auto settings = screenSettings();
  if (!settings) return;
  const exchange::ReferenceNames names;
  (void)sendOne(cpf, *settings, names, automatic, started);
}

void sendSeveral(int command) {
  const long started = clock().secondsOfDay();
  auto settings = screenSettings();
  if (!settings) return;
  if (command == 62 && !entry::markRegister(entry::registerMarking(51, 3, [](int c) { return VE_STAT(c, 3); }),
                                            "Selecione os contribuintes para enviar para a receita."))
    return;
  const std::vector<std::string> cpfs = entry::registerCpfs(command == 62);
  if (cpfs.empty()) {
    screen::AVISOSN(command == 62 ? "Nenhum contribuinte selecionado." : "Nenhum contribuinte na pasta.", 8);
    return;
  }
  const exchange::ReferenceNames names;
  int sent = 0;
  for (const auto& cpf : cpfs) {
    if (abandoned()) break;
    exchange::ExportOutcome o = exchange::PREPARA(cpf, *settings, names);
    for (const auto& m : o.messages) screen::AVISOSN(m, 8);
    if (o.ok) {
      ++sent;
      screen::MENS(0, "Transferido " + cpf);
    } else {
      std::vector<std::string> lines{"CPF " + cpf};
      lines.insert(lines.end(), o.error.begin(), o.error.end());
      screen::AVISOSN(lines, 8);
    }
  }
  long elapsed = clock().secondsOfDay() - started;
  if (elapsed < 0) elapsed += 24 * 3600;
  screen::AVISOSN(std::vector<std::string>{"Transferidas " + std::to_string(sent) + " de " +
                                               std::to_string(cpfs.size()) + " declarações",
                                           "em " + clockText(elapsed)},
                  0);
}

}  // namespace tx::shell
