/*
 * Sends requests through HttpClient, mostly to a server on loopback, and checks what comes back,
 * what is dropped, what is refused and what is logged. A callback runs only while the test drains
 * the queue, so tests pump until their condition holds and keep results in plain locals. Each Send
 * names a RequestOwner, and once that owner ends its callbacks no longer run. A refusal or a
 * failed connection takes the same route as a reply, with status 0 and an error text.
 */
#include "platform/online/http_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "online_fixture.h"
#include "platform/core/log.h"

namespace vellaby::test {
namespace {

// Builds a request without headers or body; tests that need those fill an HttpRequest themselves.
HttpRequest Req(std::string method, std::string url) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  return r;
}

// The server is not started here, because Answer has to add its routes first and some tests need
// no server. Each test makes its own HttpClient in its body, so the client is gone before the
// queue it uses.
class HttpClientTest : public ::testing::Test {
 protected:
  LogCapture log;
  MainThreadQueue queue;
  LocalServer server;
};

TEST_F(HttpClientTest, DeliversTheReplyOnTheThreadThatDrainsTheQueue) {
  // The reply repeats the header and the body, so one comparison shows that both arrived. Status
  // 201 checks that ok() takes more than 200.
  server.Answer([](const httplib::Request& req, httplib::Response& res) {
    res.status = 201;
    res.set_content("got " + req.get_header_value("X-Probe") + " " + req.body, "text/plain");
  });
  server.Start();
  HttpClient http(queue);
  RequestOwner owner;
  std::optional<HttpResponse> reply;
  std::thread::id ranOn;
  HttpRequest req{"PUT", server.url() + "/a/b?x=1", {{"X-Probe", "p"}}, "body text"};
  http.Send(req, owner, [&](const HttpResponse& r) {
    reply = r;
    ranOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(PumpUntil(queue, [&] { return reply.has_value(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(reply->ok());
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, "got p body text");
  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "PUT");
  // The server splits the query off, so the path comes without it and x is found among the
  // parameters.
  EXPECT_EQ(seen[0].path, "/a/b");
  EXPECT_EQ(seen[0].Param("x"), "1");
  EXPECT_EQ(http.InFlight(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(HttpClientTest, DropsTheCompletionsOfAnOwnerThatIsGone) {
  server.Answer([&](const httplib::Request&, httplib::Response& res) {
    // Holds both replies back while the test ends the two owners.
    server.Wait(0.2);
    res.set_content("late", "text/plain");
  });
  server.Start();
  HttpClient http(queue);
  int calls = 0;
  auto gone = std::make_unique<RequestOwner>();
  RequestOwner reset;
  http.Send(Req("GET", server.url() + "/1"), *gone, [&](const HttpResponse&) { ++calls; });
  http.Send(Req("GET", server.url() + "/2"), reset, [&](const HttpResponse&) { ++calls; });
  // An owner can end in two ways: by being destroyed, or by Reset while the object lives on. Both
  // must silence the request already sent.
  gone.reset();
  reset.Reset();
  ASSERT_TRUE(PumpUntil(queue, [&] { return http.InFlight() == 0; }));
  // One more drain, so that a completion still queued when the count reached 0 would run and be
  // counted.
  queue.Drain();
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, AClientDestroyedMidRequestNeverCompletesIt) {
  server.Answer([&](const httplib::Request&, httplib::Response& res) {
    // Longer than the pump's 10 s limit, so no reply can come before ReleaseWaits ends the wait.
    server.Wait(30);
    res.set_content("too late", "text/plain");
  });
  server.Start();
  int calls = 0;
  RequestOwner owner;
  {
    HttpClient http(queue);
    http.Send(Req("GET", server.url() + "/slow"), owner, [&](const HttpResponse&) { ++calls; });
    // The request is recorded before the handler starts to wait, so once it is seen the client's
    // end at the closing brace falls in the middle of the exchange.
    ASSERT_TRUE(PumpUntil(queue, [&] { return !server.Requests().empty(); }));
  }
  server.ReleaseWaits();
  // Would run a completion that the destroyed client had left in the queue.
  queue.Drain();
  EXPECT_EQ(calls, 0);
}

struct Refusal {
  const char* url;
  const char* method;
  const char* error;
};

// Takes WithParamInterface and not TestWithParam, which would bring in ::testing::Test a second
// time beside the fixture.
class HttpRefusalTest : public HttpClientTest, public ::testing::WithParamInterface<Refusal> {};

// None of these leaves the machine: each is refused before a connection is tried.
TEST_P(HttpRefusalTest, IsRefusedWithOneLine) {
  HttpClient http(queue);
  RequestOwner owner;
  std::optional<HttpResponse> reply;
  http.Send(Req(GetParam().method, GetParam().url), owner, [&](const HttpResponse& r) { reply = r; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return reply.has_value(); }));
  EXPECT_FALSE(reply->ok());
  EXPECT_EQ(reply->status, 0);
  EXPECT_EQ(reply->error, GetParam().error);
  // Each row runs in a fixture of its own, so the log starts empty and the count belongs to this
  // one request.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// The second row begins like a loopback address but is a remote name, so comparing the start of
// the host is not enough. The ftp and BREW rows do use loopback, so there the scheme or the method
// must be the cause.
INSTANTIATE_TEST_SUITE_P(
    Requests, HttpRefusalTest,
    ::testing::Values(Refusal{"http://example.invalid/x?auth=t", "GET", "refused: plain http to a remote host"},
                      Refusal{"http://127.0.0.1.example.invalid/", "GET", "refused: plain http to a remote host"},
                      Refusal{"ftp://127.0.0.1/file", "GET", "refused: not an http or https URL"},
                      Refusal{"not a url", "GET", "refused: not a URL"},
                      Refusal{"http://127.0.0.1:1/", "BREW", "refused: unknown method"}));

TEST_F(HttpClientTest, TheLogNamesMethodHostAndStatusOnly) {
  server.Answer([](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("{\"echo\":\"secret-in-reply\"}", "application/json");
  });
  server.Start();
  HttpClient http(queue);
  RequestOwner owner;
  bool done = false;
  // The word "secret" is planted in the query, the header, the body and the reply, so one search
  // covers all four.
  HttpRequest req{"POST", server.url() + "/game_datag123.json?auth=secret-token",
                  {{"Authorization", "Bearer secret-header"}}, "{\"coins\":\"secret-record\"}"};
  http.Send(req, owner, [&](const HttpResponse&) { done = true; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return done; }));
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "HTTP POST 127.0.0.1:" + std::to_string(server.port()) + ": status 500");
  // Short pieces are searched for, so a line that quotes only part of the URL fails too.
  for (const char* secret : {"secret", "game_data", "g123", "auth="})
    EXPECT_FALSE(log.Contains(secret)) << secret;
}

// A loopback server with a certificate nobody vouches for: the client must not talk to it.
TEST_F(HttpClientTest, AServerWhoseCertificateDoesNotVerifyIsNotTalkedTo) {
  if (!OnPath("openssl")) GTEST_SKIP() << "the openssl command is not installed (scripts/setup installs it)";
  auto dir = std::filesystem::temp_directory_path() / ("vellaby-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  {
    ChildProcess make;
    ASSERT_TRUE(make.Start({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                            cert}));
    make.ReadLine(30);  // it writes nothing to standard output; this waits for it to end
  }
  ASSERT_TRUE(std::filesystem::exists(cert));
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  ASSERT_TRUE(tls.is_valid());
  tls.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  // Binding before the thread starts makes the port known here, while the loop below waits until
  // the server really listens.
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  HttpClient http(queue);
  RequestOwner owner;
  std::optional<HttpResponse> reply;
  http.Send(Req("GET", "https://127.0.0.1:" + std::to_string(port) + "/"), owner,
            [&](const HttpResponse& r) { reply = r; });
  // The outcome is kept and asserted only after the join: an ASSERT returns at once, and leaving
  // with the thread still joinable would end the whole program.
  bool answered = PumpUntil(queue, [&] { return reply.has_value(); });
  tls.stop();
  serving.join();
  ASSERT_TRUE(answered);
  EXPECT_FALSE(reply->ok());
  EXPECT_EQ(reply->status, 0);
  EXPECT_EQ(reply->error, "TLS: the server's certificate did not verify");
  std::filesystem::remove_all(dir);
}

TEST(HttpClientText, EscapesAndNamesHosts) {
  // A space becomes %20 and not a plus sign, and a character outside ASCII is escaped byte by byte
  // in UTF-8, so é gives %C3%A9.
  EXPECT_EQ(HttpClient::Escape("a b/c+d~_.-é"), "a%20b%2Fc%2Bd~_.-%C3%A9");
  // Values are escaped before joining, so the & and = inside "a&b=c" cannot be read as separators.
  EXPECT_EQ(HttpClient::FormEncode({{"grant_type", "refresh_token"}, {"refresh_token", "a&b=c"}}),
            "grant_type=refresh_token&refresh_token=a%26b%3Dc");
  EXPECT_EQ(HttpClient::HostOf("https://x.firebaseio.com/game_datag1.json?auth=t"), "x.firebaseio.com");
  EXPECT_EQ(HttpClient::HostOf("http://127.0.0.1:9000/a"), "127.0.0.1:9000");
  EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://localhost:1/"));
  EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://127.3.4.5/"));
  EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://[::1]:8080/"));
  EXPECT_FALSE(HttpClient::IsLoopbackUrl("http://127.0.0.1.nip.example/"));
  EXPECT_FALSE(HttpClient::IsLoopbackUrl("http://10.0.0.1/"));
}

}  // namespace
}  // namespace vellaby::test
