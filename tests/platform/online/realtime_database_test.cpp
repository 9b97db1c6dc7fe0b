#include "platform/online/realtime_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "online_fixture.h"
#include "platform/core/log.h"
#include "platform/online/firebase_auth.h"
#include "platform/online/reply_json.h"

namespace vellaby::test {
namespace {

/// Where scripts/setup installs the npm packages the tests run.
std::string NodeModules() {
  // The variable names the directory that holds node_modules, not node_modules itself.
  if (const char* dir = std::getenv("VELLABY_TEST_NODE_DIR")) return std::string(dir) + "/node_modules";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}

/// firebase-server, an independent implementation of the database's REST interface, on a free
/// loopback port for the length of one test.
class FirebaseServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing node skips the test, while a missing package below fails it: once Node is there,
    // the rest of the setup is expected too.
    if (!OnPath("node")) GTEST_SKIP() << "node is not installed: the database tests need firebase-server "
                                         "(scripts/setup installs Node and the npm packages)";
    std::string modules = NodeModules();
    ASSERT_TRUE(std::filesystem::exists(modules + "/firebase-server/package.json"))
        << "firebase-server is not installed under " << modules << "; run scripts/setup";
    // The script is found beside this source file through __FILE__, so the source tree must still
    // be in place when the tests run. NODE_PATH is what lets it load packages installed elsewhere.
    std::string script = (std::filesystem::path(__FILE__).parent_path() / "firebase_server.js").string();
    ASSERT_TRUE(server.Start({"node", script}, {"NODE_PATH=" + modules}));
    // The child's first line has the form "port 40123". Waiting for it tells the test that the
    // server is up, and substr(5) keeps the number for the URL.
    auto line = server.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "firebase-server did not start";
    url = "http://127.0.0.1:" + line->substr(5) + "?ns=vellaby-test";
  }

  RealtimeDatabase Database() { return RealtimeDatabase(http, {url}, nullptr); }

  // Turns the asynchronous read into a blocking one by pumping the queue until the callback has
  // filled the local. If that doesn't happen in time, the test is marked failed and a default
  // DatabaseRead comes back, so that callers never dereference an empty optional.
  DatabaseRead Read(RealtimeDatabase& db, const std::string& key) {
    std::optional<DatabaseRead> read;
    db.GetValue(key, [&](const DatabaseRead& r) { read = r; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return read.has_value(); }));
    return read.value_or(DatabaseRead{});
  }

  // Member order matters here: log comes first so that it still captures while the others are torn
  // down, and queue precedes http, which is built on it.
  LogCapture log;
  ChildProcess server;
  MainThreadQueue queue;
  HttpClient http{queue};
  std::string url;
};

