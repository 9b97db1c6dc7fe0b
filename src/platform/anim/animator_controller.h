#pragma once
// An animator controller, read from a content JSON file:
//
//   { "parameters": [ {"name": "Firing", "type": "bool"}, {"name": "Hit", "type": "trigger"} ],
//     "layers": [ { "name": "Base Layer", "default": "Idle",
//       "states": [ {"name": "Idle", "clip": "anim/bow_idle.json"},
//                   {"name": "Fire", "clip": "anim/bow_fire.json", "speed": 1} ],
//       "transitions": [
//         {"from": "Idle", "to": "Fire", "conditions": [{"parameter": "Firing", "mode": "if"}]},
//         {"from": "Fire", "to": "Idle", "exitTime": 1},
//         {"from": "Any",  "to": "Idle", "conditions": [{"parameter": "Hit", "mode": "if"}]} ] } ] }
//
// A condition's "mode" is "if" (the bool is true, or the trigger is set) or "ifNot" (the bool is
// false). "exitTime" (in clip lengths) holds a transition back until the state has played that
// far. Transitions switch at once (no cross-fades); a trigger is used up by the transition it
// fires. "Any" transitions are tried first and do not re-enter the state they lead to.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/fields.h"

namespace vellaby {

class AnimatorController {
 public:
  enum class ParameterType { Bool, Trigger };
  struct Parameter {
    std::string name;
    std::string type;
    bool defaultValue = false;
    ParameterType kind = ParameterType::Bool;
    void Describe(Fields& f) {
      f("name", name);
      f("type", type);
      f("default", defaultValue);
    }
  };
  struct Condition {
    std::string parameter;
    std::string mode;
    int index = -1;
    bool wantTrue = true;
    void Describe(Fields& f) {
      f("parameter", parameter);
      f("mode", mode);
    }
  };
  struct Transition {
    std::string from, to;
    std::vector<Condition> conditions;
    float exitTime = -1;  // below 0: none
    int fromIndex = -1;   // -1: any state
    int toIndex = 0;
    void Describe(Fields& f) {
      f("from", from);
      f("to", to);
      f("conditions", conditions);
      f("exitTime", exitTime);
    }
  };
  struct State {
    std::string name;
    std::string clipPath;
    float speed = 1;
    std::shared_ptr<const AnimationClip> clip;  // may be null: a state that only waits
    void Describe(Fields& f) {
      f("name", name);
      f("clip", clipPath);
      f("speed", speed);
    }
  };
  struct Layer {
    std::string name;
    std::string defaultState;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultIndex = 0;
    void Describe(Fields& f) {
      f("name", name);
      f("default", defaultState);
      f("states", states);
      f("transitions", transitions);
    }
    int FindState(std::string_view name) const;
  };

  using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string&)>;
  /// Reads and checks a controller; clips come through `loadClip`. Throws ContentError.
  static std::shared_ptr<const AnimatorController> FromJson(const Json& doc, const std::string& file,
                                                            const ClipLoader& loadClip);

  const std::string& path() const { return path_; }
  const std::vector<Parameter>& parameters() const { return parameters_; }
  const std::vector<Layer>& layers() const { return layers_; }
  int FindParameter(std::string_view name) const;
  /// A clip of any state by its name, or null.
  const AnimationClip* FindClip(std::string_view name) const;

 private:
  std::string path_;
  std::vector<Parameter> parameters_;
  std::vector<Layer> layers_;
};

/// A controller field: the content path, and the controller once loaded.
struct AnimatorControllerRef {
  std::string path;
  std::shared_ptr<const AnimatorController> asset;
  explicit operator bool() const { return asset != nullptr; }
};

/// Reading the field loads the controller (and its clips) from the current engine's content.
template <>
struct FieldCodec<AnimatorControllerRef> {
  static void Read(const Json& j, AnimatorControllerRef& v, Fields& f);
  static Json Write(const AnimatorControllerRef& v, Fields& f);
};

}  // namespace vellaby
