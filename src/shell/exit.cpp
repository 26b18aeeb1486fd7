// Leaving the program: the question, the terminal's settings written back to CONFIG, tables closed.
#include "config_record.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/maintenance.h"

namespace tx::shell {

bool writeConfig() {
  const ProgramState& s = programState();
  return writeTerminalConfig([&](Record& r) {
    r.set("NOMEAG", s.NOMEAG);
    r.set("ROTADOANO", s.ROTADOANO);
    r.set("ROTARECEI", s.ROTARECEI);
    r.set("ROTAJAVA", s.ROTAJAVA);
    r.set("ult_cpf", s.ULT_CPF);
    r.set("dirtrab", s.DIRTRAB);
    r.set("OPTTRAN", Decimal(s.OPTTRAN));
    r.set("SOESTE", Decimal(s.SOESTE));
    r.set("ULTBACK", s.ULTBACK);
    r.set("OPCIRPF", s.OPCIRPF);
    r.set("ENV_STAT", Decimal(s.ENV_STAT));
    r.set("MARESQ", Decimal(s.MARESQ));
    r.set("INIFOL", Decimal(s.INIFOL));
    r.set("LINETI", Decimal(s.LINETI));
    r.set("NRO_LIN", Decimal(s.NRO_LIN));
    r.set("OPC_TRAN", Decimal(s.OPC_TRAN));
    r.set("XDRIVE", s.XDRIVE);
  });
}

bool ROTSAIDA(int command) {
  ProgramState& s = programState();
  if (command == 91 &&
      screen::AVISOSN("Confirma saída do programa?", 2, {}, "Saida do Programa") != "S")
    return true;
  writeConfig();
  if (s.OPCAO_1 == 17) REORG(s.LOCARQ, 3);
  workAreas().closeAll();
  screen::ENCHETELA(U' ', 7);
  s.LSAI = true;
  return false;
}

void abandonRun() {
  ProgramState& s = programState();
  if (s.keepOpenReturn) s.keepOpenReturn();
  workAreas().closeAll();
}

void FIMSISTEMA() {
  ProgramState& s = programState();
  writeTerminalConfig([&](Record& r) { r.set("NOMEAG", s.NOMEAG); });
  // The Esc that ends the agenda's window.
  if (screen::LDialog* d = screen::activeDialog(); d && d != &screen::mainWindow()) d->cancel();
}

}  // namespace tx::shell
