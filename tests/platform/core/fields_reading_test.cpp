// Fields for readers of other files than scenes: a member the reader must have, names with a
// section's prefix, another reader's wording, and lenient reading that logs a bad value and keeps
// the one the field had, whole (a list that breaks half-way is not left half-read).
#include <gtest/gtest.h>

#include "platform/core/content_error.h"
#include "platform/core/fields.h"

namespace vellaby {
namespace {

const FieldWording kTerse = {
    [](const std::string& key, const std::string& kind, const std::string& message) {
      return kind.empty() ? key + " (" + message + ")" : key + " wants " + kind;
    },
    [](const std::string& key) { return key + " is needed"; },
    [](const std::string& key) { return key + " is unknown"; },
    " / ",
};

struct Read {
  int count = 7;
  std::vector<int> sizes{1, 2};
  double least = 0.5;
  std::string note = "kept";
};

/// Reads `text` leniently; returns what was read and the warnings.
std::pair<Read, std::vector<std::string>> Lenient(const std::string& text) {
  Json j = Json::parse(text);
  Read r;
  std::vector<std::string> warned;
  Fields f(Fields::Mode::Read, j, nullptr, "file.json");
  f.SetWording(kTerse);
  f.SetKeyPrefix("s.");
  f.SetWarnAndKeep([&](const std::string& line) { warned.push_back(line); });
  f("count", r.count);
  f("sizes", r.sizes);
  f("least", r.least, "a number from 1", [](const double& v) { return v >= 1; });
  f.Need("note", r.note);
  f.CheckUnknown();
  return {r, warned};
}

TEST(FieldsReadingTest, LenientReadingLogsEachBadMemberAndKeepsItsValueWhole) {
  auto [r, warned] = Lenient(R"({"count": "many", "sizes": [3, "x", 5], "least": 0.2, "extra": 1})");
  EXPECT_EQ(r.count, 7);
  EXPECT_EQ(r.sizes, (std::vector<int>{1, 2})) << "a list that breaks half-way keeps the old one";
  EXPECT_EQ(r.least, 0.5) << "a value the reader refuses is not taken";
  EXPECT_EQ(warned, (std::vector<std::string>{
                        "file.json / s.count wants a whole number",
                        "file.json / s.sizes[1] wants a whole number",
                        "file.json / s.least wants a number from 1",
                        "file.json / s.note is needed",
                        "file.json / s.extra is unknown",
                    }));

  auto [good, none] = Lenient(R"({"count": 3, "sizes": [4], "least": 2, "note": "n"})");
  EXPECT_TRUE(none.empty()) << none.front();
  EXPECT_EQ(good.count, 3);
  EXPECT_EQ(good.sizes, std::vector<int>{4});
  EXPECT_EQ(good.least, 2);
  EXPECT_EQ(good.note, "n");
}

TEST(FieldsReadingTest, StrictReadingThrowsInTheReadersWords) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({})", "file.json / note is needed"},
      {R"({"note": 5})", "file.json / note wants a text"},
      {R"({"note": "n", "count": 1e12})", "file.json / count (number 1000000000000.0 is out of range)"},
      {R"({"note": "n", "other": 1})", "file.json / other is unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Json j = Json::parse(c.text);
    Read r;
    try {
      Fields f(Fields::Mode::Read, j, nullptr, "file.json");
      f.SetWording(kTerse);
      f.Need("note", r.note);
      f("count", r.count);
      f.CheckUnknown();
      ADD_FAILURE() << "read";
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace vellaby
