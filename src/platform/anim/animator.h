#pragma once
// The animator on an object: bool and trigger parameters, one current state per layer, and the
// state's clip played onto the object's child transforms and sprites, with its events sent as
// named messages to the object (so `Fire` and `ResetFire` reach the bow). It advances in game
// time (standing still at time scale 0) unless set to unscaled time.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"

namespace vellaby {

struct AnimatorStateInfo {
  std::string name;
  /// Time in the state in clip lengths: 0.5 halfway, past 1 once a looping clip went round.
  float normalizedTime = 0;
  /// Seconds of the state's clip (0 without one).
  float length = 0;
  bool loop = false;
  bool IsName(std::string_view n) const { return name == n; }
};

class Animator final : public Component {
  VELLABY_COMPONENT(Animator)
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const AnimatorController* runtimeAnimatorController() const { return controller_.asset.get(); }
  /// Starts every layer over in its default state, parameters at their defaults.
  void SetController(AnimatorControllerRef controller);

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool IsInState(int layer, std::string_view state) const {
    return GetCurrentAnimatorStateInfo(layer).IsName(state);
  }
  /// Seconds of the controller's clip of that name; 0 (with a warning) when there is none.
  float GetClipLength(std::string_view clipName) const;
  /// Jumps to a state now; its time-0 events fire with the next advance.
  void Play(std::string_view state, int layer = 0);

  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }
  UpdateMode updateMode() const { return updateMode_; }
  void SetUpdateMode(UpdateMode m) { updateMode_ = m; }

  /// Moves every layer on by `dt` seconds (before speed); the animation system calls it.
  void Advance(float dt);

 private:
  struct LayerState {
    int state = 0;
    float time = 0;
    bool fresh = true;  // entered since the last advance: events at its very start are due
    std::map<const void*, std::string> shownSprites;
    // The objects the state's clip animates (its curves, then its sprite tracks; null where a
    // path finds nothing), found under `boundRevision` of the hierarchy: paths are looked up
    // again only when the clip or the hierarchy changes.
    const void* boundClip = nullptr;
    uint64_t boundRevision = 0;
    std::vector<Transform*> targets;
  };
  /// Checks, once the load has built every component, that each event of the controller's
  /// clips names a message some component of this object answers.
  void CheckEventsLater(Fields& f);
  void Rebind();
  void Enter(size_t layer, int state);
  /// True when it sent any event (which may have done anything to this animator).
  bool FireEvents(const AnimationClip& clip, float t0, float t1, bool fromStart);
  /// The objects the clip of the layer's state animates, by path, as they stand now.
  const std::vector<Transform*>& Targets(LayerState& ls, const AnimationClip& clip);
  void Pose(size_t layer, float t);
  int Param(std::string_view name) const;

  AnimatorControllerRef controller_;
  float speed_ = 1;
  UpdateMode updateMode_ = UpdateMode::Normal;

  std::vector<bool> params_;
  std::vector<LayerState> layers_;
  bool bound_ = false;
  int generation_ = 0;  // moves on when the layers are rebuilt
  mutable std::set<std::string, std::less<>> warned_;
};

template <>
struct EnumNames<Animator::UpdateMode> {
  static constexpr std::array<std::string_view, 2> names{"Normal", "UnscaledTime"};
};

}  // namespace vellaby
