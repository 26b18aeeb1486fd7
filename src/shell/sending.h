// Sending returns to the official program: the settings every path shares, and the screen
// commands 61-63.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx/exchange/export_return.h"

namespace tx::shell {

// Where the terminal's settings put sent returns and how they are marked.
struct SendingSource {
  std::string folder;    // LOCIRPF: the official program's data folder, with its slash
  int ENV_STAT = 0;      // 1: a sent return takes the status OPC_TRAN
  int OPC_TRAN = 0;
  std::string hashTool;  // a configured hash command; empty: TX2022_HASH_TOOL, else the built-in
};

// The export settings for a source; nullopt with the message when the hash command or the folder
// is unusable.
[[nodiscard]] std::optional<exchange::ExportSettings> exportSettings(const SendingSource& source,
                                                                     std::string& error);

// The official-program check of commands 61-63: false (and the message) when no folder is set.
bool officialProgramCheck();

// Command 61 for the chosen taxpayer (and the sending at the end of a return when `automatic`).
void sendReturn(const std::string& cpf, bool automatic = false);

// The status-line message of the last automatic sending, taken once: the main screen shows it
// in place of its own status line when it redraws after the return is closed, so that the
// message stays visible ("" when there is none).
std::string takeSentNotice();

// Commands 62 (the taxpayers marked in the register) and 63 (every taxpayer of the folder).
void sendSeveral(int command);

}  // namespace tx::shell
