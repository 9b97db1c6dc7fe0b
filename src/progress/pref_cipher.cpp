#include "progress/pref_cipher.h"

// SHA1_Transform, one compression, is the whole of a key derivation's iteration (see Derive):
// it is the one deprecated call here, kept for that.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cassert>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <utility>

#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/run_arena.h"

namespace vellaby {
namespace {

constexpr const char* kStorageFile = "config/storage.json";
constexpr int kIterations = 1000;

std::atomic<uint64_t> g_derivations{0};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fetched once: a fetch by name on every call costs about as much as the digest it fetches.
const EVP_MD* Md5() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md ? md : EVP_md5();
}
const EVP_CIPHER* Aes256Cbc() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  return cipher ? cipher : EVP_aes_256_cbc();
}

// Frees the context on every way out of Encrypt and Decrypt, including early returns. `ctx` may be
// null when allocation fails, so users test it first. Never copy one: both copies would free the
// same context.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// Writes one to four bytes by the size of `cp`, which must be a code point up to 0x10FFFF and no
// surrogate; FromUtf16le has already ruled those out. 0x20AC falls in the third case and gives E2
// 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}


}  // namespace

PrefSalts PrefSalts::Current() {
  const Json& doc = Engine::Current().resources().LoadJson(kStorageFile);
  // Throws on every call, so the lines after a check may rely on what it tested.
  auto fail = [](const std::string& what) {
    throw ContentError(std::string(kStorageFile) + ": " + what);
  };
  if (!doc.is_object()) fail("expected an object with \"intSalt\" and \"salt\"");
  PrefSalts s;
  auto i = doc.find("intSalt");
  if (i == doc.end() || !i->is_number_integer()) fail("\"intSalt\" must be a whole number");
  long long n = i->get<long long>();
  // An unsigned number too big for long long would wrap when read as signed: 18446744073709551615
  // would come out as -1 and pass the range test. INT64_MAX makes the next line refuse it.
  if (i->is_number_unsigned() && i->get<unsigned long long>() > INT32_MAX) n = INT64_MAX;
  if (n < INT32_MIN || n > INT32_MAX) fail("\"intSalt\" must fit in 32 bits");
  s.intSalt = static_cast<int32_t>(n);
  auto h = doc.find("salt");
  if (h == doc.end() || !h->is_string() || h->get_ref<const std::string&>().size() != 26)
    fail("\"salt\" must be 13 bytes written as 26 hex digits");
  const std::string& hex = h->get_ref<const std::string&>();
  for (size_t b = 0; b < 13; ++b) {
    // Digits are tested before they are joined, as -1 must not be shifted into a byte. "7f" gives
    // 7 and 15, so 7 << 4 | 15 = 127.
    int hi = HexDigit(hex[2 * b]), lo = HexDigit(hex[2 * b + 1]);
    if (hi < 0 || lo < 0) fail("\"salt\" must be 13 bytes written as 26 hex digits");
    s.salt[b] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return s;
}

std::string PrefCipher::Password(std::string_view keyName, int32_t intSalt) {
  std::string text(keyName);
  // Name and number are joined with no separator, and a negative salt keeps its minus sign:
  // "locale" with -5 hashes "locale-5".
  text += std::to_string(intSalt);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  [[maybe_unused]] int ok = EVP_Digest(text.data(), text.size(), digest, &len, Md5(), nullptr);
  assert(ok == 1 && len == 16);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned int b = 0; b < len; ++b) {
    // High half first, with a leading zero kept (0x0A gives "0a"), so 16 bytes always make 32
    // digits.
    out += kHex[digest[b] >> 4];
    out += kHex[digest[b] & 0xF];
  }
  return out;
}

