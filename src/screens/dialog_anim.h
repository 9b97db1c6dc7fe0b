#pragma once
// DialogAnim: brings a dialog's panel in (scaling up, spinning, or sliding in from beyond an edge
// of the dialog's root) and takes it out again. Every tween runs on unscaled time, so dialogs
// open and close while the game is paused. The completion callback rides on one tween only, the
// main one: the scale for Scale/ScaleRoz, the move for the others.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/tween/ease.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

enum class InAnim : int32_t {
  Scale, ScaleRoz, MoveLeft, MoveRight, MoveUp, MoveDown,
  MoveLeft_Roz, MoveRight_Roz, MoveUp_Roz, MoveDown_Roz
};
enum class OutAnim : int32_t {
  Scale, ScaleRoz, MoveLeft, MoveRight, MoveUp, MoveDown,
  MoveLeft_Roz, MoveRight_Roz, MoveUp_Roz, MoveDown_Roz
};

inline constexpr std::array<std::string_view, 10> kDialogAnimNames{
    "Scale", "ScaleRoz", "MoveLeft", "MoveRight", "MoveUp", "MoveDown",
    "MoveLeft_Roz", "MoveRight_Roz", "MoveUp_Roz", "MoveDown_Roz"};
template <>
struct EnumNames<InAnim> {
  static constexpr auto names = kDialogAnimNames;
};
template <>
struct EnumNames<OutAnim> {
  static constexpr auto names = kDialogAnimNames;
};

struct InOpt {
  InAnim anim = InAnim::Scale;
  /// Unset: the tween library's default ease.
  Ease ease = Ease::Unset;
  void Describe(Fields& f) {
    f("anim", anim);
    f("ease", ease);
  }
};

struct OutOpt {
  OutAnim anim = OutAnim::Scale;
  Ease ease = Ease::Unset;
  void Describe(Fields& f) {
    f("anim", anim);
    f("ease", ease);
  }
};

class DialogAnim : public Component {
  VELLABY_COMPONENT(DialogAnim)
 public:
  /// The panel that is animated.
  Ref<RectTransform> main;
  InOpt inOption;
  OutOpt outOption;
  /// Seconds, for every tween of the in-animation.
  float inTime = 0.3f;
  float outTime = 0.3f;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnDestroy() override;

  /// Starts the in-animation; `OnCompleted` (may be empty) runs once when its main tween ends.
  /// Without a panel, or with a kind outside the catalogue, nothing moves and it runs at once.
  void ShowInAnim(std::function<void()> OnCompleted);
  void ShowOutAnim(std::function<void()> OnCompleted);

  /// The panel's resting anchored position, as laid out when the dialog was made.
  Vec2 startingRect() const { return startingRect_; }
  /// The root's rectangle size: how far off an edge the panel goes.
  Vec2 rootSize() const { return rootSize_; }

 private:
  Vec2 startingRect_{};
  Vec2 rootSize_{};
};

}  // namespace vellaby
