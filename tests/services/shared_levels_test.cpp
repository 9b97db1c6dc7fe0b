// Shared levels: only a proven level is shared, in the stored form the rules take; the newest
// come back first from firebase-server on loopback, and entries that are not sound are left out.
#include "services/shared_levels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/online/online_fixture.h"
#include "platform/online/realtime_database.h"
#include "services_fixture.h"

namespace vellaby::test {
namespace {

// Builds the smallest level these tests share. Each call returns a fresh value, so a case can
// erase or add a field without touching the others. With `stars` 0 the proof is still there but
// counts as none.
Json Proven(const std::string& name, int stars = 3) {
  return Json{{"theme", 0},
              {"level", 9},
              {"name", name},
              {"ropes", Json::array({{{"id", "girl"}, {"character", "girl"}, {"anchor", {3.0, 3.0}}, {"length", 5}}})},
              {"proof", {{"stars", stars}, {"shots", 1}, {"script", Json::array({{{"frame", 170}}})}}}};
}

TEST(SharedLevelRecord, OnlyAProvenLevelOfSoundSizeIsShared) {
  Json unproven = Proven("a");
  unproven.erase("proof");
  Json noStars = Proven("b", 0);
  Json huge = Proven("c");
  // The comment alone is kMaxText characters long, so the quotes and fields around it take the
  // level's text past the cap, whatever the other fields weigh.
  huge["comment"] = std::string(SharedLevels::kMaxText, 'x');
  struct Case {
    const char* what;
    Json level;
    std::string uid;
    bool shared;
  } cases[] = {{"proven", Proven("ok"), "u1", true},
               {"without a proof", unproven, "u1", false},
               {"a proof of no stars", noStars, "u1", false},
               {"past the size cap", huge, "u1", false},
               {"signed out", Proven("ok"), "", false},
               {"not a description", Json::array(), "u1", false}};
  // A refused case must also say why, and stops there because it has no record to read back.
  for (const Case& c : cases) {
    std::string why;
    const auto r = SharedLevels::Record(c.level, c.uid, "Robin", 1700000000000.0, &why);
    EXPECT_EQ(r.has_value(), c.shared) << c.what << ": " << why;
    if (!r) {
      EXPECT_FALSE(why.empty()) << c.what;
      continue;
    }
    // The stored form reads back as the level it came from.
    const auto back = SharedLevels::Parse("id", *r);
    ASSERT_TRUE(back) << c.what;
    // The record keeps description and proof apart, so this also checks that LevelOf puts the
    // proof back where it was.
    EXPECT_EQ(SharedLevels::LevelOf(*back).dump(), c.level.dump()) << c.what;
    EXPECT_EQ((*r)["author"], c.uid);
  }
  // The slash, dot and dollar sign go because Realtime Database keys cannot hold them, and the
  // time is written as a whole number, without exponent or fraction.
  EXPECT_EQ(SharedLevels::IdFor("a/b.c$d", 1700000000000.0), "abcd-1700000000000");
}

std::string NodeModules() {
  if (const char* dir = std::getenv("VELLABY_NODE_MODULES")) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}

class SharedLevelsTest : public ServicesTest {
 protected:
  void StartDatabase() {
    if (!OnPath("node")) GTEST_SKIP() << "node is not installed: these tests need firebase-server (scripts/setup)";
    const std::string modules = NodeModules();
    ASSERT_TRUE(std::filesystem::exists(modules + "/firebase-server/package.json"))
        << "firebase-server is not installed under " << modules << "; run scripts/setup";
    const std::string script =
        (std::filesystem::path(VELLABY_TEST_DATA).parent_path() / "platform/online/firebase_server.js").string();
    // NODE_PATH lets the script load firebase-server from a folder outside its own tree.
    ASSERT_TRUE(server.Start({"node", script}, {"NODE_PATH=" + modules}));
    auto line = server.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "firebase-server did not start";
    // The address is known only once the server has printed its port: "port 5000" loses its first
    // five characters and leaves "5000". That is why `db` is optional and filled here.
    db.emplace(http, OnlineSettings::Database{"http://127.0.0.1:" + line->substr(5) + "?ns=vellaby-test"}, nullptr);
  }
  // Members go in reverse order: the database first, then the HTTP client it was built with, then
  // the server process. Keep this order.
  ChildProcess server;
  HttpClient http{engine.mainThread()};
  std::optional<RealtimeDatabase> db;
};

TEST_F(SharedLevelsTest, SharedLevelsAreBrowsedNewestFirst) {
  StartDatabase();
  const SharedLevels::Account me{&*db, "me", "Robin"}, other{&*db, "other", "Marian"};
  struct Share {
    const SharedLevels::Account* who;
    const char* name;
    // The times differ from the order of writing: 1000, 3000, 2000 must come back as second,
    // third, first, which neither the order written nor its reverse gives.
    double time;
    bool ok;
  } shares[] = {{&me, "first", 1000, true}, {&other, "second", 3000, true}, {&me, "third", 2000, true}};
  for (const Share& s : shares) {
    std::optional<bool> ok;
    std::string id;
    // The callback writes to locals of this pass, so the wait below must come before the next one.
    // Its text is the id, or on failure what the message prints.
    SharedLevels::Share(*s.who, Proven(s.name), s.time, [&](bool k, const std::string& i) {
      ok = k;
      id = i;
    });
    ASSERT_TRUE(FramesUntil([&] { return ok.has_value(); }));
    EXPECT_EQ(*ok, s.ok) << s.name << ": " << id;
  }
  // An entry that is not one (a description that is no JSON) is left out of the list.
  std::optional<WriteOutcome> put;
  // Written straight to the database, past the checks in Share. Its time, 9000, is the latest, so
  // it would head the list if it were kept.
  db->SetAt({"shared_levels", "broken"}, Json{{"description", "{"}, {"proof", "{}"}, {"author", "x"}, {"name", "x"}, {"time", 9000}}.dump(),
            [&](WriteOutcome o) { put = o; });
  ASSERT_TRUE(FramesUntil([&] { return put.has_value(); }));

  std::optional<std::vector<SharedLevel>> got;
  SharedLevels::Browse(me, [&](bool ok, const std::vector<SharedLevel>& levels, const std::string& why) {
    EXPECT_TRUE(ok) << why;
    // Copied, since the list is read after the callback has returned.
    got = levels;
  });
  ASSERT_TRUE(FramesUntil([&] { return got.has_value(); }));
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ((*got)[0].description["name"], "second");
  EXPECT_EQ((*got)[0].author, "other");
  EXPECT_EQ((*got)[1].description["name"], "third");
  EXPECT_EQ((*got)[2].description["name"], "first");
  EXPECT_EQ((*got)[2].proof["stars"], 3);
  const Json dump = SharedLevels::DumpMember(engine);
  EXPECT_EQ(dump["browsed"].size(), 3u);
  // The last level shared, not the newest: "third" went last, by "me" at 2000, though "second" has
  // the later time.
  EXPECT_EQ(dump["lastShared"], "me-2000");

  // Signed out, nothing is read.
  std::optional<bool> signedOut;
  // No frames run before the check, so the refusal has to arrive inside the call itself.
  SharedLevels::Browse({&*db, "", ""}, [&](bool ok, const std::vector<SharedLevel>&, const std::string&) { signedOut = ok; });
  ASSERT_TRUE(signedOut.has_value());
  EXPECT_FALSE(*signedOut);
}

}  // namespace
}  // namespace vellaby::test
