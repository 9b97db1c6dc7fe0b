#include "screens/grid_slider_dialog.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "screens/grid_slider_page_ui.h"
#include "screens/grid_slider_ui.h"

namespace vellaby {

namespace {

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
  if (m_isInited) StartPageWatch();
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
  if (!isOverride && m_isInited) return;
  if (totalItem < 1 || itemsPerPage <= 0) return;
  if (!page) Log::Error("GridSliderDialog on '{}': no page template; no items are made", gameObject()->name);
  if (!gridItem) Log::Error("GridSliderDialog on '{}': no item template", gameObject()->name);
  ClearPages();
  m_totalPage = (totalItem + itemsPerPage - 1) / itemsPerPage;
  GameObject* holder = mask ? mask->gameObject() : main ? main->gameObject() : gameObject();
  for (int p = 0; p < m_totalPage && page; ++p) {
    GridSliderPageUI* pg = Instantiate(page.Get(), holder);
    if (!pg) break;
    pg->gameObject()->SetActive(true);
    pg->transform().SetLocalPosition({0, 0, 0});
    pg->transform().SetLocalScale({1, 1, 1});
    if (auto* rt = pg->gameObject()->GetComponent<RectTransform>()) rt->SetAnchoredPosition(m_viewPosition);
    m_pagesOnScene.emplace_back(pg);
    GridLayoutGroup* grid = pg->pageContent.Get();
    if (grid) configs.ApplyTo(*grid);
    const int end = std::min((p + 1) * itemsPerPage, totalItem);
    for (int i = p * itemsPerPage; i < end && gridItem && grid; ++i) {
      GameObject* item = Instantiate(gridItem.Get(), grid->gameObject());
      if (!item) continue;
      item->SetActive(true);
      item->transform().SetLocalPosition({0, 0, 0});
      item->transform().SetLocalScale({1, 1, 1});
      m_itemsOnScene.emplace_back(item);
      ItemHandle(item, i);
    }
  }
  m_isInited = true;
  StartPageWatch();
}

void GridSliderDialog::ClearPages() {
  for (const auto& p : m_pagesOnScene)
    if (p) {
      p->gameObject()->SetActive(false);
      Destroy(p->gameObject());
    }
  m_pagesOnScene.clear();
  m_itemsOnScene.clear();
  m_readyToMove = false;
  m_pageMoving = m_nextBtnPressed = m_prevBtnPressed = false;
  m_curPageIndex = 0;
}

void GridSliderDialog::StartPageWatch() {
  StopPageWatch();
  if (gameObject()->activeInHierarchy()) m_watch = StartRoutine(PageWatch());
}

void GridSliderDialog::StopPageWatch() {
  if (m_watch) StopRoutine(m_watch);
  m_watch = 0;
}

Routine GridSliderDialog::PageWatch() {
  for (;;) {
    if (!m_readyToMove) LayOut();
    if (m_readyToMove) StepSlide();
    co_await WaitRealSeconds(kWatchStep);
  }
}

bool GridSliderDialog::LayOut() {
  if (m_pagesOnScene.empty() || !m_pagesOnScene.front()) return false;
  GridSliderPageUI* first = m_pagesOnScene.front().Get();
  first->Measure();
  if (!(first->with > 0)) return false;
  RectOffset pad;
  if (GridLayoutGroup* g = first->pageContent.Get()) pad = g->padding;
  const float gap = static_cast<float>(pad.left) + kPageGap + static_cast<float>(pad.right);
  m_nextPagePosition = {gap + first->with, 0};
  m_prevPagePosition = -m_nextPagePosition;

  const float tall = first->height + static_cast<float>(pad.vertical());
  if (RectTransform* m = mask.Get()) {
    m->SetSizeWithCurrentAnchors(0, first->with);
    m->SetSizeWithCurrentAnchors(1, tall);
  }
  if (RectTransform* m = main.Get()) {
    m->SetSizeWithCurrentAnchors(0, first->with + static_cast<float>(pad.horizontal()));
    m->SetSizeWithCurrentAnchors(1, tall);
  }

  Ref<GridSliderDialog> self(this);
  if (m_totalPage < 2) {
    if (nextPageBtn) nextPageBtn->gameObject()->SetActive(false);
    if (prevPageBtn) prevPageBtn->gameObject()->SetActive(false);
  } else {
    WireButton(nextPageBtn.Get(), main.Get(), m_nextPagePosition * 0.5f, [self] {
      if (self) self->NextPage();
    });
    WireButton(prevPageBtn.Get(), main.Get(), m_prevPagePosition * 0.5f, [self] {
      if (self) self->PrevPage();
    });
  }
  WireButton(closeBtn.Get(), main.Get(), {-15, -15}, [self] {
    if (self) self->Close();
  });

  // A last page with fewer items keeps the shape of a full one.
  if (m_pagesOnScene.size() > 1)
    if (GridSliderPageUI* last = m_pagesOnScene.back().Get())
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
  PlacePages(m_curPageIndex);
  m_readyToMove = true;
  return true;
}

void GridSliderDialog::WireButton(Button* button, RectTransform* under, Vec2 position,
                                  std::function<void()> action) {
  if (!button) return;
  GameObject* obj = button->gameObject();
  if (under) obj->SetParent(under->gameObject(), false);
  obj->transform().SetLocalScale({1, 1, 1});
  if (auto* rt = obj->GetComponent<RectTransform>()) rt->SetAnchoredPosition(position);
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}

void GridSliderDialog::NextPage() {
  if (IsSliding() || m_totalPage < 2) return;
  m_nextBtnPressed = true;
  m_curPageIndex = (m_curPageIndex + 1) % m_totalPage;
}

void GridSliderDialog::PrevPage() {
  if (IsSliding() || m_totalPage < 2) return;
  m_prevBtnPressed = true;
  m_curPageIndex = (m_curPageIndex - 1 + m_totalPage) % m_totalPage;
}

void GridSliderDialog::StepSlide() {
  if (!m_nextBtnPressed && !m_prevBtnPressed) return;
  const int n = static_cast<int>(m_pagesOnScene.size());
  if (m_curPageIndex >= n) {
    m_pageMoving = m_nextBtnPressed = m_prevBtnPressed = false;
    return;
  }
  const bool forward = m_nextBtnPressed;
  const int leaving = forward ? (m_curPageIndex - 1 + n) % n : (m_curPageIndex + 1) % n;
  RectTransform* in = RectOf(m_pagesOnScene[static_cast<size_t>(m_curPageIndex)]);
  RectTransform* out = RectOf(m_pagesOnScene[static_cast<size_t>(leaving)]);
  const Vec2 from = forward ? m_nextPagePosition : m_prevPagePosition;
  const Vec2 away = forward ? m_prevPagePosition : m_nextPagePosition;
  if (!m_pageMoving) {
    if (out) out->SetAnchoredPosition(m_viewPosition);
    if (in) in->SetAnchoredPosition(from);
    m_pageMoving = true;
  }
  const float step = kSlideSpeed * Time::unscaledDeltaTime();
  if (out) out->SetAnchoredPosition(MoveTowards(out->anchoredPosition(), away, step));
  if (in) in->SetAnchoredPosition(MoveTowards(in->anchoredPosition(), m_viewPosition, step));
  if (!in || Vec2::Distance(in->anchoredPosition(), m_viewPosition) < 0.1f) {
    if (in) in->SetAnchoredPosition(m_viewPosition);
    m_pageMoving = m_nextBtnPressed = m_prevBtnPressed = false;
  }
}

void GridSliderDialog::SetPage(int p) {
  m_curPageIndex = std::clamp(p, 0, std::max(0, m_totalPage - 1));
  m_pageMoving = m_nextBtnPressed = m_prevBtnPressed = false;
  if (m_readyToMove) PlacePages(m_curPageIndex);
}

void GridSliderDialog::PlacePages(int current) {
  for (size_t i = 0; i < m_pagesOnScene.size(); ++i) {
    RectTransform* rt = RectOf(m_pagesOnScene[i]);
    if (!rt) continue;
    const int idx = static_cast<int>(i);
    rt->SetAnchoredPosition(idx == current ? m_viewPosition
                            : idx < current ? m_prevPagePosition
                                            : m_nextPagePosition);
  }
}

}  // namespace vellaby
