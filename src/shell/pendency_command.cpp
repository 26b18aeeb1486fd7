// Command 13: the pendency check run from the register on a saved return.
#include "pendency_command.h"

#include <vector>

#include "register.h"
#include "tx/entry/pendency_check.h"
#include "tx/entry/pendency_open.h"
#include "tx/entry/return_tables.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"

namespace tx::shell {

void pendencyCommand(const std::string& cpf) {
  ReturnData data;
  if (!entry::readReturn(cpf, data) || !data.single(9)) return;  // the reader told the operator
  const std::vector<ReturnData> asRead{data};
  entry::CheckContext ctx;
  ctx.params = programCalcParams();
  ctx.CANOANTER = CANOANTER;
  ctx.banks = entry::programBanks();
  screen::MENS(0, "Conferindo !!");
  tax::CalcResult calc = tax::calculate(data, ctx.params);
  entry::CheckOutcome o = entry::CONFERE(data, calc, ctx);
  entry::writeNotes(data, o);
  for (const auto& w : entry::writeReturns({data}, {4, 9, 11}, &asRead))
    if (!w.error.empty()) {
      screen::AVISOSN(std::vector<std::string>{"Os avisos não foram gravados:", w.error}, 8);
      return;
    }
  std::vector<std::string> lines{"Conferindo !!                       Erro     Perigo     Atenção", entry::resultLine(o)};
  for (const std::string& c : o.changes) lines.push_back(c);
  for (const std::string& v : entry::verdict(o, 2)) lines.push_back(v);
  if (!o.LTEMERR()) lines = {entry::verdict(o, 1).at(0)};
  screen::MENS(0, "");
  screen::AVISOSN(lines, 0, {}, "Conferência");
  if (!o.LTEMERR()) return;
  // the save took the return tables: the register is opened again for the notes list
  if (!registerTable() && !ABERTURA(9)) return;
  if (Table* reg = selectArea(9)) {
    reg->setOrder(1);
    if (reg->seek(cpf)) MOS_PEND();
  }
}

}  // namespace tx::shell
