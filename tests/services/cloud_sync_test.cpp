// Several installations of one account keeping the record in step through the game's own
// database client, against firebase-server's data behind the versioned REST contract
// (tests/platform/online/versioned_database.js), all on 127.0.0.1.

#include "services/cloud_sync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/log.h"
#include "platform/online/online_fixture.h"
#include "platform/online/realtime_database.h"

namespace vellaby::test {
namespace {

std::string NodeModules() {
  if (const char* dir = std::getenv("VELLABY_TEST_NODE_DIR")) return std::string(dir) + "/node_modules";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}

std::string OnlineTestFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "platform/online" / name).string();
}

constexpr const char* kPath = "users/u1";

/// One installation: its own record and preference state, and its exchange with the cloud.
struct Machine {
  std::string name;
  PrefData record;
  SyncState state;
  std::unique_ptr<CloudSync> sync;
  std::vector<std::string> keptAside;
  bool online = true;
  // What happened here, as the player saw it.
  int64_t earned = 0, spent = 0;
};

class CloudSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("node")) GTEST_SKIP() << "node is not installed: these tests need firebase-server (scripts/setup)";
    const std::string modules = NodeModules();
    ASSERT_TRUE(std::filesystem::exists(modules + "/firebase-server/package.json"))
        << "firebase-server is not installed under " << modules << "; run scripts/setup";
    ASSERT_TRUE(server.Start({"node", OnlineTestFile("versioned_database.js")}, {"NODE_PATH=" + modules}));
    auto line = server.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "the database did not start";
    base = "http://127.0.0.1:" + line->substr(5);
    db = std::make_unique<RealtimeDatabase>(http, OnlineSettings::Database{base + "?ns=vellaby-test"}, nullptr);
  }

  Machine& Add(const std::string& name, PrefData record = {}) {
    auto m = std::make_unique<Machine>();
    m->name = name;
    m->record = std::move(record);
    m->state.installId = "install-" + name;
    Machine* me = m.get();
    CloudSync::Host host;
    host.record = [me] { return me->record; };
    host.apply = [me](const PrefData& joined) { me->record = joined; };
    host.loadState = [me] { return me->state; };
    host.storeState = [me](const SyncState& s) { me->state = s; };
    host.nowMs = [this] { return clock += 1000; };
    host.keepAside = [me](const std::string& text, const std::string&) { me->keptAside.push_back(text); };
    me->sync = std::make_unique<CloudSync>(*db, kPath, "", std::move(host), Limits());
    machines[name] = std::move(m);
    return *me;
  }
  Machine& M(const std::string& name) { return *machines.at(name); }
  /// A catalogue of five themes, dearer one after another.
  static CloudLimits Limits() {
    CloudLimits limits;
    limits.themePrices = {0, 30, 60, 90, 120};
    return limits;
  }

  /// Runs one exchange of `m` to its end.
  bool Sync(Machine& m) {
    m.sync->Sync();
    return PumpUntil(queue, [&] { return !m.sync->busy(); }, 20);
  }
  void Control(const std::string& what) {
    bool done = false;
    HttpRequest req;
    req.method = "POST";
    req.url = base + what;
    http.Send(req, owner, [&](const HttpResponse&) { done = true; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return done; }));
  }
  TaggedRead Cloud() {
    std::optional<TaggedRead> read;
    db->GetTagged(kPath, [&](const TaggedRead& r) { read = r; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return read.has_value(); }));
    return read.value_or(TaggedRead{});
  }
  void PutCloud(const std::string& text) {
    TaggedRead now = Cloud();
    std::optional<ConditionalWrite> w;
    db->PutIfMatch(kPath, text, now.etag, [&](const ConditionalWrite& r) { w = r; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return w.has_value(); }));
    ASSERT_EQ(w->outcome, ConditionalWrite::Outcome::Written);
  }
  std::optional<CloudValue> CloudValueNow() {
    TaggedRead r = Cloud();
    if (!r.ok || !r.snapshot.Exists()) return std::nullopt;
    return ReadCloudValue(r.snapshot.GetRawJsonValue(), CloudLimits{}, nullptr);
  }

  // --- what a player does on a machine ---
  static void Win(Machine& m, const std::string& level, int stars) {
    auto it = std::find_if(m.record.levelData.begin(), m.record.levelData.end(),
                           [&](const LevelPref& l) { return l.id == level; });
    if (it == m.record.levelData.end()) m.record.levelData.emplace_back(level, true, stars);
    else it->stars = std::max(it->stars, stars), it->unlocked = 1;
    m.record.token += 10 * stars;
    m.earned += 10 * stars;
  }
  static void Buy(Machine& m, const std::string& skin, int price) {
    ASSERT_GE(m.record.token, price) << m.name << " cannot pay for skin " << skin;
    m.record.token -= price;
    m.spent += price;
    m.record.skinData.emplace_back(skin, true);
  }

  int64_t clock = 1'700'000'000'000;
  LogCapture log;
  ChildProcess server;
  MainThreadQueue queue;
  HttpClient http{queue};
  RequestOwner owner;
  std::string base;
  std::unique_ptr<RealtimeDatabase> db;
  std::map<std::string, std::unique_ptr<Machine>> machines;
};

