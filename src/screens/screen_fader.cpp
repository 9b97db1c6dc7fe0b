#include "screens/screen_fader.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "screens/scene_utils.h"

namespace vellaby {

void ScreenFader::Awake() {
  Singleton::Awake();
  m_animator = gameObject()->GetComponent<Animator>();
  if (!cover) cover = gameObject()->GetComponentInChildren<Image>(true);
}

void ScreenFader::OnEnable() {
  if (IsDestroying()) return;  // a second copy on its way out
  Ref<ScreenFader> self(this);
  m_sceneLoadedId = Engine::Current().scenes().AddSceneLoaded([self](const Scene&, LoadSceneMode) {
    if (self) self->OnSceneLoaded();
  });
}

void ScreenFader::OnDisable() {
  if (m_sceneLoadedId) Engine::Current().scenes().RemoveSceneLoaded(m_sceneLoadedId);
  m_sceneLoadedId = 0;
}

void ScreenFader::LateUpdate() {
  // A scene that failed to load (a broken file) leaves the old one running: uncover it rather
  // than keep the player behind the cover for good.
  if (m_loadAskedFrame && Time::frameCount() > m_loadAskedFrame) {
    m_loadAskedFrame = 0;
    Log::Error("ScreenFader: the scene did not load; uncovering the screen");
    m_isLoading = false;
    FadeIn();
  }
  Image* image = cover.Get();
  Animator* animator = m_animator.Get();
  if (!image || !image->enabled() || !animator) return;
  const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  const float t = std::clamp(state.normalizedTime, 0.0f, 1.0f);
  const float eased = t * t * (3 - 2 * t);
  float alpha;
  if (state.IsName(kOutState)) alpha = eased;
  else if (state.IsName(kInState)) alpha = 1 - eased;
  else return;  // the trigger is set but the animator has not moved on yet
  Color c = image->color();
  c.a = alpha;
  image->SetColor(c);
}

void ScreenFader::FadeOut(std::function<void()> onComplete) {
  ++m_fadeSerial;
  if (Animator* a = m_animator.Get()) a->SetTrigger("fade_out");
  if (Image* image = cover.Get(); image && !image->enabled()) {
    // From clear: the first frame of the fade must not flash a cover left opaque last time.
    Color c = image->color();
    c.a = 0;
    image->SetColor(c);
    image->SetEnabled(true);
  }
  Timer::Schedule(this, DURATION, [done = std::move(onComplete)] {
    if (done) done();
  });
}

void ScreenFader::FadeIn(std::function<void()> onComplete) {
  if (Animator* a = m_animator.Get()) a->SetTrigger("fade_in");
  const int serial = ++m_fadeSerial;
  Ref<ScreenFader> self(this);
  Timer::Schedule(this, DURATION, [self, serial, done = std::move(onComplete)] {
    if (self && self->m_fadeSerial == serial)
      if (Image* image = self->cover.Get()) image->SetEnabled(false);
    if (done) done();
  });
}

void ScreenFader::GotoScene(int sceneIndex) {
  if (m_isLoading) return;
  const int built = Engine::Current().scenes().sceneCountInBuildSettings();
  if (sceneIndex < 0 || sceneIndex >= built) {
    Log::Error("ScreenFader: there is no scene with build index {} (the build list has {})",
               sceneIndex, built);
    return;
  }
  m_isLoading = true;
  Ref<ScreenFader> self(this);
  FadeOut([self, sceneIndex] {
    if (self) self->m_loadAskedFrame = Time::frameCount();
    SceneUtils::LoadScene(sceneIndex, false);
  });
}

Json ScreenFader::DumpMember() {
  if (!HasInstance()) return nullptr;
  ScreenFader* f = Ins();
  const Animator* a = f->m_animator.Get();
  return {{"loading", f->m_isLoading},
          {"state", a ? Json(a->GetCurrentAnimatorStateInfo(0).name) : Json(nullptr)},
          {"covered", f->cover && f->cover->enabled()}};
}

void ScreenFader::OnSceneLoaded() {
  m_loadAskedFrame = 0;
  if (Animator* a = m_animator.Get(); a && a->IsInState(0, kOutState)) FadeIn();
  m_isLoading = false;
}

}  // namespace vellaby
