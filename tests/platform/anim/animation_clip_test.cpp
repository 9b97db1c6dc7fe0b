// Clip files whose numbers no animation could mean are refused, naming the file and the field,
// before a NaN or an overflow reaches a transform.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/anim/animation_clip.h"
#include "platform/core/content_error.h"

namespace vellaby::test {
namespace {

// Loads one small valid clip, then spoils a single number in it per case and expects loading to
// refuse the result. GoodClip supplies the document each time, and every case holds a function
// that edits it and the field the error has to name. The valid document is loaded and evaluated
// first, so a refusal in a later case comes from the spoiled number and not from the rest of the
// text.
Json GoodClip() {
  return Json::parse(R"({"length": 1,
    "curves": [{"path": "Hand", "property": "position",
                "keys": [{"time": 0, "value": [0, 1]}, {"time": 1, "value": [2, 3]}]}],
    "sprites": [{"path": "", "keys": [{"time": 0.5, "sprite": "sprites/bow_0.svg"}]}],
    "events": [{"time": 0.5, "function": "Fire"}]})");
}

TEST(AnimationClipTest, NumbersNoAnimationCouldMeanAreRefusedNamingTheFileAndField) {
  const AnimationClip good = AnimationClip::FromJson(GoodClip(), "anim/bow.json");
  // Halfway between the keys (0, 1) at time 0 and (2, 3) at time 1, so x is 0 + 2 * 0.5 = 1 and y
  // is 1 + 2 * 0.5 = 2.
  const Vec3 mid = good.curves()[0].Evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.x, 1);
  EXPECT_FLOAT_EQ(mid.y, 2);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    const char* field;  // as the message names it
  } cases[] = {
      {"a NaN value", [&](Json& c) { c["curves"][0]["keys"][0]["value"][1] = nan; },
       "curves[0].keys[0].value"},
      {"an infinite value", [&](Json& c) { c["curves"][0]["keys"][1]["value"] = inf; },
       "curves[0].keys[1].value"},
      {"a value beyond a float", [](Json& c) { c["curves"][0]["keys"][1]["value"][0] = 1e300; },
       "curves[0].keys[1].value"},
      {"an absurd value", [](Json& c) { c["curves"][0]["keys"][0]["value"][0] = 1e30; },
       "curves[0].keys[0].value"},
      {"a NaN key time", [&](Json& c) { c["curves"][0]["keys"][0]["time"] = nan; },
       "curves[0].keys[0].time"},
      {"a negative key time", [](Json& c) { c["curves"][0]["keys"][0]["time"] = -1; },
       "curves[0].keys[0].time"},
      {"an absurd sprite time", [](Json& c) { c["sprites"][0]["keys"][0]["time"] = 1e20; },
       "sprites[0].keys[0].time"},
      {"an infinite event time", [&](Json& c) { c["events"][0]["time"] = inf; }, "events[0].time"},
      {"a negative length", [](Json& c) { c["length"] = -2; }, "length"},
      {"an absurd length", [](Json& c) { c["length"] = 1e12; }, "length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh document for each case keeps one fault from hiding the next.
    Json doc = GoodClip();
    c.spoil(doc);
    try {
      AnimationClip::FromJson(doc, "anim/bow.json");
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      // rfind with position 0 can match only at the very start, so this is a prefix test: the
      // message must begin with the file, then the field, such as "anim/bow.json: length: ".
      EXPECT_EQ(std::string(e.what()).rfind(std::string("anim/bow.json: ") + c.field + ": ", 0), 0u)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace vellaby::test
