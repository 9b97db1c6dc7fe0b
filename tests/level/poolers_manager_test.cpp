// Object pools: handing out free copies again, making new ones, the warnings and errors content
// authors read, and pool sets written in a scene file.
#include "level/poolers_manager.h"
#include "level_fixture.h"
#include "platform/core/world.h"

namespace vellaby::test {
namespace {

// Gives every test one manager with a single VFX set of two pools: "spark", which can make copies
// from a template, and "bare", which cannot.
class PoolsTest : public LevelTest {
 protected:
  PoolsTest() {
    prefab.path = WriteTemp("prefabs/spark.json", R"({"name": "Spark", "components": [
        {"type": "SpriteRenderer", "sprite": "sprites/level/fx/fx_hit_spark.svg"}]})");
    manager = Spawn("PoolersManager")->AddComponent<PoolersManager>();
    ObjectPooler set;
    set.id = "effects";
    set.target = PoolerTarget::VFX;
    set.categories = {{"Hits", "hits"}};
    Pool sparks;
    sparks.poolName = "Sparks";
    sparks.id = "spark";
    sparks.prefab = prefab;
    sparks.category = "hits";
    Pool bare;
    bare.id = "bare";  // no template: only what content put in it
    set.pools = {sparks, bare};
    // The set is copied into the manager, and so were the pools into the set. Later changes have
    // to go through Sparks() or objectPoolers; the locals here no longer matter.
    manager->objectPoolers.push_back(set);
  }
  Pool& Sparks() { return *manager->objectPoolers[0].FindPool("spark"); }
  // Counts log lines whose level and whole text both match, so a changed word or punctuation mark
  // in a message makes the count 0.
  int Lines(LogLevel level, const std::string& text) {
    int n = 0;
    for (const auto& l : log.Lines()) n += l.level == level && l.text == text;
    return n;
  }

  Prefab prefab;
  PoolersManager* manager = nullptr;
};

