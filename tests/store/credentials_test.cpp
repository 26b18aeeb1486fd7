// Protected credentials: round trip, no clear bytes stored, clear values still read, key file handling.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <sodium.h>

#include "tx/store/credentials.h"
#include "tx/store/layouts.h"

namespace tx {
namespace {

namespace fs = std::filesystem;

class Credentials : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tx_cred_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  CredentialKey key() {
    std::string err;
    auto k = CredentialKey::open(dir_.string(), true, &err);
    if (!k) throw std::runtime_error(err);
    return *k;
  }
  std::string keyBytes() {
    std::ifstream in(dir_ / CredentialKey::kFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(Credentials, StoredValuesRoundTripAndNeverShowTheClearText) {
  CredentialKey k = key();
  struct Case { CredentialField field; const char* clear; } cases[] = {
      {kAccessCode, "123456789012"}, {kAccessCode, "7391"},       {kAccessPassword, "Senha#2022"},
      {kAccessPassword, "abcdefghijklmno"}, {kMailPassword, "correio-do-escrit"}, {kMailPassword, "ção"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field.field) + " " + c.clear);
    std::string err;
    auto stored = protectCredential(k, c.field, c.clear, &err);
    ASSERT_TRUE(stored) << err;
    EXPECT_TRUE(isProtected(*stored));
    EXPECT_EQ(stored->size(), size_t(protectedWidth(c.field))) << "same width whatever the length";
    EXPECT_EQ(stored->find(c.clear), std::string::npos);
    for (char ch : *stored) EXPECT_TRUE(ch > ' ' && ch < 127) << "printable ASCII only";
    auto back = revealCredential(&k, c.field, *stored, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(*back, c.clear);
    // A second write gives another text (fresh salt), which still reads back.
    auto again = protectCredential(k, c.field, c.clear, &err);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *stored);
    EXPECT_EQ(*revealCredential(&k, c.field, *again, &err), c.clear);
  }
  EXPECT_EQ(*protectCredential(k, kAccessPassword, "", nullptr), "");
}

TEST_F(Credentials, TheProtectedFormFitsTheTableFields) {
  struct Case { const char* table; CredentialField field; } cases[] = {
      {"IMP09", kAccessCode}, {"IMP09", kAccessPassword}};
  for (const auto& c : cases) {
    const Layout* l = layoutNamed(c.table);
    ASSERT_NE(l, nullptr);
    int i = l->find(c.field.field);
    ASSERT_GE(i, 0);
    EXPECT_GE(l->fields[i].width, protectedWidth(c.field)) << c.field.field;
  }
}

TEST_F(Credentials, ClearValuesFromOlderTablesAreReadAndProtectedWhenWrittenAgain) {
  CredentialKey k = key();
  std::string err;
  for (const char* clear : {"minhasenha", "~1curta", "123456789012"}) {
    auto v = revealCredential(&k, kAccessPassword, clear, &err);
    ASSERT_TRUE(v) << err;
    EXPECT_EQ(*v, clear);
    EXPECT_TRUE(revealCredential(nullptr, kAccessPassword, clear, &err)) << "clear values need no key";
    auto rewritten = protectCredential(k, kAccessPassword, *v, &err);
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(isProtected(*rewritten));
  }
}

// The form written before the synthetic nonce ("~1": 4-byte salt, secretbox, nonce derived from
// the field's place and the salt), as tables already hold it.
std::string olderForm(const CredentialKey& k, const CredentialField& f, const std::string& clear) {
  std::vector<unsigned char> plain(size_t(f.maxClear) + 1, 0);
  plain[0] = static_cast<unsigned char>(clear.size());
  std::copy(clear.begin(), clear.end(), plain.begin() + 1);
  std::vector<unsigned char> sealed(4 + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(sealed.data(), 4);
  std::string context = std::string(f.table) + "." + f.field;
  std::vector<unsigned char> in(context.begin(), context.end());
  in.push_back(0);
  in.insert(in.end(), sealed.begin(), sealed.begin() + 4);
  unsigned char nonce[crypto_secretbox_NONCEBYTES];
  auto nk = k.subkey(2), ek = k.subkey(1);
  crypto_generichash(nonce, sizeof nonce, in.data(), in.size(), nk.data(), nk.size());
  crypto_secretbox_easy(sealed.data() + 4, plain.data(), plain.size(), nonce, ek.data());
  std::string out(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.size() - 1);
  return "~1" + out;
}

TEST_F(Credentials, ValuesProtectedInTheOlderFormAreStillRead) {
  CredentialKey k = key();
  std::string err;
  for (const auto& [field, clear] : std::vector<std::pair<CredentialField, std::string>>{
           {kAccessPassword, "Senha#2021"}, {kAccessCode, "123456789012"}, {kMailPassword, "ção"}}) {
    const std::string stored = olderForm(k, field, clear);
    ASSERT_EQ(stored.size(), size_t(protectedWidth(field)));
    EXPECT_TRUE(isProtected(stored));
    auto back = revealCredential(&k, field, stored, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(*back, clear);
    std::string altered = stored;
    altered[12] = altered[12] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(revealCredential(&k, field, altered, &err));
  }
}

// Every protection of a different value gets its own nonce, however many are made: 100 000
// values (the older 4-byte salt repeated after some tens of thousands) never share the 16 bytes
// the nonce comes from.
TEST_F(Credentials, NoncesOfDifferentValuesDoNotRepeat) {
  CredentialKey k = key();
  std::set<std::string> seen;
  for (int i = 0; i < 100000; ++i) {
    auto stored = protectCredential(k, kAccessPassword, "v" + std::to_string(i), nullptr);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->substr(0, 2), "~2");
    std::vector<unsigned char> bin(stored->size());
    size_t got = 0;
    ASSERT_EQ(sodium_base642bin(bin.data(), bin.size(), stored->data() + 2, stored->size() - 2, nullptr, &got, nullptr,
                                sodium_base64_VARIANT_URLSAFE_NO_PADDING),
              0);
    ASSERT_TRUE(seen.insert(std::string(bin.begin(), bin.begin() + 16)).second) << "repeated at " << i;
  }
}

TEST_F(Credentials, WrongMissingKeyOrAlteredValueGivesAMessage) {
  CredentialKey k = key();
  std::string err;
  const std::string stored = *protectCredential(k, kAccessPassword, "segredo", &err);

  EXPECT_FALSE(revealCredential(nullptr, kAccessPassword, stored, &err));
  EXPECT_NE(err.find("chave"), std::string::npos) << err;

  fs::path other = dir_ / "outro";
  fs::create_directories(other);
  auto k2 = CredentialKey::open(other.string(), true, &err);
  ASSERT_TRUE(k2) << err;
  err.clear();
  EXPECT_FALSE(revealCredential(&*k2, kAccessPassword, stored, &err));
  EXPECT_NE(err.find("não confere"), std::string::npos) << err;

  // Moved to another field, or one character changed: refused.
  std::string moved = stored;
  EXPECT_FALSE(revealCredential(&k, CredentialField{"IMP09", "CODACESSO", 15}, moved, &err));
  std::string altered = stored;
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(revealCredential(&k, kAccessPassword, altered, &err));

  EXPECT_FALSE(protectCredential(k, kAccessCode, "1234567890123", &err));
  EXPECT_NE(err.find("longa demais"), std::string::npos) << err;
}

TEST_F(Credentials, KeyFileIsPrivateReusedAndCheckedForDamage) {
  std::string err;
  EXPECT_FALSE(CredentialKey::open(dir_.string(), false, &err));
  EXPECT_NE(err.find("não encontrada"), std::string::npos) << err;

  CredentialKey k = key();
  struct stat st{};
  ASSERT_EQ(stat((dir_ / CredentialKey::kFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string bytes = keyBytes();
  std::string stored = *protectCredential(k, kMailPassword, "smtp-senha", &err);

  auto reopened = CredentialKey::open(dir_.string(), true, &err);
  ASSERT_TRUE(reopened) << err;
  EXPECT_EQ(keyBytes(), bytes) << "an existing key is never replaced";
  EXPECT_EQ(*revealCredential(&*reopened, kMailPassword, stored, &err), "smtp-senha");
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), CredentialKey::kFileName);

  std::ofstream(dir_ / CredentialKey::kFileName, std::ios::binary | std::ios::trunc) << "lixo";
  EXPECT_FALSE(CredentialKey::open(dir_.string(), true, &err));
  EXPECT_NE(err.find("danificada"), std::string::npos) << err;
}

TEST_F(Credentials, UnwritableFolderGivesAMessage) {
  if (geteuid() == 0) {
    // root writes anywhere: use a folder that does not exist instead.
    std::string err;
    EXPECT_FALSE(CredentialKey::open((dir_ / "nao" / "existe").string(), true, &err));
    EXPECT_NE(err.find("criar a chave"), std::string::npos) << err;
    return;
  }
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string err;
  EXPECT_FALSE(CredentialKey::open(dir_.string(), true, &err));
  EXPECT_NE(err.find("criar a chave"), std::string::npos) << err;
}

// Two terminals starting at once both create the key: they must end up with the same one.
TEST_F(Credentials, TerminalsCreatingTheKeyTogetherShareOneKey) {
  const std::string probe = "bytes-do-teste";
  std::vector<pid_t> kids;
  fs::path out = dir_ / "out";
  fs::create_directories(out);
  for (int i = 0; i < 4; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string err;
      auto k = CredentialKey::open(dir_.string(), true, &err);
      if (!k) _exit(2);
      auto s = protectCredential(*k, kAccessPassword, probe, &err);
      if (!s) _exit(3);
      std::ofstream(out / std::to_string(i)) << *s;
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t p : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CredentialKey k = key();
  std::string err;
  for (int i = 0; i < 4; ++i) {
    std::ifstream in(out / std::to_string(i));
    std::string s;
    in >> s;
    auto v = revealCredential(&k, kAccessPassword, s, &err);
    ASSERT_TRUE(v) << "terminal " << i << ": " << err;
    EXPECT_EQ(*v, probe);
  }
}

TEST_F(Credentials, RegisterRecordsHoldOnlyTheProtectedForm) {
  CredentialKey k = key();
  Record reg(layoutNamed("IMP09"));
  std::string err;
  ASSERT_TRUE(writeCredential(reg, kAccessCode, k, "998877665544", &err)) << err;
  ASSERT_TRUE(writeCredential(reg, kAccessPassword, k, "Acesso!2022", &err)) << err;
  EXPECT_TRUE(isProtected(reg.str("CODACESSO")));
  EXPECT_EQ(reg.str("SENACESSO").find("Acesso"), std::string::npos);
  EXPECT_EQ(*readCredential(reg, kAccessCode, &k, &err), "998877665544");
  EXPECT_EQ(*readCredential(reg, kAccessPassword, &k, &err), "Acesso!2022");

  // An older register kept the password in clear: read as it is, protected on the next write.
  reg.set("SENACESSO", std::string("antiga"));
  EXPECT_EQ(*readCredential(reg, kAccessPassword, &k, &err), "antiga");
  ASSERT_TRUE(writeCredential(reg, kAccessPassword, k, *readCredential(reg, kAccessPassword, &k, &err), &err));
  EXPECT_TRUE(isProtected(reg.str("SENACESSO")));

  // A field narrower than the protected form is refused, never truncated.
  Layout narrow{"DEFINE", {FieldDef{"SEN_USUA", FieldType::Character, 19, 0}}};
  Record def(&narrow);
  def.set("SEN_USUA", std::string("velha"));
  EXPECT_FALSE(writeCredential(def, kMailPassword, k, "nova-senha", &err));
  EXPECT_NE(err.find("estreito demais"), std::string::npos) << err;
  EXPECT_EQ(def.str("SEN_USUA"), "velha");
  // The office's own DEFINE record is wide enough for it.
  Record office(layoutNamed("DEFINE"));
  ASSERT_TRUE(writeCredential(office, kMailPassword, k, "nova-senha", &err)) << err;
  EXPECT_EQ(*readCredential(office, kMailPassword, &k, &err), "nova-senha");
  Layout none{"OUTRA", {FieldDef{"NOME", FieldType::Character, 10, 0}}};
  Record other(&none);
  EXPECT_FALSE(writeCredential(other, kMailPassword, k, "x", &err));
}

}  // namespace
}  // namespace tx
