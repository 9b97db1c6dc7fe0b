#include "progress/preferences.h"

#include <charconv>
#include <optional>

#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "progress/pref_cipher.h"

namespace vellaby {
namespace {

/// The value text under `key`, opened when the switch is on; nothing (and one warning) when the
/// entry is absent or does not open.
std::optional<std::string> ReadText(const std::string& key, bool encrypted) {
  PrefStore& store = PlayerPrefs::Store();
  auto kind = store.KindOf(key);
  if (!kind) return std::nullopt;
  if (*kind != PrefStore::Kind::String) {
    Log::Warning("the stored value of \"{}\" is not a text; using the default", key);
    return std::nullopt;
  }
  std::string stored = store.GetString(key);
  if (!encrypted) return stored;
  UnsealError why = UnsealError::None;
  auto text = PrefCipher::Unseal(key, stored, PrefSalts::Current(), &why);
  if (!text) {
    const char* what = why == UnsealError::NotBase64        ? "is not valid Base64"
                       : why == UnsealError::DoesNotDecrypt ? "does not decrypt"
                                                            : "does not decrypt to text";
    Log::Warning("the stored value of \"{}\" {}; using the default", key, what);
  }
  return text;
}

std::optional<int> ReadInt(const std::string& key, bool encrypted) {
  auto text = ReadText(key, encrypted);
  if (!text) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (text->empty() || ec != std::errc() || end != text->data() + text->size()) {
    Log::Warning("the stored value of \"{}\" is not a whole number; using the default", key);
    return std::nullopt;
  }
  return v;
}

std::string Sealed(const std::string& key, const std::string& text, bool encrypted) {
  return encrypted ? PrefCipher::Seal(key, text, PrefSalts::Current()) : text;
}

void WriteText(const std::string& key, const std::string& text, bool encrypted) {
  PlayerPrefs::SetString(key, Sealed(key, text, encrypted));
}

}  // namespace

bool CPlayerPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

void CPlayerPrefs::SetInt(const std::string& key, int val) {
  WriteText(key, std::to_string(val), encryption_);
}

void CPlayerPrefs::SetString(const std::string& key, const std::string& val) {
  WriteText(key, val, encryption_);
}

int CPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return ReadInt(key, encryption_).value_or(defaultValue);
}

bool CPlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
  auto v = ReadInt(key, encryption_);
  return v ? *v == 1 : defaultValue;
}

std::string CPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return ReadText(key, encryption_).value_or(defaultValue);
}

std::optional<std::string> CPlayerPrefs::TryGetString(const std::string& key) {
  return ReadText(key, encryption_);
}

std::string CPlayerPrefs::StoredForm(const std::string& key, const std::string& val) {
  return Sealed(key, val, encryption_);
}

void CPlayerPrefs::DeleteKey(const std::string& key) { PlayerPrefs::DeleteKey(key); }
void CPlayerPrefs::DeleteAll() { PlayerPrefs::DeleteAll(); }
void CPlayerPrefs::Save() { PlayerPrefs::Save(); }

}  // namespace vellaby
