// Credentials kept in tables (site access code and password, e-mail password) in a protected, reversible form.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tx/store/record.h"

namespace tx {

// The office's credential key: 32 random bytes in the file TXCHAVE.KEY of the program folder
// (mode 0600, never inside a table). Created on first use; every terminal reads the same file.
class CredentialKey {
 public:
  static constexpr const char* kFileName = "TXCHAVE.KEY";

  // Reads the key file of `folder`; when it is missing and `create` is set, makes a new key
  // (safely against another terminal creating it at the same moment). nullopt with `error` (the
  // system's words) when the file cannot be read, written or is damaged.
  static std::optional<CredentialKey> open(const std::string& folder, bool create, std::string* error);

  CredentialKey(const CredentialKey&);
  CredentialKey& operator=(const CredentialKey&);
  ~CredentialKey();

  // Sub-keys for one purpose (3 tag, 4 nonce, 5 encryption; 1 and 2 read the older form).
  std::array<unsigned char, 32> subkey(int purpose) const;

 private:
  CredentialKey() = default;
  std::array<unsigned char, 32> master_{};
};

// Where a credential lives, which binds its protected form to that place: the table and field
// ("IMP09", "SENACESSO") and the longest clear value it holds, in bytes.
struct CredentialField {
  const char* table;
  const char* field;
  int maxClear;
};
inline constexpr CredentialField kAccessCode{"IMP09", "CODACESSO", 12};
inline constexpr CredentialField kAccessPassword{"IMP09", "SENACESSO", 15};
inline constexpr CredentialField kMailPassword{"DEFINE", "SEN_USUA", 19};

// Characters the protected form of a field takes (the table field must be at least this wide).
int protectedWidth(const CredentialField& f);

// Whether a stored value is in the protected form (else it is an older value kept in clear).
bool isProtected(std::string_view stored);

// The protected form of `clear` for `field`: "~2" and the base64 of a 16-byte tag and the
// ciphertext of 4 random bytes and the padded value, under a nonce derived from the tag. Every
// call gives a different text. nullopt with `error` when the value is too long. An empty value
// stays empty.
std::optional<std::string> protectCredential(const CredentialKey& key, const CredentialField& field,
                                             std::string_view clear, std::string* error);

// The clear value of a stored one: a protected value is decrypted and checked (key may be null
// only for clear values); a value in clear is returned as it is. nullopt with `error` when the key
// is missing or wrong or the value was altered.
std::optional<std::string> revealCredential(const CredentialKey* key, const CredentialField& field,
                                            std::string_view stored, std::string* error);

// The same on a record holding the field (a register record of IMP09, the DEFINE record).
// readCredential gives "" when the record has no such field.
std::optional<std::string> readCredential(const Record& record, const CredentialField& field, const CredentialKey* key,
                                          std::string* error);
// Stores the protected form of `clear`; false with `error` when the value is too long or the
// record's field is too narrow for the protected form (nothing is stored then).
bool writeCredential(Record& record, const CredentialField& field, const CredentialKey& key, std::string_view clear,
                     std::string* error);

}  // namespace tx