TEST_F(FirebaseServerTest, AMissingValueReadsAsNoRecord) {
  auto db = Database();
  DatabaseRead read = Read(db, "game_datag123");
  // Absence is a successful read, not an error: ok holds, the snapshot is empty and no warning is
  // logged.
  EXPECT_TRUE(read.ok) << read.error;
  EXPECT_FALSE(read.snapshot.Exists());
  EXPECT_EQ(read.snapshot.GetRawJsonValue(), "");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(FirebaseServerTest, AWrittenRecordReadsBackAsTheSameJson) {
  auto db = Database();
  // "nested" holds nothing but a null. Once that is dropped the object is empty and vanishes as
  // well, which is why the expected record below has no "nested" at all.
  std::string record = R"({"coins":120,"curLevel":3,"name":"Ünïcode ✓","skins":[0,2],"nested":{"a":null}})";
  std::optional<WriteOutcome> outcome;
  db.SetRawJsonValue("game_datag123", record, [&](WriteOutcome o) { outcome = o; });
  // The write counts as pending as soon as the call returns, before the queue is pumped.
  EXPECT_EQ(db.PendingWrites(), 1u);
  ASSERT_TRUE(PumpUntil(queue, [&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, WriteOutcome::Written);
  EXPECT_EQ(db.PendingWrites(), 0u);
  DatabaseRead read = Read(db, "game_datag123");
  ASSERT_TRUE(read.ok) << read.error;
  ASSERT_TRUE(read.snapshot.Exists());
  // The database drops null members, as the real one does.
  EXPECT_EQ(*ParseReplyJson(read.snapshot.GetRawJsonValue()),
            *ParseReplyJson(R"({"coins":120,"curLevel":3,"name":"Ünïcode ✓","skins":[0,2]})"));
  // A single top-level key: the record is not a child of a "game_data" node.
  EXPECT_FALSE(Read(db, "game_data").snapshot.Exists());
}

TEST_F(FirebaseServerTest, TheNewestOfManyQuickSavesIsWhatTheDatabaseKeeps) {
  auto db = Database();
  int superseded = 0, written = 0;
  for (int i = 1; i <= 30; ++i)
    db.SetRawJsonValue("game_datag123", "{\"save\":" + std::to_string(i) + "}", [&](WriteOutcome o) {
      // Adding the comparison counts 1 for a match and 0 otherwise, so each callback raises at
      // most one of the two counters.
      superseded += o == WriteOutcome::Superseded;
      written += o == WriteOutcome::Written;
    });
  // One on the wire, only the newest waiting behind it.
  EXPECT_EQ(db.PendingWrites(), 2u);
  ASSERT_TRUE(PumpUntil(queue, [&] { return db.PendingWrites() == 0; }));
  // Runs callbacks that may still be queued when the pending count reaches zero, so that the two
  // totals are complete.
  queue.Drain();
  // Save 1 goes out at once. Saves 2 to 29 are each replaced by their successor while waiting,
  // which makes 28 superseded, and save 30 follows when 1 is done: 2 written, 30 outcomes in all.
  EXPECT_EQ(written, 2);
  EXPECT_EQ(superseded, 28);
  EXPECT_EQ(Read(db, "game_datag123").snapshot.GetRawJsonValue(), "{\"save\":30}");
}

TEST_F(FirebaseServerTest, WritesToDifferentKeysDoNotWaitForEachOther) {
  auto db = Database();
  // The callback is optional; completion is seen through PendingWrites instead. A bare number is a
  // complete JSON value and may be a whole record.
  db.SetRawJsonValue("game_dataA", "1");
  db.SetRawJsonValue("game_dataB", "2");
  EXPECT_EQ(db.PendingWrites(), 2u);
  ASSERT_TRUE(PumpUntil(queue, [&] { return db.PendingWrites() == 0; }));
  EXPECT_EQ(Read(db, "game_dataA").snapshot.GetRawJsonValue(), "1");
  EXPECT_EQ(Read(db, "game_dataB").snapshot.GetRawJsonValue(), "2");
}

// --- what is refused before anything is sent: a local server counts what reaches it ---

class RefusedBeforeSending : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(RefusedBeforeSending, KeyIsRefusedWithOneLineAndNothingSent) {
  LogCapture log;
  LocalServer server;
  // A request that did get through would be answered normally and show up in Requests(), instead
  // of leaving the test to time out.
  server.Answer([](const httplib::Request&, httplib::Response& res) { res.set_content("null", "application/json"); });
  server.Start();
  MainThreadQueue queue;
  HttpClient http(queue);
  RealtimeDatabase db(http, {server.url()}, nullptr);
  auto [key, why] = GetParam();
  std::optional<WriteOutcome> wrote;
  std::optional<DatabaseRead> read;
  db.SetRawJsonValue(key, "{\"coins\":1}", [&](WriteOutcome o) { wrote = o; });
  db.GetValue(key, [&](const DatabaseRead& r) { read = r; });
  // A refused write never enters the pending count, yet its callback still has to arrive, as the
  // pump below requires.
  EXPECT_EQ(db.PendingWrites(), 0u);
  ASSERT_TRUE(PumpUntil(queue, [&] { return wrote && read; }));
  EXPECT_EQ(*wrote, WriteOutcome::Refused);
  EXPECT_FALSE(read->ok);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);  // one for the write, one for the read
  EXPECT_EQ(log.Count("the key is not a valid database key (" + why + ")"), 2);
  std::string reason;
  // The static check must give the same reason as the log line, so callers can test a key
  // beforehand and get the same verdict.
  EXPECT_FALSE(RealtimeDatabase::IsValidKey(key, &reason));
  EXPECT_EQ(reason, why);
}

// Each pair is a key and the reason expected for it. The key with the embedded zero passes its
// length, 9 + 1 + 1 = 11, because a plain literal would end at the zero and leave a valid key. The
// last one is 9 + 760 = 769 bytes, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedBeforeSending,
    ::testing::Values(std::pair<std::string, std::string>{"game_datag.1", "it contains \".\""},
                      std::pair<std::string, std::string>{"game_data$1", "it contains \"$\""},
                      std::pair<std::string, std::string>{"game_data#1", "it contains \"#\""},
                      std::pair<std::string, std::string>{"game_data[1", "it contains \"[\""},
                      std::pair<std::string, std::string>{"game_data]1", "it contains \"]\""},
                      std::pair<std::string, std::string>{"game_data/g123", "it contains \"/\""},
                      std::pair<std::string, std::string>{std::string("game_data\n1"), "it contains a control character"},
                      std::pair<std::string, std::string>{std::string("game_data\x7f"), "it contains a control character"},
                      std::pair<std::string, std::string>{std::string("game_data\0x", 11), "it contains a control character"},
                      std::pair<std::string, std::string>{"", "it is empty"},
                      std::pair<std::string, std::string>{"game_data" + std::string(760, 'g'), "it is longer than 768 bytes"}));

TEST(RealtimeDatabaseKeys, IdsThatAreFineAsKeys) {
  // The second key is 9 + 759 = 768 bytes, exactly the limit. The third has characters that are
  // special in a URL but allowed in a key; they are a matter for escaping, not for refusal.
  for (const std::string& key : std::vector<std::string>{"game_datag123", "game_data" + std::string(759, 'g'), std::string("game_dataÜser id+%&?=")})
    EXPECT_TRUE(RealtimeDatabase::IsValidKey(key)) << key;
}

TEST(RealtimeDatabaseWrites, AValueThatIsNotJsonIsNotSent) {
  LogCapture log;
  LocalServer server;
  server.Answer([](const httplib::Request&, httplib::Response& res) { res.set_content("null", "application/json"); });
  server.Start();
  MainThreadQueue queue;
  HttpClient http(queue);
  RealtimeDatabase db(http, {server.url()}, nullptr);
  std::optional<WriteOutcome> wrote;
  // The object breaks off after the colon, so the value has to be parsed locally to be turned down
  // before any request.
  db.SetRawJsonValue("game_datag123", "{\"coins\":", [&](WriteOutcome o) { wrote = o; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return wrote.has_value(); }));
  EXPECT_EQ(*wrote, WriteOutcome::Refused);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(log.Count("the value to write is not valid JSON"), 1);
}

