#pragma once
// CPlayerPrefs: the game's view of the preference store. Every value is kept under its plain key
// name with its text sealed by that key's own cipher (see PrefCipher), so equal values under two
// keys look different in the store. Every call seals by default; the configuration override is
// the one value kept in plain text, and its reads and writes say so with PrefCipherMode::Plain.
//
// A stored value that does not open (not Base64, does not decrypt, not a whole number where one
// is read) counts as absent: the getter returns its default and logs one warning naming the key.

#include <optional>
#include <string>

namespace vellaby {

/// Whether a value goes into the store sealed by its key's cipher or as plain text.
enum class PrefCipherMode { Sealed, Plain };

class CPlayerPrefs {
 public:
  using Mode = PrefCipherMode;

  static bool HasKey(const std::string& key);
  /// Each set is false when the store did not take the value (a full disk): what the key held
  /// before is then still there, and PrefStore::lastWriteFailure() says why.
  static bool SetInt(const std::string& key, int val, Mode mode = Mode::Sealed);
  static bool SetBool(const std::string& key, bool value, Mode mode = Mode::Sealed) {
    return SetInt(key, value ? 1 : 0, mode);
  }
  static bool SetString(const std::string& key, const std::string& val, Mode mode = Mode::Sealed);
  static int GetInt(const std::string& key, int defaultValue = 0, Mode mode = Mode::Sealed);
  /// True exactly when the key holds the int 1; absent or unreadable gives `defaultValue`.
  static bool GetBool(const std::string& key, bool defaultValue, Mode mode = Mode::Sealed);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {},
                               Mode mode = Mode::Sealed);
  /// The text under `key`; nothing when it is absent or does not open, and then a warning, or
  /// instead the reason in `why` ("does not decrypt") for a caller that reports it itself.
  static std::optional<std::string> TryGetString(const std::string& key, std::string* why = nullptr,
                                                 Mode mode = Mode::Sealed);
  /// The text SetString(key, val, mode) would put in the plain store.
  static std::string StoredForm(const std::string& key, const std::string& val, Mode mode = Mode::Sealed);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace vellaby
