/*
 * Builds pages of items and slides between them. Awake takes the parts from GridSliderUI,
 * DrawSlider makes the pages, and PageWatch then does the moving: it tries LayOut until that sets
 * readyToMove_, and calls StepSlide from then on. NextPage and PrevPage only change curPageIndex_
 * and raise a flag for the next watch step to read. PrepareAhead can leave spare copies for
 * DrawSlider to take over. A rebuild clears readyToMove_, so the new pages are laid out afresh.
 */
#include "screens/grid_slider_dialog.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "screens/grid_slider_page_ui.h"
#include "screens/grid_slider_ui.h"

namespace vellaby {

namespace {

// Goes at most maxStep towards `to` without overshooting: from 0 to 100 with a step of 30 the
// factor is 0.3, giving 30, and from 90 it lands on 100. The zero test keeps the division defined.
Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep) {
  const Vec2 d = to - from;
  const float len = d.Length();
  if (len <= maxStep || len == 0) return to;
  return from + d * (maxStep / len);
}

RectTransform* RectOf(const Ref<GridSliderPageUI>& p) {
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void GridSliderDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("itemsPerPage", itemsPerPage);
  f("gridItem", gridItem);
}

// The parts are copied once, so everything that reads these members has to come after this.
// Without a GridSliderUI they stay empty.
void GridSliderDialog::Awake() {
  Dialog::Awake();
  if (auto* ui = gameObject()->GetComponent<GridSliderUI>()) {
    configs = ui->configs;
    page = ui->page;
    main = ui->main;
    mask = ui->mask;
    nextPageBtn = ui->nextPageBtn;
    prevPageBtn = ui->prevPageBtn;
    closeBtn = ui->closeBtn;
  } else {
    Log::Error("GridSliderDialog on '{}': there is no GridSliderUI beside it", gameObject()->name);
  }
}

void GridSliderDialog::Show() {
  Dialog::Show();
  // Before the first DrawSlider there are no pages to watch; DrawSlider starts the watch itself.
  if (isInited_) StartPageWatch();
}

void GridSliderDialog::Close() {
  // A close ignored during the in-animation must not leave an open dialog whose pages never move.
  if (IsShowing()) StopPageWatch();
  Dialog::Close();
}

void GridSliderDialog::Hide() {
  StopPageWatch();
  Dialog::Hide();
}

void GridSliderDialog::ItemHandle(GameObject*, int) {}

void GridSliderDialog::DrawSlider(int totalItem, bool isOverride) {
  // A repeated call without isOverride keeps the pages, the items and the current page.
  if (!isOverride && isInited_) return;
  if (totalItem < 1 || itemsPerPage <= 0) return;
  if (!page) Log::Error("GridSliderDialog on '{}': no page template; no items are made", gameObject()->name);
  if (!gridItem) Log::Error("GridSliderDialog on '{}': no item template", gameObject()->name);
  ClearPages();
  // Rounds up: 7 items at 3 per page give (7 + 2) / 3 = 3 pages.
  totalPage_ = (totalItem + itemsPerPage - 1) / itemsPerPage;
  GameObject* holder = mask ? mask->gameObject() : main ? main->gameObject() : gameObject();
  // Spares are used only if made for this same count and complete; otherwise new copies are made
  // and DropSpares removes the spares.
  const bool spares = spareTotal_ == totalItem && sparePages_.size() == static_cast<size_t>(totalPage_);
  for (int p = 0; p < totalPage_ && page; ++p) {
    const size_t sp = static_cast<size_t>(p);
    GridSliderPageUI* pg = spares ? sparePages_[sp].Get() : nullptr;
    // A taken spare is cleared from the list, or DropSpares below would destroy a page now in use.
    if (!pg) pg = Instantiate(page.Get(), holder);
    else sparePages_[sp].Reset();
    if (!pg) break;
    pg->gameObject()->SetActive(true);
    pg->transform().SetLocalPosition({0, 0, 0});
    pg->transform().SetLocalScale({1, 1, 1});
    // All pages start at the view position; LayOut spreads them once the page width is known.
    if (auto* rt = pg->gameObject()->GetComponent<RectTransform>()) rt->SetAnchoredPosition(viewPosition_);
    pagesOnScene_.emplace_back(pg);
    GridLayoutGroup* grid = pg->pageContent.Get();
    if (grid) configs.ApplyTo(*grid);
    // With 7 items at 3 per page, the last page (p = 2) runs from 6 to min(9, 7) = 7 and so holds
    // one item.
    const int end = std::min((p + 1) * itemsPerPage, totalItem);
    for (int i = p * itemsPerPage; i < end && gridItem && grid; ++i) {
      const size_t k = static_cast<size_t>(i - p * itemsPerPage);
      GameObject* item = spares && sp < spareItems_.size() && k < spareItems_[sp].size()
                             ? spareItems_[sp][k].Get()
                             : nullptr;
      // A spare that is gone or no longer sits under this page's grid is replaced by a fresh copy.
      if (!item || item->parent() != grid->gameObject())
        item = Instantiate(gridItem.Get(), grid->gameObject());
      if (!item) continue;
      item->SetActive(true);
      item->transform().SetLocalPosition({0, 0, 0});
      item->transform().SetLocalScale({1, 1, 1});
      itemsOnScene_.emplace_back(item);
      ItemHandle(item, i);
    }
  }
  DropSpares();
  isInited_ = true;
  StartPageWatch();
}

// Reads the parts straight from GridSliderUI because this dialog's own members are still empty.
// The copies are not placed or passed to ItemHandle here; DrawSlider does both when it takes them.
// Spares already waiting are not added to.
bool GridSliderDialog::PrepareAhead() {
  const int total = ItemsAhead();
  auto* ui = gameObject()->GetComponent<GridSliderUI>();  // Awake has not run: its parts are there
  if (total < 1 || itemsPerPage <= 0 || !ui || !ui->page || !gridItem || !sparePages_.empty())
    return false;
  GameObject* holder = ui->mask ? ui->mask->gameObject() : ui->main ? ui->main->gameObject() : gameObject();
  const int pages = (total + itemsPerPage - 1) / itemsPerPage;
  for (int p = 0; p < pages; ++p) {
    GridSliderPageUI* pg = Instantiate(ui->page.Get(), holder);
    // Stopping early leaves fewer pages than the count needs, which DrawSlider's size test
    // notices.
    if (!pg) break;
    sparePages_.emplace_back(pg);
    // One item list is added per page, so both vectors share the page index.
    spareItems_.emplace_back();
    GridLayoutGroup* grid = pg->pageContent.Get();
    const int end = std::min((p + 1) * itemsPerPage, total);
    for (int i = p * itemsPerPage; i < end && grid; ++i)
      if (GameObject* item = Instantiate(gridItem.Get(), grid->gameObject()))
        spareItems_.back().emplace_back(item);
  }
  spareTotal_ = total;
  return false;
}

// Pages that DrawSlider took were cleared from the list and survive. Items need no destroying of
// their own, as they were made under their page's grid.
void GridSliderDialog::DropSpares() {
  for (const auto& p : sparePages_)
    if (p) Destroy(p->gameObject());
  sparePages_.clear();
  spareItems_.clear();
  spareTotal_ = 0;
}

void GridSliderDialog::ClearPages() {
  for (const auto& p : pagesOnScene_)
    if (p) {
      p->gameObject()->SetActive(false);
      Destroy(p->gameObject());
    }
  pagesOnScene_.clear();
  itemsOnScene_.clear();
  // Makes the watch run LayOut again for the next set of pages.
  readyToMove_ = false;
  pageMoving_ = nextBtnPressed_ = prevBtnPressed_ = false;
  curPageIndex_ = 0;
}

void GridSliderDialog::StartPageWatch() {
  // Stopping first keeps a single watch running, since two would move a slide twice per step.
  StopPageWatch();
  if (gameObject()->activeInHierarchy()) watch_ = StartRoutine(PageWatch());
}

void GridSliderDialog::StopPageWatch() {
  if (watch_) StopRoutine(watch_);
  watch_ = 0;
}

Routine GridSliderDialog::PageWatch() {
  for (;;) {
    // Both calls can act in the same pass: a layout that succeeds lets a waiting slide begin at
    // once.
    if (!readyToMove_) LayOut();
    if (readyToMove_) StepSlide();
    co_await WaitRealSeconds(kWatchStep);
  }
}

bool GridSliderDialog::LayOut() {
  if (pagesOnScene_.empty() || !pagesOnScene_.front()) return false;
  GridSliderPageUI* first = pagesOnScene_.front().Get();
  first->Measure();
  // The first page has no width yet, so the watch tries again on its next step.
  if (!(first->with > 0)) return false;
  RectOffset pad;
  if (GridLayoutGroup* g = first->pageContent.Get()) pad = g->padding;
  // With a page 600 wide and padding of 10 on each side, the gap is 10 + 150 + 10 = 170, so the
  // next page waits at x = 770 and the previous one at -770.
  const float gap = static_cast<float>(pad.left) + kPageGap + static_cast<float>(pad.right);
  nextPagePosition_ = {gap + first->with, 0};
  prevPagePosition_ = -nextPagePosition_;

  const float tall = first->height + static_cast<float>(pad.vertical());
  if (RectTransform* m = mask.Get()) {
    m->SetSizeWithCurrentAnchors(0, first->with);
    m->SetSizeWithCurrentAnchors(1, tall);
  }
  if (RectTransform* m = main.Get()) {
    m->SetSizeWithCurrentAnchors(0, first->with + static_cast<float>(pad.horizontal()));
    m->SetSizeWithCurrentAnchors(1, tall);
  }

  // The click handlers test this reference, so a click that outlives the dialog does nothing.
  Ref<GridSliderDialog> self(this);
  if (totalPage_ < 2) {
    if (nextPageBtn) nextPageBtn->gameObject()->SetActive(false);
    if (prevPageBtn) prevPageBtn->gameObject()->SetActive(false);
  } else {
    // Half the page distance puts the button midway between two pages: x = 385 when the next page
    // is at 770.
    WireButton(nextPageBtn.Get(), main.Get(), nextPagePosition_ * 0.5f, [self] {
      if (self) self->NextPage();
    });
    WireButton(prevPageBtn.Get(), main.Get(), prevPagePosition_ * 0.5f, [self] {
      if (self) self->PrevPage();
    });
  }
  WireButton(closeBtn.Get(), main.Get(), {-15, -15}, [self] {
    if (self) self->Close();
  });

  // A last page with fewer items keeps the shape of a full one.
  if (pagesOnScene_.size() > 1)
    if (GridSliderPageUI* last = pagesOnScene_.back().Get())
      if (GridLayoutGroup* g = last->pageContent.Get()) {
        g->SetEnabled(false);
        if (auto* rt = g->gameObject()->GetComponent<RectTransform>())
          if (GridLayoutGroup* fg = first->pageContent.Get())
            if (auto* frt = fg->gameObject()->GetComponent<RectTransform>()) {
              rt->SetSizeWithCurrentAnchors(0, frt->size().x);
              rt->SetSizeWithCurrentAnchors(1, frt->size().y);
            }
      }
  // A page asked for before the layout (SetPage) is honoured now.
  PlacePages(curPageIndex_);
  readyToMove_ = true;
  return true;
}

void GridSliderDialog::WireButton(Button* button, RectTransform* under, Vec2 position,
                                  std::function<void()> action) {
  if (!button) return;
  GameObject* obj = button->gameObject();
  if (under) obj->SetParent(under->gameObject(), false);
  obj->transform().SetLocalScale({1, 1, 1});
  if (auto* rt = obj->GetComponent<RectTransform>()) rt->SetAnchoredPosition(position);
  // LayOut runs again after a rebuild; without this, one click would run the action twice.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}

void GridSliderDialog::NextPage() {
  if (IsSliding() || totalPage_ < 2) return;
  nextBtnPressed_ = true;
  // Wraps round: with 3 pages, index 2 goes to (2 + 1) % 3 = 0.
  curPageIndex_ = (curPageIndex_ + 1) % totalPage_;
}

void GridSliderDialog::PrevPage() {
  if (IsSliding() || totalPage_ < 2) return;
  prevBtnPressed_ = true;
  // Adding totalPage_ keeps the value from going negative: with 3 pages, index 0 goes to (0 - 1 +
  // 3) % 3 = 2.
  curPageIndex_ = (curPageIndex_ - 1 + totalPage_) % totalPage_;
}

void GridSliderDialog::StepSlide() {
  if (!nextBtnPressed_ && !prevBtnPressed_) return;
  const int n = static_cast<int>(pagesOnScene_.size());
  // Fewer pages than totalPage_ may exist if a copy failed. The test also keeps n above zero for
  // the remainders below.
  if (curPageIndex_ >= n) {
    pageMoving_ = nextBtnPressed_ = prevBtnPressed_ = false;
    return;
  }
  const bool forward = nextBtnPressed_;
  // curPageIndex_ already names the arriving page, so the leaving one is a step back against the
  // direction: going forward to 0 of 3 pages, it is (0 - 1 + 3) % 3 = 2.
  const int leaving = forward ? (curPageIndex_ - 1 + n) % n : (curPageIndex_ + 1) % n;
  RectTransform* in = RectOf(pagesOnScene_[static_cast<size_t>(curPageIndex_)]);
  RectTransform* out = RectOf(pagesOnScene_[static_cast<size_t>(leaving)]);
  const Vec2 from = forward ? nextPagePosition_ : prevPagePosition_;
  const Vec2 away = forward ? prevPagePosition_ : nextPagePosition_;
  // Runs once per slide. The arriving page may stand on the wrong side, as when page 0 follows the
  // last page or when there are only two pages.
  if (!pageMoving_) {
    if (out) out->SetAnchoredPosition(viewPosition_);
    if (in) in->SetAnchoredPosition(from);
    pageMoving_ = true;
  }
  const float step = kSlideSpeed * Time::unscaledDeltaTime();
  if (out) out->SetAnchoredPosition(MoveTowards(out->anchoredPosition(), away, step));
  if (in) in->SetAnchoredPosition(MoveTowards(in->anchoredPosition(), viewPosition_, step));
  // The arriving page decides the end. A missing one ends the slide too, or IsSliding would stay
  // true and block both buttons.
  if (!in || Vec2::Distance(in->anchoredPosition(), viewPosition_) < 0.1f) {
    if (in) in->SetAnchoredPosition(viewPosition_);
    pageMoving_ = nextBtnPressed_ = prevBtnPressed_ = false;
  }
}

// Call it after DrawSlider, which resets the index to 0. Out-of-range values are clamped, so 9
// with 3 pages gives 2, and a running slide is dropped. Before the layout only the index is kept.
void GridSliderDialog::SetPage(int p) {
  curPageIndex_ = std::clamp(p, 0, std::max(0, totalPage_ - 1));
  pageMoving_ = nextBtnPressed_ = prevBtnPressed_ = false;
  if (readyToMove_) PlacePages(curPageIndex_);
}

void GridSliderDialog::PlacePages(int current) {
  for (size_t i = 0; i < pagesOnScene_.size(); ++i) {
    RectTransform* rt = RectOf(pagesOnScene_[i]);
    if (!rt) continue;
    const int idx = static_cast<int>(i);
    rt->SetAnchoredPosition(idx == current ? viewPosition_
                            : idx < current ? prevPagePosition_
                                            : nextPagePosition_);
  }
}

}  // namespace vellaby
