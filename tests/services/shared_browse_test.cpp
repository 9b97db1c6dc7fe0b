// The player's side of sharing against firebase-server on loopback: "Share" refuses a level that
// is not proven, has the checker's problems, or a player offline or signed out, and publishes a
// proven one; "Browse" lists what was shared, newest first, with its author, theme and stars; a
// picked level is checked and proven again before "Play" is offered, and a level that does not
// pass (a forged proof of a level the checker refuses) never is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/engine_slot.h"
#include "platform/online/online_fixture.h"
#include "platform/online/realtime_database.h"
#include "screens/editor_prover.h"
#include "screens/shared_levels_panel.h"
#include "screens/workshop_levels.h"
#include "services/services_fixture.h"
#include "services/shared_levels.h"
#include "sim/level_prover.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

std::string NodeModules() {
  if (const char* dir = std::getenv("VELLABY_NODE_MODULES")) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}

// A two-rope level the workshop's own session built and proved (content/replays/editor_build_level.json).
Json ProvenLevel() {
  std::ifstream in(std::string(VELLABY_TEST_DATA) + "/levels/shared_two_ropes.json");
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

class SharedBrowseTest : public ServicesTest {
 protected:
  void SetUp() override {
    if (!OnPath("node")) GTEST_SKIP() << "node is not installed: these tests need firebase-server (scripts/setup)";
    const std::string modules = NodeModules();
    ASSERT_TRUE(fs::exists(modules + "/firebase-server/package.json"))
        << "firebase-server is not installed under " << modules << "; run scripts/setup";
    const std::string script =
        (fs::path(VELLABY_TEST_DATA).parent_path() / "platform/online/firebase_server.js").string();
    ASSERT_TRUE(server.Start({"node", script}, {"NODE_PATH=" + modules}));
    auto line = server.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "firebase-server did not start";
    db.emplace(http, OnlineSettings::Database{"http://127.0.0.1:" + line->substr(5) + "?ns=vellaby-test"}, nullptr);
    auto& door = SlotOf<SharedLevelsAccountDoor>(engine);
    door.account = [this]() -> std::optional<SharedLevels::Account> {
      if (uid.empty()) return std::nullopt;
      return SharedLevels::Account{&*db, uid, uid == "robin-1" ? "Robin" : "Marian"};
    };
    door.reachable = [this] { return online; };
    WorkshopFolder::Of(engine).dir = (fs::path(TempDir()) / "data" / "levels").string();
    InstallLevelProver(engine);
    EditorProverDoor::Of(engine).waitForResult = true;
  }
  SharedBrowser& Browser() { return SharedBrowser::Of(engine); }
  // Shares `level` and waits for the answer.
  std::string Share(const Json& level, size_t problems = 0) {
    ShareLevel(engine, level, problems);
    EXPECT_TRUE(FramesUntil([&] { return Browser().shareState != "sharing"; }));
    return Browser().shareState;
  }

  ChildProcess server;
  HttpClient http{engine.mainThread()};
  std::optional<RealtimeDatabase> db;
  std::string uid = "robin-1";
  bool online = true;
};

TEST_F(SharedBrowseTest, ShareRefusesWhatCannotBeSharedAndPublishesAProvenLevel) {
  Json unproven = ProvenLevel();
  unproven.erase("proof");
  struct Case {
    const char* what;
    Json level;
    size_t problems;
    bool online;
    std::string uid;
    const char* state;
  } cases[] = {{"not proven", unproven, 0, true, "robin-1", "refused"},
               {"the checker's problems", ProvenLevel(), 2, true, "robin-1", "refused"},
               {"offline", ProvenLevel(), 0, false, "robin-1", "refused"},
               {"signed out", ProvenLevel(), 0, true, "", "refused"},
               {"proven, online, signed in", ProvenLevel(), 0, true, "robin-1", "shared"}};
  for (const Case& c : cases) {
    online = c.online;
    uid = c.uid;
    EXPECT_EQ(Share(c.level, c.problems), c.state) << c.what << ": " << Browser().shareMessage;
    EXPECT_FALSE(Browser().shareMessage.empty()) << c.what;
  }
  EXPECT_EQ(SharedDumpMember(engine)["share"]["state"], "shared");
}

TEST_F(SharedBrowseTest, APickedLevelIsProvenAgainBeforeItPlays) {
  // Two levels shared by two players, and one whose proof is forged for a level the checker
  // refuses (a rope's anchor far outside the view).
  ASSERT_EQ(Share(ProvenLevel()), "shared");
  uid = "marian-2";
  Json other = ProvenLevel();
  other["name"] = "Second";
  ASSERT_EQ(Share(other), "shared");
  Json forged = ProvenLevel();
  forged["name"] = "Forged";
  forged["ropes"][0]["anchor"] = Json::array({40.0, 30.0});
  std::optional<WriteOutcome> put;
  db->SetAt({"shared_levels", "forged-9"}, (*SharedLevels::Record(forged, "marian-2", "Marian", 4102444800000.0)).dump(),
            [&](WriteOutcome o) { put = o; });
  ASSERT_TRUE(FramesUntil([&] { return put.has_value(); }));

  // Signed out, the panel says so and lists nothing.
  uid = "";
  OpenSharedBrowser(engine);
  EXPECT_EQ(Browser().state, "refused");
  EXPECT_TRUE(Browser().entries.empty());
  CloseSharedBrowser(engine);

  uid = "robin-1";
  OpenSharedBrowser(engine);
  ASSERT_TRUE(FramesUntil([&] { return Browser().state != "listing"; }));
  ASSERT_EQ(Browser().state, "listed") << Browser().message;
  ASSERT_EQ(Browser().entries.size(), 3u);
  EXPECT_EQ(Browser().entries[0].description["name"], "Forged") << "newest first";
  EXPECT_EQ(Browser().entries[1].description["name"], "Second");
  EXPECT_EQ(Browser().entries[1].name, "Marian") << "the author's name as the account gives it";
  Json dump = SharedDumpMember(engine);
  ASSERT_EQ(dump["entries"].size(), 3u);
  EXPECT_EQ(dump["entries"][2]["stars"], ProvenLevel()["proof"]["stars"]);
  EXPECT_EQ(dump["entries"][2]["theme"], ProvenLevel()["theme"]);
  EXPECT_EQ(dump["entries"][2]["author"], "Robin");

  // The forged one never gets to Play.
  PickSharedLevel(engine, 0);
  EXPECT_EQ(Browser().state, "rejected");
  EXPECT_NE(Browser().message.find("ropes[0]"), std::string::npos) << Browser().message;
  EXPECT_FALSE(PlaySharedLevel(engine));

  // A sound one is proven again by the solver here, and kept with that proof.
  PickSharedLevel(engine, 2);
  ASSERT_EQ(Browser().state, "ready") << Browser().message;
  EXPECT_FLOAT_EQ(SharedProgress(engine), 1.0f);
  ASSERT_TRUE(fs::is_regular_file(Browser().file));
  std::ifstream in(Browser().file);
  const Json kept = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_GE(kept["proof"]["stars"].get<int>(), 1);
  EXPECT_FALSE(kept["proof"]["script"].empty());
  EXPECT_EQ(kept["ropes"], ProvenLevel()["ropes"]);
  EXPECT_NE(fs::path(Browser().file).parent_path(), fs::path(WorkshopFolder::Of(engine).dir))
      << "someone else's level is not one of the player's";
  dump = SharedDumpMember(engine);
  EXPECT_EQ(dump["state"], "ready");
  EXPECT_EQ(dump["picked"]["id"], Browser().entries[2].id);
}

}  // namespace
}  // namespace vellaby::test
