// The level boards: how results rank, which stored entries are sound, and the board against
// firebase-server on loopback (posting only an improving best, the top ten and the player's own
// place, a better entry from another machine kept), and the player's own best when signed out.

#include "services/leaderboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/online/online_fixture.h"
#include "platform/online/realtime_database.h"
#include "progress/preferences.h"
#include "progress/theme_shop.h"
#include "services_fixture.h"

namespace vellaby::test {
namespace {

BoardEntry E(int stars, double time, int arrows, std::string uid = {}) {
  return BoardEntry{std::move(uid), "n", stars, time, arrows};
}

TEST(LeaderboardRanking, StarsThenTimeThenArrows) {
  struct Row {
    BoardEntry a, b;
    bool above;
  };
  const Row rows[] = {
      {E(3, 50, 9), E(2, 5, 1), true},    // stars first, whatever the time
      {E(2, 5, 1), E(3, 50, 9), false},
      {E(2, 10, 9), E(2, 11, 1), true},   // then less time
      {E(2, 10, 3), E(2, 10, 4), true},   // then fewer arrows
      {E(2, 10, 3), E(2, 10, 3), false},  // equal is not above
      {E(2, 99, 9), E(2, -1, -1), true},  // a known time beats an unknown one
      {E(2, -1, -1), E(2, 99, 9), false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.a.RanksAbove(r.b), r.above) << r.a.ToJson().dump() << " vs " << r.b.ToJson().dump();
}

TEST(LeaderboardRanking, UnsoundEntriesAreLeftOut) {
  const char* bad[] = {
      R"({"stars":4,"time":1,"arrows":1})",      R"({"stars":-1,"time":1,"arrows":1})",
      R"({"stars":2,"time":-3,"arrows":1})",     R"({"stars":2,"time":1e9,"arrows":1})",
      R"({"stars":2,"time":1,"arrows":-1})",     R"({"stars":2,"time":1,"arrows":100000})",
      R"({"stars":"3","time":1,"arrows":1})",    R"({"stars":2.5,"time":1,"arrows":1})",
      R"({"stars":2,"arrows":1})",               R"({"stars":2,"time":1,"arrows":1,"name":7})",
      R"([3,1,1])",                              R"("3")",
  };
  for (const char* text : bad) EXPECT_FALSE(Leaderboard::ParseEntry("u", Json::parse(text))) << text;
  auto ok = Leaderboard::ParseEntry("u", Json::parse(R"({"stars":3,"time":12.5,"arrows":4})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name, "Archer");  // a missing name shows as the default
}

TEST(LeaderboardRanking, NamesAreBoundedOnACharacterBoundary) {
  EXPECT_EQ(Leaderboard::BoundName("Ro\x01" "bin\n"), "Robin");
  // 16 two-byte letters fill the 32 bytes; the 17th does not fit and is not cut in half.
  std::string longName;
  for (int i = 0; i < 17; ++i) longName += "\xc3\xa9";
  EXPECT_EQ(Leaderboard::BoundName(longName).size(), 32u);
  EXPECT_EQ(Leaderboard::BoundName("ab\xff" "cd"), "ab");  // not UTF-8 from there on
}

TEST(LeaderboardRanking, TopTenAndTheOwnPlaceBeyondIt) {
  Json board = Json::object();
  for (int i = 0; i < 14; ++i) board["p" + std::to_string(100 + i)] = E(2, 10 + i, 5).ToJson();
  board["me"] = E(1, 3, 1).ToJson();                           // one star: last
  board["broken"] = Json{{"stars", 9}, {"time", 1}, {"arrows", 1}};  // never counted
  board["tie"] = E(2, 10, 5).ToJson();                         // ties p100: order by id
  BoardView v = Leaderboard::Rank("0_3", board.dump(), "me");
  ASSERT_EQ(v.top.size(), 10u);
  EXPECT_EQ(v.top[0].uid, "p100");
  EXPECT_EQ(v.top[1].uid, "tie");
  EXPECT_EQ(v.top[9].uid, "p108");
  EXPECT_EQ(v.ownPlace, 16);
  ASSERT_TRUE(v.own);
  EXPECT_EQ(v.own->stars, 1);
  EXPECT_EQ(Leaderboard::Rank("0_3", board.dump(), "nobody").ownPlace, 0);
  EXPECT_TRUE(Leaderboard::Rank("0_3", "not json", "me").top.empty());
}

/// The database keeps members in its own order and may send 20.0 back as 20.
nlohmann::json Unordered(const Json& j) { return nlohmann::json::parse(j.dump()); }

std::string NodeModules() {
  if (const char* dir = std::getenv("VELLABY_NODE_MODULES")) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}

class LeaderboardTest : public ServicesTest {
 protected:
  void StartDatabase() {
    if (!OnPath("node")) GTEST_SKIP() << "node is not installed: these tests need firebase-server (scripts/setup)";
    const std::string modules = NodeModules();
    ASSERT_TRUE(std::filesystem::exists(modules + "/firebase-server/package.json"))
        << "firebase-server is not installed under " << modules << "; run scripts/setup";
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "platform/online/firebase_server.js").string();
    ASSERT_TRUE(server.Start({"node", script}, {"NODE_PATH=" + modules}));
    auto line = server.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "firebase-server did not start";
    db.emplace(http, OnlineSettings::Database{"http://127.0.0.1:" + line->substr(5) + "?ns=vellaby-test"}, nullptr);
  }

  Leaderboard& Board(std::string uid = "me", std::string name = "Robin") {
    MakeGameData();
    auto* lb = Spawn("Leaderboard")->AddComponent<Leaderboard>();
    lb->account = [this, uid, name]() -> std::optional<Leaderboard::Account> {
      if (!db || uid.empty()) return std::nullopt;
      return Leaderboard::Account{&*db, uid, name};
    };
    return *lb;
  }

  Json At(const std::vector<std::string>& path) {
    std::optional<DatabaseRead> read;
    db->GetAt(path, [&](const DatabaseRead& r) { read = r; });
    EXPECT_TRUE(FramesUntil([&] { return read.has_value(); }));
    if (!read || !read->ok || !read->snapshot.Exists()) return nullptr;
    return Json::parse(read->snapshot.GetRawJsonValue());
  }
  void Put(const std::vector<std::string>& path, const Json& value) {
    std::optional<WriteOutcome> done;
    db->SetAt(path, value.dump(), [&](WriteOutcome o) { done = o; });
    ASSERT_TRUE(FramesUntil([&] { return done.has_value(); }));
    ASSERT_EQ(*done, WriteOutcome::Written);
  }
  bool Settled(Leaderboard& lb) {
    return FramesUntil([&] { return !lb.view().loading && lb.inFlight() == 0; });
  }

  ChildProcess server;
  HttpClient http{engine.mainThread()};
  std::optional<RealtimeDatabase> db;
};

TEST_F(LeaderboardTest, AWinIsPostedOnlyWhenItImproves) {
  StartDatabase();
  Leaderboard& lb = Board();
  const std::vector<std::string> mine{"leaderboards", "0_2", "me"};
  lb.Submit(0, 2, 2, 20.004, 6);
  Settled(lb);
  EXPECT_EQ(Unordered(At(mine)), Unordered(Json{{"stars", 2}, {"time", 20.0}, {"arrows", 6}, {"name", "Robin"}}));

  struct Row {
    int stars;
    double time;
    int arrows;
    bool posted;
  };
  const Row rows[] = {{1, 5, 1, false},   // fewer stars, however quick
                      {2, 20, 6, false},  // the same result
                      {2, 25, 1, false},  // slower
                      {2, 20, 5, true},   // one arrow fewer
                      {3, 40, 9, true}};  // more stars, however slow
  for (const Row& r : rows) {
    const int before = lb.postsSent();
    lb.Submit(0, 2, r.stars, r.time, r.arrows);
    Settled(lb);
    EXPECT_EQ(lb.postsSent() - before, r.posted ? 1 : 0) << r.stars << " " << r.time << " " << r.arrows;
    Json held = At(mine);
    EXPECT_EQ(held["stars"], r.posted ? r.stars : held["stars"].get<int>());
  }
  EXPECT_EQ(Unordered(At(mine)), Unordered(Json{{"stars", 3}, {"time", 40.0}, {"arrows", 9}, {"name", "Robin"}}));
}

TEST_F(LeaderboardTest, ABetterEntryFromAnotherMachineIsKept) {
  StartDatabase();
  Put({"leaderboards", "1_0", "me"}, Json{{"stars", 3}, {"time", 8.0}, {"arrows", 2}, {"name", "Robin"}});
  Leaderboard& lb = Board();
  lb.Submit(1, 0, 3, 9.0, 2);  // a best on this machine, but not on the board
  Settled(lb);
  EXPECT_EQ(lb.postsSent(), 0);
  EXPECT_EQ(At({"leaderboards", "1_0", "me"})["time"], 8.0);
}

TEST_F(LeaderboardTest, TheBoardShowsTheTopTenAndTheOwnPlace) {
  StartDatabase();
  for (int i = 0; i < 12; ++i)
    Put({"leaderboards", "0_0", "rival" + std::to_string(10 + i)},
        Json{{"stars", 3}, {"time", 5.0 + i}, {"arrows", 3}, {"name", "R" + std::to_string(i)}});
  Leaderboard& lb = Board();
  lb.Submit(0, 0, 3, 10.5, 3);  // slower than the rivals at 5 to 10 s
  Settled(lb);
  int changes = 0;
  lb.Open(0, 0, [&] { ++changes; });
  EXPECT_TRUE(lb.view().loading);
  ASSERT_TRUE(Settled(lb));
  const BoardView& v = lb.view();
  EXPECT_TRUE(v.online);
  EXPECT_EQ(changes, 2);  // the own best at once, the board when it answers
  ASSERT_EQ(v.top.size(), 10u);
  EXPECT_EQ(v.top[0].name, "R0");
  EXPECT_EQ(v.ownPlace, 7);  // after 5..10 s
  Json dump = Leaderboard::DumpMember();
  EXPECT_EQ(dump["board"], "0_0");
  EXPECT_EQ(dump["ownPlace"], 7);
  EXPECT_EQ(dump["top"][6]["own"], true);
  EXPECT_EQ(dump.dump().find("rival"), std::string::npos) << "the dump shows no account id";
}

TEST_F(LeaderboardTest, ABestWonSignedOutIsPostedWhenTheBoardIsNextRead) {
  StartDatabase();
  Leaderboard& lb = Board();
  auto signedIn = lb.account;
  lb.account = [] { return std::nullopt; };
  lb.Submit(0, 4, 2, 14.0, 5);
  EXPECT_EQ(lb.postsSent(), 0);
  lb.account = signedIn;
  lb.Open(0, 4);
  Settled(lb);
  EXPECT_EQ(lb.postsSent(), 1);
  EXPECT_EQ(At({"leaderboards", "0_4", "me"})["arrows"], 5);
}

TEST_F(LeaderboardTest, ABestThatCouldNotBeSentIsSentAfterARestart) {
  StartDatabase();
  // Signed in, but the database does not answer: the best stays pending in the store.
  RealtimeDatabase dead(http, OnlineSettings::Database{"http://127.0.0.1:1?ns=vellaby-test"}, nullptr);
  Leaderboard& first = Board();
  first.account = [&]() -> std::optional<Leaderboard::Account> { return Leaderboard::Account{&dead, "me", "Robin"}; };
  first.Submit(0, 6, 3, 11.0, 3);
  ASSERT_TRUE(Settled(first));
  EXPECT_EQ(Leaderboard::PendingBoards(), std::vector<std::string>{"0_6"});
  EXPECT_TRUE(At({"leaderboards", "0_6", "me"}).is_null());
  // The next run, with the database back: the pending best goes up once the account is ready,
  // without the board being opened, and leaves the list.
  Destroy(first.gameObject());
  Frame();
  auto* second = Spawn("Leaderboard")->AddComponent<Leaderboard>();
  second->account = [this]() -> std::optional<Leaderboard::Account> { return Leaderboard::Account{&*db, "me", "Robin"}; };
  second->PostPending();
  ASSERT_TRUE(FramesUntil([&] { return Leaderboard::PendingBoards().empty() && second->inFlight() == 0; }));
  EXPECT_EQ(second->postsSent(), 1);
  EXPECT_EQ(At({"leaderboards", "0_6", "me"})["time"], 11.0);
  second->PostPending();  // nothing is left to send
  EXPECT_EQ(second->inFlight(), 0);
}

TEST_F(LeaderboardTest, SignedOutOrUnreadTheBoardShowsTheOwnBest) {
  Leaderboard& lb = Board("");
  GameData::Ins()->UpdateLevelPref(ThemeShop::LevelId(3, 0), true, 2);  // won before the board
  lb.Open(0, 3);
  ASSERT_TRUE(lb.view().own);
  EXPECT_FALSE(lb.view().online);
  EXPECT_EQ(lb.view().own->stars, 2);
  EXPECT_EQ(lb.view().own->time, -1);

  lb.Submit(0, 3, 2, 30.0, 7);  // now with a time and a count
  lb.Open(0, 3);
  EXPECT_EQ(lb.view().own->time, 30.0);
  EXPECT_EQ(lb.view().top.size(), 1u);
  EXPECT_EQ(lb.view().ownPlace, 0);

  lb.Open(0, 5);  // never won
  EXPECT_FALSE(lb.view().own);
  EXPECT_TRUE(lb.view().top.empty());
}

TEST_F(LeaderboardTest, AFailedReadFallsBackToTheOwnBest) {
  StartDatabase();
  Leaderboard& lb = Board();
  lb.Submit(0, 1, 3, 12.0, 4);
  Settled(lb);
  server.Stop();
  lb.Open(0, 1);
  ASSERT_TRUE(FramesUntil([&] { return !lb.view().loading; }));
  EXPECT_FALSE(lb.view().online);
  ASSERT_TRUE(lb.view().own);
  EXPECT_EQ(lb.view().own->time, 12.0);
}

}  // namespace
}  // namespace vellaby::test
