#include "screens/dialog_anim.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"

namespace vellaby {
namespace {

// InAnim and OutAnim share their values: 0 Scale, 1 ScaleRoz, 2..5 the moves left, right, up,
// down, 6..9 the same moves with a turn.
constexpr int kLastKind = 9;
bool Turns(int kind) { return kind == 1 || kind >= 6; }
bool Scales(int kind) { return kind <= 1; }

// Where a move puts the panel: beyond the root's left, right, top or bottom edge.
Vec2 Edge(int kind, Vec2 rest, Vec2 root) {
  switch ((kind - 2) % 4) {
    case 0: return {-root.x, rest.y};
    case 1: return {root.x, rest.y};
    case 2: return {rest.x, root.y};
    default: return {rest.x, -root.y};
  }
}

Vec3 WithZ(Vec3 e, float z) { return {e.x, e.y, z}; }

}  // namespace

void DialogAnim::Describe(Fields& f) {
  f("main", main);
  f("inOption", inOption);
  f("outOption", outOption);
  f("inTime", inTime);
  f("outTime", outTime);
}

void DialogAnim::Awake() {
  if (main) startingRect_ = main->anchoredPosition();
  // A root canvas's rectangle is the canvas itself, which is what its size delta means there.
  if (auto* root = gameObject()->GetComponent<RectTransform>()) rootSize_ = root->size();
}

void DialogAnim::OnDestroy() {
  if (RectTransform* panel = main.Get()) Tweens::Kill(panel, false);
}

void DialogAnim::ShowInAnim(std::function<void()> OnCompleted) {
  RectTransform* panel = main.Get();
  const int kind = static_cast<int>(inOption.anim);
  if (!panel || kind < 0 || kind > kLastKind) {
    // Without its completion the dialog would never count as showing and could never close.
    Log::Warning("DialogAnim on '{}': no panel or an unknown in-animation ({}); it shows at once",
                 name(), kind);
    if (OnCompleted) OnCompleted();
    return;
  }
  Transform& t = panel->transform();
  const Ease ease = inOption.ease;
  if (Turns(kind)) {
    t.SetLocalEulerAngles(WithZ(t.localEulerAngles(), 180));
    Tweens::Rotate(t, WithZ(t.localEulerAngles(), 0), inTime, RotateMode::Fast)
        .SetEase(ease)
        .SetUpdate(true);
  }
  if (Scales(kind)) {
    t.SetLocalScale({0, 0, 0});
    Tweens::Scale(t, 1.0f, inTime).SetEase(ease).SetUpdate(true).OnComplete(std::move(OnCompleted));
    return;
  }
  panel->SetAnchoredPosition(Edge(kind, startingRect_, rootSize_));
  Tweens::AnchorPos(panel, startingRect_, inTime)
      .SetEase(ease)
      .SetUpdate(true)
      .OnComplete(std::move(OnCompleted));
}

void DialogAnim::ShowOutAnim(std::function<void()> OnCompleted) {
  RectTransform* panel = main.Get();
  const int kind = static_cast<int>(outOption.anim);
  if (!panel || kind < 0 || kind > kLastKind) {
    Log::Warning("DialogAnim on '{}': no panel or an unknown out-animation ({}); it closes at once",
                 name(), kind);
    if (OnCompleted) OnCompleted();
    return;
  }
  Transform& t = panel->transform();
  const Ease ease = outOption.ease;
  if (Turns(kind)) {
    t.SetLocalEulerAngles(WithZ(t.localEulerAngles(), 0));
    Tweens::Rotate(t, WithZ(t.localEulerAngles(), 180), outTime, RotateMode::Fast)
        .SetEase(ease)
        .SetUpdate(true);
  }
  if (Scales(kind)) {
    Tweens::Scale(t, 0.0f, outTime).SetEase(ease).SetUpdate(true).OnComplete(std::move(OnCompleted));
    return;
  }
  panel->SetAnchoredPosition(startingRect_);
  Tweens::AnchorPos(panel, Edge(kind, startingRect_, rootSize_), outTime)
      .SetEase(ease)
      .SetUpdate(true)
      .OnComplete(std::move(OnCompleted));
}

}  // namespace vellaby
