/*
 * Holds the enabled animators and a cache of controllers and clips by path. Animate advances the
 * animators once a frame, while loading a controller fetches its clips through LoadClip, so
 * controllers that name the same clip path share one clip.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/clock.h"

namespace vellaby {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) { engine.AddSystem(this); }

AnimationSystem::~AnimationSystem() { engine_.RemoveSystem(this); }

void AnimationSystem::Animate() {
  const float scaled = engine_.clock().deltaTime();
  const float unscaled = engine_.clock().unscaledDeltaTime();
  // Events may enable or disable animators; work on the list as it stood. (A pass never
  // starts inside another: animators advance from the frame alone.)
  std::vector<Ref<Animator>>& list = advancing_;
  list.assign(animators_.begin(), animators_.end());
  for (auto& ref : list) {
    Animator* a = ref.Get();
    // An animator advanced earlier in this pass may have destroyed or disabled this one through an
    // event.
    if (!a || !a->isActiveAndEnabled()) continue;
    a->Advance(a->updateMode() == Animator::UpdateMode::UnscaledTime ? unscaled : scaled);
  }
}

void AnimationSystem::Add(Animator* a) {
  Ref<Animator> r(a);
  // A second entry would advance the animator twice a frame.
  if (std::find(animators_.begin(), animators_.end(), r) == animators_.end()) animators_.push_back(r);
}

void AnimationSystem::Remove(Animator* a) {
  Ref<Animator> r(a);
  // Also sweeps out references whose animator is gone.
  std::erase_if(animators_, [&r](const Ref<Animator>& x) { return x == r || !x; });
}

std::shared_ptr<const AnimatorController> AnimationSystem::LoadController(const std::string& path) {
  auto it = controllers_.find(path);
  if (it != controllers_.end()) return it->second;
  auto c = AnimatorController::FromJson(engine_.resources().LoadJson(path), path,
                                        [this](const std::string& p) { return LoadClip(p); });
  // Stored only once parsing has succeeded: after a throw nothing is cached, and the next call
  // reads the file again.
  controllers_[path] = c;
  return c;
}

std::shared_ptr<const AnimationClip> AnimationSystem::LoadClip(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second;
  auto c = std::make_shared<const AnimationClip>(
      AnimationClip::FromJson(engine_.resources().LoadJson(path), path));
  clips_[path] = c;
  return c;
}

}  // namespace vellaby
