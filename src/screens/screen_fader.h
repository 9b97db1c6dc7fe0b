#pragma once
// ScreenFader: covers a scene change with a fade. It lives for the whole run, on a canvas above
// every other, with an animator (triggers "fade_out" and "fade_in"; the fade-out state is
// "ScreenFader_Out") and a full-screen cover image that also keeps the pointer off the screen
// while it shows.
//
//   GotoScene(i):  fade out (DURATION) -> load i -> scene loaded: fade in (DURATION) -> cover off
//
// The clips are content and set the fades' timing; the cover's opacity follows the clip being
// played. Both delays run on game time, so a change asked for at time scale 0 waits for time to
// run again.

#include <functional>
#include <string_view>

#include "platform/anim/animator.h"
#include "platform/core/json.h"
#include "platform/ui/image.h"
#include "progress/singleton.h"

namespace vellaby {

class ScreenFader : public Singleton<ScreenFader> {
  VELLABY_COMPONENT(ScreenFader)
 public:
  /// Seconds allowed for either fade.
  static constexpr float DURATION = 0.37f;
  static constexpr std::string_view kOutState = "ScreenFader_Out";
  static constexpr std::string_view kInState = "ScreenFader_In";

  /// From the start of a faded scene change until the next scene has loaded.
  bool isLoading_ = false;
  /// The cover; when content names none, the first image on the fader's object or under it.
  Ref<Image> cover;

  void Describe(Fields& f) override { f("cover", cover); }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  /// Starts covering the screen; `onComplete` (may be empty) runs DURATION seconds later.
  void FadeOut(std::function<void()> onComplete = {});
  /// Starts uncovering it; after DURATION seconds the cover goes off, then `onComplete` runs.
  void FadeIn(std::function<void()> onComplete = {});
  /// The "fader" member of the state dump: {"loading", "state", "covered"}; null without one.
  static Json DumpMember();

  /// Fades out, then loads the scene; ignored while a faded change is under way. An index
  /// outside the build is reported and changes nothing.
  void GotoScene(int sceneIndex);

 private:
  void OnSceneLoaded();
  Ref<Animator> animator_;
  int sceneLoadedId_ = 0;
  /// Moves on with every fade, so a fade-in that ends after a newer fade-out began leaves the
  /// cover on.
  int fadeSerial_ = 0;
  /// The frame a faded change asked for its scene; 0 when none is awaited.
  uint64_t loadAskedFrame_ = 0;
};

}  // namespace vellaby
