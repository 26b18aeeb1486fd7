// The control file of a document: its SHA-256 digest and size (libsodium).
#include "tx/exchange/control_file.h"

#include <sodium.h>

namespace tx::exchange {

std::string controlFileText(std::string_view document) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(document.data()),
                     document.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return "TX2022-CONF 1\nSHA256 " + std::string(hex) + "\nBYTES " +
         std::to_string(document.size()) + "\n";
}

bool controlFileMatches(std::string_view conf, std::string_view document) {
  return conf == controlFileText(document);
}

std::string controlPathOf(const std::string& documentPath) {
  size_t dot = documentPath.rfind('.');
  size_t slash = documentPath.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return documentPath + ".conf";
  return documentPath.substr(0, dot) + ".conf";
}

}  // namespace tx::exchange
