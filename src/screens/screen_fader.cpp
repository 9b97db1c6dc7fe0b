/*
 * Runs a scene change as a chain of callbacks behind a cover image. GotoScene sets isLoading_ and
 * starts the fade-out, whose timer stamps the frame and requests the scene; OnSceneLoaded clears
 * both and starts the fade-in. LateUpdate sets the cover's opacity from the animator and recovers
 * when no scene arrives. The callbacks hold a Ref and test it, because the fader may be gone when
 * they run.
 */
#include "screens/screen_fader.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "screens/scene_utils.h"

namespace vellaby {

void ScreenFader::Awake() {
  Singleton::Awake();
  animator_ = gameObject()->GetComponent<Animator>();
  if (!cover) cover = gameObject()->GetComponentInChildren<Image>(true);
}

void ScreenFader::OnEnable() {
  if (IsDestroying()) return;  // a second copy on its way out
  Ref<ScreenFader> self(this);
  sceneLoadedId_ = Engine::Current().scenes().AddSceneLoaded([self](const Scene&, LoadSceneMode) {
    if (self) self->OnSceneLoaded();
  });
}

void ScreenFader::OnDisable() {
  // An id of 0 means no subscription, as after the early return in OnEnable.
  if (sceneLoadedId_) Engine::Current().scenes().RemoveSceneLoaded(sceneLoadedId_);
  sceneLoadedId_ = 0;
}

// A scene requested in frame 100 loads at the end of that frame, which clears the stamp. In frame
// 100 the test is still false; a stamp left in frame 101 means the load failed.
void ScreenFader::LateUpdate() {
  // A scene that failed to load (a broken file) leaves the old one running: uncover it rather
  // than keep the player behind the cover for good.
  if (loadAskedFrame_ && Time::frameCount() > loadAskedFrame_) {
    // Cleared first, so one failure is reported once.
    loadAskedFrame_ = 0;
    Log::Error("ScreenFader: the scene did not load; uncovering the screen");
    isLoading_ = false;
    FadeIn();
  }
  Image* image = cover.Get();
  Animator* animator = animator_.Get();
  if (!image || !image->enabled() || !animator) return;
  const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  // Time past the end of a clip is held at 1, which keeps the final opacity.
  const float t = std::clamp(state.normalizedTime, 0.0f, 1.0f);
  // Smoothstep, slow at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625, so the cover has that
  // alpha fading out and 0.84375 fading in.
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
  ++fadeSerial_;
  if (Animator* a = animator_.Get()) a->SetTrigger("fade_out");
  // A cover that is still on, as in an unfinished fade-in, keeps its present opacity here.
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
  if (Animator* a = animator_.Get()) a->SetTrigger("fade_in");
  const int serial = ++fadeSerial_;
  Ref<ScreenFader> self(this);
  Timer::Schedule(this, DURATION, [self, serial, done = std::move(onComplete)] {
    // If this fade took serial 3 and a newer one has made it 4, the cover is left to the newer
    // fade; onComplete runs either way.
    if (self && self->fadeSerial_ == serial)
      if (Image* image = self->cover.Get()) image->SetEnabled(false);
    if (done) done();
  });
}

void ScreenFader::GotoScene(int sceneIndex) {
  if (isLoading_) return;
  const int built = Engine::Current().scenes().sceneCountInBuildSettings();
  // Checked before isLoading_ is set, because a rejected index would otherwise block every later
  // change.
  if (sceneIndex < 0 || sceneIndex >= built) {
    Log::Error("ScreenFader: there is no scene with build index {} (the build list has {})",
               sceneIndex, built);
    return;
  }
  isLoading_ = true;
  Ref<ScreenFader> self(this);
  FadeOut([self, sceneIndex] {
    // Stamped when the scene is requested, not when the fade starts: the fade lasts many frames
    // and would look like a failed load.
    if (self) self->loadAskedFrame_ = Time::frameCount();
    SceneUtils::LoadScene(sceneIndex, false);
  });
}

Json ScreenFader::DumpMember() {
  if (!HasInstance()) return nullptr;
  ScreenFader* f = Ins();
  const Animator* a = f->animator_.Get();
  return {{"loading", f->isLoading_},
          {"state", a ? Json(a->GetCurrentAnimatorStateInfo(0).name) : Json(nullptr)},
          {"covered", f->cover && f->cover->enabled()}};
}

void ScreenFader::OnSceneLoaded() {
  loadAskedFrame_ = 0;
  // A scene loaded without the fader does not find the animator in the fade-out state, so no
  // fade-in starts.
  if (Animator* a = animator_.Get(); a && a->IsInState(0, kOutState)) FadeIn();
  isLoading_ = false;
}

}  // namespace vellaby
