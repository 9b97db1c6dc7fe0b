#pragma once
// SnapScrollRect: a scroll view of pages that snaps to whole pages. Page i of n sits at the
// normalized position i / (n - 1). A drag slower than 0.15 s lands on the nearest page; a faster
// flick goes one page in its direction once it has moved more than a fifth of a page, judged
// 0.1 s after the release (the content may still be moving). The glide towards the chosen page
// runs every frame at elasticity x speed x frame time; the indicators need to be set for either.
// It all runs on real time, as dialogs do: the manual's pages turn while the pause dialog under it
// holds the game still.
//
// ScrollViewContent: a click on its rectangle goes to the page under the pointer.

#include <string>
#include <vector>

#include "level/indicator.h"
#include "platform/core/multicast.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace vellaby {

class SnapScrollRect : public Component,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
  VELLABY_COMPONENT(SnapScrollRect)
 public:
  struct ScaleItem {
    bool enabled = false;
    float scaleNormal = 1;
    float scaleTo = 1;
    void Describe(Fields& f) {
      f("enabled", enabled);
      f("scaleNormal", scaleNormal);
      f("scaleTo", scaleTo);
    }
  };

  bool autoInit = false;
  int screens = 0;
  std::vector<float> points;
  int speed = 10;
  float stepSize = 0;
  Ref<ScrollRect> scroll;
  bool lerp = false;
  float target = 0;
  int index = 0;
  Ref<RectTransform> indicatorRoot;
  Ref<Indicator> indicatorPb;
  std::vector<Ref<Indicator>> indicators_;
  Ref<Text> tabName;
  std::string tabNamePrefix;
  ScaleItem scaleItem;
  Multicast<int> onPageChanged{"dialog notification handler"};
  Multicast<> OnFinalPage{"dialog notification handler"};
  float beginDragTimer = 0;
  int direction = 0;

  /// Content's page buttons send "NextPage" and "PreviousPage".
  SnapScrollRect();
  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  void Init();
  void InitPoints(int screens);
  void MoveToPage(int pageIndex);
  void NextPage() { MoveToPage(index + 1); }
  void PreviousPage() { MoveToPage(index - 1); }
  void SetPage(int pageIndex);
  void UpdateIndicator();

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

  /// Nearest point by absolute difference; the lower index on a tie; 0 for none.
  static int FindNearest_SlowSwipe(float f, const std::vector<float>& points);
  /// The page a flick in `direction` from `index` lands on (needs two points or more).
  int FindNearest_FastSwipe(float f, const std::vector<float>& points) const;

 private:
  bool CanMove() const;
  bool Scrollable() const;
  bool dragging_ = false;
  bool flickPending_ = false;
  // When Update last found the view at rest on `restTarget_`, as the view stamps its bounds.
  ScrollRect::Stamp restStamp_{};
  float restTarget_ = -1;
  /// The normalized position along the scroll axis; false when the view scrolls neither way.
  bool Position(float& out) const;
  void SetPosition(float v);
  void SettleFlick();
};

}  // namespace vellaby