PrefCipherKey PrefCipher::Derive(std::string_view password, const std::array<uint8_t, 13>& salt) {
  // PBKDF2-HMAC-SHA1 as RFC 8018 defines it, the same bytes as PKCS5_PBKDF2_HMAC. The HMAC's
  // inner and outer key blocks are hashed once; after the first, each of the 1000 iterations
  // hashes a 20-byte digest, one SHA-1 block already padded, from those two states: two
  // compressions, where the generic path sets up and finishes two HMACs (three times the work).
  uint8_t key[SHA_CBLOCK] = {};
  if (password.size() > SHA_CBLOCK)
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  else
    std::memcpy(key, password.data(), password.size());
  SHA_CTX inner, outer;
  uint8_t pad[SHA_CBLOCK];
  for (int b = 0; b < SHA_CBLOCK; ++b) pad[b] = key[b] ^ 0x36;
  SHA1_Init(&inner);
  SHA1_Update(&inner, pad, sizeof pad);
  for (int b = 0; b < SHA_CBLOCK; ++b) pad[b] = key[b] ^ 0x5c;
  SHA1_Init(&outer);
  SHA1_Update(&outer, pad, sizeof pad);

  // A digest as the last block of a 84-byte message: the digest, the end bit, the bit length.
  uint8_t block[SHA_CBLOCK] = {};
  block[SHA_DIGEST_LENGTH] = 0x80;
  block[SHA_CBLOCK - 2] = ((SHA_CBLOCK + SHA_DIGEST_LENGTH) * 8) >> 8;
  block[SHA_CBLOCK - 1] = ((SHA_CBLOCK + SHA_DIGEST_LENGTH) * 8) & 0xff;
  auto compress = [&block](const SHA_CTX& from) {
    SHA_CTX c = from;
    SHA1_Transform(&c, block);
    const SHA_LONG h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
    for (int w = 0; w < 5; ++w)
      for (int b = 0; b < 4; ++b) block[4 * w + b] = static_cast<uint8_t>(h[w] >> (24 - 8 * b));
  };

  uint8_t out[48];
  for (uint32_t index = 1; (index - 1) * SHA_DIGEST_LENGTH < sizeof out; ++index) {
    const uint8_t be[4] = {static_cast<uint8_t>(index >> 24), static_cast<uint8_t>(index >> 16),
                           static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
    SHA_CTX c = inner;
    SHA1_Update(&c, salt.data(), salt.size());
    SHA1_Update(&c, be, sizeof be);
    SHA1_Final(block, &c);
    compress(outer);
    uint8_t t[SHA_DIGEST_LENGTH];
    std::memcpy(t, block, sizeof t);
    for (int round = 1; round < kIterations; ++round) {
      compress(inner);
      compress(outer);
      for (int b = 0; b < SHA_DIGEST_LENGTH; ++b) t[b] ^= block[b];
    }
    const size_t at = (index - 1) * SHA_DIGEST_LENGTH;
    std::memcpy(out + at, t, std::min<size_t>(SHA_DIGEST_LENGTH, sizeof out - at));
  }
  PrefCipherKey k;
  std::copy(out, out + 32, k.key.begin());
  std::copy(out + 32, out + 48, k.iv.begin());
  return k;
}

namespace {

// The process's derived ciphers. Keyed by the salts too, so engines with other content (tests,
// tools) never share one; shared by every engine of the process (a key costs one derivation per
// process, not per engine), hence the lock. Entries never move, so a reference stays good, and
// a lookup of a known key compares views: it allocates nothing.
struct CipherCacheKey {
  std::string name;
  int32_t intSalt;
  std::array<uint8_t, 13> salt;
};
struct CipherCacheView {
  std::string_view name;
  int32_t intSalt;
  const std::array<uint8_t, 13>& salt;
};
struct CipherCacheLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    if (a.name != b.name) return a.name < b.name;
    if (a.intSalt != b.intSalt) return a.intSalt < b.intSalt;
    return a.salt < b.salt;
  }
};
std::mutex g_cipherMutex;
std::map<CipherCacheKey, PrefCipherKey, CipherCacheLess>& CipherCache() {
  static auto* cache = new std::map<CipherCacheKey, PrefCipherKey, CipherCacheLess>();
  return *cache;
}

}  // namespace

const PrefCipherKey& PrefCipher::ForKey(std::string_view keyName, const PrefSalts& salts) {
  std::lock_guard lock(g_cipherMutex);
  ArenaPause outside;  // the cache outlives the run that asks first
  auto& cache = CipherCache();
  auto it = cache.find(CipherCacheView{keyName, salts.intSalt, salts.salt});
  if (it != cache.end()) return it->second;
  // Two names may share a password (MD5 of name and salt) only by a collision; each is its own
  // entry, derived from that password.
  ++g_derivations;
  return cache
      .emplace(CipherCacheKey{std::string(keyName), salts.intSalt, salts.salt},
               Derive(Password(keyName, salts.intSalt), salts.salt))
      .first->second;
}

uint64_t PrefCipher::derivationCount() { return g_derivations; }

