// Checks of exported documents: well-formedness by xmllint, plain ASCII, attribute lookups.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "run_program.h"

namespace tx::exchange::test {

// xmllint --noout on the text; the tool's complaint when it refuses it.
inline ::testing::AssertionResult wellFormed(const std::string& xml) {
  tx::testing::TempFolder dir("tx-xml");
  const std::string path = (dir.path / "doc.xml").string();
  std::ofstream(path, std::ios::binary) << xml;
  tx::testing::ProgramRun r = tx::testing::runProgram({"xmllint", "--noout", path}, true);
  if (r.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xmllint: " << r.out;
}

inline ::testing::AssertionResult plainAsciiBytes(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) > 0x7F)
      return ::testing::AssertionFailure()
             << "byte above 0x7F at " << i << ": " << text.substr(i > 40 ? i - 40 : 0, 80);
  return ::testing::AssertionSuccess();
}

// The element at a path of element names below the root ("resumo/calculoImposto").
inline pugi::xml_node at(const pugi::xml_document& d, const std::string& path) {
  pugi::xml_node n = d.document_element();
  size_t from = 0;
  while (n && from <= path.size()) {
    size_t slash = path.find('/', from);
    n = n.child(
        path.substr(from, slash == std::string::npos ? std::string::npos : slash - from).c_str());
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return n;
}

inline std::string attr(const pugi::xml_document& d, const std::string& path, const char* name) {
  pugi::xml_node n = at(d, path);
  if (!n) return "<sem " + path + ">";
  pugi::xml_attribute a = n.attribute(name);
  return a ? a.value() : "<sem " + std::string(name) + ">";
}

}  // namespace tx::exchange::test
