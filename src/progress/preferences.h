#pragma once
// CPlayerPrefs: the game's view of the preference store. Every value is kept under its plain key
// name with its text sealed by that key's own cipher (see PrefCipher), so equal values under two
// keys look different in the store. The encryption switch is on for the whole run except where
// the configuration override turns it off around its own reads and writes; while it is off,
// values go in and out as plain text.
//
// A stored value that does not open (not Base64, does not decrypt, not a whole number where one
// is read) counts as absent: the getter returns its default and logs one warning naming the key.

#include <optional>
#include <string>

namespace vellaby {

class CPlayerPrefs {
 public:
  /// Turns the cipher layer on or off for the values that follow.
  static void useRijndael(bool on) { encryption_ = on; }
  static bool encryptionOn() { return encryption_; }

  static bool HasKey(const std::string& key);
  static void SetInt(const std::string& key, int val);
  static void SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }
  static void SetString(const std::string& key, const std::string& val);
  static int GetInt(const std::string& key, int defaultValue = 0);
  /// True exactly when the key holds the int 1; absent or unreadable gives `defaultValue`.
  static bool GetBool(const std::string& key, bool defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {});
  /// The text under `key`; nothing when it is absent or does not open, and then a warning, or
  /// instead the reason in `why` ("does not decrypt") for a caller that reports it itself.
  static std::optional<std::string> TryGetString(const std::string& key, std::string* why = nullptr);
  /// The text SetString(key, val) would put in the plain store, with the switch as it is now.
  static std::string StoredForm(const std::string& key, const std::string& val);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();

 private:
  static inline bool encryption_ = true;
};

}  // namespace vellaby