// Order on the wire: while a write is out, the newer ones wait and only the newest goes next.
TEST(RealtimeDatabaseWrites, OneWriteAtATimePerKeyAndOnlyTheNewestWaits) {
  LogCapture log;
  LocalServer server;
  // onTheWire counts the handlers running now and most keeps the highest count seen. They are
  // atomic because handlers run on the server's threads.
  std::atomic<int> onTheWire{0}, most{0};
  server.Answer([&](const httplib::Request&, httplib::Response& res) {
    most = std::max(most.load(), ++onTheWire);
    // Holds the reply back so that a second write sent too early would overlap this one and raise
    // most to 2.
    server.Wait(0.1);
    --onTheWire;
    res.status = 204;
  });
  server.Start();
  MainThreadQueue queue;
  HttpClient http(queue);
  RealtimeDatabase db(http, {server.url()}, nullptr);
  db.SetRawJsonValue("game_datag1", "1");
  db.SetRawJsonValue("game_datag1", "2");
  db.SetRawJsonValue("game_datag1", "3");
  ASSERT_TRUE(PumpUntil(queue, [&] { return db.PendingWrites() == 0; }));
  db.SetRawJsonValue("game_datag1", "4");
  ASSERT_TRUE(PumpUntil(queue, [&] { return db.PendingWrites() == 0; }));
  auto seen = server.Requests();
  // Value 2 is replaced by 3 while 1 is out, so it never reaches the server. Value 4 is written
  // when the key is idle again and goes straight out.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].body, "1");
  EXPECT_EQ(seen[1].body, "3");
  EXPECT_EQ(seen[2].body, "4");
  EXPECT_EQ(most.load(), 1);
  for (auto& r : seen) {
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.path, "/game_datag1.json");
    EXPECT_EQ(r.Param("print"), "silent");
  }
}

