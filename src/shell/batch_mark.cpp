// tx2022 mark: the register's selection marks (IMPRE), which the bulk commands take ("Vários"
// printing, sending the marked returns), set and read without the marking list.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "tx/entry/marking_list.h"
#include "tx/entry/return_tables.h"
#include "tx/shell/batch.h"

namespace tx::shell {

int batchMark(const MarkRequest& r, std::ostream& out, std::ostream& err) {
  if (r.all || !r.cpfs.empty()) {
    if (std::string e = entry::markReturns(r.all ? std::vector<std::string>{} : r.cpfs, r.off ? "N" : "S");
        !e.empty()) {
      err << e << "\n";
      return 1;
    }
  }
  nlohmann::json j;
  j["marked"] = entry::registerCpfs(true);
  out << j.dump() << "\n";
  return 0;
}

}  // namespace tx::shell
