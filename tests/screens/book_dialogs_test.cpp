// The book dialogs over a manager scene: pages made from the topic's item, the caption following
// the page, the level paused and played again, a book stacked over the manual and the manual's
// pause, and the back key.
#include "app/bare_services.h"
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "level/game_manager.h"
#include "screens/book_dialog.h"
#include "screens/manual_book.h"
#include "screens/show_book_btn.h"

namespace vellaby::test {
namespace {

// Drives the book and manual dialogs against a live level, so the tests can watch the pause state
// follow the dialogs. SetUp writes two dialog prefabs to temporary files, lists them in a DialogDB
// scene beside a one-topic ManualBook and a GameManager, and keeps pointers to the database and
// the level. A test puts the level in Playing, shows a dialog through the database, and then
// checks the level's state, the dialog stack or the caption. The checks made straight after a
// call, before a frame runs, pin down effects that must happen inside that call.
class BookDialogsTest : public DialogTest {
 protected:
  void SetUp() override {
    const std::string book = R"({"id": "dialog", "name": "Book", "components": [{"type": "Canvas"},
      {"type": "BookDialog", "titleText": "caption", "snapScroll": "pages", "gridRoot": "grid",
       "itemUI": "item"}],
      "children": [
        {"id": "pages", "name": "Pages", "components": [{"type": "RectTransform", "sizeDelta": [300, 200]},
          {"type": "ScrollRect", "content": "grid", "vertical": false},
          {"type": "SnapScrollRect", "indicatorRoot": "dots", "indicatorPb": "dot"}],
         "children": [{"id": "grid", "name": "Grid", "components": [{"type": "RectTransform"}]}]},
        {"id": "dots", "name": "Dots", "components": [{"type": "RectTransform"}]},
        {"id": "dot", "name": "Dot", "active": false, "components": [{"type": "RectTransform"},
          {"type": "Image"}, {"type": "Indicator", "imgCmp": "dot"}]},
        {"id": "item", "name": "Item", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"id": "caption", "name": "Caption", "components": [{"type": "RectTransform"},
          {"type": "Text", "text": "as laid out"}]}]})";
    // The list is indexed by the numeric value of DialogType, so the unused slots must stay as
    // JSON null to keep the two filled ones in their places. A string entry carries its own
    // quotes, because the entries are joined into the scene text as they are.
    std::vector<std::string> base(22, "null");
    base[static_cast<size_t>(DialogType::Book)] = "\"" + WriteTemp("book.json", book) + "\"";
    AnimSetup anim;
    // With 0.3 seconds each way, a test that runs 0.15 seconds after showing the manual is looking
    // at the middle of its opening.
    anim.inTime = anim.outTime = 0.3f;
    base[static_cast<size_t>(DialogType::ManualBook)] =
        "\"" + WriteTemp("manual.json", DialogPrefab("ManualBookDialog", &anim)) + "\"";
    std::string list;
    for (auto& b : base) list += (list.empty() ? "" : ", ") + b;
    LoadSceneJson(R"({"name": "Manager", "objects": [
      {"name": "DialogDB", "components": [{"type": "DialogDB", "baseDialogs": [)" + list + R"(]}]},
      {"name": "Manual", "components": [{"type": "ManualBook", "items": [
        {"type": "Bomb", "contents": [{"content": "one"}, {"content": "two"}, {"content": "three"}]}]}]},
      {"name": "Level", "components": [{"type": "GameManager"}]}]})");
    MakeBareServices(engine);  // the save data and the themes the level reads
    Frame();
    db = DialogDB::Ins();
    level = GameManager::Ins();
  }
  // The topic is set before Show, because the pages come from that topic's entry in the scene's
  // ManualBook. Bomb is the one topic SetUp provides, with three contents, hence three pages and
  // three dots.
  BookDialog* OpenBook(ShowType rule) {
    auto* book = dynamic_cast<BookDialog*>(db->GetDialog(DialogType::Book));
    book->type = BookType::Bomb;
    db->Show(book, rule);
    return book;
  }
  GameManager* level = nullptr;
};

TEST_F(BookDialogsTest, ATopicBookMakesItsPagesAndFollowsThePage) {
  level->state = GameManager::GameState::Playing;
  BookDialog* book = OpenBook(ShowType::STACK);
  // Checked before any frame runs: the pause belongs to the Show call, while the pages and dots
  // below are counted after one frame.
  EXPECT_EQ(level->state, GameManager::GameState::Pause);
  Frame();
  EXPECT_EQ(book->parts.gridRoot->gameObject()->children().size(), 3u);
  EXPECT_EQ(book->parts.snapScroll->indicators_.size(), 3u);
  EXPECT_EQ(book->parts.titleText->text(), "one");
  // Pages count from zero, so page 2 is the third content, "three". The caption is read with no
  // frame in between, so it has to change within the call.
  book->parts.snapScroll->MoveToPage(2);
  EXPECT_EQ(book->parts.titleText->text(), "three");
  Settle();
  book->Close();
  EXPECT_EQ(level->state, GameManager::GameState::Playing);
}

TEST_F(BookDialogsTest, ABookButtonInTheManualStacksTheBookAndThePauseComesBack) {
  level->state = GameManager::GameState::Playing;
  Dialog* manual = db->GetDialog(DialogType::ManualBook);
  db->Show(manual, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_EQ(level->state, GameManager::GameState::Pause) << "the manual pauses as it opens";
  RunFor(0.15);
  EXPECT_EQ(level->state, GameManager::GameState::Pause);
  Settle();
  GameObject* btnObj = Spawn("Book Button");
  btnObj->AddComponent<Button>();
  auto* btn = btnObj->AddComponent<ShowBookBtn>([](ShowBookBtn& b) { b.type = BookType::Bomb; });
  btn->btn_->onClick.Invoke();
  ASSERT_EQ(Stack(), (std::vector<DialogType>{DialogType::ManualBook, DialogType::Book}));
  // The manual keeps its place in the stack while inactive, which is what lets it come back when
  // the book closes.
  EXPECT_FALSE(Active(manual));
  Settle();
  db->current->Close();
  EXPECT_TRUE(Active(manual));
  // Closing the book alone would give Playing, as the first test shows. The state is read before a
  // frame and again after settling, so neither a late pause nor a late resume passes.
  EXPECT_EQ(level->state, GameManager::GameState::Pause) << "the manual, back, pauses again at once";
  Settle();
  EXPECT_EQ(level->state, GameManager::GameState::Pause);
}

TEST_F(BookDialogsTest, AManualClosedAtOnceLeavesTheLevelPlaying) {
  level->state = GameManager::GameState::Playing;
  auto* manual = db->GetDialog(DialogType::ManualBook);
  manual->gameObject()->GetComponent<DialogAnim>()->inTime = 0;  // showing at once, so the close is taken
  db->Show(manual, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Frame();
  manual->Close();
  RunFor(0.3);
  EXPECT_EQ(level->state, GameManager::GameState::Playing);
}

TEST_F(BookDialogsTest, TheBackKeyClosesABookAndPlays) {
  level->state = GameManager::GameState::Playing;
  OpenBook(ShowType::STACK);
  Settle();
  keys.Press(KeyCode::Escape);
  Frames(2);
  Settle();
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(level->state, GameManager::GameState::Playing);
}

}  // namespace
}  // namespace vellaby::test