// A write whose token must be refreshed first still goes out before a newer one.
TEST(RealtimeDatabaseWrites, CarryTheFreshIdTokenAndKeepTheirOrderAcrossARefresh) {
  LogCapture log;
  LocalServer server;
  int refreshes = 0;
  server.server().Post("/v1/accounts:signInWithIdp", [&](const httplib::Request& req, httplib::Response& res) {
    server.Record(req);
    res.set_content(Json{{"localId", "u1"}, {"idToken", IdTokenFor("id-1")}, {"refreshToken", "r-1"}, {"expiresIn", "3600"}}.dump(),
                    "application/json");
  });
  server.server().Post("/v1/token", [&](const httplib::Request& req, httplib::Response& res) {
    server.Record(req);
    ++refreshes;
    res.set_content(Json{{"id_token", IdTokenFor("id-2")}, {"refresh_token", "r-2"}, {"expires_in", "3600"}, {"user_id", "u1"}}.dump(),
                    "application/json");
  });
  server.server().Put(".*", [&](const httplib::Request& req, httplib::Response& res) {
    server.Record(req);
    res.status = 204;
  });
  server.Start();
  MainThreadQueue queue;
  HttpClient http(queue);
  double now = 1000;
  OnlineSettings::Auth settings;
  settings.apiKey = "key";
  settings.identityToolkitUrl = server.url() + "/v1";
  settings.secureTokenUrl = server.url() + "/v1";
  FirebaseAuth auth(http, settings, [&] { return now; });
  bool signedIn = false;
  auth.SignInWithCredential(IdpCredential::Google("google-id"), [&](const AuthResult& r) { signedIn = r.ok(); });
  ASSERT_TRUE(PumpUntil(queue, [&] { return signedIn; }));
  RealtimeDatabase db(http, {server.url()}, &auth);
  db.SetRawJsonValue("game_datau1", "1");
  ASSERT_TRUE(PumpUntil(queue, [&] { return db.PendingWrites() == 0; }));
  now += 3500;  // within the refresh margin of the hour's end
  db.SetRawJsonValue("game_datau1", "2");
  db.SetRawJsonValue("game_datau1", "3");
  ASSERT_TRUE(PumpUntil(queue, [&] { return db.PendingWrites() == 0; }));
  EXPECT_EQ(refreshes, 1);
  std::vector<std::pair<std::string, std::string>> puts;
  for (auto& r : server.Requests())
    if (r.method == "PUT") puts.emplace_back(r.body, r.Param("auth"));
  ASSERT_EQ(puts.size(), 3u);
  EXPECT_EQ(puts[0], (std::pair<std::string, std::string>{"1", IdTokenFor("id-1")}));
  EXPECT_EQ(puts[1], (std::pair<std::string, std::string>{"2", IdTokenFor("id-2")}));
  EXPECT_EQ(puts[2], (std::pair<std::string, std::string>{"3", IdTokenFor("id-2")}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST(RealtimeDatabaseWrites, WithoutADatabaseNothingIsSentAndItIsSaidOnce) {
  LogCapture log;
  MainThreadQueue queue;
  HttpClient http(queue);
  RealtimeDatabase db(http, {""}, nullptr);
  std::vector<WriteOutcome> outcomes;
  std::optional<DatabaseRead> read;
  for (int i = 0; i < 3; ++i) db.SetRawJsonValue("game_datag123", "{}", [&](WriteOutcome o) { outcomes.push_back(o); });
  db.GetValue("game_datag123", [&](const DatabaseRead& r) { read = r; });
  // Three writes and a read each get their callback although nothing is sent, so a caller waiting
  // for an outcome isn't left hanging. The four refusals share one log line, unlike bad keys,
  // which are logged per call.
  ASSERT_TRUE(PumpUntil(queue, [&] { return outcomes.size() == 3 && read; }));
  EXPECT_EQ(outcomes, std::vector<WriteOutcome>(3, WriteOutcome::Refused));
  EXPECT_FALSE(read->ok);
  EXPECT_EQ(http.InFlight(), 0u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(RealtimeDatabaseUrls, TheEmulatorFormNamesTheDatabaseAndTheHostedFormDoesNot) {
  MainThreadQueue queue;
  HttpClient http(queue);
  RealtimeDatabase hosted(http, {"https://vellaby-default-rtdb.firebaseio.com/"}, nullptr);
  EXPECT_TRUE(hosted.enabled());
  // The trailing slash of the base is not doubled. The last argument adds print=silent, the form
  // the writes use to get a reply without a body.
  EXPECT_EQ(hosted.UrlFor("game_datag123", "tok", true),
            "https://vellaby-default-rtdb.firebaseio.com/game_datag123.json?auth=tok&print=silent");
  EXPECT_EQ(hosted.UrlFor("game_dataa b", "", false), "https://vellaby-default-rtdb.firebaseio.com/game_dataa%20b.json");
  RealtimeDatabase emulator(http, {"http://127.0.0.1:9000?ns=vellaby-test"}, nullptr);
  EXPECT_TRUE(emulator.enabled());
  // The ns query of the base has to move behind the path, and the token then joins it with "&"
  // instead of a second "?".
  EXPECT_EQ(emulator.UrlFor("game_datag123", "tok", false), "http://127.0.0.1:9000/game_datag123.json?ns=vellaby-test&auth=tok");
  // Plain http is turned down for a remote host but accepted for the loopback address above, which
  // the local test servers rely on.
  RealtimeDatabase plain(http, {"http://vellaby.firebaseio.com"}, nullptr);
  EXPECT_FALSE(plain.enabled());
  EXPECT_EQ(plain.configProblem(), "the database URL is plain http to a remote host");
  RealtimeDatabase off(http, {""}, nullptr);
  EXPECT_FALSE(off.enabled());
  EXPECT_EQ(off.configProblem(), "");
}

TEST(RealtimeDatabaseUrls, APlainHttpRemoteIsRefusedWithALineThatNamesTheHostAndNoSecret) {
  MainThreadQueue queue;
  HttpClient http(queue);
  {
    LogCapture log;
    RealtimeDatabase plain(http, {"http://admin:hunter2@vellaby.firebaseio.com:8080/root/?auth=s3cret"}, nullptr);
    EXPECT_FALSE(plain.enabled());
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = log.Lines()[0].text;
    EXPECT_NE(line.find("the address http://vellaby.firebaseio.com:8080 is refused because it is not https"),
              std::string::npos) << line;
    for (const char* secret : {"admin", "hunter2", "s3cret", "root"})
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
  }
  // What is allowed says nothing.
  for (const char* url : {"https://vellaby-default-rtdb.firebaseio.com", "http://127.0.0.1:9000?ns=t", ""}) {
    LogCapture log;
    RealtimeDatabase db(http, {url}, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << url;
  }
}

}  // namespace
}  // namespace vellaby::test
