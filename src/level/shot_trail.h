#pragma once
// ShotTrail: the flight of the player's last arrow, drawn as a faint dotted trail. The bow hands
// the trail each arrow it launches; from then on the trail takes the arrow's position every frame
// and lays a dot each time the arrow has flown `spacing` units, until the arrow sticks, is used
// up or leaves the camera's view past a side or the bottom. The dots stay until the next shot is
// released, so a player aiming through a narrow window sees where the last arrow really went. It
// is what happened, not a prediction: nothing here simulates a flight.
//
// The preference "shot_trail" (on unless the player turned it off in the settings) decides
// whether the dots are drawn; the flight is recorded either way, so turning the trail on shows
// the last shot at once.

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/render/sprite.h"

namespace vellaby {

class Arrow;

class ShotTrail : public Component {
  VELLABY_COMPONENT(ShotTrail)

 public:
  /// The dot's picture; content sets it.
  Sprite dot;
  /// Its tint: white at a little over half strength reads as faint on every backdrop.
  Color color{1, 1, 1, 0.6f};
  /// Below the arrows (15) and the characters, above the backdrop and the ground.
  int sortingOrder = 5;
  /// World units flown between two dots.
  float spacing = 0.3f;
  /// A flight longer than this many dots stops being recorded.
  int maxPoints = 200;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void LateUpdate() override;

  /// Clears the trail and records the flight of `arrow` from where it is now.
  void Follow(Arrow* arrow);
  /// Reads the preference again and shows or hides the dots to match.
  void RefreshVisible();
  const std::vector<Vec2>& points() const { return points_; }
  bool visible() const { return visible_; }
  /// Whether an arrow in flight is still being recorded.
  bool following() const;

  /// The trail of the loaded level, or null (a scene without one draws none).
  static ShotTrail* InScene();
  /// The level dump's "trail" member: {"points": [[x, y], ...], "visible"}.
  static Json DumpMember();

 private:
  void Add(Vec2 p);
  void ShowDots();

  Ref<Arrow> arrow_;
  std::vector<Vec2> points_;
  std::vector<Ref<GameObject>> dots_;
  bool visible_ = true;
};

}  // namespace vellaby
