// Every count and size a content file gives has an upper bound, and a file past one is refused
// with the bound in the message, before it can stall a frame or a load.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/anim/animation_clip.h"
#include "platform/audio/sound_file.h"
#include "platform/core/content_error.h"
#include "platform/physics/physics_world.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Feeds content just past its limits to the scene, animation, physics and sound readers and checks
// that each refusal states the limit. Small generators build the oversized JSON, and tables pair
// each input with a piece of the expected message. How a refusal arrives differs: scenes and
// animation clips throw ContentError, physics settings log and keep their defaults, and sound
// lengths return false with an error text. Some inputs exactly at a limit are loaded too, which
// pins the limit from both sides.
std::string Repeat(const std::string& item, int n) {
  std::string s;
  // The separator goes before every item but the first, because JSON allows no trailing comma.
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + item;
  return s;
}

// Spaces n points evenly on a circle of radius spread around the origin, so they form a convex
// polygon. Points(4) gives (1, 0), (0, 1), (-1, 0) and (0, -1), apart from rounding to six
// decimals.
std::string Points(int n, float spread = 1) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += (i ? ", " : "") + std::string("[") + std::to_string(spread * std::cos(i * 6.2831853f / n)) +
         ", " + std::to_string(spread * std::sin(i * 6.2831853f / n)) + "]";
  return s;
}

class ContentBoundsTest : public HeadlessTest {};

TEST_F(ContentBoundsTest, SceneFilesPastABoundAreRefusedNamingIt) {
  auto objects = [](const std::string& list) { return R"({"objects": [)" + list + "]}"; };
  // Puts the entries on a single object named X, the name the component-count message is expected
  // to quote.
  auto component = [&](const std::string& entries) {
    return objects(R"({"name": "X", "components": [)" + entries + "]}");
  };
  // Each instance of this prefab makes two objects, so 501 instances come to 1002 although the
  // scene lists only 501 entries.
  const std::string pair = WriteTemp("pair.json", R"({"name": "Pair", "children": [{"name": "Other"}]})");
  struct Case {
    std::string json;
    const char* message;
  };
  // Counts sit one past the limit where possible. The pile has 1000 children and is itself the
  // 1001st object. Sizes, offsets and points are limited by magnitude, so -3e4 is refused like
  // 3e4, and the camera size has a lower limit as well, which 1e-30 breaks.
  const Case cases[] = {
      {objects(Repeat(R"({"name": "Box"})", 1001)), "more than 1000 objects in one load"},
      // Counted through children and through prefab instances alike.
      {objects(R"({"name": "Pile", "children": [)" + Repeat(R"({"name": "Box"})", 1000) + "]}"),
       "more than 1000 objects in one load"},
      {objects(Repeat(R"({"prefab": ")" + pair + R"("})", 501)), "more than 1000 objects in one load"},
      {component(Repeat(R"({"type": "Camera"})", 33)), "object 'X': more than 32 components on one object"},
      {component(R"({"type": "PolygonCollider2D", "points": [)" + Points(257) + "]}"),
       "PolygonCollider2D: points: at most 256 points, found 257"},
      {component(R"({"type": "EdgeCollider2D", "points": [)" + Points(1025) + "]}"),
       "EdgeCollider2D: points: at most 1024 points, found 1025"},
      {component(R"({"type": "PolygonCollider2D", "points": [[0, 0], [20000, 0], [0, 1]]})"),
       "PolygonCollider2D: points: every point must be within 10000 units"},
      {component(R"({"type": "BoxCollider2D", "size": [1, 1e6]})"),
       "BoxCollider2D: size: width and height must be at most 10000 units"},
      {component(R"({"type": "BoxCollider2D", "offset": [-3e4, 0]})"), "BoxCollider2D: offset: must be within 10000 units"},
      {component(R"({"type": "CircleCollider2D", "radius": -0.5})"), "CircleCollider2D: radius: must not be negative"},
      {component(R"({"type": "CircleCollider2D", "radius": 1e5})"), "CircleCollider2D: radius: must be at most 10000 units"},
      {component(R"({"type": "Camera", "orthographicSize": 1e-30})"), "Camera: orthographicSize: must be from 0.01 to 10000"},
      {component(R"({"type": "Camera", "orthographicSize": 20000})"), "Camera: orthographicSize: must be from 0.01 to 10000"},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, because the check after the load compares the world with its state
    // just before that load.
    const size_t before = engine.world().objectCount();
    try {
      LoadSceneJson(c.json);
      // Reached only if nothing was thrown. Another exception type is not caught here and fails
      // the test as well.
      ADD_FAILURE() << "loaded, expected: " << c.message;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "message: " << e.what() << "\nexpected: " << c.message;
      EXPECT_NE(std::string(e.what()).find(".json"), std::string::npos) << "names the file";
    }
    EXPECT_EQ(engine.world().objectCount(), before) << "a refused file leaves nothing behind";
  }

  // At the bounds themselves everything loads.
  const Case fine[] = {
      {objects(Repeat(R"({"name": "Box"})", 1000)), ""},
      {component(Repeat(R"({"type": "Camera"})", 32)), ""},
      {component(R"({"type": "PolygonCollider2D", "points": [)" + Points(256, 5) +
                 R"(]}, {"type": "EdgeCollider2D", "points": [)" + Points(1024, 9000) +
                 R"(]}, {"type": "CircleCollider2D", "radius": 0}, {"type": "Camera", "orthographicSize": 0.01})"),
       ""},
  };
  // These cases also show which values are allowed at the edge: a circle of radius 0, a camera
  // size of exactly 0.01, and edge points 9000 units out, inside the 10000 limit.
  for (const Case& c : fine) EXPECT_NO_THROW(LoadSceneJson(c.json)) << c.json.substr(0, 120);
}

