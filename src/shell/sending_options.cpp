// Sending options of the main menu: which returns go to the official program at their end (64-66).
#include <optional>

#include "config_record.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A status code the office registered (STATUS, area 66); any 0-99 when the list is empty or missing.
bool validStatus(const Value& v) {
  long long code = std::get<Decimal>(v).toInt();
  if (code < 0 || code > 99) return false;
  int previous = workAreas().selected();
  Table* t = workAreas().table(66);
  bool opened = false;
  if (!t && !findFile(storeContext().ARQDEF, "STATUS.DBF").empty() && ABERTURA(66)) {
    t = workAreas().table(66);
    opened = true;
  }
  bool ok = true;
  if (t) {
    t->setOrder(0);
    t->goTop();
    if (!t->eof()) {
      ok = false;
      for (; !t->eof(); t->skip())
        if (t->num("COD").toInt() == code) { ok = true; break; }
    }
  }
  if (opened) workAreas().close(66);
  workAreas().select(previous);
  if (!ok) screen::AVISOSN("Estatus " + two(int(code)) + " não cadastrado!", 8);
  return ok;
}

// Prompts a status code ("@z 99"); nothing when the operator leaves with Esc.
std::optional<int> askStatus(const std::string& prompt, int current) {
  Value v = Decimal(current);
  bool escaped = false;
  screen::MensArgs a;
  a.var = &v;
  a.picture = "@z 99";
  a.width = 2;
  a.column = "C";
  a.valid = validStatus;
  a.escaped = &escaped;
  screen::MENS(4, prompt, a);
  if (escaped) return std::nullopt;
  long long n = std::get<Decimal>(v).toInt();
  return n < 0 || n > 99 ? current : int(n);
}

void onlyStatusNotice(int status) {
  screen::AVISOSN(std::vector<std::string>{"A partir de agora somente as declarações com o Status " + two(status),
                   "serão transferidas para o IRPF ao terminar a declaração"},
                  0);
}

void noneNotice() {
  screen::AVISOSN(std::vector<std::string>{"A partir de agora nenhuma declaração será transferida", " para o IRPF ao terminar a declaração"}, 0);
}

void storeSending() {
  const ProgramState& s = programState();
  writeTerminalConfig([&](Table& t) {
    t.put("SOESTE", Decimal(s.SOESTE));
    t.put("OPTTRAN", Decimal(s.OPTTRAN));
    t.put("ENV_STAT", Decimal(s.ENV_STAT));
    t.put("OPC_TRAN", Decimal(s.OPC_TRAN));
  });
}

}  // namespace

void sendingOption(int command, int a) {
  ProgramState& s = programState();
  if (command == 64 && a == 1) {
    std::optional<int> status = askStatus("Informe o código do Estatus para declaração transferida! ", s.SOESTE);
    if (!status) return;  // Esc: every setting stays as it was
    s.SOESTE = *status;
    onlyStatusNotice(s.SOESTE);
    s.OPTTRAN = 2;
  } else if (command == 64 && a == 2) {
    noneNotice();
    s.OPTTRAN = 0;
  } else if (command == 65 && a == 1) {
    screen::AVISOSN(std::vector<std::string>{"A partir de agora todas as declarações independente do status",
                     "serão transferidas para o IRPF ao terminar a declaração"},
                    0);
    s.OPTTRAN = 1;
  } else if (command == 65 && a == 2) {
    if (s.OPTTRAN == 2) {
      onlyStatusNotice(s.SOESTE);
      return;
    }
    noneNotice();
    s.OPTTRAN = 0;
  } else if (command == 66) {
    if (screen::AVISOSN("Após o envio deseja que o Estatus passe para transmitidas?", 2) == "S") {
      std::optional<int> status = askStatus("Informe o código do Estatus de declaração transmitidas? ", s.OPC_TRAN);
      if (!status) return;  // Esc: every setting stays as it was
      s.ENV_STAT = 1;
      s.OPC_TRAN = *status;
    } else {
      s.ENV_STAT = 0;
    }
  } else {
    return;
  }
  storeSending();
}

}  // namespace tx::shell
