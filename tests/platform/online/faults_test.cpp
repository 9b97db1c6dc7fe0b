// Servers that misbehave: each fault ends the request with a clean error and one log line, and
// nothing of the request's tokens or texts reaches the log.

#include <gtest/gtest.h>

#include <cstring>

#include "online_fixture.h"
#include "platform/core/log.h"
#include "platform/online/firebase_auth.h"
#include "platform/online/realtime_database.h"

namespace vellaby::test {
namespace {

// 52,428,800 bytes, 12.5 times the 4,194,304 that the expected errors give as the limit.
constexpr size_t kFifty = 50u * 1024 * 1024;

enum class Fault { Status500, Garbage, HugeKnownLength, HugeChunked, Nested100k, ClosesMidReply, Hangs30s };

struct FaultCase {
  const char* name;
  Fault fault;
  // The whole error text, compared for equality, so a change of wording in the client has to be
  // made here too.
  const char* error;
};

void Misbehave(LocalServer& server, Fault fault, httplib::Response& res) {
  // Static because the content providers below run after this function has returned, when the
  // reply is being written.
  static const std::string chunk(64 * 1024, '[');
  switch (fault) {
    case Fault::Status500:
      res.status = 500;
      res.set_content("Internal Server Error", "text/plain");
      break;
    case Fault::Garbage: res.set_content("<html>\x01\xff not json", "application/json"); break;
    // The length is announced in the header, so the client can know the size before any of the
    // body arrives.
    case Fault::HugeKnownLength:
      res.set_content_provider(kFifty, "application/json", [](size_t, size_t length, httplib::DataSink& sink) {
        // length is what is still owed, so the last write cannot go past the announced size.
        return sink.write(chunk.data(), std::min(length, chunk.size()));
      });
      break;
    // No length is announced, so the client can find the excess only by counting as it reads. Left
    // alone, the reply would end after 800 chunks of 64 KiB.
    case Fault::HugeChunked:
      res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= kFifty) {
          sink.done();
          return true;
        }
        return sink.write(chunk.data(), chunk.size());
      });
      break;
    case Fault::Nested100k:
      // Valid JSON of 200,000 bytes, well under the size limit, so it is the depth limit that has
      // to stop it.
      res.set_content(std::string(100000, '[') + std::string(100000, ']'), "application/json");
      break;
    case Fault::ClosesMidReply:
      res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // drops the connection with 991 bytes still owed
        return sink.write("{\"coins\":", 9);
      });
      break;
    case Fault::Hangs30s:
      // Far longer than the client's half second, so the timeout decides the result and not the
      // "null" below.
      server.Wait(30);
      res.set_content("null", "application/json");
      break;
  }
}

class FaultyPeer : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    server.Answer([this](const httplib::Request&, httplib::Response& res) { Misbehave(server, GetParam().fault, res); });
    server.Start();
  }
  // Runs after each test, even one stopped by a failed assertion, and looks through every captured
  // line for the credential, the key and the auth query parameter.
  void TearDown() override {
    for (auto& line : log.Lines())
      for (const char* secret : {"provider-id-token", "secret-id-token", "game_datag123", "auth="})
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }

  LogCapture log;
  LocalServer server;
  MainThreadQueue queue;
  // Short, so that the hanging case ends quickly. The expected text "timed out after 0.5 s"
  // contains this number and must change with it.
  HttpClientOptions options{.timeoutSeconds = 0.5};
  HttpClient http{queue, options};
};

TEST_P(FaultyPeer, ADatabaseReadEndsWithACleanErrorAndOneLine) {
  RealtimeDatabase db(http, {server.url()}, nullptr);
  std::optional<DatabaseRead> read;
  db.GetValue("game_datag123", [&](const DatabaseRead& r) { read = r; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return read.has_value(); }));
  EXPECT_FALSE(read->ok);
  // A failed read must not pass on part of a reply as if it were data.
  EXPECT_FALSE(read->snapshot.Exists());
  EXPECT_EQ(read->error, GetParam().error);
  // Warnings and errors are added up, so one line is required at either level, and a second one
  // for the same fault fails.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1);
}

TEST_P(FaultyPeer, ASignInEndsFaultedWithOneLine) {
  OnlineSettings::Auth settings;
  settings.apiKey = "key";
  // Sends the sign-in to the faulty server. The same error text is expected as for a database
  // read, so both clients must report a fault alike.
  settings.identityToolkitUrl = server.url() + "/v1";
  FirebaseAuth auth(http, settings);
  std::optional<AuthResult> result;
  auth.SignInWithCredential(IdpCredential::Google("provider-id-token"), [&](const AuthResult& r) { result = r; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, AuthResult::Outcome::Faulted);
  EXPECT_EQ(result->error, GetParam().error);
  EXPECT_FALSE(auth.IsSignedIn());
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1);
}

TEST_P(FaultyPeer, AWriteFailsAndLeavesNothingPending) {
  RealtimeDatabase db(http, {server.url()}, nullptr);
  std::optional<WriteOutcome> wrote;
  db.SetRawJsonValue("game_datag123", "{\"coins\":5}", [&](WriteOutcome o) { wrote = o; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return wrote.has_value(); }));
  // A silent write's reply body is never read, so only faults of the transfer itself fail it.
  bool bodyOnly = GetParam().fault == Fault::Garbage || GetParam().fault == Fault::Nested100k;
  // Garbage, for example, counts as written with no log line, while status 500 fails with one. The
  // oversized replies fail as well, though their text is not needed, because the size limit stops
  // the transfer.
  EXPECT_EQ(*wrote, bodyOnly ? WriteOutcome::Written : WriteOutcome::Failed);
  // Holds for both outcomes: a failed write is dropped and does not stay in the queue.
  EXPECT_EQ(db.PendingWrites(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), bodyOnly ? 0 : 1);
}

// Each name becomes part of a test's name, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyPeer,
    ::testing::Values(FaultCase{"Status500", Fault::Status500, "status 500"},
                      FaultCase{"Garbage", Fault::Garbage, "the reply is not valid JSON"},
                      FaultCase{"FiftyMegabytes", Fault::HugeKnownLength, "reply larger than 4194304 bytes"},
                      FaultCase{"FiftyMegabytesChunked", Fault::HugeChunked, "reply larger than 4194304 bytes"},
                      FaultCase{"Nested100000Deep", Fault::Nested100k, "the reply is nested more than 256 deep"},
                      FaultCase{"ClosesMidReply", Fault::ClosesMidReply, "connection closed mid-reply"},
                      FaultCase{"Takes30Seconds", Fault::Hangs30s, "timed out after 0.5 s"}),
    [](const ::testing::TestParamInfo<FaultCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace vellaby::test