TEST_F(ContentBoundsTest, AnimationClipsHaveBoundedTracksKeysAndEvents) {
  // All keys share time 0, so the count is the only thing that grows with n.
  auto keys = [](int n) { return Repeat(R"({"time": 0, "value": 1})", n); };
  struct Case {
    std::string json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"curves": [)" + Repeat(R"({"path": "", "property": "rotation", "keys": [{"time": 0, "value": 1}]})", 257) + "]}",
       "clip.json: curves: at most 256, found 257"},
      {R"({"curves": [{"path": "", "property": "rotation", "keys": [)" + keys(10001) + "]}]}",
       "clip.json: curves[0]: keys: at most 10000, found 10001"},
      {R"({"sprites": [{"path": "", "keys": [)" + Repeat(R"({"time": 0, "sprite": ""})", 10001) + "]}]}",
       "clip.json: sprites[0]: keys: at most 10000"},
      {R"({"events": [)" + Repeat(R"({"time": 0, "function": "Fire"})", 1001) + "]}",
       "clip.json: events: at most 1000, found 1001"},
  };
  for (const Case& c : cases) {
    try {
      // The JSON is handed over already parsed, and no such file is written; the path serves to
      // name the source in the messages.
      AnimationClip::FromJson(Json::parse(c.json), "anim/clip.json");
      ADD_FAILURE() << "read, expected: " << c.message;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Exactly 10000 keys are accepted, even though all of them have the same time.
  EXPECT_NO_THROW(AnimationClip::FromJson(
      Json::parse(R"({"curves": [{"path": "", "property": "rotation", "keys": [)" + keys(10000) + "]}]}"),
      "anim/clip.json"));
}

TEST(PhysicsSettingsBounds, SettingsPastABoundAreRefusedAndTheDefaultsKept) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"velocityIterations": 2147483647})", "velocityIterations and positionIterations must be from 1 to 100"},
      {R"({"positionIterations": 101})", "velocityIterations and positionIterations must be from 1 to 100"},
      {R"({"velocityIterations": 0})", "velocityIterations and positionIterations must be from 1 to 100"},
      {R"({"gravity": [0, -1e6]})", "gravity must be within 1000"},
  };
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vellaby-physics-bounds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "config");
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the settings are complete on
    // disk before the engine is built. Each case overwrites the previous one's file.
    std::ofstream(dir / "config" / "physics.json") << c.json;
    // Declared before the engine so that it captures whatever is logged from construction onwards,
    // and is destroyed after it.
    LogCapture log;
    EngineOptions o;
    o.contentDir = dir.string();
    Engine engine(o);
    // A reference into the engine's physics service, good only until the engine goes at the end of
    // this pass.
    const PhysicsSettings& s = engine.Service<PhysicsWorld>().settings();
    // Both settings are compared in each case, so a refused file must not change the velocity
    // iterations or the vertical gravity, whichever value was at fault.
    EXPECT_EQ(s.velocityIterations, PhysicsSettings{}.velocityIterations) << c.json;
    EXPECT_EQ(s.gravity.y, PhysicsSettings{}.gravity.y) << c.json;
    EXPECT_TRUE(log.Contains(std::string("config/physics.json: ") + c.message)) << c.json;
  }
  std::filesystem::remove_all(dir);
}

