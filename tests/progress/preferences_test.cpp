/*
 * Checks the typed preference calls and the cipher beneath them. A value set through CPlayerPrefs
 * or Prefs is sealed under a cipher derived from its own key name, then kept as Base64 text in the
 * engine's PrefStore. The tests therefore work at two levels: they go through the typed calls for
 * round trips and defaults, and reach straight into the store to see or replace the sealed text.
 * The last tests need no engine and compare the Base64 and UTF-16 steps with fixed values or with
 * OpenSSL.
 */
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/storage/pref_store.h"
#include "progress/pref_cipher.h"
#include "progress/prefs.h"
#include "progress_fixture.h"

namespace vellaby::test {
namespace {

class PreferencesTest : public ProgressTest {
 protected:
  PrefStore& store() { return PrefStore::Of(engine); }
};

TEST_F(PreferencesTest, KeysOfAFreshStoreReadTheirDefaults) {
  // With another key present, the defaults below come from a missing key and not just from an
  // empty store.
  CPlayerPrefs::SetInt("unrelated", 7);
  EXPECT_TRUE(Prefs::IsFirstTime());
  EXPECT_EQ(Prefs::spriteOrder(), 0);
  EXPECT_EQ(Prefs::bodyPartSpriteOrder(), 0);
  EXPECT_EQ(Prefs::gameData(), "");
  EXPECT_FALSE(Prefs::IsCloudLoaded());
  EXPECT_FALSE(Prefs::IsTutorialPassed());
  EXPECT_EQ(CPlayerPrefs::GetInt("absent", 42), 42);
  // An absent key is an ordinary case and logs nothing, unlike a value that is present but does
  // not open.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);

  Prefs::SetIsFirstTime(false);
  EXPECT_FALSE(Prefs::IsFirstTime());
}

TEST_F(PreferencesTest, ValuesComeBackAsTheyWereSet) {
  // Both ends of the int range must survive the trip through text. The fallback 99 is not in the
  // list, so a failed read cannot pass for a good one.
  for (int v : {-5, 0, 1, INT_MIN, INT_MAX}) {
    CPlayerPrefs::SetInt("n", v);
    EXPECT_EQ(CPlayerPrefs::GetInt("n", 99), v);
  }
  // The empty text must come back as itself and not as "default": a sealed empty value is
  // different from an absent key.
  for (std::string s : {"", "plain", "{\"a\": [1, 2]}\n", "é € 🏹 \xF0\x9F\x8E\xAF"}) {
    CPlayerPrefs::SetString("s", s);
    EXPECT_EQ(CPlayerPrefs::GetString("s", "default"), s);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PreferencesTest, ABoolIsTrueOnlyForTheIntOne) {
  struct Case {
    int stored;
    bool expected;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  // The fallback is true, so a stored 2 or -1 giving false shows that the value itself was judged
  // and the fallback not used.
  for (auto c : cases) {
    CPlayerPrefs::SetInt("flag", c.stored);
    EXPECT_EQ(CPlayerPrefs::GetBool("flag", true), c.expected) << c.stored;
  }
  CPlayerPrefs::SetBool("flag", true);
  EXPECT_EQ(CPlayerPrefs::GetInt("flag"), 1);
  EXPECT_TRUE(CPlayerPrefs::GetBool("never set", true));
}

TEST_F(PreferencesTest, TheStoreHoldsBase64OfTheSealedValueNeverTheValue) {
  CPlayerPrefs::SetInt("sprite_order", -5);
  CPlayerPrefs::SetInt("body_part_sprite_order", -5);
  std::string a = store().GetString("sprite_order");
  std::string b = store().GetString("body_part_sprite_order");
  EXPECT_NE(a, b) << "equal values under two keys must be stored differently";
  EXPECT_EQ(a.find("-5"), std::string::npos);
  // Pinned: every later build must read what this one wrote (worked out with the openssl
  // command line from the salts in content/config/storage.json).
  EXPECT_EQ(a, "/7cs9e4fB3Os75WpgWAIbg==");
  CPlayerPrefs::SetString("sprite_order", "Vellaby ✓ 🏹");
  // The text is 12 UTF-16 units, the bow taking two, so 24 bytes are padded to 32 and give 44
  // Base64 characters.
  EXPECT_EQ(store().GetString("sprite_order"), "fTavxXqYzpIGXRhljk7dnCbPuaErKoQl4N9MTVAufTk=");
}

TEST_F(PreferencesTest, APasswordIsTheLowercaseMd5OfKeyAndSalt) {
  EXPECT_EQ(PrefCipher::Password("sprite_order", 353493491), "b252ce717a0a9d1f4a880bdf38a30732");
  EXPECT_EQ(PrefCipher::Password("", 0), "cf28e99e320aa551945fbb5fc2d31b35");  // MD5 of "0"
  // The salt is appended in decimal, so both calls hash the same text, "k-1".
  EXPECT_EQ(PrefCipher::Password("k", -1), PrefCipher::Password("k-", 1));
}

TEST_F(PreferencesTest, TheDerivedCipherIsTheLibrarysPbkdf2) {
  // Every length around the hash's 64-byte block, where HMAC hashes a long password first.
  const std::array<uint8_t, 13> salts[] = {{}, {0x8b, 0x01, 0xff, 0x7a, 0x10, 0x00, 0x33, 0x42, 0x9c, 0xde, 0x05, 0x6e, 0x21}};
  for (const auto& salt : salts) {
    for (size_t length : {0u, 1u, 32u, 63u, 64u, 65u, 200u}) {
      // The letters depend on the length as well as the position, so the shorter passwords are not
      // simply prefixes of the longer ones.
      std::string password;
      for (size_t i = 0; i < length; ++i) password += static_cast<char>('a' + (i * 7 + length) % 26);
      // 48 bytes are the 32-byte key followed by the 16-byte IV, taken from one derivation. SHA-1
      // yields 20 bytes a round, so this spans three output blocks and also checks how they are
      // joined.
      uint8_t expected[48];
      ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                                  static_cast<int>(salt.size()), 1000, EVP_sha1(), sizeof expected, expected),
                1);
      const PrefCipherKey k = PrefCipher::Derive(password, salt);
      EXPECT_TRUE(std::equal(k.key.begin(), k.key.end(), expected)) << length;
      EXPECT_TRUE(std::equal(k.iv.begin(), k.iv.end(), expected + 32)) << length;
    }
  }
}

TEST_F(PreferencesTest, EachKeysCipherIsDerivedOncePerRun) {
  CPlayerPrefs::SetInt("derived once a", 1);  // warm the key
  // Read after the first use of the key, so that its one derivation is already counted and the 40
  // calls below must add none.
  uint64_t before = PrefCipher::derivationCount();
  for (int i = 0; i < 20; ++i) {
    CPlayerPrefs::SetInt("derived once a", i);
    CPlayerPrefs::GetInt("derived once a");
  }
  EXPECT_EQ(PrefCipher::derivationCount(), before);
  CPlayerPrefs::SetInt("derived once b", 1);
  EXPECT_EQ(PrefCipher::derivationCount(), before + 1);
}

TEST_F(PreferencesTest, AValueThatDoesNotOpenReadsAsAbsentWithOneWarning) {
  // A number on purpose: if it opened under "probe", GetInt would return 12345 instead of the
  // fallback.
  CPlayerPrefs::SetString("other key", "12345");
  std::string sealedElsewhere = store().GetString("other key");
  CPlayerPrefs::SetString("probe", "1234567890");
  // Ten digits are 20 bytes in UTF-16, which pad to 32.
  std::string good = store().GetString("probe");  // two blocks
  auto goodBytes = *PrefCipher::Base64Decode(good);
  // A whole cipher block that holds only the first eight digits and no padding. It must be
  // refused, not read as 12345678.
  std::string firstBlock =
      PrefCipher::Base64Encode(std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 16));
  CPlayerPrefs::SetString("probe", "twelve");
  std::string notANumber = store().GetString("probe");
  struct Case {
    const char* what;
    std::string stored;
    bool opensAsText;  // the text opens but is no number
  } cases[] = {
      {"bad characters", "!!!!", false},
      {"no padding", good.substr(0, good.size() - 2), false},
      {"padding inside", "QQ==" + good, false},
      {"padding with bits left", "QR==", false},
      {"one byte", "QQ==", false},
      {"truncated cipher text", PrefCipher::Base64Encode(std::vector<uint8_t>(16, 7)), false},
      {"a block short", firstBlock, false},
      {"garbage bytes", std::string("\x00\xff\x80 \n\x01", 6), false},
      {"empty", "", false},
      {"another key's value", sealedElsewhere, false},
      {"no whole number", notANumber, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes beneath the sealing layer, so the typed reads meet exactly this text.
    store().SetString("probe", c.stored);
    log.Clear();
    EXPECT_EQ(CPlayerPrefs::GetInt("probe", -7), -7);
    EXPECT_TRUE(CPlayerPrefs::GetBool("probe", true));
    // One warning for each of the two reads above, and the next check wants the key named in both.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(log.Count("\"probe\""), 2);
    // The sealed "twelve" is left out because GetString opens it properly and would return it, not
    // the fallback.
    if (!c.opensAsText) {
      log.Clear();
      EXPECT_EQ(CPlayerPrefs::GetString("probe", "fallback"), "fallback");
      EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
  }
  store().SetInt("probe", 3);  // a number where a text is kept
  EXPECT_EQ(CPlayerPrefs::GetInt("probe", -7), -7);
}

TEST_F(PreferencesTest, PlainModeValuesGoInAndOutInTheClear) {
  const auto plain = PrefCipherMode::Plain;
  CPlayerPrefs::SetString("game_config", "{\"adsPerWin\": 2}", plain);
  CPlayerPrefs::SetInt("plain", 12, plain);
  EXPECT_EQ(CPlayerPrefs::GetString("game_config", {}, plain), "{\"adsPerWin\": 2}");
  EXPECT_EQ(CPlayerPrefs::GetInt("plain", 0, plain), 12);
  EXPECT_EQ(store().GetString("game_config"), "{\"adsPerWin\": 2}");
  // The mode is not stored with the value, so a reader must pass the one used for writing.
  EXPECT_EQ(CPlayerPrefs::GetInt("plain", -1), -1) << "clear text does not open as a sealed value";
}

TEST(PrefCipherBase64, EncodesAndDecodesTheStandardAlphabet) {
  struct Case {
    std::string bytes, text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
               {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"}};
  // The lengths cover each remainder modulo three, hence two, one or no padding characters. The
  // last case yields the sextets 62, 63, 62, 63, the two symbols that differ in the URL-safe
  // alphabet.
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(PrefCipher::Base64Encode(bytes), c.text);
    auto back = PrefCipher::Base64Decode(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, bytes);
  }
  // Only the one canonical spelling is accepted. "Zh==" would decode to "f" like "Zg==", but
  // leaves a set bit in the unused part of its last character; line breaks and URL-safe symbols
  // are refused too.
  for (const char* bad : {"Zg=", "Zg", "Zh==", "Zm9=", "Zg==Zg==", "Zm9v\n", "Z===", "Zm-v", "Zm_v"})
    EXPECT_FALSE(PrefCipher::Base64Decode(bad)) << bad;
}

TEST(PrefCipherBase64, LongInputsEncodeAsOpenSslDoes) {
  // Every length around the word-at-a-time steps, against an encoder of its own.
  std::vector<uint8_t> all(300);
  // 131 is odd, so the first 256 entries take every byte value once.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 131 + 7);
  for (size_t n = 0; n < all.size(); ++n) {
    std::vector<uint8_t> bytes(all.begin(), all.begin() + static_cast<long>(n));
    // EVP_EncodeBlock also writes a closing zero byte, hence the extra one. For n = 4 that is 8 +
    // 1 = 9, and the resize to the returned length, 8, drops it.
    std::string expected((n + 2) / 3 * 4 + 1, '\0');
    expected.resize(static_cast<size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(expected.data()), bytes.data(), static_cast<int>(n))));
    ASSERT_EQ(PrefCipher::Base64Encode(bytes), expected) << n;
  }
}

TEST(PrefCipherUtf16, ConvertsTextBothWays) {
  std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, é, €, 😀
  auto bytes = PrefCipher::ToUtf16le(text);
  // Low byte first. The emoji, U+1F600, lies beyond 16 bits and becomes the surrogate pair D83D
  // DE00.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x61, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(PrefCipher::FromUtf16le(bytes), text);
  // Malformed UTF-8 becomes U+FFFD rather than vanishing or shifting what follows.
  EXPECT_EQ(PrefCipher::ToUtf16le("\xC3z"), (std::vector<uint8_t>{0xFD, 0xFF, 'z', 0}));
  // Long ASCII runs take a faster road; what comes between and after them must not move.
  std::string runs = std::string(37, 'x') + "\xC3\xA9" + std::string(21, 'y') + "\xC3";
  auto wide = PrefCipher::ToUtf16le(runs);
  // Each accented letter is one unit, and so is the replacement for the cut-off lead byte at the
  // end: 60 units, 120 bytes.
  EXPECT_EQ(wide.size(), 2u * (37 + 1 + 21 + 1));
  EXPECT_EQ(PrefCipher::FromUtf16le(wide),
            std::string(37, 'x') + "\xC3\xA9" + std::string(21, 'y') + "\xEF\xBF\xBD");
  // This direction is strict: malformed UTF-16 gives no text at all, where malformed UTF-8 above
  // was patched with U+FFFD.
  EXPECT_FALSE(PrefCipher::FromUtf16le({0x61}));                    // odd length
  EXPECT_FALSE(PrefCipher::FromUtf16le({0x00, 0xDC, 0x61, 0x00}));  // lone low surrogate
  EXPECT_FALSE(PrefCipher::FromUtf16le({0x3D, 0xD8, 0x61, 0x00}));  // high one without its pair
}

}  // namespace
}  // namespace vellaby::test
