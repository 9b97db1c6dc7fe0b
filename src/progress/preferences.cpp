/*
 * Keeps ints, bools and texts as one stored text per key and turns them back on reading. Writes go
 * from the public setters through WriteText and Sealed into the store. Reads go through ReadText,
 * which opens the text, and for numbers and bools on through ReadInt, which parses it. Both
 * helpers report a failure as an empty optional, which the plain getters replace with the caller's
 * default. No state is held here: the store and the salts are looked up on each call that needs
 * them.
 */
#include "progress/preferences.h"

#include <charconv>
#include <optional>

#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "progress/pref_cipher.h"

namespace vellaby {
namespace {

/// The value text under `key`, opened when the switch is on; nothing when the entry is absent
/// or does not open, and then one warning, or for a caller that gives `why`, the reason there.
std::optional<std::string> ReadText(const std::string& key, bool encrypted,
                                    std::string* why = nullptr) {
  auto refuse = [&](const char* what) -> std::optional<std::string> {
    // An absent key and a successful read both leave why untouched, so a caller that passes an
    // empty string can tell an absent value from a refused one.
    if (why) *why = what;
    else Log::Warning("the stored value of \"{}\" {}; using the default", key, what);
    return std::nullopt;
  };
  PrefStore& store = PlayerPrefs::Store();
  auto kind = store.KindOf(key);
  if (!kind) return std::nullopt;
  if (*kind != PrefStore::Kind::String) return refuse("is not a text");
  std::string stored = store.GetString(key);
  // A plain value leaves before the salts are asked for, so reading it does not depend on the
  // storage configuration.
  if (!encrypted) return stored;
  UnsealError error = UnsealError::None;
  auto text = PrefCipher::Unseal(key, stored, PrefSalts::Current(), &error);
  if (!text)
    return refuse(error == UnsealError::NotBase64        ? "is not valid Base64"
                  : error == UnsealError::DoesNotDecrypt ? "does not decrypt"
                                                         : "does not decrypt to text");
  return text;
}

std::optional<int> ReadInt(const std::string& key, bool encrypted) {
  auto text = ReadText(key, encrypted);
  if (!text) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  // from_chars stops at the first character it cannot use, so the end check is what refuses
  // "12abc" instead of reading it as 12. A number too big for int is caught through ec.
  if (text->empty() || ec != std::errc() || end != text->data() + text->size()) {
    Log::Warning("the stored value of \"{}\" is not a whole number; using the default", key);
    return std::nullopt;
  }
  return v;
}

// WriteText and StoredForm share this step, so the form a caller is shown matches the one that is
// written.
std::string Sealed(const std::string& key, const std::string& text, bool encrypted) {
  return encrypted ? PrefCipher::Seal(key, text, PrefSalts::Current()) : text;
}

bool WriteText(const std::string& key, const std::string& text, bool encrypted) {
  return PlayerPrefs::SetString(key, Sealed(key, text, encrypted));
}

}  // namespace

// Asks the store only and opens nothing, so a key can be present here while its getter still
// returns the default.
bool CPlayerPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

namespace {
bool Sealing(PrefCipherMode mode) { return mode == PrefCipherMode::Sealed; }
}  // namespace

bool CPlayerPrefs::SetInt(const std::string& key, int val, Mode mode) {
  return WriteText(key, std::to_string(val), Sealing(mode));
}

bool CPlayerPrefs::SetString(const std::string& key, const std::string& val, Mode mode) {
  return WriteText(key, val, Sealing(mode));
}

int CPlayerPrefs::GetInt(const std::string& key, int defaultValue, Mode mode) {
  return ReadInt(key, Sealing(mode)).value_or(defaultValue);
}

bool CPlayerPrefs::GetBool(const std::string& key, bool defaultValue, Mode mode) {
  auto v = ReadInt(key, Sealing(mode));
  // A stored 2 is a readable number and gives false whatever the default; only a missing or
  // unreadable value gives the default.
  return v ? *v == 1 : defaultValue;
}

std::string CPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue, Mode mode) {
  return ReadText(key, Sealing(mode)).value_or(defaultValue);
}

std::optional<std::string> CPlayerPrefs::TryGetString(const std::string& key, std::string* why, Mode mode) {
  return ReadText(key, Sealing(mode), why);
}

std::string CPlayerPrefs::StoredForm(const std::string& key, const std::string& val, Mode mode) {
  return Sealed(key, val, Sealing(mode));
}

void CPlayerPrefs::DeleteKey(const std::string& key) { PlayerPrefs::DeleteKey(key); }
void CPlayerPrefs::DeleteAll() { PlayerPrefs::DeleteAll(); }
void CPlayerPrefs::Save() { PlayerPrefs::Save(); }

}  // namespace vellaby
