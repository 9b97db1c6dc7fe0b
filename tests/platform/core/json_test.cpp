// JSON text as every reader takes it: a bad text is a content error naming the file and the
// place, never an exception of the JSON library and never a walk deep enough to end the game.
#include <gtest/gtest.h>

#include "platform/core/content_error.h"
#include "platform/core/json.h"

namespace vellaby::test {
namespace {

std::string Nested(int depth, const char* open = "[", const char* close = "]") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(JsonText, BadTextsNameTheFileTheLineAndTheColumn) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n \"b\": }", "f.json:2:7: not valid JSON"},
      {"[1, 2", "f.json:1:6: not valid JSON"},
      {"{\"a\": [1,\n  1e400]}", "f.json:2:3: the number 1e400 is too large"},
      {"{\"1e400\": -1e400}", "f.json:1:11: the number -1e400 is too large"},
      {Nested(kMaxJsonDepth + 1), "f.json:1:257: nested more than 256 lists or objects deep"},
      {"{\"[[[\": " + Nested(50000, "{\"a\": ", "}"), "f.json:1:1539: nested more than 256"},
      {"\"\xff\"", "f.json:1:2: not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      ParseJson(c.text, "f.json");
      ADD_FAILURE() << "parsed: " << c.text.substr(0, 60);
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "message: " << e.what() << "\nexpected: " << c.message;
    }
  }
}

TEST(JsonText, NestingUpToTheCapReadsAndDeeperIsRefusedWithoutThrowing) {
  auto at = TryParseJson(Nested(kMaxJsonDepth));
  ASSERT_TRUE(at);
  EXPECT_TRUE(at->is_array());

  for (int depth : {kMaxJsonDepth + 1, 50000, 1000000}) {
    JsonTextError e;
    EXPECT_FALSE(TryParseJson(Nested(depth), &e)) << depth;
    EXPECT_EQ(e.line, 1u);
    EXPECT_EQ(e.column, static_cast<size_t>(kMaxJsonDepth + 1)) << depth;
  }
  EXPECT_FALSE(TryParseJson(Nested(50000, "{\"k\":", "}")));
}

}  // namespace
}  // namespace vellaby::test