TEST(SoundFileBounds, FoldersAndOverlongSoundsAreRefusedSayingWhy) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vellaby-sound-bounds-" + std::to_string(::getpid()));
  // Makes a folder with a sound's extension, so the name alone looks right and the refusal has to
  // come from what the path really is.
  std::filesystem::create_directories(dir / "music.ogg");
  // A WAV whose header says 16 bytes a second and whose data chunk holds 20,000 s of it.
  auto wav = [](uint32_t dataBytes) {
    auto u32 = [](uint32_t v) {
      return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24)};
    };
    // The lengths are passed explicitly because these literals contain zero bytes, at which a
    // plain conversion would stop. They describe mono 16-bit PCM at 8 samples a second, hence 16
    // bytes a second.
    std::string fmt = std::string("\1\0\1\0", 4) + u32(8) + u32(16) + std::string("\2\0\x10\0", 4);
    // The data size is whatever the caller claims, while 64 bytes always follow, so the claim and
    // the content can be made to disagree.
    return "RIFF" + u32(0) + "WAVE" + "fmt " + u32(16) + fmt + "data" + u32(dataBytes) +
           std::string(64, '\0');
  };
  std::ofstream(dir / "short.wav", std::ios::binary) << wav(64);
  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"music.ogg", "is a folder, not a sound file"},
      {"missing.wav", "file not found"},
  };
  float seconds = 0;
  std::string error;
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadSoundLength((dir / c.file).string(), seconds, error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // The header's length counts, not the bytes there: a cut file is read as what it holds, an
  // hour-long one is refused before anything decodes it.
  ASSERT_TRUE(ReadSoundLength((dir / "short.wav").string(), seconds, error)) << error;
  // 64 bytes at 16 a second.
  EXPECT_FLOAT_EQ(seconds, 4);
  // The header claims 320000 / 16 = 20000 s. The file really holds 64 + 11200 = 11264 bytes, which
  // is 704 s, so it is over the 600 s limit by either measure.
  std::ofstream(dir / "long.wav", std::ios::binary) << wav(320000) << std::string(16 * 700, '\0');
  EXPECT_FALSE(ReadSoundLength((dir / "long.wav").string(), seconds, error));
  EXPECT_NE(error.find("a sound may play at most 600 s"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

// A sound that cannot be used does not stop the scene from loading: an exception here would fail
// the test, and the reason is looked for in the log instead.
TEST_F(ContentBoundsTest, ASoundFieldNamingAFolderLogsTheFileAndWhy) {
  std::filesystem::create_directories(TempDir() + "/boom.wav");
  LoadSceneJson(R"({"objects": [{"name": "X", "components": [{"type": "AudioSource", "clip": ")" +
                TempDir() + R"(/boom.wav"}]}]})");
  EXPECT_TRUE(log.Contains("boom.wav: is a folder, not a sound file")) << "the log names the file";
}

}  // namespace
}  // namespace vellaby::test
