#include "progress/preferences.h"

#include <charconv>

#include "platform/core/log.h"
#include "platform/storage/pref_store.h"

namespace vellaby {

bool CPlayerPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

void CPlayerPrefs::SetInt(const std::string& key, int val) {
  PlayerPrefs::SetString(key, std::to_string(val));
}

void CPlayerPrefs::SetString(const std::string& key, const std::string& val) {
  PlayerPrefs::SetString(key, val);
}

int CPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  if (!PlayerPrefs::HasKey(key)) return defaultValue;
  std::string text = PlayerPrefs::GetString(key);
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) {
    Log::Warning("the stored value of \"{}\" is not a whole number; using the default", key);
    return defaultValue;
  }
  return v;
}

bool CPlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
  if (!PlayerPrefs::HasKey(key)) return defaultValue;
  return GetInt(key) == 1;
}

std::string CPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  if (!PlayerPrefs::HasKey(key)) return defaultValue;
  return PlayerPrefs::GetString(key, defaultValue);
}

void CPlayerPrefs::DeleteKey(const std::string& key) { PlayerPrefs::DeleteKey(key); }
void CPlayerPrefs::DeleteAll() { PlayerPrefs::DeleteAll(); }
void CPlayerPrefs::Save() { PlayerPrefs::Save(); }

}  // namespace vellaby
