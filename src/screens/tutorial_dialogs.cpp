/*
 * Builds the pages of the picture books and ties the level's state to the opening and closing of
 * their dialogs. A book's Show pauses the level, opens the dialog, subscribes to the scroller and
 * then builds the pages, so a page change raised during the scroller's Init already has its
 * caption list. BookPages keeps only a pointer to the page vector, which its dialog owns and must
 * keep in place. The manual itself pauses through a timer instead.
 */
#include "screens/tutorial_dialogs.h"

#include "audio/audio_controller.h"
#include "level/level_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/grid_layout_group.h"
#include "progress/prefs.h"
#include "screens/dialog_manager.h"
#include "screens/localize.h"

namespace vellaby {
namespace {

// Does nothing where no GameManager exists, so the books also open outside a level.
void SetLevelState(GameManager::GameState s) {
  if (GameManager::HasInstance()) GameManager::Ins()->state = s;
}

std::string CaptionText(const std::string& content) {
  std::string s;
  return LocalizeBase::LookUp(content, s) ? s : content;
}

}  // namespace

// The pointer leads into items and holds only until that vector changes.
const ManualBookItem* ManualBook::GetItem(BookType type) const {
  for (const ManualBookItem& item : items)
    if (item.type == type) return &item;
  return nullptr;
}

void BookPages::DescribeParts(Fields& f) {
  f("titleText", titleText);
  f("snapScroll", snapScroll);
  f("gridRoot", gridRoot);
  f("itemUI", itemUI);
}

void BookPages::Listen(const std::vector<TutorialContent>& pages) {
  // Set even for an empty book, so that Dump reports 0 pages and not those of an earlier call.
  pages_ = &pages;
  if (pages.empty() || !snapScroll) return;
  snapScroll->onPageChanged.Add([this](int idx) { OnPageChanged(idx); });
}

void BookPages::Unlisten() {
  // Clear drops every listener of the page event, not just the one that Listen added. Without it a
  // reopened book would handle each page change twice.
  if (snapScroll) snapScroll->onPageChanged.Clear();
}

void BookPages::Build(const std::vector<TutorialContent>& pages) {
  pages_ = &pages;
  if (pages.empty() || !gridRoot || !itemUI) return;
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
    // Three pages 400 wide with a spacing of 20 give 3 * 400 + 2 * 20 = 1240. The early return for
    // an empty list keeps size() - 1 from wrapping round.
    size.x = grid->cellSize.x * static_cast<float>(pages.size()) +
             grid->spacing.x * static_cast<float>(pages.size() - 1);
    gridRoot->SetSizeDelta(size);
  }
  // Runs last, once the pages and the content's width are in place.
  if (snapScroll) snapScroll->Init();
}

// An index outside the list leaves the caption as it was, but the flip sound still plays.
void BookPages::OnPageChanged(int idx) {
  if (titleText && pages_ && idx >= 0 && idx < static_cast<int>(pages_->size()))
    titleText->SetText(CaptionText((*pages_)[static_cast<size_t>(idx)].content));
  AudioController* audio = AudioController::Ins();
  audio->PlaySound(audio->BookFlip);
}

// The keys "position" and "gliding" appear only when the scroller and its inner scroll are set.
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

void BookDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("bookType", type);  // "type" names the component in a file
  parts.DescribeParts(f);
}

void BookDialog::Show() {
  SetLevelState(GameManager::GameState::Pause);
  Dialog::Show();
  const ManualBookItem* item = ManualBook::Ins()->GetItem(type);
  if (!item) {
    // Content lists every topic a level or button opens; a missing one shows an empty book.
    Log::Error("the manual has no pages for the topic {}", EnumNames<BookType>::names[static_cast<size_t>(type)]);
    m_book = ManualBookItem{type, {}};
  } else {
    // Works on a copy, so the open book does not depend on the manual's own list.
    m_book = *item;
  }
  m_contents = m_book.contents;
  parts.Listen(m_contents);
  UpdateUI();
}

void BookDialog::Close() {
  if (!isShowing) return;  // still opening: the close is ignored, and so are its effects
  SetLevelState(GameManager::GameState::Playing);
  Dialog::Close();
}

Json BookDialog::DumpState() const {
  Json out = parts.Dump();
  out["type"] = std::string(EnumNames<BookType>::names[static_cast<size_t>(type)]);
  return out;
}

void FirstTutorialDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("gridRoot", parts.gridRoot);
  f("itemUI", parts.itemUI);
  f("titleText", parts.titleText);
  f("snapScroll", parts.snapScroll);
  f("contents", contents);
}

void FirstTutorialDialog::Show() {
  SetLevelState(GameManager::GameState::Pause);
  Dialog::Show();
  parts.Listen(contents);
  UpdateUI();
}

void FirstTutorialDialog::Close() {
  if (!isShowing) return;
  SetLevelState(GameManager::GameState::Playing);
  // Reached only by a close that takes effect, so a close ignored during opening does not mark the
  // tutorial as passed.
  Prefs::SetIsTutorialPassed(true);
  Dialog::Close();
}

Json FirstTutorialDialog::DumpState() const {
  Json out = parts.Dump();
  out["type"] = "FirstTutorial";
  return out;
}

void ManualBookDialog::Show() {
  // Reset on each opening; a flag left from the last close would keep the timer step from pausing
  // the level.
  m_closing = false;
  Dialog::Show();
  if (!DialogDB::HasInstance()) return;
  // On the long-lived manager, so the step outlives a manual hidden under a book; it pauses only
  // while this manual is still the open one, so a manual closed within the delay leaves the
  // level playing.
  Timer::Schedule(DialogDB::Ins(), 0.1f, [self = Ref<ManualBookDialog>(this)] {
    // Three cases skip the pause: the manual is gone, its close has begun, or it is hidden, for
    // instance under a book.
    if (!self || self->m_closing || !self->gameObject()->activeInHierarchy()) return;
    SetLevelState(GameManager::GameState::Pause);
  });
}

void ManualBookDialog::Close() {
  if (!isShowing) return;
  // Set before Dialog::Close, because the object may still be active when the timer fires and the
  // activity test alone would then let the pause through.
  m_closing = true;
  SetLevelState(GameManager::GameState::Playing);
  Dialog::Close();
}

void ShowBookBtn::Awake() {
  m_btn = gameObject()->GetComponent<Button>();
  if (!m_btn) return;
  // Listeners bound earlier are removed, so a press leads to ShowDialog alone.
  m_btn->onClick.RemoveAllListeners();
  m_btn->onClick.AddListener([this] { ShowDialog(); });
}

void ShowBookBtn::ShowDialog() {
  if (!DialogDB::HasInstance()) return;
  DialogDB* db = DialogDB::Ins();
  Dialog* dialog = nullptr;
  // A dialog that cannot be fetched is logged and the press has no further effect.
  try {
    dialog = db->GetDialog(DialogType::Book);
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    return;
  }
  auto* book = dynamic_cast<BookDialog*>(dialog);
  if (!book) return;
  // Must be set before the dialog is shown, because BookDialog::Show picks its pages by type.
  book->type = type;
  db->Show(book, ShowType::STACK);
}

}  // namespace vellaby
