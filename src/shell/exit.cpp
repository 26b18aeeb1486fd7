// Leaving the program: the question, the terminal's settings written back to CONFIG, tables closed.
#include "config_record.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/maintenance.h"

namespace tx::shell {

bool writeConfig() {
  const ProgramState& s = programState();
  return writeTerminalConfig([&](Table& t) {
    t.put("NOMEAG", s.NOMEAG);
    t.put("ROTADOANO", s.ROTADOANO);
    t.put("ROTARECEI", s.ROTARECEI);
    t.put("ROTAJAVA", s.ROTAJAVA);
    t.put("ult_cpf", s.ULT_CPF);
    t.put("dirtrab", s.DIRTRAB);
    t.put("OPTTRAN", Decimal(s.OPTTRAN));
    t.put("SOESTE", Decimal(s.SOESTE));
    t.put("ULTBACK", s.ULTBACK);
    t.put("OPCIRPF", s.OPCIRPF);
    t.put("ENV_STAT", Decimal(s.ENV_STAT));
    t.put("MARESQ", Decimal(s.MARESQ));
    t.put("INIFOL", Decimal(s.INIFOL));
    t.put("LINETI", Decimal(s.LINETI));
    t.put("NRO_LIN", Decimal(s.NRO_LIN));
    t.put("OPC_TRAN", Decimal(s.OPC_TRAN));
    t.put("XDRIVE", s.XDRIVE);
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
  writeTerminalConfig([&](Table& t) { t.put("NOMEAG", s.NOMEAG); });
  // The Esc that ends the agenda's window.
  if (screen::LDialog* d = screen::activeDialog(); d && d != &screen::mainWindow()) d->cancel();
}

}  // namespace tx::shell
