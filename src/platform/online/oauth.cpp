/*
 * Makes and reads the short texts a sign-in exchanges. Random bytes and SHA-256 digests leave as
 * base64url through one encoder, which gives state values and the PKCE pair their form; JwtClaims
 * goes the other way, decoding a token's middle part and parsing it as JSON. Nothing here keeps
 * state between calls.
 */
#include "platform/online/oauth.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cassert>
#include <cstdint>

#include "platform/core/log.h"
#include "platform/online/reply_json.h"

namespace vellaby {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}
}  // namespace

// Bits gather in `acc` and leave six at a time; old high bits fall off harmlessly. "M" (0x4D)
// gives 19, 'T', then the two bits left over are filled with zeros to 16, 'Q': "TQ".
std::string Base64Url(std::string_view bytes) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
  return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // One leftover character holds 6 bits, too few for a byte, so no encoder produces such a length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = Sextet(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

std::string RandomUrlSafe(size_t bytes) {
  std::string raw(bytes, '\0');
  // Checked in every build: a state or verifier that is not random would let another program
  // on the machine finish the sign-in in the player's place.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) {
    Log::Error("the system's random generator failed; no sign-in can start");
    return {};
  }
  return Base64Url(raw);
}

// Hashes the verifier's text, not the raw random bytes behind it.
std::string Pkce::ChallengeFor(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return Base64Url(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

Pkce Pkce::Make() {
  Pkce p;
  p.verifier = RandomUrlSafe(32);
  p.challenge = ChallengeFor(p.verifier);
  return p;
}

std::optional<Json> JwtClaims(std::string_view token) {
  size_t a = token.find('.');
  size_t b = a == std::string_view::npos ? a : token.find('.', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  // Only the part between the first two dots is decoded; the signature after them is not looked
  // at.
  auto payload = FromBase64Url(token.substr(a + 1, b - a - 1));
  if (!payload) return std::nullopt;
  auto claims = ParseReplyJson(*payload);
  if (!claims || !claims->is_object()) return std::nullopt;
  return claims;
}

}  // namespace vellaby
