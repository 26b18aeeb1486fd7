// tx2022-hash DOCUMENT: seals a document placed in the official program's folder. Writes the
// control file (same name, extension ".conf") beside it and exits 0; on a missing, unreadable
// or malformed document it writes nothing and exits 1 (2 on a bad command line).
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pugixml.hpp>
#include <sstream>

#include "tx/exchange/control_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Uso: tx2022-hash ARQUIVO.xml\n";
    return 2;
  }
  if (sodium_init() < 0) return 1;
  const std::string path = argv[1];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::cerr << "Arquivo " << path << " não encontrado\n";
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  if (!in.good() && !in.eof()) {
    std::cerr << "Erro de leitura " << path << "\n";
    return 1;
  }
  const std::string document = buf.str();
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(document.data(), document.size());
  if (!parsed || !doc.document_element()) {
    std::cerr << "Documento " << path << " com defeito: " << parsed.description() << "\n";
    return 1;
  }
  const std::string conf = tx::exchange::controlPathOf(path);
  const std::string tmp = conf + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << tx::exchange::controlFileText(document);
    out.flush();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      std::cerr << "Erro de gravação " << conf << "\n";
      return 1;
    }
  }
  std::filesystem::rename(tmp, conf, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    std::cerr << "Erro de gravação " << conf << "\n";
    return 1;
  }
  return 0;
}