std::vector<uint8_t> PrefCipher::Encrypt(const PrefCipherKey& k, const std::vector<uint8_t>& plain) {
  CipherCtx c;
  // PKCS#7 padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16
  // become 32.
  std::vector<uint8_t> out(plain.size() + 16);
  int n1 = 0, n2 = 0;
  // The order of the chain matters: the final step writes at n1, which only a successful update
  // has set.
  bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, Aes256Cbc(), nullptr, k.key.data(), k.iv.data()) == 1 &&
            EVP_EncryptUpdate(c.ctx, out.data(), &n1, plain.data(), static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(c.ctx, out.data() + n1, &n2) == 1;
  assert(ok && "AES encryption failed");
  // Reached only where asserts are compiled out. The empty result can't be mistaken for a
  // ciphertext, since even an empty input encrypts to one full block.
  if (!ok) return {};
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

std::optional<std::vector<uint8_t>> PrefCipher::Decrypt(const PrefCipherKey& k,
                                                        const std::vector<uint8_t>& sealed) {
  // Padding makes every ciphertext at least one whole block long, so an empty or uneven input
  // can't have come from Encrypt.
  if (sealed.empty() || sealed.size() % 16 != 0) return std::nullopt;
  CipherCtx c;
  // OpenSSL may write up to one block more than it is given during an update, hence the spare 16
  // bytes. The last block is held back until the final call has checked its padding.
  std::vector<uint8_t> out(sealed.size() + 16);
  int n1 = 0, n2 = 0;
  if (!c.ctx ||
      EVP_DecryptInit_ex(c.ctx, Aes256Cbc(), nullptr, k.key.data(), k.iv.data()) != 1 ||
      EVP_DecryptUpdate(c.ctx, out.data(), &n1, sealed.data(), static_cast<int>(sealed.size())) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, out.data() + n1, &n2) != 1)
    return std::nullopt;
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

#if defined(__x86_64__)
/// Twelve bytes to sixteen letters per step with SSSE3 shuffles, no table in memory: a save's
/// value is kilobytes, encoded on every save, often with the caches full of the store's pages.
/// Returns how many bytes it encoded (a multiple of 12; it reads four bytes past each step).
__attribute__((target("ssse3"))) size_t Base64Ssse3(const uint8_t* in, size_t n, char* out) {
  // Lays each three bytes a b c out as b a c b. Read as little-endian 16-bit words, that is a:b
  // and c's word b:c, so each 6-bit field lies whole within one word.
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  // What to add to each 6-bit value, by its range: A-Z, a-z, 0-9, '+', '/'.
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  size_t i = 0;
  // Each step loads 16 bytes but uses 12, so the bound is on the load: 28 bytes allow two steps,
  // 27 only one, and the caller encodes the rest.
  for (; i + 16 <= n; i += 12, out += 16) {
    __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), spread);
    // Each 32-bit lane holds three bytes; move its four 6-bit fields to one byte each.
    __m128i hi = _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi32(0x0fc0fc00)),
                                 _mm_set1_epi32(0x04000040));
    // The multiplications act as shifts that differ per word: the high half moves fields one and
    // three right by 10 and 6, the low half moves two and four left by 4 and 8. For 4D 61 6E the
    // four bytes become 19, 22, 5, 46.
    __m128i lo = _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi32(0x003f03f0)),
                                 _mm_set1_epi32(0x01000010));
    __m128i six = _mm_or_si128(hi, lo);
    // Builds the index into `offsets`. Saturating subtraction sends 0-51 to 0, 52-61 to 1-10, 62
    // to 11 and 63 to 12; values below 26 are then moved to 13. So 19 picks 'A' and gives 'T',
    // while 46 picks 'a' - 26 and gives 'u'.
    __m128i range = _mm_subs_epu8(six, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), six),
                                              _mm_set1_epi8(13)));
    __m128i letters = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), six);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), letters);
  }
  return i;
}
#endif

std::string PrefCipher::Base64Encode(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Rounded up to whole groups of four and filled with '=', so the tail below writes only its
  // letters and the padding is already there.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  const uint8_t* b = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    i = Base64Ssse3(b, n, o);
    // i is a multiple of 12 here, so the scalar loop resumes on a group boundary: 24 bytes done
    // means 32 letters written.
    o += i / 3 * 4;
  }
