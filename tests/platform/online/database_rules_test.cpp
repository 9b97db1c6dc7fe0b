// The shipped database rules (content/config/database.rules.json): judged case by case with
// targaryen, which evaluates the real rules language, and enforced by the versioned test database
// over REST, the way the game's client meets them. firebase-server's own REST path ignores rules
// altogether (it writes through an admin reference), which is why the versioned front is used.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "online_fixture.h"
#include "platform/core/json.h"
#include "platform/online/http_client.h"

namespace vellaby::test {
namespace {

std::string NodeModules() {
  if (const char* dir = std::getenv("VELLABY_TEST_NODE_DIR")) return std::string(dir) + "/node_modules";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}
std::filesystem::path Here() { return std::filesystem::path(__FILE__).parent_path(); }
std::string RulesFile() {
  return (Here().parent_path().parent_path().parent_path() / "content/config/database.rules.json").string();
}

bool NodeReady(std::string* why) {
  if (!OnPath("node")) return *why = "node is not installed (scripts/setup)", false;
  if (!std::filesystem::exists(NodeModules() + "/targaryen/package.json"))
    return *why = "targaryen is not installed under " + NodeModules() + "; run scripts/setup", false;
  return true;
}

TEST(DatabaseRules, EachCaseIsAllowedOrDeniedAsItShouldBe) {
  std::string why;
  // scripts/setup installs node and targaryen: without them the rules go unjudged, a failure.
  if (!NodeReady(&why)) FAIL() << why;
  ChildProcess check;
  ASSERT_TRUE(check.Start({"node", (Here() / "database_rules_check.js").string(), RulesFile()},
                          {"NODE_PATH=" + NodeModules()}));
  int cases = 0;
  while (auto line = check.ReadLine(30)) {
    ++cases;
    EXPECT_EQ(line->rfind("ok ", 0), 0u) << *line;
  }
  EXPECT_GT(cases, 10) << "the check ran its cases";
}

TEST(DatabaseRules, TheVersionedDatabaseEnforcesThemOverRest) {
  std::string why;
  // scripts/setup installs node and targaryen: without them the rules go unjudged, a failure.
  if (!NodeReady(&why)) FAIL() << why;
  ChildProcess server;
  ASSERT_TRUE(server.Start({"node", (Here() / "versioned_database.js").string(), RulesFile()},
                           {"NODE_PATH=" + NodeModules()}));
  auto line = server.ReadLine(30);
  ASSERT_TRUE(line && line->rfind("port ", 0) == 0);
  const std::string base = "http://127.0.0.1:" + line->substr(5);
  MainThreadQueue queue;
  HttpClient http(queue);
  RequestOwner owner;
  auto send = [&](const std::string& method, const std::string& path, const std::string& uid, const std::string& body) {
    HttpRequest req;
    req.method = method;
    req.url = base + "/" + path + ".json" + (uid.empty() ? "" : "?auth=" + IdTokenFor("rules", uid));
    req.body = body;
    std::optional<HttpResponse> got;
    http.Send(req, owner, [&](const HttpResponse& r) { got = r; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return got.has_value(); }));
    return got ? got->status : 0;
  };
  const std::string record =
      R"({"musicVol":0.8,"soundVol":1,"language":0,"gameLevel":1,"token":0,"curThemId":0,"curSkinId":0})";
  struct Case {
    const char* what;
    const char* method;
    const char* path;
    const char* uid;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"the owner writes its record", "PUT", "users/u1", "u1", record, 200},
      {"the owner reads it", "GET", "users/u1", "u1", "", 200},
      {"another player reads it", "GET", "users/u1", "u2", "", 401},
      {"another player writes it", "PUT", "users/u1", "u2", record, 401},
      {"nobody signed in reads it", "GET", "users/u1", "", "", 401},
      {"the owner writes an unsound record", "PUT", "users/u1", "u1", R"({"token":5})", 401},
      {"the owner writes the old top-level key", "PUT", "game_datag123", "u1", record, 401},
  };
  for (const Case& c : cases) EXPECT_EQ(send(c.method, c.path, c.uid, c.body), c.status) << c.what;
}

}  // namespace
}  // namespace vellaby::test
