// code_list_fingerprint TABLE FILE: prints the fingerprint of the rows of a code list file (used by
// scripts/gen-code-list-fingerprints over the lists' history).
#include <iostream>

#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "uso: code_list_fingerprint TABELA ARQUIVO\n";
    return 2;
  }
  const tx::Layout* layout = tx::layoutNamed(argv[1]);
  if (!layout) {
    std::cerr << "Tabela " << argv[1] << " desconhecida\n";
    return 1;
  }
  tx::CodeListResult rows = tx::loadCodeListFile(argv[2], *layout);
  if (!rows.ok) {
    std::cerr << rows.message << "\n";
    return 1;
  }
  std::cout << tx::codeListFingerprint(rows.rows) << "\n";
  return 0;
}
