// Protects the credentials kept in tables with the office key and reveals them again.
//
// Stored form "~2" + base64(tag 16 | ciphertext): the plain text is 4 random bytes, the length
// and the value padded to the field's longest; the tag is a keyed BLAKE2b of the field's place
// and that plain text, and the 24-byte XChaCha20 nonce is derived from the tag (a synthetic
// nonce). Two different values never share a nonce unless their 128-bit tags collide, however
// many values are protected; the form keeps the width of the older "~1" form (4-byte salt,
// secretbox), which is still read.
#include "tx/store/credentials.h"

#include "os_file.h"

#include <fmt/format.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tx {

namespace {

constexpr char kMagic[] = "TXKEY1\n";  // 7 bytes, then the 32 key bytes
constexpr size_t kMagicLen = sizeof kMagic - 1;
constexpr size_t kKeyLen = 32;
constexpr size_t kSaltLen = 4;
constexpr const char* kPrefix = "~2";
constexpr const char* kOldPrefix = "~1";  // secretbox with a nonce from a 4-byte salt: read only
constexpr size_t kPrefixLen = 2;
constexpr size_t kTagLen = 16;
static_assert(kTagLen == crypto_secretbox_MACBYTES, "both forms take the same width");
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "TXCRED01";

bool sodiumReady() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

size_t sealedLen(const CredentialField& f) { return kSaltLen + crypto_secretbox_MACBYTES + size_t(f.maxClear) + 1; }

std::string sysError(const std::string& what, const std::string& path, const os::Err& e) {
  return fmt::format("{} {}: {}", what, path, e.text());
}

// Reads an existing key file: 1 loaded, 0 missing, -1 error.
int readKeyFile(const std::string& path, std::array<unsigned char, 32>* key, std::string* error) {
  os::File f;
  if (os::Err e = os::File::open(path, &f, true)) {
    if (e.code == ENOENT) return 0;
    *error = sysError("Não foi possível ler a chave de senhas", path, e);
    return -1;
  }
  unsigned char buf[kMagicLen + kKeyLen + 1];
  size_t got = 0;
  if (os::Err e = f.readAt(0, buf, sizeof buf, &got)) {
    *error = sysError("Não foi possível ler a chave de senhas", path, e);
    return -1;
  }
  if (got != kMagicLen + kKeyLen || std::memcmp(buf, kMagic, kMagicLen) != 0) {
    sodium_memzero(buf, sizeof buf);
    *error = fmt::format("A chave de senhas {} está danificada", path);
    return -1;
  }
  std::memcpy(key->data(), buf + kMagicLen, kKeyLen);
  sodium_memzero(buf, sizeof buf);
  return 1;
}

// Writes a new key under a private temporary name and moves it into place only when no key is
// there yet, so a key file is never seen half written and two terminals creating it at once end
// up with the same key.
bool createKeyFile(const std::string& folder, const std::string& path, std::string* error) {
  const std::string tmp = fmt::format("{}/.{}.{}.tmp", folder, CredentialKey::kFileName, getpid());
  os::removeFile(tmp);
  os::File f;
  if (os::Err e = os::File::create(tmp, &f, 0600)) {
    *error = sysError("Não foi possível criar a chave de senhas", path, e);
    return false;
  }
  unsigned char buf[kMagicLen + kKeyLen];
  std::memcpy(buf, kMagic, kMagicLen);
  randombytes_buf(buf + kMagicLen, kKeyLen);
  os::Err e = f.writeAt(0, buf, sizeof buf);
  sodium_memzero(buf, sizeof buf);
  if (!e) e = f.sync();
  f.close();
  if (e) {
    *error = sysError("Não foi possível gravar a chave de senhas", path, e);
    os::removeFile(tmp);
    return false;
  }
  e = os::renameNoReplace(tmp, path);
  os::removeFile(tmp);
  if (e && e.code != EEXIST) {
    *error = sysError("Não foi possível criar a chave de senhas", path, e);
    return false;
  }
  os::syncDir(folder);
  return true;
}

void nonceFor(const CredentialKey& key, const CredentialField& f, const unsigned char* salt,
              unsigned char nonce[crypto_secretbox_NONCEBYTES]) {
  std::string context = fmt::format("{}.{}", f.table, f.field);
  std::vector<unsigned char> in(context.begin(), context.end());
  in.push_back(0);
  in.insert(in.end(), salt, salt + kSaltLen);
  auto nk = key.subkey(2);
  crypto_generichash(nonce, crypto_secretbox_NONCEBYTES, in.data(), in.size(), nk.data(), nk.size());
  sodium_memzero(nk.data(), nk.size());
}

// The tag of a plain text in its place, and the nonce the tag gives.
void tagFor(const CredentialKey& key, const CredentialField& f, const std::vector<unsigned char>& plain,
            unsigned char tag[kTagLen]) {
  std::string context = fmt::format("{}.{}", f.table, f.field);
  std::vector<unsigned char> in(context.begin(), context.end());
  in.push_back(0);
  in.insert(in.end(), plain.begin(), plain.end());
  auto mk = key.subkey(3);
  crypto_generichash(tag, kTagLen, in.data(), in.size(), mk.data(), mk.size());
  sodium_memzero(mk.data(), mk.size());
  sodium_memzero(in.data(), in.size());
}

void syntheticNonce(const CredentialKey& key, const unsigned char tag[kTagLen],
                    unsigned char nonce[crypto_stream_xchacha20_NONCEBYTES]) {
  auto nk = key.subkey(4);
  crypto_generichash(nonce, crypto_stream_xchacha20_NONCEBYTES, tag, kTagLen, nk.data(), nk.size());
  sodium_memzero(nk.data(), nk.size());
}

bool base64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::optional<CredentialKey> CredentialKey::open(const std::string& folder, bool create, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (!sodiumReady()) {
    *error = "Biblioteca de criptografia indisponível";
    return std::nullopt;
  }
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kFileName;
  CredentialKey key;
  int r = readKeyFile(path, &key.master_, error);
  if (r == 1) return key;
  if (r < 0) return std::nullopt;
  if (!create) {
    *error = fmt::format("Chave de senhas {} não encontrada", path);
    return std::nullopt;
  }
  if (!createKeyFile(folder.empty() ? "." : folder, path, error)) return std::nullopt;
  r = readKeyFile(path, &key.master_, error);
  if (r == 1) return key;
  if (r == 0) *error = fmt::format("Chave de senhas {} não encontrada", path);
  return std::nullopt;
}

CredentialKey::CredentialKey(const CredentialKey& o) : master_(o.master_) {}
CredentialKey& CredentialKey::operator=(const CredentialKey& o) {
  master_ = o.master_;
  return *this;
}
CredentialKey::~CredentialKey() { sodium_memzero(master_.data(), master_.size()); }

std::array<unsigned char, 32> CredentialKey::subkey(int purpose) const {
  std::array<unsigned char, 32> k{};
  crypto_kdf_derive_from_key(k.data(), k.size(), uint64_t(purpose), kKdfContext, master_.data());
  return k;
}

int protectedWidth(const CredentialField& f) {
  return int(kPrefixLen + sodium_base64_ENCODED_LEN(sealedLen(f), sodium_base64_VARIANT_URLSAFE_NO_PADDING) - 1);
}

bool isProtected(std::string_view stored) {
  if (stored.size() <= kPrefixLen + 20 || (stored.substr(0, kPrefixLen) != kPrefix && stored.substr(0, kPrefixLen) != kOldPrefix))
    return false;
  for (char c : stored.substr(kPrefixLen))
    if (!base64Char(c)) return false;
  return true;
}

std::optional<std::string> protectCredential(const CredentialKey& key, const CredentialField& field,
                                             std::string_view clear, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (clear.empty()) return std::string();
  if (!sodiumReady()) {
    *error = "Biblioteca de criptografia indisponível";
    return std::nullopt;
  }
  if (clear.size() > size_t(field.maxClear)) {
    *error = fmt::format("Senha longa demais para {}: até {} caracteres", field.field, field.maxClear);
    return std::nullopt;
  }
  const size_t padded = size_t(field.maxClear) + 1;
  std::vector<unsigned char> plain(kSaltLen + padded, 0);
  randombytes_buf(plain.data(), kSaltLen);
  plain[kSaltLen] = static_cast<unsigned char>(clear.size());
  std::memcpy(plain.data() + kSaltLen + 1, clear.data(), clear.size());

  std::vector<unsigned char> sealed(sealedLen(field));
  tagFor(key, field, plain, sealed.data());
  unsigned char nonce[crypto_stream_xchacha20_NONCEBYTES];
  syntheticNonce(key, sealed.data(), nonce);
  auto ek = key.subkey(5);
  crypto_stream_xchacha20_xor(sealed.data() + kTagLen, plain.data(), plain.size(), nonce, ek.data());
  sodium_memzero(ek.data(), ek.size());
  sodium_memzero(plain.data(), plain.size());

  std::string out(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.size() - 1);  // the terminating zero
  return kPrefix + out;
}

std::optional<std::string> revealCredential(const CredentialKey* key, const CredentialField& field,
                                            std::string_view stored, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (!isProtected(stored) || stored.size() != size_t(protectedWidth(field))) return std::string(stored);
  if (!key) {
    *error = fmt::format("Sem a chave de senhas do escritório não é possível ler {}", field.field);
    return std::nullopt;
  }
  if (!sodiumReady()) {
    *error = "Biblioteca de criptografia indisponível";
    return std::nullopt;
  }
  std::vector<unsigned char> sealed(sealedLen(field));
  size_t got = 0;
  const std::string_view b64 = stored.substr(kPrefixLen);
  if (sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &got, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      got != sealed.size()) {
    *error = fmt::format("Senha protegida de {} danificada", field.field);
    return std::nullopt;
  }
  const auto wrong = [&] {
    *error = fmt::format("Senha de {} não confere com a chave de senhas do escritório", field.field);
    return std::nullopt;
  };
  std::vector<unsigned char> plain;
  if (stored.substr(0, kPrefixLen) == kPrefix) {
    std::vector<unsigned char> padded(sealed.size() - kTagLen);
    unsigned char nonce[crypto_stream_xchacha20_NONCEBYTES];
    syntheticNonce(*key, sealed.data(), nonce);
    auto ek = key->subkey(5);
    crypto_stream_xchacha20_xor(padded.data(), sealed.data() + kTagLen, padded.size(), nonce, ek.data());
    sodium_memzero(ek.data(), ek.size());
    unsigned char tag[kTagLen];
    tagFor(*key, field, padded, tag);
    bool ok = sodium_memcmp(tag, sealed.data(), kTagLen) == 0;
    plain.assign(padded.begin() + kSaltLen, padded.end());
    sodium_memzero(padded.data(), padded.size());
    if (!ok) {
      sodium_memzero(plain.data(), plain.size());
      return wrong();
    }
  } else {
    unsigned char nonce[crypto_secretbox_NONCEBYTES];
    nonceFor(*key, field, sealed.data(), nonce);
    plain.resize(sealed.size() - kSaltLen - crypto_secretbox_MACBYTES);
    auto ek = key->subkey(1);
    int r = crypto_secretbox_open_easy(plain.data(), sealed.data() + kSaltLen, sealed.size() - kSaltLen, nonce, ek.data());
    sodium_memzero(ek.data(), ek.size());
    if (r != 0) {
      sodium_memzero(plain.data(), plain.size());
      return wrong();
    }
  }
  if (plain.empty() || plain[0] > plain.size() - 1) {
    sodium_memzero(plain.data(), plain.size());
    return wrong();
  }
  std::string clear(reinterpret_cast<const char*>(plain.data() + 1), plain[0]);
  sodium_memzero(plain.data(), plain.size());
  return clear;
}

std::optional<std::string> readCredential(const Record& record, const CredentialField& field, const CredentialKey* key,
                                          std::string* error) {
  return revealCredential(key, field, record.str(field.field), error);
}

bool writeCredential(Record& record, const CredentialField& field, const CredentialKey& key, std::string_view clear,
                     std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  const Layout* layout = record.layout();
  int i = layout ? layout->find(field.field) : -1;
  if (i < 0) {
    *error = fmt::format("A tabela não tem o campo {}", field.field);
    return false;
  }
  if (layout->fields[i].width < protectedWidth(field)) {
    *error = fmt::format("Campo {} estreito demais para a senha protegida ({} caracteres, são precisos {})", field.field,
                         layout->fields[i].width, protectedWidth(field));
    return false;
  }
  auto stored = protectCredential(key, field, clear, error);
  if (!stored) return false;
  return record.set(field.field, *stored);
}

}  // namespace tx
