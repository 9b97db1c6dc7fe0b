/*
 * Turns a list of tutorial pages into a row of image copies under the grid and keeps the title
 * text in step with the page scrolled to. Listen and Build each store a pointer to the caller's
 * vector, not a copy, and OnPageChanged and Dump read through it later, so the vector must outlive
 * that use.
 */
#include "screens/book_pages.h"

#include "audio/audio_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/grid_layout_group.h"
#include "screens/localize_base.h"
#include "screens/tutorial_content.h"

namespace vellaby {

namespace {

// When the lookup finds nothing, the content string itself becomes the caption.
std::string CaptionText(const std::string& content) {
  std::string s;
  return LocalizeBase::LookUp(content, s) ? s : content;
}

}  // namespace

void BookPages::DescribeParts(Fields& f) {
  f("titleText", titleText);
  f("snapScroll", snapScroll);
  f("gridRoot", gridRoot);
  f("itemUI", itemUI);
}

void BookPages::Listen(const std::vector<TutorialContent>& pages) {
  pages_ = &pages;
  if (pages.empty() || !snapScroll) return;
  // The listener captures a plain this, so Unlisten must run before this object goes away while
  // the scroller lives on.
  snapScroll->onPageChanged.Add([this](int idx) { OnPageChanged(idx); });
}

void BookPages::Unlisten() {
  if (snapScroll) snapScroll->onPageChanged.Clear();
}

void BookPages::Build(const std::vector<TutorialContent>& pages) {
  pages_ = &pages;
  if (pages.empty() || !gridRoot || !itemUI) return;
  // Copies from an earlier Build are removed, so building again does not lengthen the row.
  for (GameObject* ch : gridRoot->gameObject()->children()) Destroy(ch);
  for (const TutorialContent& page : pages) {
    GameObject* copy = Instantiate(itemUI->gameObject(), gridRoot->gameObject());
    if (!copy) continue;
    copy->SetActive(true);
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalScale({1, 1, 1});
    copy->transform().SetLocalEulerAngles({0, 0, 0});
    if (auto* img = copy->GetComponent<Image>()) img->sprite = page.pic;
  }
  // The content is as wide as its row of pages, so that each page has its own scroll position.
  if (auto* grid = gridRoot->gameObject()->GetComponent<GridLayoutGroup>()) {
    Vec2 size = gridRoot->sizeDelta();
    // Three pages with cells 400 wide and spacing 20 give 3 * 400 + 2 * 20 = 1240. The empty check
    // at the top keeps size() - 1 from wrapping round.
    size.x = grid->cellSize.x * static_cast<float>(pages.size()) +
             grid->spacing.x * static_cast<float>(pages.size() - 1);
    gridRoot->SetSizeDelta(size);
  }
  if (snapScroll) snapScroll->Init();
}

void BookPages::OnPageChanged(int idx) {
  // An index out of range leaves the caption as it was, but the flip sound below still plays.
  if (titleText && pages_ && idx >= 0 && idx < static_cast<int>(pages_->size()))
    titleText->SetText(CaptionText((*pages_)[static_cast<size_t>(idx)].content));
  AudioController* audio = AudioController::Ins();
  audio->PlaySound(audio->BookFlip);
}

Json BookPages::Dump() const {
  Json out = Json::object();
  out["page"] = snapScroll ? snapScroll->index : 0;
  out["pages"] = pages_ ? pages_->size() : 0;
  out["caption"] = titleText ? titleText->text() : "";
  if (snapScroll && snapScroll->scroll) {
    out["position"] = snapScroll->scroll->horizontalNormalizedPosition();
    out["gliding"] = snapScroll->lerp;
  }
  return out;
}

}  // namespace vellaby
