// Singletons: one registered instance, duplicates that remove themselves, scene lifetimes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/component_registry.h"
#include "progress/singleton.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Keeps the inherited Awake, so the instance outlives a change of scene and a later one removes
// itself. The value tells the two apart: 1 comes from boot.json, 2 from level.json.
class LongLived : public Singleton<LongLived> {
  VELLABY_COMPONENT(LongLived)
 public:
  int value = 0;
  void Describe(Fields& f) override { f("value", value); }
};

class SceneOnly : public Singleton<SceneOnly> {
  VELLABY_COMPONENT(SceneOnly)
 public:
  // Passing false ties the instance to its scene, so it goes when the scene is replaced and the
  // next one can register.
  void Awake() override { MakeSingleton(false); }
};

// Neither placed in a scene nor added to the registry, so looking it up finds no instance.
class Unplaced : public Singleton<Unplaced> {
  VELLABY_COMPONENT(Unplaced)
 public:
  int awakes = 0;
  void Awake() override {
    ++awakes;
    Singleton<Unplaced>::Awake();
  }
};

// Writes a build list and its two scenes under a directory named after the process id, so test
// processes running side by side don't share files. The position in "scenes" is the build index
// used below: boot is 0, level is 1. Each stream is a temporary that closes at the end of its
// statement, so the files are complete before the engine reads them.
std::string Content() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vellaby-singletons-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "build.json") << R"({"scenes": ["boot.json", "level.json"]})";
  std::ofstream(dir / "boot.json") << R"({"objects": [
      {"name": "Services", "components": [{"type": "LongLived", "value": 1}],
       "children": [{"name": "Inner"}]}]})";
  std::ofstream(dir / "level.json") << R"({"objects": [
      {"name": "Level", "components": [{"type": "SceneOnly"}]},
      {"name": "Copy", "components": [{"type": "LongLived", "value": 2}]}]})";
  return dir.string();
}

class SingletonTest : public HeadlessTest {
 protected:
  // Content() is evaluated before the base constructor runs, so the directory is filled when the
  // engine receives it. The component types are registered here because the scenes name them by
  // text.
  SingletonTest() : HeadlessTest(Content()) {
    engine.registry().Add<LongLived>();
    engine.registry().Add<SceneOnly>();
    engine.scenes().LoadBuildList();
  }
};

TEST_F(SingletonTest, ALongLivedOneSurvivesAndItsLaterCopiesRemoveThemselves) {
  engine.scenes().LoadSceneNow(0);
  LongLived* first = LongLived::Ins();
  EXPECT_EQ(first->value, 1);
  engine.scenes().LoadSceneNow(1);
  // The copy wakes during the load; the frame gives its removal time to finish before the world is
  // searched.
  Frame();
  EXPECT_EQ(LongLived::Ins(), first);
  EXPECT_EQ(engine.world().Find("Copy"), nullptr) << "the copy destroyed its whole object";
  EXPECT_EQ(FindObjectsOfType<LongLived>().size(), 1u);
  EXPECT_NE(engine.world().Find("Inner"), nullptr) << "the persistent flag sits on the topmost object";
}

TEST_F(SingletonTest, ReplayingALevelLeavesExactlyTheNewSceneInstance) {
  engine.scenes().LoadSceneNow(1);
  Frame();
  SceneOnly* old = SceneOnly::Ins();
  // The raw pointer dangles once the old scene is gone, so only the Ref may be asked afterwards
  // whether the object still lives.
  Ref<SceneOnly> oldRef(old);
  engine.scenes().LoadScene(1);
  Frame();
  EXPECT_FALSE(oldRef);
  SceneOnly* now = SceneOnly::Ins();
  EXPECT_NE(now, nullptr);
  EXPECT_EQ(FindObjectsOfType<SceneOnly>().size(), 1u);
  EXPECT_EQ(now->gameObject()->sceneId(), engine.scenes().GetActiveScene()->id);
}

TEST_F(SingletonTest, NothingIsMadeOnReadAndOnlyRegisteredInstancesAreFound) {
  EXPECT_EQ(Unplaced::Find(), nullptr);
  EXPECT_EQ(engine.world().Find("Unplaced"), nullptr) << "asking made nothing";
  // An instance that never woke (its object inactive) never registered, so it is not found.
  GameObject* asleep = Spawn("Asleep");
  // Must come before AddComponent: on an active object the component would wake and register at
  // once, as "Live" does below.
  asleep->SetActive(false);
  asleep->AddComponent<SceneOnly>();
  EXPECT_EQ(SceneOnly::Find(), nullptr);
  auto* live = Spawn("Live")->AddComponent<SceneOnly>();
  EXPECT_EQ(SceneOnly::Find(), live);
  EXPECT_EQ(SceneOnly::Ins(), live);
  // A death test runs the statement in a child process, so the abort doesn't end this run.
  EXPECT_DEATH(Unplaced::Ins(), "no Unplaced in this game");
}

TEST_F(SingletonTest, TheContextDestroysItsServicesLastMadeFirst) {
  std::vector<std::string> gone;
  struct Watch : Component {
    VELLABY_COMPONENT(Watch)
   public:
    // OnDestroy writes through this pointer, so it has to be set before anything destroys the
    // component.
    std::vector<std::string>* out = nullptr;
    void OnDestroy() override { out->push_back(gameObject()->name); }
  };
  // Three services of three types, registered in this order.
  const std::pair<const char*, std::type_index> made[] = {
      {"First", typeid(LongLived)}, {"Second", typeid(SceneOnly)}, {"Third", typeid(Unplaced)}};
  for (const auto& [name, type] : made) {
    auto* w = Spawn(name)->AddComponent<Watch>();
    w->out = &gone;
    ASSERT_TRUE(GameContext::Current().Register(type, w));
  }
  // The types are only the keys here. Names() reports what the registered components call
  // themselves, hence "Watch" three times.
  EXPECT_EQ(GameContext::Current().Names(), (std::vector<std::string>{"Watch", "Watch", "Watch"}));
  GameContext::Current().DestroyAll();
  EXPECT_EQ(gone, (std::vector<std::string>{"Third", "Second", "First"}));
  EXPECT_TRUE(GameContext::Current().Names().empty());
}

}  // namespace
}  // namespace vellaby::test
