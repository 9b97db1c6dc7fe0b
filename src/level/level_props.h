#pragma once
// LevelProps: what the props of the loaded level scenes are doing, for the state dump. A prop
// reports its state when it changes; the board keeps it by the prop's component, so a prop whose
// object is gone (a bomb that went off, a helper that fired, a used teleport target) still shows
// its last state, which is what a bug report needs to tell. A passing prop that the level makes
// and removes by itself (a bomb's blast) leaves the board with its object instead.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/json.h"

namespace vellaby {

class LevelProps final : public EngineSystem {
 public:
  explicit LevelProps(Engine& engine) : engine_(engine) {}

  /// Records `state` for `prop`; its kind is the component's type and its name the object's, taken
  /// at the first report. `state` is one of the prop's fixed texts ("armed", "exploded"...).
  static void Report(const Component& prop, std::string_view state);
  /// Takes `prop` off the board: its object is going and it is no longer part of the level.
  static void Leave(const Component& prop);

  /// [{"name", "kind", "state"}] of the props of scenes still loaded, in the order they first
  /// reported; a prop whose object is inactive is out of play and left out.
  Json Dump() const;

 private:
  struct Record {
    HandleId prop;
    Ref<GameObject> object;
    int sceneId = 0;
    std::string name, kind, state;
  };
  void Set(const Component& prop, std::string_view state);
  bool SceneLoaded(int sceneId) const;

  Engine& engine_;
  std::vector<Record> records_;
};

}  // namespace vellaby
