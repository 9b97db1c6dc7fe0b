#pragma once
// PrefCipher: how a preference value is sealed. Each key has its own password (MD5 of the key
// name and the store's integer salt); the password gives, through PBKDF2, the AES-256 key and IV
// of that key's cipher. A value text travels as UTF-16LE bytes, is encrypted in CBC mode with
// PKCS#7 padding and stored as standard Base64 with padding.
//
// This form is what every saved game on every device holds: the salts in
// content/config/storage.json and every step here must never change once released.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellaby {

/// The store's two salts, as content/config/storage.json gives them.
struct PrefSalts {
  int32_t intSalt = 0;
  std::array<uint8_t, 13> salt{};

  /// The salts of the current engine's content; throws ContentError naming the file and member
  /// when the file is missing or malformed (sealing with made-up salts would lose the data).
  static PrefSalts Current();
};

/// A key's derived cipher material.
struct PrefCipherKey {
  std::array<uint8_t, 32> key{};
  std::array<uint8_t, 16> iv{};
};

/// Why a stored value could not be opened.
enum class UnsealError { None, NotBase64, DoesNotDecrypt, NotText };

class PrefCipher {
 public:
  /// The 32 lowercase hex digits of MD5(key name followed by the decimal integer salt).
  static std::string Password(std::string_view keyName, int32_t intSalt);
  /// PBKDF2-HMAC-SHA1, 1000 iterations, 48 bytes: key then IV. Uncached.
  static PrefCipherKey Derive(std::string_view password, const std::array<uint8_t, 13>& salt);
  /// The cipher of a key name under `salts` from the run's cache, derived on first use; a
  /// later lookup takes the lock and allocates nothing.
  static const PrefCipherKey& ForKey(std::string_view keyName, const PrefSalts& salts);
  /// How many derivations the cache has made in this run (each costs 1000 HMAC rounds).
  static uint64_t derivationCount();

  /// The Base64 text stored for `value` under `keyName`.
  static std::string Seal(std::string_view keyName, std::string_view value, const PrefSalts& salts);
  /// The value text of a stored Base64 text, or nothing with `error` telling why.
  static std::optional<std::string> Unseal(std::string_view keyName, std::string_view stored,
                                           const PrefSalts& salts, UnsealError* error = nullptr);

  // --- the pieces, for tools and tests ---
  static std::vector<uint8_t> Encrypt(const PrefCipherKey& k, const std::vector<uint8_t>& plain);
  /// Nothing when the bytes are not a whole number of blocks or the padding is wrong.
  static std::optional<std::vector<uint8_t>> Decrypt(const PrefCipherKey& k,
                                                     const std::vector<uint8_t>& sealed);
  static std::string Base64Encode(const std::vector<uint8_t>& bytes);
  /// Strict standard Base64: length a multiple of 4, padding only at the end, unused bits zero.
  static std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
  /// UTF-8 text to UTF-16LE bytes; a malformed UTF-8 sequence becomes U+FFFD.
  static std::vector<uint8_t> ToUtf16le(std::string_view utf8);
  /// UTF-16LE bytes to UTF-8; nothing for an odd byte count or an unpaired surrogate.
  static std::optional<std::string> FromUtf16le(const std::vector<uint8_t>& bytes);
};

}  // namespace vellaby
