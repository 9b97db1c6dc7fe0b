#pragma once
// Toast: a strip of short messages over every scene. Messages queue and show one at a time, in
// the order asked for, each for its own time plus the hide animation. The strip widens to fit its
// message one frame after the text is set (when the text's width is known). Times are real
// seconds, so a message still passes while a dialog has paused the game.

#include <deque>
#include <string>
#include <utility>

#include "platform/anim/animator.h"
#include "platform/ui/rect_transform.h"
#include "progress/singleton.h"

namespace vellaby {

struct AnimState {
  std::string name;
  std::string clipName;
  int layerIndex = 0;
  void Describe(Fields& f) {
    f("name", name);
    f("clipName", clipName);
    f("layerIndex", layerIndex);
  }
};

class Toast : public Singleton<Toast> {
  VELLABY_COMPONENT(Toast)
 public:
  Ref<RectTransform> backgroundTransform;
  Ref<RectTransform> messageTransform;
  Ref<Animator> anim;
  AnimState idleAnim, showAnim, hideAnim;
  bool isShowing = false;
  /// Pending messages and their times, oldest first.
  std::deque<std::pair<std::string, float>> queue;

  /// Room left and right of the message on the strip beyond its round ends (each end is half as
  /// wide as the strip is tall), in canvas units.
  static constexpr float kPadding = 30;

  void Describe(Fields& f) override;
  void Awake() override;
  /// Queues `msg` for `time` seconds and shows it once the messages before it have gone.
  void ShowMessage(const std::string& msg, float time);

  /// The message on the strip now; empty while nothing shows.
  std::string ShownMessage() const;
  /// The "toast" member of the state dump; null without a toast.
  static Json DumpMember();

 private:
  void ShowOldest();
  Routine ShowFor(std::string msg, float time);
  void ShowChildren(bool show);
  void PlayState(const AnimState& state);
};

}  // namespace vellaby
