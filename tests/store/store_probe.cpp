// Test helper process: holds a record lock, a table lock or a terminal's start-up until its input ends.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tx/store/catalogue.h"
#include "tx/store/table.h"

using namespace tx;

namespace {

void waitForInputEnd() {
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

int usage() {
  std::cerr << "uso: store_probe lock-record TABELA REGISTRO | lock-table TABELA | startup PASTA TERMINAL\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string mode = argv[1];
  if (mode == "lock-record" || mode == "lock-table") {
    Status st;
    auto t = Table::open(argv[2], OpenMode::Shared, &st);
    if (!t) {
      std::cout << "failed " << st.message << std::endl;
      return 1;
    }
    if (mode == "lock-record") {
      if (argc < 4 || !t->goTo(uint32_t(std::atoi(argv[3])))) return usage();
      st = t->tryLockRecord();
    } else {
      st = t->tryLockTable();
    }
    std::cout << (st ? "locked" : "failed " + st.message) << std::endl;
    waitForInputEnd();
    if (Status u = t->unlock(); !u) std::cout << "unlock failed " << u.message << std::endl;
    return st ? 0 : 1;
  }
  if (mode == "startup") {
    if (argc < 4) return usage();
    StoreContext& ctx = storeContext();
    ctx.ARQDEF = std::string(argv[2]);
    if (ctx.ARQDEF.back() != '/') ctx.ARQDEF += '/';
    ctx.LOCARQ = ctx.LOCTRAB = ctx.ARQDEF;
    ctx.NUSU = argv[3];
    bool ok = ABERTURA(0);
    std::cout << (ok ? "ok" : "fail") << std::endl;
    waitForInputEnd();
    workAreas().closeAll();
    return ok ? 0 : 1;
  }
  return usage();
}
