// tx2022 export: returns sent to the official program's data folder from a script.
#include <cstdlib>
#include <iostream>

#include "sending.h"
#include "tx/entry/return_tables.h"
#include "tx/exchange/export_return.h"
#include "tx/shell/batch.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

// The terminal's sending settings from CONFIG: the official program's folder and the status of
// sent returns.
SendingSource configSource() {
  SendingSource source;
  if (!ABERTURA(42)) return source;
  Table* config = selectArea(42);
  if (config->seek(Value(storeContext().NUSU))) {
    source.folder = LOCIRPF(config->str("ROTARECEI"), config->str("ROTAJAVA"));
    source.ENV_STAT = int(config->num("ENV_STAT").toInt());
    source.OPC_TRAN = int(config->num("OPC_TRAN").toInt());
  }
  workAreas().close(42);
  return source;
}

}  // namespace

int batchExport(const ExportRequest& r, std::ostream& out, std::ostream& err) {
  SendingSource source = configSource();
  if (r.out) source.folder = *r.out;
  if (r.sentStatus) {
    source.ENV_STAT = 1;
    source.OPC_TRAN = *r.sentStatus;
  }
  if (r.hashTool) source.hashTool = *r.hashTool;
  std::string error;
  auto settings = exportSettings(source, error);
  if (!settings) {
    err << error << "\n";
    return 1;
  }
  exchange::ExportSettings& s = *settings;
  if (r.index) {
    exchange::IndexRecovery rec = exchange::RECUP_INDICE(s.official);
    for (const auto& l : rec.ok ? rec.summary : rec.error) (rec.ok ? out : err) << l << "\n";
    for (const auto& q : rec.quarantined) out << "QUARENTENA " << q << "\n";
    return rec.ok ? 0 : 1;
  }
  s.params = programCalcParams();
  if (r.yes) s.confirm = [](const std::vector<std::string>&) { return true; };

  std::vector<std::string> cpfs = r.all ? entry::registerCpfs() : std::vector<std::string>{r.cpf};
  const exchange::ReferenceNames names;
  entry::ReturnReader reader;
  if (!reader.ok()) {
    err << "Não foi possível ler as tabelas da pasta " << storeContext().LOCARQ << "\n";
    return 1;
  }
  int status = 0;
  for (const auto& cpf : cpfs) {
    exchange::ExportOutcome o;
    if (cpf.size() != 11 || cpf.find_first_not_of("0123456789") != std::string::npos) {
      o.error = {"CPF deve ter 11 dígitos"};
    } else {
      ReturnData data = reader.read(cpf);
      if (!data.single(9))
        o.error = {"CPF não está cadastrado na pasta " + storeContext().LOCARQ};
      else
        o = exchange::exportReturn(data, s, names);
    }
    for (const auto& m : o.messages) {
      std::string joined;
      for (const auto& l : m) joined += (joined.empty() ? "" : " ") + trimBlanks(l);
      err << cpf << ": " << joined << "\n";
    }
    if (o.ok) {
      out << "OK " << cpf << " " << o.path << "\n";
      continue;
    }
    std::string reason;
    for (const auto& l : o.error) reason += (reason.empty() ? "" : " ") + trimBlanks(l);
    for (auto& ch : reason)
      if (ch == '\t') ch = ' ';
    out << "ERRO " << cpf << " " << reason << "\n";
    status = 1;
  }
  return status;
}

}  // namespace tx::shell
