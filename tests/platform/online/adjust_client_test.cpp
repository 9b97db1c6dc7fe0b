// The analytics client against a local server that keeps the service's server-to-server form:
// one request per report, with exactly the configured tokens, and nothing at all without an
// app token.

#include <httplib.h>

#include <chrono>
#include <map>
#include <set>
#include <mutex>
#include <thread>

#include "platform/online/adjust_client.h"
#include "platform/storage/pref_store.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// The form is a multimap so that a field sent twice stays visible as two entries and fails the
// equality checks below.
struct Seen {
  std::string method, path, contentType;
  std::multimap<std::string, std::string> form;
};

// Takes a POST or GET on any path, so a report sent to a wrong address is still recorded and seen
// by the test. Handlers run on the server's own threads, which is why seen_ is guarded by mutex_
// and seen() returns a copy.
class AdjustServer {
 public:
  explicit AdjustServer(int status = 200) {
    auto record = [this, status](const httplib::Request& req, httplib::Response& res) {
      Seen s{req.method, req.path, req.get_header_value("Content-Type"), {}};
      // Only the body is parsed: a field put into the URL's query would be missing from the form.
      httplib::Params body;
      httplib::detail::parse_query_text(req.body, body);
      for (const auto& [k, v] : body) s.form.emplace(k, v);
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(s));
      }
      res.status = status;
      res.set_content(status == 200 ? "{\"status\":\"OK\"}" : "{\"error\":\"no\"}", "application/json");
    };
    server_.Post(".*", record);
    server_.Get(".*", record);
    // Binding comes before the thread starts, so url() already has the real port when the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~AdjustServer() {
    // stop() makes listen_after_bind return. Without it the join would wait for good, and without
    // the join the handler could outlive the members it uses.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

class AdjustClientTest : public HeadlessTest {
 protected:
  AdjustSettings Settings(const std::string& endpoint, std::string appToken = "4w565xzmb54d") {
    AdjustSettings s;
    s.appToken = std::move(appToken);
    s.endpoint = endpoint;
    s.environment = "sandbox";
    return s;
  }
  /// Runs frames until the client has nothing on the wire (at most five seconds).
  void Settle(HttpClient& http) {
    // 500 rounds of 10 ms make the five seconds. Running out of rounds is not itself a failure; a
    // request that is still open shows up in the caller's own checks.
    for (int i = 0; i < 500 && http.InFlight() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Frame();
    }
    Frames(2);
  }
  static std::multimap<std::string, std::string> Form(
      std::initializer_list<std::pair<const std::string, std::string>> fields) {
    return std::multimap<std::string, std::string>(fields);
  }
};

TEST_F(AdjustClientTest, OneRequestPerReportWithTheConfiguredTokens) {
  AdjustServer server;
  HttpClient http(engine.mainThread());
  AdjustClient client(http, Settings(server.url()), "0f8fad5b-d9cb-469f-a165-70867728950e");
  client.TrackEvent("wr7vna");
  client.TrackEvent("ua8jwm");
  client.TrackAdRevenue({"publisher_sdk", 0.0125, "USD", "vellaby_house_interstitial"});
  client.SetPushToken("push-abc");
  Settle(http);

  auto seen = server.seen();
  // Two events, one ad revenue and one push token make four, so creating the client may not send a
  // report of its own.
  ASSERT_EQ(seen.size(), 4u);
  // Grouped by path, so the checks do not depend on the order in which the requests arrive.
  std::map<std::string, std::vector<Seen>> byPath;
  for (auto& s : seen) byPath[s.path].push_back(s);
  const std::string device = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // Adds the four fields that go with each report. The tests compare whole forms, so a missing,
  // extra or repeated field fails.
  auto base = [&](std::multimap<std::string, std::string> extra) {
    extra.emplace("s2s", "1");
    extra.emplace("app_token", "4w565xzmb54d");
    extra.emplace("web_uuid", device);
    extra.emplace("environment", "sandbox");
    return extra;
  };
  ASSERT_EQ(byPath["/event"].size(), 2u);
  std::set<std::string> tokens;
  for (auto& s : byPath["/event"]) {
    EXPECT_EQ(s.method, "POST");
    EXPECT_EQ(s.contentType, "application/x-www-form-urlencoded");
    tokens.insert(s.form.find("event_token")->second);
    // Either event may come first, so the expected token is taken from the request itself; the set
    // below proves that both tokens were sent, each once.
    EXPECT_EQ(s.form, base(Form({{"event_token", s.form.find("event_token")->second}})));
  }
  EXPECT_EQ(tokens, (std::set<std::string>{"wr7vna", "ua8jwm"}));
  ASSERT_EQ(byPath["/ad_revenue"].size(), 1u);
  EXPECT_EQ(byPath["/ad_revenue"][0].form, base(Form({{"source", "publisher_sdk"},
                                                      {"revenue", "0.0125"},
                                                      {"currency", "USD"},
                                                      {"ad_revenue_unit", "vellaby_house_interstitial"}})));
  ASSERT_EQ(byPath["/session"].size(), 1u);
  EXPECT_EQ(byPath["/session"][0].form, base(Form({{"push_token", "push-abc"}})));
}

