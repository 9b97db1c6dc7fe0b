#pragma once
// CloudBackup: where a save is mirrored once the player is signed in. The game's save reaches the
// cloud only through this interface; until the sign-in and database services install theirs, the
// engine holds one that is never signed in and writes nothing.

#include <string>

namespace vellaby {

class Engine;

class CloudBackup {
 public:
  virtual ~CloudBackup() = default;
  /// The signed-in player's id; empty while signed out, and then nothing is mirrored.
  virtual std::string UserId() const { return {}; }
  /// Writes `json` as the player's cloud record; returns at once, the outcome is not observed.
  virtual void FBSaveJson(const std::string& json) { (void)json; }

  /// The backup in use on the current engine.
  static CloudBackup& Current();
  /// Installs `backup` (not owned; it must outlive its use) on the current engine; null goes
  /// back to the one that does nothing.
  static void Install(CloudBackup* backup);
};

}  // namespace vellaby
