// Content that still names a component type by the name it had before a rename.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/component_registry.h"
#include "platform/core/content_error.h"
#include "platform/core/fields.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Registers a component type together with a former name for it, then loads scenes that use the
// old spelling as a component's type and as an override's key. The tests look at the fields that
// arrive on the component and at the warnings in the log, and check that a name registered neither
// way still throws.
struct Lantern : Component {
  VELLABY_COMPONENT(Lantern)
 public:
  float glow = 1;
  void Describe(Fields& f) override { f("glow", glow); }
};

class FormerNamesTest : public HeadlessTest {
 protected:
  FormerNamesTest() {
    engine.registry().Add<Lantern>();
    engine.registry().AddFormerName("Lantren", "Lantern");
    // The prefab uses only the current name, so a warning in the override test can come only from
    // the scene's own keys.
    post_ = WriteTemp("post.json", R"({"name": "Post", "components": [{"type": "Lantern"}],
      "children": [{"name": "Wick", "components": [{"type": "Lantern"}]}]})");
  }
  std::string post_;
  // Counts over the whole log, which is not cleared between loads, so a second file in the same
  // test brings the count to 2.
  int Warnings() const { return log.Count("component type \"Lantren\" is now \"Lantern\""); }
};

TEST_F(FormerNamesTest, AFormerNameLoadsAsTheNewTypeAndWarnsOncePerFileWithTheLine) {
  // The first mention is on line 3; the second object must not warn again.
  LoadSceneJson(R"({"objects": [
    {"name": "Gate",
     "components": [{"type": "Lantren", "glow": 2}]},
    {"name": "Yard", "components": [{"type": "Lantren"}]}
  ]})");
  GameObject* gate = engine.world().Find("Gate");
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(gate->GetComponent<Lantern>(), nullptr);
  EXPECT_EQ(gate->GetComponent<Lantern>()->glow, 2) << "the fields are read as the new type's";
  EXPECT_NE(engine.world().Find("Yard")->GetComponent<Lantern>(), nullptr);
  EXPECT_EQ(Warnings(), 1);
  EXPECT_TRUE(log.Contains(
      ".json: line 3: component type \"Lantren\" is now \"Lantern\"; the old name is read for one "
      "more release"))
      << (log.Lines().empty() ? std::string("no log") : log.Lines().back().text);

  LoadSceneJson(R"({"objects": [{"name": "Other", "components": [{"type": "Lantren"}]}]})");
  EXPECT_EQ(Warnings(), 2) << "another file is another warning";
}

TEST_F(FormerNamesTest, AnOverrideKeyedByAFormerNameReachesTheNewType) {
  // The raw string is closed and reopened to splice in the prefab's path. A plain key reaches the
  // component on the prefab's root, and "Wick:" before the type reaches the child of that name.
  LoadSceneJson(R"({"objects": [
    {"prefab": ")" + post_ + R"(", "overrides": {"Lantren": {"glow": 5}, "Wick:Lantren": {"glow": 6}}}
  ]})");
  GameObject* post = engine.world().Find("Post");
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->GetComponent<Lantern>()->glow, 5);
  EXPECT_EQ(post->transform().Find("Wick")->gameObject().GetComponent<Lantern>()->glow, 6);
  // Two keys use the old name, but they are in one file, so there is one warning.
  EXPECT_EQ(Warnings(), 1);
  EXPECT_TRUE(log.Contains(": line 2: component type \"Lantren\""));
}

TEST_F(FormerNamesTest, ANameThatIsNeitherCurrentNorFormerIsStillAnError) {
  try {
    // One letter short of both the current and the former name, so a near match must not be
    // accepted.
    LoadSceneJson(R"({"objects": [{"name": "Gate", "components": [{"type": "Lantrn"}]}]})");
    ADD_FAILURE() << "an unknown type loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown component type 'Lantrn'"), std::string::npos) << e.what();
  }
  // The throw must not leave a half-loaded object in the world.
  EXPECT_EQ(engine.world().Find("Gate"), nullptr);
  EXPECT_EQ(log.Count("is now"), 0);
}

}  // namespace
}  // namespace vellaby::test
