// Fuzzes the decrypting reads of CPlayerPrefs with arbitrary stored values, and the cipher's
// pieces with arbitrary bytes. Nothing may crash; a sealed value must open to what went in.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_engine.h"
#include "platform/storage/pref_store.h"
#include "progress/pref_cipher.h"
#include "progress/preferences.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_engine = fuzz::NewEngine(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string raw(reinterpret_cast<const char*>(bytes), size);
  std::vector<uint8_t> data(bytes, bytes + size);

  PrefStore::Of(*g_engine).SetString("game_data", raw);
  (void)CPlayerPrefs::GetString("game_data", "default");
  (void)CPlayerPrefs::GetInt("game_data", 3);
  (void)CPlayerPrefs::GetBool("game_data", true);

  (void)PrefCipher::Base64Decode(raw);
  if (auto text = PrefCipher::FromUtf16le(data)) {
    if (PrefCipher::ToUtf16le(*text) != data) std::abort();
  }

  PrefSalts salts = PrefSalts::Current();
  std::string sealed = PrefCipher::Seal("sprite_order", raw, salts);
  auto opened = PrefCipher::Unseal("sprite_order", sealed, salts);
  if (!opened || *opened != PrefCipher::FromUtf16le(PrefCipher::ToUtf16le(raw))) std::abort();
  return 0;
}
