#pragma once
// GridSliderDialog: a dialog that lays a number of items out on pages of a grid and slides
// sideways between the pages. Its parts come from a GridSliderUI on the same object:
//
//   main (the frame)                 nextPageBtn, prevPageBtn, closeBtn are moved under it
//     mask (the window, one page wide; pages are made under it, or under main without one)
//       page 0 at the view position, the others out of view beside it
//
// A page-watch routine, every 0.02 s of real time while the dialog is open, lays the pages out
// once the first page has measured itself, then moves a slide on. A page button does nothing
// while a slide is under way (or asked for and not yet begun); next wraps from the last page to
// the first, previous from the first to the last.

#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/rect_transform.h"
#include "screens/dialog.h"
#include "screens/grid_slider_config.h"
#include "screens/grid_slider_page_ui.h"

namespace vellaby {

class GridSliderDialog : public Dialog {
  VELLABY_COMPONENT(GridSliderDialog)
 public:
  static constexpr float kPageGap = 150;
  static constexpr float kSlideSpeed = 8500;  // canvas units per second of real time
  static constexpr float kWatchStep = 0.02f;

  int itemsPerPage = 1;
  /// The item template (a card), copied once per item.
  Ref<GameObject> gridItem;

  void Describe(Fields& f) override;
  void Awake() override;
  /// The dialog's show; a slider built before (shown again from under a stacked dialog) picks
  /// its page watch up again.
  void Show() override;
  /// Stops the page watch when the close goes ahead, then closes.
  void Close() override;
  void Hide() override;

  /// Builds the pages and their items, once (again with `isOverride`), and starts the page watch.
  /// Pages and items made ahead for the same count are used rather than copied again.
  void DrawSlider(int totalItem, bool isOverride);
  /// Copies the pages and items ItemsAhead() asks for, to be taken by the first DrawSlider.
  bool PrepareAhead() override;
  /// Called for each item made, with its index; the base does nothing.
  virtual void ItemHandle(GameObject* item, int index);
  /// Shows `page` at once, without sliding (kept within the pages there are).
  void SetPage(int page);
  void NextPage();
  void PrevPage();

  int CurPage() const { return curPageIndex_; }
  int TotalPage() const { return totalPage_; }
  bool IsLaidOut() const { return readyToMove_; }
  /// A slide is under way, or asked for and not yet begun.
  bool IsSliding() const { return pageMoving_ || nextBtnPressed_ || prevBtnPressed_; }
  const std::vector<Ref<GridSliderPageUI>>& Pages() const { return pagesOnScene_; }
  const std::vector<Ref<GameObject>>& Items() const { return itemsOnScene_; }
  Vec2 NextPagePosition() const { return nextPagePosition_; }
  Vec2 PrevPagePosition() const { return prevPagePosition_; }

 protected:
  /// How many items the show will draw, when that is known before it (0: not known).
  virtual int ItemsAhead() const { return 0; }

  // The parts, from GridSliderUI.
  GridSliderConfig configs;
  Ref<GridSliderPageUI> page;
  Ref<RectTransform> main, mask;
  Ref<Button> nextPageBtn, prevPageBtn, closeBtn;

  int totalPage_ = 1;
  int curPageIndex_ = 0;
  Vec2 viewPosition_{};
  Vec2 nextPagePosition_{};
  Vec2 prevPagePosition_{};
  bool nextBtnPressed_ = false;
  bool prevBtnPressed_ = false;
  bool pageMoving_ = false;
  bool readyToMove_ = false;
  bool isInited_ = false;
  std::vector<Ref<GridSliderPageUI>> pagesOnScene_;
  std::vector<Ref<GameObject>> itemsOnScene_;

 private:
  Routine PageWatch();
  void StartPageWatch();
  void StopPageWatch();
  /// Lays the pages out once the first one has a width; true when it has.
  bool LayOut();
  void StepSlide();
  /// `current` at the view position, those before it at the previous position, those after at
  /// the next one.
  void PlacePages(int current);
  void ClearPages();
  static void WireButton(Button* button, RectTransform* under, Vec2 position,
                         std::function<void()> action);

  /// Destroys the pages made ahead that no DrawSlider took.
  void DropSpares();

  RoutineId watch_ = 0;
  // Made ahead by PrepareAhead, inactive: pages, each page's items, and the count they are for.
  std::vector<Ref<GridSliderPageUI>> sparePages_;
  std::vector<std::vector<Ref<GameObject>>> spareItems_;
  int spareTotal_ = 0;
};

}  // namespace vellaby