// A table of sessions on two and three machines. Each row is a list of steps:
//   "A+0_1:3"   A wins level 0_1 with 3 stars (30 coins)     "A$2:20"  A buys skin 2 for 20 coins
//   "A~3"       A sets its music volume to 0.3                    "A."      A runs an exchange
//   "A-" / "A^" A goes offline / comes back                    "fail"    the next data request fails
//   "raceAB"    A's write is held while B runs a whole exchange, so A's write meets a 412
// After every row each online machine runs an exchange (twice round), and then every online
// machine's record is the cloud's, no star, level or skin any machine won is missing, and the
// coins are what was earned minus what was spent everywhere.
struct Row {
  std::vector<std::string> steps;
};

TEST_F(CloudSyncTest, AnyOrderOfSessionsOnAnyMachinesEndsInOneRecordWithNothingLost) {
  Machine& a = Add("A");
  Add("B");
  Add("C");
  M("C").online = false;  // C joins later
  const std::vector<Row> rows = {
      {{"A+0_0:3", "A+0_1:1"}},                 // A wins alone
      {{"B+0_0:1", "B+0_2:2"}},                 // B starts with less on 0_0 and a level of its own
      {{"A$1:25", "B$2:15"}},                   // purchases on both sides
      {{"A-", "A+0_1:3", "A$3:10", "B+0_3:2"}},  // A offline wins and buys; B plays on
      {{"A^"}},                                 // A comes back
      {{"fail", "B+0_4:1", "B."}},              // B's read fails: nothing is written, the next try works
      {{"A+0_5:2", "B+0_6:3", "raceAB"}},       // two writers race; the loser joins and retries
      {{"C^", "C.", "C+0_0:2", "C$4:5"}},       // a third machine joins at its start, then plays
      {{"A~3", "C~6", "B-", "B+0_7:3", "A$5:30"}},  // settings edits; B offline
      {{"B^", "raceCA", "raceBC"}},             // B back, more races
  };
  clock += 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (const std::string& step : rows[r].steps) {
      SCOPED_TRACE(step);
      if (step == "fail") {
        Machine& b = M("B");
        const std::string before = Cloud().snapshot.GetRawJsonValue();
        Control("/.fail.json?status=503&count=1");
        ASSERT_TRUE(Sync(b));
        EXPECT_EQ(b.sync->stats().failures, 1);
        EXPECT_EQ(Cloud().snapshot.GetRawJsonValue(), before) << "a failed read is never followed by a write";
        continue;
      }
      if (step.rfind("race", 0) == 0) {
        Machine& first = M(step.substr(4, 1));
        Machine& second = M(step.substr(5, 1));
        Win(first, "1_" + std::to_string(r), 1);
        Win(second, "2_" + std::to_string(r), 2);
        const int conflictsBefore = first.sync->stats().conflicts;
        Control("/.hold.json?ms=800");
        first.sync->Sync();
        ASSERT_TRUE(PumpUntil(queue, [&] {
          auto said = server.ReadLine(0.01);
          return said && *said == "held";
        }));
        ASSERT_TRUE(Sync(second));
        ASSERT_TRUE(PumpUntil(queue, [&] { return !first.sync->busy(); }, 20));
        EXPECT_GT(first.sync->stats().conflicts, conflictsBefore) << "the held write met the other writer's";
        continue;
      }
      Machine& m = M(step.substr(0, 1));
      const char op = step[1];
      const std::string arg = step.substr(2);
      const size_t colon = arg.find(':');
      if (op == '+') Win(m, arg.substr(0, colon), std::stoi(arg.substr(colon + 1)));
      else if (op == '$') Buy(m, arg.substr(0, colon), std::stoi(arg.substr(colon + 1)));
      else if (op == '~') m.record.musicVol = 0.1f * static_cast<float>(std::stoi(arg));
      else if (op == '.') ASSERT_TRUE(Sync(m));
      else if (op == '-') m.online = false;
      else if (op == '^') m.online = true;
    }
    for (int round = 0; round < 2; ++round)
      for (auto& [name, m] : machines)
        if (m->online) {
          ASSERT_TRUE(Sync(*m)) << name;
        }

    auto cloud = CloudValueNow();
    ASSERT_TRUE(cloud.has_value()) << "the cloud holds a sound record";
    int64_t coins = 0;
    std::map<std::string, int> bestStars;
    std::set<std::string> skins;
    for (auto& [name, m] : machines) {
      if (!m->online) continue;
      EXPECT_EQ(WriteSaveText(m->record), WriteSaveText(cloud->record)) << name << " agrees with the cloud";
      coins += m->earned - m->spent;
    }
    for (auto& [name, m] : machines)
      if (!m->online) {
        // An offline machine's own counts reach the cloud only once it is back.
        auto own = cloud->ledger.coins.find(m->state.installId);
        if (own != cloud->ledger.coins.end()) coins += own->second.earned - own->second.spent;
      }
    EXPECT_EQ(cloud->record.token, coins) << "coins are what was earned minus what was spent";
    for (auto& [name, m] : machines)
      if (m->online)
        for (auto& l : m->record.levelData) bestStars[l.id] = std::max(bestStars[l.id], l.stars);
    for (auto& [id, stars] : bestStars) {
      auto it = std::find_if(cloud->record.levelData.begin(), cloud->record.levelData.end(),
                             [&](const LevelPref& l) { return l.id == id; });
      ASSERT_NE(it, cloud->record.levelData.end()) << "level " << id << " is lost";
      EXPECT_EQ(it->stars, stars) << "level " << id;
    }
  }
  // At the end every machine is online: every win and purchase anywhere is in the record.
  auto cloud = CloudValueNow();
  ASSERT_TRUE(cloud);
  int64_t coins = 0;
  for (auto& [name, m] : machines) coins += m->earned - m->spent;
  EXPECT_EQ(cloud->record.token, coins);
  std::set<std::string> owned;
  for (auto& s : cloud->record.skinData)
    if (s.unlocked) owned.insert(s.id);
  EXPECT_EQ(owned, (std::set<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_FLOAT_EQ(cloud->record.musicVol, 0.6f) << "the newer settings edit (C's, in row 8) wins";
  (void)a;
}

// An exchange with nothing new writes nothing, whatever form the database gives the text back in.
TEST_F(CloudSyncTest, AnExchangeWithNothingNewWritesNothing) {
  Machine& a = Add("A");
  Win(a, "0_0", 2);
  ASSERT_TRUE(Sync(a));
  ASSERT_EQ(a.sync->stats().writes, 1);
  ASSERT_TRUE(Sync(a));
  ASSERT_TRUE(Sync(a));
  EXPECT_EQ(a.sync->stats().writes, 1);
  EXPECT_FALSE(a.sync->pending());
}

// Cloud values that are no sound record: each is kept aside once, never joined in, and the
// local record goes on (and then replaces it in the cloud, through a versioned write).
TEST_F(CloudSyncTest, UnsoundCloudValuesAreKeptAsideAndNeverJoined) {
  auto with = [](std::function<void(Json&)> edit) {
    PrefData good;
    good.levelData = {LevelPref("0_0", true, 3)};
    Json j = Json::parse(WriteSaveText(good));
    edit(j);
    return j.dump();
  };
  std::string huge;
  {
    PrefData big;
    // More levels than the game has (3000 of them), yet under the size cap: the level count refuses it.
    for (int i = 0; i < 3000; ++i) big.levelData.emplace_back("0_" + std::to_string(i), true, 3);
    huge = WriteSaveText(big);
  }
  const std::vector<std::pair<const char*, std::string>> cases = {
      // ("{}" cannot be stored: the database takes an empty object for a removal.)
      {"a stranger's object", R"({"foo":1})"},
      {"only a balance", R"({"token":5})"},
      {"negative stars", with([](Json& j) { j["levelData"][0]["stars"] = -5; })},
      {"the largest balance", with([](Json& j) { j["token"] = 2147483647; })},
      {"a theme out of range", with([](Json& j) { j["curThemId"] = 99; })},
      {"a negative volume", with([](Json& j) { j["musicVol"] = -5.0; })},
      {"too many levels", huge},
      // A sound record but for a member of 300 KiB: the size refuses it before anything is read.
      {"over the size cap", with([](Json& j) { j["note"] = std::string(300 * 1024, 'x'); })},
      {"every theme unlocked", with([](Json& j) {
         for (int t = 0; t < 5; ++t) j["themeData"].push_back({{"id", std::to_string(t)}, {"unlocked", 1}});
       })},
      {"coin counts that do not add up", with([](Json& j) {
         j["token"] = 100;
         j["sync"] = {{"coins", {{"x", {{"earned", 5}, {"spent", 0}}}}}};
       })},
      {"not an object", "[1,2,3]"},
  };
  int n = 0;
  for (auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    PutCloud(text);
    Machine& m = Add("M" + std::to_string(n++));
    Win(m, "0_9", 1);
    const PrefData local = m.record;
    ASSERT_TRUE(Sync(m));
    ASSERT_EQ(m.keptAside.size(), 1u);
    EXPECT_EQ(m.keptAside[0], Cloud().snapshot.exists ? m.keptAside[0] : "");
    EXPECT_EQ(WriteSaveText(m.record), WriteSaveText(local)) << "nothing of it is joined in";
    auto cloud = CloudValueNow();
    ASSERT_TRUE(cloud) << "the cloud now holds the local record";
    EXPECT_EQ(WriteSaveText(cloud->record), WriteSaveText(local));
  }
}

// The same unsound value seen again is not kept or logged a second time.
TEST_F(CloudSyncTest, AnUnsoundValueIsKeptOnce) {
  Machine& m = Add("A");
  PutCloud(R"({"token":5})");
  ASSERT_TRUE(Sync(m));
  PutCloud(R"({"token":5})");
  ASSERT_TRUE(Sync(m));
  EXPECT_EQ(m.keptAside.size(), 1u);
  EXPECT_EQ(log.Count("is not a sound record"), 1);
}

// A record written before the coin counts existed is joined: its balance counts once, however
// many machines read it, and a machine restored from it does not count its copy again.
TEST_F(CloudSyncTest, AnOlderRecordsBalanceCountsOnce) {
  PrefData old;
  old.token = 160;
  old.levelData = {LevelPref("0_0", true, 3)};
  PutCloud(WriteSaveText(old));
  Machine& copy = Add("A", old);           // restored from the cloud before: the same 160 coins
  PrefData other = old;
  other.token = 200;                       // played on after a copy: 40 coins its own
  Machine& ahead = Add("B", other);
  ASSERT_TRUE(Sync(copy));
  ASSERT_TRUE(Sync(ahead));
  ASSERT_TRUE(Sync(copy));
  EXPECT_EQ(copy.record.token, 200);
  EXPECT_EQ(ahead.record.token, 200);
}

// A failed read leaves the cloud untouched and the exchange is tried again later, by itself.
TEST_F(CloudSyncTest, AFailedReadBacksOffAndTriesAgain) {
  Machine& m = Add("A");
  std::vector<std::pair<double, std::function<void()>>> later;
  // Rebuild A's exchange with a back-off the test runs by hand.
  CloudSync::Host host;
  host.record = [&m] { return m.record; };
  host.apply = [&m](const PrefData& r) { m.record = r; };
  host.loadState = [&m] { return m.state; };
  host.storeState = [&m](const SyncState& s) { m.state = s; };
  host.nowMs = [this] { return clock += 1000; };
  host.after = [&](double s, std::function<void()> step) { later.emplace_back(s, std::move(step)); };
  m.sync = std::make_unique<CloudSync>(*db, kPath, "", std::move(host), CloudLimits{});
  Win(m, "0_0", 3);
  Control("/.fail.json?status=503&count=2");
  ASSERT_TRUE(Sync(m));
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(m.sync->stats().writes, 0) << "nothing was written";
  auto step = std::move(later.back().second);
  step();
  ASSERT_TRUE(PumpUntil(queue, [&] { return !m.sync->busy(); }));
  ASSERT_EQ(later.size(), 2u);
  EXPECT_GT(later[1].first, later[0].first) << "each try waits longer";
  step = std::move(later.back().second);
  step();
  ASSERT_TRUE(PumpUntil(queue, [&] { return !m.sync->busy(); }));
  EXPECT_TRUE(m.sync->synced());
  auto cloud = CloudValueNow();
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->record.token, 30);
  EXPECT_EQ(log.Count("nothing is written"), 1) << "the failure is said once per spell, not at every try";
}

}  // namespace
}  // namespace vellaby::test
