#pragma once
// The state dump: one JSON object with a member per subsystem ("scene", "level", "save"...), so
// tools and tests can read what happened without scraping logs.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"

namespace vellaby {

class Engine;

class StateDump {
 public:
  using Provider = std::function<Json()>;
  /// Adds (or replaces) a member; providers run when the dump is written.
  void Add(std::string member, Provider provider);
  Json Build() const;
  /// Writes the dump; false with `error` set when the file cannot be written.
  bool WriteFile(const std::string& path, std::string* error) const;

  /// The platform's own member: the active scene's build index and name.
  static Json SceneMember(Engine& engine);
  /// The rigid bodies (active or not): their count and one hash of the exact bits of their
  /// positions, angles and velocities, taken in an order that does not depend on how the world
  /// keeps them, so that a replay can be proved to end bit for bit where it ended before.
  static Json PhysicsMember(Engine& engine);

 private:
  std::vector<std::pair<std::string, Provider>> providers_;
};

}  // namespace vellaby