#endif
  for (; i + 3 <= n; i += 3, o += 4) {
    uint32_t v = uint32_t(b[i]) << 16 | uint32_t(b[i + 1]) << 8 | b[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  // One or two bytes remain. The single byte 4D gives v = 0x4D0000, fields 19 and 16, and so
  // "TQ==".
  if (size_t rest = n - i) {
    uint32_t v = uint32_t(b[i]) << 16 | (rest == 2 ? uint32_t(b[i + 1]) << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::vector<uint8_t>> PrefCipher::Base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Empty text passes and decodes to no bytes; in Unseal it is then Decrypt that refuses it.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // '=' counts as padding only at the end of the last group. Anywhere else it reaches `value`,
    // which gives -1, and the text is refused.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int j = 0; j < 4 - pad; ++j) {
      int d = value(text[i + j]);
      if (d < 0) return std::nullopt;
      v = v << 6 | static_cast<uint32_t>(d);
    }
    // Moves a short group to the same 24-bit places as a full one. "TQ==" gives 0x4D0, then
    // 0x4D0000, and yields 4D; "TR==" gives 0x4D1000 and is refused for its leftover bits.
    v <<= 6 * pad;
    // Bits below the last whole byte must be zero, or two texts would mean the same bytes.
    if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

std::vector<uint8_t> PrefCipher::ToUtf16le(std::string_view s) {
  // Never more than two UTF-16 bytes per UTF-8 byte.
  std::vector<uint8_t> out(s.size() * 2);
  size_t n = 0;
  auto unit = [&](uint32_t u) {
    out[n++] = static_cast<uint8_t>(u & 0xFF);
    out[n++] = static_cast<uint8_t>(u >> 8);
  };
  size_t i = 0;
  while (i < s.size()) {
    // The save text is nearly all ASCII: find a run sixteen bytes at a time, then widen it in a
    // loop the compiler vectorises.
    size_t run = i;
    // A set top bit in any of the sixteen bytes ends the run before that block. Its leading ASCII
    // bytes are then taken singly below, with the block test tried again after each.
    while (run + 16 <= s.size()) {
      uint64_t a, c;
      std::memcpy(&a, s.data() + run, 8);
      std::memcpy(&c, s.data() + run + 8, 8);
      if ((a | c) & 0x8080808080808080ull) break;
      run += 16;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(s.data()) + i;
    uint8_t* o = out.data() + n;
    for (size_t k = 0; k < run - i; ++k) {
      o[2 * k] = in[k];
      o[2 * k + 1] = 0;
    }
    n += 2 * (run - i);
    i = run;
    if (i == s.size()) break;
    auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      out[n++] = b;
      out[n++] = 0;
      ++i;
      continue;
    }
    // Stays in force unless a branch below accepts a whole sequence. A bad one costs a single
    // byte, and reading resumes at the next: a cut-off E2 82 gives two U+FFFD.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t at) { return at < s.size() && (static_cast<uint8_t>(s[at]) & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      cp = (b & 0x1Fu) << 6 | (static_cast<uint8_t>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      uint32_t c = (b & 0x0Fu) << 12 | (static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 6 |
                   (static_cast<uint8_t>(s[i + 2]) & 0x3Fu);
      // Refuses code points that fit in two bytes and the surrogate range; the lead-byte and range
      // tests of the other branches likewise refuse overlong forms and values past 0x10FFFF.
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
        cp = c;
        len = 3;
      }
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      uint32_t c = (b & 0x07u) << 18 | (static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 12 |
                   (static_cast<uint8_t>(s[i + 2]) & 0x3Fu) << 6 |
                   (static_cast<uint8_t>(s[i + 3]) & 0x3Fu);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        cp = c;
        len = 4;
      }
    }
    i += len;
    // Code points past 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which splits
    // into D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 | (cp >> 10));
      unit(0xDC00 | (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  out.resize(n);
  return out;
}

std::optional<std::string> PrefCipher::FromUtf16le(const std::vector<uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t u = bytes[i] | uint32_t(bytes[i + 1]) << 8;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate needs two more bytes holding a low one. D83D DE00 joins to 0x1F600, and
      // the extra i += 2 steps over the second half.
      if (i + 4 > bytes.size()) return std::nullopt;
      uint32_t lo = bytes[i + 2] | uint32_t(bytes[i + 3]) << 8;
      if (lo < 0xDC00 || lo > 0xDFFF) return std::nullopt;
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string PrefCipher::Seal(std::string_view keyName, std::string_view value,
                             const PrefSalts& salts) {
  const PrefCipherKey& k = ForKey(keyName, salts);
  return Base64Encode(Encrypt(k, ToUtf16le(value)));
}

std::optional<std::string> PrefCipher::Unseal(std::string_view keyName, std::string_view stored,
                                              const PrefSalts& salts, UnsealError* error) {
  auto set = [&](UnsealError e) {
    if (error) *error = e;
  };
  set(UnsealError::None);
  auto sealed = Base64Decode(stored);
  if (!sealed) {
    set(UnsealError::NotBase64);
    return std::nullopt;
  }
  const PrefCipherKey& k = ForKey(keyName, salts);
  auto plain = Decrypt(k, *sealed);
  if (!plain) {
    set(UnsealError::DoesNotDecrypt);
    return std::nullopt;
  }
  auto text = FromUtf16le(*plain);
  if (!text) set(UnsealError::NotText);
  return text;
}

}  // namespace vellaby
