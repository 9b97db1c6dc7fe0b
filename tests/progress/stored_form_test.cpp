// The stored "game_data" opened by a second, independent route: the openssl and iconv command
// lines, given only the key name and the salts of content/config/storage.json.

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/storage/pref_store.h"
#include "progress/prefs.h"
#include "progress_fixture.h"

namespace vellaby::test {
namespace {

// pclose reports the status of the last command in a pipeline only, so a failure further left
// shows up in the length checks on the output, not here.
std::string Sh(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = pclose(p);
  EXPECT_EQ(rc, 0) << command;
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

using StoredFormTest = ProgressTest;

TEST_F(StoredFormTest, TheOpensslCommandLineOpensTheSavedRecord) {
  ASSERT_EQ(Sh("command -v openssl iconv >/dev/null && echo yes"), "yes\n")
      << "the openssl and iconv commands are needed (scripts/setup installs them)";
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(3, 10);
  shop->MakeEntries();
  data->prefData.token = 345;
  data->UpdateLevelPref("4_1", true, 2);
  data->UpdateAction("daily_gift", "1735689600.25");
  data->SaveData();

  std::string stored = PrefStore::Of(engine).GetString("game_data");
  ASSERT_FALSE(stored.empty());
  // The field name must not be readable in the stored text, which shows that the record was sealed
  // and not just saved.
  EXPECT_EQ(stored.find("token"), std::string::npos);

  const Json& salts = engine.resources().LoadJson("config/storage.json");
  std::string intSalt = std::to_string(salts["intSalt"].get<long long>());
  std::string salt = salts["salt"].get<std::string>();

  // The password is the MD5 of the key name followed directly by the integer salt, used as 32 hex
  // characters of text and not as 16 bytes. printf adds no newline, which would otherwise be
  // hashed too.
  std::string password =
      Trim(Sh("printf '%s' 'game_data" + intSalt + "' | openssl dgst -md5 -r | cut -d' ' -f1"));
  ASSERT_EQ(password.size(), 32u);
  // One derivation yields key and IV together: 48 bytes, printed as 96 hex digits once the colons
  // are removed.
  std::string derived = Trim(Sh("openssl kdf -keylen 48 -kdfopt digest:SHA1 -kdfopt pass:" +
                                 password + " -kdfopt hexsalt:" + salt +
                                 " -kdfopt iter:1000 PBKDF2 | tr -d ':'"));
  ASSERT_EQ(derived.size(), 96u) << derived;

  std::string sealedFile = WriteTemp("sealed.b64", stored);
  // The first 64 digits are the 32-byte key, the other 32 digits the 16-byte IV. The decrypted
  // text is UTF-16LE, so it is converted before the comparison.
  std::string plain = Sh("openssl enc -d -aes-256-cbc -a -A -K " + derived.substr(0, 64) +
                          " -iv " + derived.substr(64) + " -in '" + sealedFile +
                          "' | iconv -f UTF-16LE -t UTF-8");
  EXPECT_EQ(plain, WriteSaveText(data->prefData));
  // Pins the written form itself, including the space after the colon, which a comparison with
  // WriteSaveText alone would let change.
  EXPECT_NE(plain.find("\"token\": 345,"), std::string::npos);
}

}  // namespace
}  // namespace vellaby::test
