#pragma once
// ConfigController: holds the GameConfig in force, which a JSON text stored under
// "game_config" can replace.

#include <string>

#include "progress/game_config.h"
#include "progress/singleton.h"

namespace vellaby {

class ConfigController : public Singleton<ConfigController> {
  VELLABY_COMPONENT(ConfigController)

 public:
  GameConfig config;

  static constexpr const char* kKeyPref = "game_config";
  std::string KeyPref() const { return kKeyPref; }

  void Describe(Fields& f) override { f("config", config); }
  void Awake() override;

  /// Replaces `config` with the stored override when there is one that reads as a GameConfig;
  /// otherwise (no key, bad JSON, a mistyped member) keeps it as it is.
  void GetConfig();
  /// Stores `data` as the override (in the clear) and applies it.
  void ApplyConfig(const std::string& data);
};

}  // namespace vellaby
