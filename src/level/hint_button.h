#pragma once
// HintButton: the level HUD's hint. Pressed (a click, Tab and Return, H, or the controller's Y),
// it asks the search for the best next shot from where the level stands, without the frame
// waiting for it ("thinking" on the button meanwhile), and shows the answer as a ghost of the
// drawn bow at the archer, aimed and pulled as the shot wants, and the arrow's path, until the
// player shoots or presses the button again.
//
// A hint costs coins (config/hints.json, "hintCost"), paid when the search finds a win; one that
// finds none says so and costs nothing. After three lost tries of the same level hints are free,
// and after five the button offers "Show me": the whole solution, its shots shown one after
// another, each as the one before has been shot. Lost tries are counted per level under the
// preference "level_fails".

#include <memory>
#include <string>

#include "level/hint_door.h"
#include "platform/core/engine.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vellaby {

/// The content settings of hints (config/hints.json).
struct HintSettings {
  int hintCost = 30;
  int freeAfterFails = 3;
  int showMeAfterFails = 5;
  void Describe(Fields& f);
  /// The file's settings; the defaults, with the reason logged, when it does not read.
  static HintSettings Load(Engine& engine);
};

class HintButton : public Component {
  VELLABY_COMPONENT(HintButton)

 public:
  enum class State { Idle, Thinking, Shown, NoneFound };

  Ref<Button> button;
  Ref<Text> label;
  /// The picture of the ghost's bow, drawn, and of its arrow; the path's dot.
  Sprite ghostBow;
  Sprite ghostArrow;
  Sprite dot;
  Color ghostColor{0.55f, 1.0f, 0.7f, 0.6f};
  Color pathColor{1.0f, 0.85f, 0.3f, 0.85f};
  /// Above the archer and the arrows.
  int sortingOrder = 30;
  /// Path dots at most, one every `spacing` world units.
  float spacing = 0.35f;
  /// How long "no winning shot" stays on the button.
  float noneFoundSeconds = 2.5f;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// What a press does now: asks, dismisses the ghost, or nothing while thinking.
  void Press();
  /// Hides the ghost and forgets the answer.
  void Dismiss();

  State state() const { return state_; }
  /// The price of the next hint: 0 when free.
  int Price() const;
  bool Free() const { return fails_ >= settings_.freeAfterFails; }
  bool ShowMe() const { return fails_ >= settings_.showMeAfterFails; }
  int fails() const { return fails_; }
  const HintSettings& settings() const { return settings_; }
  void SetSettings(const HintSettings& s) { settings_ = s; Refresh(); }
  /// The shot the ghost shows, or null.
  const HintShot* Shown() const;
  /// Where the level stands, as a search needs it.
  HintRequest Request() const;

  /// The lost tries of a level, and one more.
  static int FailsOf(const std::string& levelId);
  static void CountFail(const std::string& levelId);
  static constexpr const char* kFailsKey = "level_fails";

  /// The level dump's "hint" member: {"state", "aim", "pull", "frame", "cost", "free", "showMe",
  /// "fails", "shot", "shots", "path"}; null without a hint button.
  static Json DumpMember();

 private:
  std::string LevelId() const;
  void Refresh();
  void Deliver(HintAnswer answer);
  void ShowGhost();
  void HideGhost();
  int ArrowsLeft() const;

  HintSettings settings_;
  State state_ = State::Idle;
  std::shared_ptr<HintJob> job_;
  int pendingPrice_ = 0;
  bool pendingShowMe_ = false;
  HintAnswer answer_;
  size_t shot_ = 0;           // the plan's shot the ghost shows
  int arrowsAtShow_ = 0;      // the arrows left when the ghost went up
  uint64_t askedFrame_ = 0;   // the engine frame the hint was asked in
  int askedLevelFrame_ = 0;   // and the level's frame
  float noneFoundLeft_ = 0;
  int fails_ = 0;
  std::string levelId_;
  Ref<GameObject> ghost_;
};

template <>
struct EnumNames<HintButton::State> {
  static constexpr std::array<std::string_view, 4> names{"idle", "thinking", "shown", "none-found"};
};

}  // namespace vellaby
