// The plain preference store keeps what was set, across reopening and after damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/pref_store.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

using PrefStoreTest = HeadlessTest;

TEST_F(PrefStoreTest, ValuesSurviveReopeningWithTheirKinds) {
  std::string path = TempDir() + "/prefs.db";
  {
    auto store = PrefStore::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("coins", 120);
    store->SetFloat("volume", 0.35f);
    store->SetString("game_data", std::string("{\"a\":1}\n\xc3\xa9", 10));
    store->SetString("gone", "x");
    store->DeleteKey("gone");
    store->SetInt("coins", 125);  // overwrite
    // No Save(): every set is already written.
  }
  auto store = PrefStore::Open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("coins"), 125);
  EXPECT_EQ(store->GetFloat("volume"), 0.35f);
  EXPECT_EQ(store->GetString("game_data"), std::string("{\"a\":1}\n\xc3\xa9", 10));
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"coins", "game_data", "volume"}));
  // Another kind or a missing key reads as the default.
  EXPECT_EQ(store->GetInt("volume", -1), -1);
  EXPECT_EQ(store->GetString("coins", "d"), "d");
  EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
  store->DeleteAll();
  EXPECT_TRUE(store->Keys().empty());
}

TEST_F(PrefStoreTest, ADamagedFileIsKeptAsideNotLost) {
  std::string path = TempDir() + "/prefs.db";
  std::ofstream(path) << "this is not a database, but somebody's progress might be in it";
  std::string error;
  auto store = PrefStore::Open(path, &error);
  ASSERT_TRUE(store);
  EXPECT_NE(error.find("could not be read"), std::string::npos);
  int kept = 0;
  for (auto& e : fs::directory_iterator(TempDir()))
    kept += e.path().filename().string().find("prefs.db.broken-") == 0;
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(store->SetInt("fresh", 1));
}

TEST_F(PrefStoreTest, GameCodeReadsTheEnginesStore) {
  auto store = PrefStore::Open(TempDir() + "/p.db");
  engine.SetPrefs(store.get());
  PlayerPrefs::SetString("k", "v");
  EXPECT_EQ(store->GetString("k"), "v");
  engine.SetPrefs(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("k")) << "without a store, a private one in memory";
}

}  // namespace
}  // namespace vellaby::test
