// tx2022 export: returns sent to the official program's data folder from a script.
#include <cstdlib>
#include <iostream>

#include "tx/entry/return_tables.h"
#include "tx/exchange/export_return.h"
#include "tx/shell/batch.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

std::string withSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

// The terminal's sending settings from CONFIG: the official program's folder and the status of
// sent returns.
void readConfig(exchange::ExportSettings& s) {
  if (!ABERTURA(42)) return;
  Table* config = selectArea(42);
  if (config->seek(Value(storeContext().NUSU))) {
    s.official.folder = LOCIRPF(config->str("ROTARECEI"), config->str("ROTAJAVA"));
    s.ENV_STAT = int(config->num("ENV_STAT").toInt());
    s.OPC_TRAN = int(config->num("OPC_TRAN").toInt());
  }
  workAreas().close(42);
}

}  // namespace

int batchExport(const ExportRequest& r, std::ostream& out, std::ostream& err) {
  exchange::ExportSettings s;
  readConfig(s);
  if (r.out) s.official.folder = withSlash(*r.out);
  if (r.sentStatus) {
    s.ENV_STAT = 1;
    s.OPC_TRAN = *r.sentStatus;
  }
  s.official.terminal = storeContext().NUSU;
  std::string tool =
      r.hashTool ? *r.hashTool : (getenv("TX2022_HASH_TOOL") ? getenv("TX2022_HASH_TOOL") : "");
  s.official.hashCommand =
      tool.empty() ? exchange::defaultHashCommand() : exchange::parseHashCommand(tool);
  if (s.official.hashCommand.empty()) {
    err << "Programa de controle inválido: " << tool << "\n";
    return 1;
  }
  if (s.official.folder.empty()) {
    err << "Preencha em Env Receita o Local onde está o programa da receita\n";
    return 1;
  }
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
