#pragma once
// The animation service of one engine: loads controllers and clips once per path, and advances
// every enabled Animator in the frame's animation phase (after routines, before LateUpdate).
// Reach it as Engine::Service<AnimationSystem>().

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace vellaby {

class Animator;

class AnimationSystem final : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void Animate() override;

  /// Loaded once per path; throws ContentError naming the file.
  std::shared_ptr<const AnimatorController> LoadController(const std::string& path);
  std::shared_ptr<const AnimationClip> LoadClip(const std::string& path);

  void Add(Animator* a);
  void Remove(Animator* a);

 private:
  Engine& engine_;
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animator>> advancing_;  // the list a pass works on, kept so it does not allocate
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace vellaby
