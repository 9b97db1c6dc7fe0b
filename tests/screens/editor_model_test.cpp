// The editor's level model: every edit is one step to undo and redo, the stack holds well over a
// hundred of them, an edit drops the proof of the level it changes, and the edits keep the
// description within what a level file may hold.
#include <gtest/gtest.h>

#include "level/level_description.h"
#include "screens/editor_model.h"

namespace vellaby::test {
namespace {

// Drives an EditorModel through its edits and compares the JSON document and the undo and redo
// depths with what each edit should leave. The three palette items give the tests a rope, a wall
// and a bird prop; Place hands back an optional object handle that the later calls take. Each test
// builds its own model, so no state passes between them.
const PaletteItem kGirl{"rope", "", "girl", "editor_rope_girl"};
const PaletteItem kWall{"wall", "", "", "editor_wall"};
const PaletteItem kBird{"prop", "prefabs/level/bird.json", "", "editor_prop_bird"};

EditorModel Empty() { return EditorModel(EditorModel::EmptyLevel(0, "Test", "Tester")); }

TEST(EditorModelTest, UndoAndRedoWalkEveryEditBackAndForth) {
  EditorModel m = Empty();
  const Json start = m.doc();
  auto rope = m.Place(kGirl, {1.1f, 3.1f});
  ASSERT_TRUE(rope);
  EXPECT_EQ(m.PositionOf(*rope), Vec2(1.0f, 3.0f)) << "on the grid";
  const Json placed = m.doc();
  ASSERT_TRUE(m.Move(*rope, {2, 2}));
  ASSERT_TRUE(m.SetLength(*rope, 9));
  EXPECT_FALSE(m.Move(*rope, {2, 2})) << "an edit that changes nothing is not a step";
  EXPECT_EQ(m.undoDepth(), 3u);
  ASSERT_TRUE(m.Undo());
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.doc(), placed);
  // Redo brings back only the move, the older of the two undone steps, so the length stays at the
  // 6 the rope was placed with, not 9.
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(m.PositionOf(*rope), Vec2(2, 2));
  EXPECT_EQ(m.LengthOf(*rope), 6) << "the length came back with its undo";
  ASSERT_TRUE(m.Undo());
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.doc(), start);
  EXPECT_FALSE(m.Undo());
  // A new edit after undoing forgets what could have been redone.
  m.Place(kWall, {0, -4});
  EXPECT_EQ(m.redoDepth(), 0u);
}

TEST(EditorModelTest, TheStackHoldsItsStepsAndDropsTheOldest) {
  EditorModel m = Empty();
  auto rope = m.Place(kGirl, {0, 3});
  ASSERT_TRUE(rope);
  const size_t edits = EditorModel::kMaxUndo + 50;
  // i % 2 + 1 switches x between 1 and 2, so no move repeats the last; a move to the same spot
  // returns false and would fail the assertion.
  for (size_t i = 0; i < edits; ++i) ASSERT_TRUE(m.Move(*rope, {static_cast<float>(i % 2) + 1, 3}));
  EXPECT_EQ(m.undoDepth(), EditorModel::kMaxUndo);
  EXPECT_GE(EditorModel::kMaxUndo, 100u);
  size_t undone = 0;
  while (m.Undo()) ++undone;
  // The placing and kMaxUndo + 50 moves make kMaxUndo + 51 steps, so the oldest 51 are gone: the
  // placing and the moves for i = 0 to 49.
  EXPECT_EQ(undone, EditorModel::kMaxUndo);
  EXPECT_TRUE(m.Exists(*rope)) << "the oldest steps, the placing among them, are kept as they stand";
}

TEST(EditorModelTest, AnEditDropsTheProofAndItsUndoBringsItBack) {
  EditorModel m = Empty();
  auto rope = m.Place(kGirl, {0, 3});
  m.SetProof({{"stars", 3}, {"shots", 1}, {"script", Json::array()}});
  m.SetName("Renamed");
  EXPECT_TRUE(m.doc().contains("proof")) << "a new name is the same level";
  ASSERT_TRUE(m.Move(*rope, {1, 3}));
  EXPECT_FALSE(m.doc().contains("proof"));
  ASSERT_TRUE(m.Undo());
  EXPECT_TRUE(m.doc().contains("proof"));
}

TEST(EditorModelTest, EditsKeepTheLevelReadable) {
  EditorModel m = Empty();
  auto girl = m.Place(kGirl, {1, 3});
  auto wall = m.Place(kWall, {-2, -4.2f});
  auto bird = m.Place(kBird, {3, 2});
  ASSERT_TRUE(girl && wall && bird);
  auto copy = m.Duplicate(*girl);
  ASSERT_TRUE(copy);
  EXPECT_NE(m.doc()["ropes"][0]["id"], m.doc()["ropes"][1]["id"]) << "a copy gets an id of its own";
  struct Case {
    EditorObject o;
    int asked, kept;
  };
  // SetLength brings a length outside the range to the nearest limit instead of refusing it, so 0
  // pieces becomes 1.
  for (Case c : {Case{*girl, 0, 1}, Case{*girl, 99, kMaxRopePieces}, Case{*wall, 100, kMaxWallBricks}}) {
    m.SetLength(c.o, c.asked);
    EXPECT_EQ(m.LengthOf(c.o), c.kept) << c.o.Name() << " asked " << c.asked;
  }
  EXPECT_FALSE(m.Rotate(*wall, 15)) << "walls stand upright";
  ASSERT_TRUE(m.Rotate(*bird, -15));
  EXPECT_EQ(m.doc()["props"][0]["rotation"], 345);
  ASSERT_TRUE(m.SetPatrolPoint(*bird, 1, {6, 2}));
  EXPECT_EQ(*m.PatrolPoint(*bird, 1), Vec2(6, 2));
  // The point is stored relative to the bird: world (6, 2) less the bird's (3, 2) gives (3, 0),
  // and the rotation of 345 does not turn it.
  EXPECT_EQ(m.doc()["props"][0]["overrides"]["pos2"]["position"], Json::array({3.0, 0.0})) << "kept beside the bird";
  m.Move(*girl, {500, -500});
  EXPECT_EQ(m.PositionOf(*girl), Vec2(static_cast<float>(kMaxLevelCoordinate), static_cast<float>(-kMaxLevelCoordinate)));
  EXPECT_FALSE(m.Delete({"archer", 0})) << "a level always has its archer";
  ASSERT_TRUE(m.Delete(*wall));
  // What the edits made reads as a level.
  EXPECT_NO_THROW(ReadLevelDescJson(m.doc(), "edited.json"));
}

TEST(EditorModelTest, PickFindsTheNearestAndSnapCanBeTurnedOff) {
  EditorModel m = Empty();
  auto a = m.Place(kGirl, {0, 3});
  auto b = m.Place(kGirl, {2, 3});
  // The point is about 0.22 from b's anchor and 1.8 from a's, so only b is within 0.6.
  EXPECT_EQ(m.Pick({1.8f, 3.1f}, 0.6), b);
  EXPECT_EQ(m.Pick({0.1f, 3}, 0.6), a);
  EXPECT_FALSE(m.Pick({-5, 0}, 0.6));
  m.snap = false;
  m.Move(*a, {0.33f, 3.07f});
  EXPECT_EQ(m.PositionOf(*a), Vec2(0.33f, 3.07f));
}

}  // namespace
}  // namespace vellaby::test
