#pragma once
// CPlayerPrefs: the game's view of the preference store, with the encryption switch that every
// singleton turns on in its first frame and the configuration override turns off around its
// reads and writes. Values pass through as they are for now; the cipher layer sits behind
// this same interface.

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
  static bool GetBool(const std::string& key, bool defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {});
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();

 private:
  static inline bool encryption_ = true;
};

}  // namespace vellaby
