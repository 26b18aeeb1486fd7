// Default records of the settings tables: CONFIG and CORES per terminal, DEFINE for the office.
#include <cstdlib>

#include "tx/store/text.h"
#include "tx/tax/exercise.h"
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"
#include "tx/store/layouts.h"

namespace tx {
namespace {

// Parent of a folder given with or without its trailing "/" ("" for the root or a bare name).
std::string parentOf(const std::string& folder) {
  std::string f = withoutSlash(folder);
  auto slash = f.rfind('/');
  if (slash == std::string::npos) return {};
  return f.substr(0, slash);
}

// Where the official tax program of exercise 20yy is installed by default: the user's home,
// as that program installs itself on Linux.
std::string officialProgramFolder(const std::string& yy) {
  const char* home = std::getenv("HOME");
  std::string base = home && *home ? withoutSlash(home) : std::string("/opt");
  return base + "/ProgramasRFB/IRPF20" + yy;
}

Decimal dec(const char* text) { return *Decimal::parse(text); }

}  // namespace

Record configDefaults(const std::string& terminal, const StoreContext& ctx) {
  Record r(layoutFor(42));
  const std::string program = withoutSlash(ctx.ARQDEF);
  const std::string siblings = parentOf(ctx.ARQDEF);
  r.set("NRO_TERM", terminal);
  r.set("ROTAANTER", siblings + "/TX20" + ctx.CANOANTER);
  r.set("ROTADOANO", program);
  r.set("ROTAREANT", officialProgramFolder(ctx.CANOANTER) + "/TRANSMITIDAS");
  r.set("ROTARECEI", officialProgramFolder(ctx.CANOATUAL) + "/APLICACAO/DADOS");
  r.set("ROTAJAVA", officialProgramFolder(ctx.CANOATUAL) + "/APLICACAO/DADOS");
  r.set("DIRTRAB", program);
  r.set("DIRPROV", withoutSlash(ctx.DIRPROV));
  r.set("DIRINST", program);
  for (const char* f : {"QUEIMP", "QUEMOD", "QUEPAG", "QUECON"}) r.set(f, Decimal(1));
  r.set("ENV_STAT", Decimal(2));
  r.set("MARESQ", Decimal(0));
  r.set("LINETI", Decimal(6));
  r.set("INIFOL", Decimal(0));
  r.set("NRO_LIN", Decimal(60));
  r.set("OPC_TRAN", Decimal(7));
  r.set("COMPAGA", Decimal(1));
  r.set("IMPBEM", std::string("1"));
  r.set("IMPBAL", std::string("1"));
  r.set("MOSIMP", std::string("S"));
  r.set("MOSTEL", std::string("S"));
  r.set("ULT_TER", Decimal(0));
  r.set("ULT_MOD", Decimal(1));
  r.set("ULT_CPF", std::string());
  r.set("XDRIVE", std::string("C"));
  r.set("SOESTE", Decimal(9));
  r.set("OPTTRAN", Decimal(0));
  r.set("ULTBACK", clock().today());
  r.set("OPCIRPF", std::string("J"));
  r.set("OPCFIM", Decimal(0));
  return r;
}

Record coresDefaults(const std::string& terminal) {
  Record r(layoutFor(56));
  r.set("NRO_TERM", terminal);
  const std::pair<const char*, int> numbers[] = {
      {"COR_TEL1", 30}, {"COR_TEL2", 31}, {"COR_TEL3", 63},  {"COR_MENS", 112}, {"COR_PEGA", 15},
      {"COR_HELP", 112}, {"COR_FERID", 28}, {"COR_ESCOL", 79}, {"COR_ENCHE", 31}};
  for (auto [f, v] : numbers) r.set(f, Decimal(v));
  const std::pair<const char*, const char*> texts[] = {
      {"COR_1_CLI", "GR+/B"}, {"COR_2_CLI", "W+/B"}, {"COR_INI", "W+/B"},    {"COR_SAY", "N/W+"},
      {"COR_GET", "W/N"},     {"COR_CLI_HE", "N/W"}, {"COR_ESC_CL", "W/R+"}, {"COR_ENCH_C", "W+/B"}};
  for (auto [f, v] : texts) r.set(f, std::string(v));
  return r;
}

Record defineDefaults(const StoreContext& ctx) {
  Record r(layoutFor(43));
  const int year = 2000 + std::atoi(ctx.CANOATUAL.c_str());
  for (int i = 0; i < 8; ++i)
    if (auto d = Date::ymd(year, tax::kQuotaDue[i].month, tax::kQuotaDue[i].day)) r.set("VCTO" + std::to_string(i + 1), *d);
  r.set("VAL_SEG", dec("1.00"));
  r.set("VAL_BYTE", dec("0.50"));
  r.set("VAL_MIN", dec("120.00"));
  r.set("COMO_SAL", Decimal(2));
  r.set("TEMP_SAL", Decimal(15));
  r.set("TEMP_DES", Decimal(4));
  r.set("VAL_CPMF", dec("0.0000"));
  r.set("VAL_DOLAR", dec("5.5799"));
  r.set("PROCESSA", std::string("N"));
  r.set("PROGCOMP", std::string("S"));
  return r;
}

bool ensureTerminalRecord(int number, const std::string& terminal, Status* why) {
  Status ignored;
  Status& out = why ? *why : ignored;
  out = Status::ok();
  Table* t = selectArea(number);
  if (!t) {
    out = Status::fail(Status::NotFound, "");
    return false;
  }
  t->setOrder(1);
  if (t->indexCount() > 0 && t->seek(Value(terminal))) return true;
  if (t->indexCount() == 0) {
    for (t->goTop(); !t->eof(); t->skip())
      if (t->str("NRO_TERM") == terminal) return true;
  }
  Record r = number == 56 ? coresDefaults(terminal) : configDefaults(terminal);
  std::string misfit;
  if (!fitsLayout(t->layout(), r, &misfit)) {
    // nothing is appended: a half-written settings record would be read as the terminal's
    out = Status::fail(Status::Invalid, "O registro do terminal " + terminal + " não pode ser gravado em " +
                                            t->layout().name + ": " + misfit);
    op().notice("", {"O registro do terminal " + terminal + " não pode ser gravado em " + t->layout().name, misfit},
                Box::Error);
    return false;
  }
  if (!ADD_REC(5)) {
    out = Status::fail(Status::Busy, t->layout().name + " está em uso por outro terminal");
    return false;
  }
  Status s = t->putRecord(r);
  if (!s) (void)t->deleteRecord();  // the record stays out whole; `s` says why
  Status u = t->unlock();
  out = !s ? s : u;
  return bool(out);
}

}  // namespace tx