TEST_F(AdjustClientTest, NoAppTokenSendsNothing) {
  AdjustServer server;
  HttpClient http(engine.mainThread());
  AdjustClient client(http, Settings(server.url(), ""), "id");
  EXPECT_FALSE(client.enabled());
  client.TrackEvent("wr7vna");
  client.TrackAdRevenue({"publisher_sdk", 0.5, "USD", "unit"});
  client.SetPushToken("push");
  EXPECT_EQ(http.InFlight(), 0u);
  // Frames and then real time pass, so that a report sent by mistake could still reach the server
  // before the check.
  RunFor(0.3);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.seen().empty());
  // The event is still logged, with the reason it went nowhere.
  EXPECT_TRUE(log.Contains("analytics: event wr7vna (no analytics client: not sent)"));
}

TEST_F(AdjustClientTest, AFailureIsLoggedAndNotSentAgain) {
  AdjustServer server(500);
  HttpClient http(engine.mainThread());
  AdjustClient client(http, Settings(server.url()), "id");
  // The server's answer must not be waited for inside TrackEvent; the time is taken before Settle
  // runs.
  auto before = std::chrono::steady_clock::now();
  client.TrackEvent("mk3qzp");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "returns at once";
  Settle(http);
  // Another second of frames leaves room for a retry, which would appear as a second request.
  RunFor(1.0);
  EXPECT_EQ(server.seen().size(), 1u);
  EXPECT_TRUE(log.Contains("analytics: event mk3qzp not recorded (status 500)"));
}

TEST_F(AdjustClientTest, TheDeviceIdIsMadeOnceAndKept) {
  auto prefs = PrefStore::InMemory();
  std::string id = AdjustClient::DeviceId(*prefs);
  // The text form of a UUID: 32 hex digits and 4 hyphens. Index 14 follows 8 digits, a hyphen, 4
  // digits and a hyphen, and holds the version.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(AdjustClient::DeviceId(*prefs), id);
  // A fresh store gives another id, so the id lives in the store and is not worked out from the
  // machine.
  EXPECT_NE(AdjustClient::DeviceId(*PrefStore::InMemory()), id);
}

TEST(AdjustSettings, ReadsItsFileAndTrimsTheEndpoint) {
  Json node{{"appToken", "abc"}, {"endpoint", "http://127.0.0.1:9/"}, {"environment", "sandbox"}};
  AdjustSettings s = AdjustSettings::FromJson(node, "config/adjust.json");
  // The slash at the end goes, so that adding a path such as /event does not give a double slash.
  EXPECT_EQ(s.endpoint, "http://127.0.0.1:9");
  // A key in the wrong case is an error; it does not quietly leave the app token empty.
  EXPECT_THROW(AdjustSettings::FromJson(Json{{"apptoken", "x"}}, "config/adjust.json"), ContentError);
}

}  // namespace
}  // namespace vellaby::test