TEST_F(PoolsTest, AFreeCopyIsHandedOutAgainAndABusyPoolGrows) {
  GameObject* premade = Spawn("Spark");
  premade->SetActive(false);
  // An inactive object in the list is what the pool takes for a free copy; an active one counts as
  // busy.
  Sparks().pooledObjects.emplace_back(premade);

  // The only copy is free: it is woken where it is asked for.
  GameObject* first = manager->Spawn(PoolerTarget::VFX, "spark", {1, 2, 0}, {0, 0, 30});
  EXPECT_EQ(first, premade);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->transform().localPosition(), (Vec3{1, 2, 0}));
  EXPECT_FLOAT_EQ(first->transform().localEulerAngles().z, 30);

  // It is busy now: a new copy of the template is made and kept.
  GameObject* second = manager->Spawn(PoolerTarget::VFX, "spark", {3, 4, 0}, {0, 0, 0});
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, premade);
  EXPECT_EQ(second->name, "Spark");
  EXPECT_EQ(second->transform().position(), (Vec3{3, 4, 0}));
  // The copy made on demand joins the list behind the first one, which lets it be handed out again
  // once it is switched off.
  ASSERT_EQ(Sparks().pooledObjects.size(), 2u);
  EXPECT_EQ(Sparks().pooledObjects[1].Get(), second);

  // Its user puts it away: the next request gets it back instead of a third copy.
  second->SetActive(false);
  GameObject* third = manager->Spawn(PoolerTarget::VFX, "spark", {5, 6, 0}, {0, 0, 0});
  EXPECT_EQ(third, second);
  EXPECT_TRUE(third->activeSelf());
  EXPECT_EQ(third->transform().localPosition(), (Vec3{5, 6, 0}));
  EXPECT_EQ(Sparks().pooledObjects.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(PoolsTest, MissingSetsAndPoolsSayWhatIsMissing) {
  const std::string noSet = "Pooler for AI is Null.Please add it to Pooler Manager!.";
  const std::string noKey = "Pool key does not exist in pooler for AI";
  // No set serves AI, so the request logs both that the set is missing and that the key was not
  // found.
  EXPECT_EQ(manager->Spawn(PoolerTarget::AI, "spark", {}, {}), nullptr);
  EXPECT_EQ(Lines(LogLevel::Warning, noSet), 1);
  EXPECT_EQ(Lines(LogLevel::Warning, noKey), 1);
  EXPECT_FALSE(manager->GetPrefab(PoolerTarget::AI, "spark"));
  // GetPrefab goes through the same lookup and logs the same pair, which takes each count from 1
  // to 2.
  EXPECT_EQ(Lines(LogLevel::Warning, noSet), 2);
  EXPECT_EQ(Lines(LogLevel::Warning, noKey), 2);
  log.Clear();

  // Here a set of the right kind exists but lacks the id, so the set reports an error and the
  // manager adds its warning.
  EXPECT_EQ(manager->Spawn(PoolerTarget::VFX, "sprak", {}, {}), nullptr);
  EXPECT_EQ(Lines(LogLevel::Error,
                  "There's no pool named \"sprak\"! Check the spelling or add a new pool with that name."),
            1);
  EXPECT_EQ(Lines(LogLevel::Warning, "Pool key does not exist in pooler for VFX"), 1);
  log.Clear();

  // The pool is found, so there is no error about its name; the request fails only because no copy
  // can be had, and just the warning is left.
  EXPECT_EQ(manager->Spawn(PoolerTarget::VFX, "bare", {}, {}), nullptr)
      << "nothing free and no template to copy";
  EXPECT_EQ(Lines(LogLevel::Warning, "Pool key does not exist in pooler for VFX"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PoolsTest, TheFirstSetThatHasThePoolServesTheRequest) {
  ObjectPooler other;
  other.id = "more effects";
  other.target = PoolerTarget::VFX;
  Pool smoke;
  smoke.id = "smoke";
  smoke.prefab = prefab;
  other.pools = {smoke};
  manager->objectPoolers.push_back(other);

  GameObject* s = manager->Spawn(PoolerTarget::VFX, "smoke", {}, {});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(manager->objectPoolers[1].pools[0].pooledObjects.size(), 1u);
  // Searching goes on after a set without the pool, but that set still logs its error. The final
  // warning stays away because the second set delivers.
  EXPECT_EQ(log.Count("There's no pool named \"smoke\""), 1) << "the first set was asked first";
  EXPECT_EQ(log.Count("Pool key does not exist"), 0);
  EXPECT_EQ(manager->GetPrefab(PoolerTarget::VFX, "smoke"), prefab);
  // The label joins the pool's name with its category's name, looked up by the category id: "hits"
  // gives "Hits".
  EXPECT_EQ(manager->objectPoolers[0].GetPoolIds().at("spark"), "Sparks (Hits)");
  EXPECT_TRUE(manager->objectPoolers[1].IsPoolerExist("smoke"));
  EXPECT_FALSE(manager->objectPoolers[1].IsPoolerExist("Smoke")) << "ids compare exactly";
}

TEST_F(PoolsTest, CopiesGoUnderTheParentAndOutliveTheSceneWhenAsked) {
  GameObject* holder = Spawn("Holder");
  // Moved away from the origin so that world and local positions differ: a copy placed relative to
  // its parent would end up at x = 12, not 2.
  holder->transform().SetPosition({10, 0, 0});
  GameObject* made = manager->Spawn(PoolerTarget::VFX, "spark", {2, 1, 0}, {}, holder);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parent(), holder) << "a fresh copy is placed like a reused one";
  EXPECT_EQ(made->transform().position(), (Vec3{2, 1, 0}));

  // Takes effect for copies spawned from now on. The earlier copy is still active, so the next
  // request has to make a new one.
  manager->dontDestroyOnloadPool = true;
  GameObject* kept = manager->Spawn(PoolerTarget::VFX, "spark", {0, 0, 0}, {});
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->sceneId(), kPersistentSceneId);
  GameObject* child = manager->Spawn(PoolerTarget::VFX, "spark", {0, 0, 0}, {}, holder);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(holder->sceneId(), kPersistentSceneId) << "a parented copy cannot take its scene along";
}

TEST_F(PoolsTest, RollingBackFreesEveryCopyAndClearingForgetsThem) {
  // None of the copies is switched off in between, so each request finds the pool busy and adds
  // one.
  for (int i = 0; i < 3; ++i) manager->Spawn(PoolerTarget::VFX, "spark", {}, {});
  ASSERT_EQ(Sparks().pooledObjects.size(), 3u);
  Json dump = PoolersManager::DumpState();
  const Json& pool = dump["objectPoolers"][0]["pools"][0];
  EXPECT_EQ(pool["active"], 3);
  EXPECT_EQ(pool["free"], 0);

  manager->RollBackAllToPools();
  for (auto& o : Sparks().pooledObjects) EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(PoolersManager::DumpState()["objectPoolers"][0]["pools"][0]["free"], 3);

  // A copy that went with its scene is dropped from the pool, not handed out.
  Destroy(Sparks().pooledObjects[0].Get());
  Frame();
  // Taken before the spawn, because the spawn removes the dead first entry and moves the others
  // down: index 1 would then be another object.
  Ref<GameObject> next = Sparks().pooledObjects[1];
  EXPECT_EQ(manager->Spawn(PoolerTarget::VFX, "spark", {}, {}), next.Get());
  EXPECT_EQ(Sparks().pooledObjects.size(), 2u);

  manager->Clear(PoolerTarget::AI);
  EXPECT_EQ(Sparks().pooledObjects.size(), 2u) << "another kind's sets are left alone";
  // Clearing only empties the lists. The objects live on in the world, and the pool will not hand
  // them out again.
  manager->ClearAll();
  EXPECT_TRUE(Sparks().pooledObjects.empty());
  EXPECT_TRUE(next) << "forgotten, not destroyed";
}

TEST_F(PoolsTest, APoolSetIsWrittenInTheSceneFileWithItsKindByName) {
  const std::string scene = R"({"name": "Pools", "objects": [
    {"name": "Spare", "id": "spare", "active": false},
    {"name": "Keeper", "components": [{"type": "PoolersManager", "dontDestroyOnloadPool": false,
      "objectPoolers": [{"id": "props", "target": "COLLECTABLE",
        "categories": [{"name": "Coins", "id": "coins"}],
        "pools": [{"poolName": "Coin", "id": "coin", "pooledObjects": ["spare"],
                   "startingQuantity": 4, "category": "coins"}]}]}]}]})";
  // The fixture's own manager goes first, so that Ins() below can only be the one from the scene
  // file.
  Destroy(manager->gameObject());
  Frame();
  LoadSceneJson(scene);
  PoolersManager* fromFile = PoolersManager::Ins();
  ASSERT_EQ(fromFile->objectPoolers.size(), 1u);
  const ObjectPooler& set = fromFile->objectPoolers[0];
  EXPECT_EQ(set.target, PoolerTarget::COLLECTABLE);
  ASSERT_EQ(set.pools.size(), 1u);
  EXPECT_EQ(set.pools[0].startingQuantity, 4);
  // A startingQuantity of 4 is read but makes no copies on loading: the pool holds just the one
  // object that the file lists by its id.
  ASSERT_EQ(set.pools[0].pooledObjects.size(), 1u);
  EXPECT_EQ(set.pools[0].pooledObjects[0]->name, "Spare");
  // The listed object is inactive in the file and therefore free, so it is woken and handed out;
  // this pool has no template to copy from.
  GameObject* coin = fromFile->Spawn(PoolerTarget::COLLECTABLE, "coin", {}, {});
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->name, "Spare");
  EXPECT_TRUE(coin->activeSelf());
}

}  // namespace
}  // namespace vellaby::test
