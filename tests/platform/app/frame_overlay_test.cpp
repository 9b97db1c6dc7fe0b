// The frame-time overlay: off by default, F3 shows and hides it, it reports what the frames
// drew and cost, draws over everything in the game area's corner, and times the physics only
// while it shows.
#include "platform/app/frame_overlay.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <fstream>

#include "platform/input/input.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/camera.h"
#include "platform/render/sdl_backend.h"
#include "platform/render/sprite_renderer.h"
#include "support/headless.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {

/// Taps a key on the next frame.
class Keys : public InputSource {
 public:
  void Tap(KeyCode k) { pending_ = k; }
  void Pump(uint64_t, InputState& in) override {
    if (held_ != KeyCode::None) in.KeyUp(held_);
    held_ = pending_;
    if (pending_ != KeyCode::None) in.KeyDown(pending_);
    pending_ = KeyCode::None;
  }

 private:
  KeyCode pending_ = KeyCode::None, held_ = KeyCode::None;
};

const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#0000ff"/></svg>)";

class FrameOverlayTest : public HeadlessTest {
 protected:
  FrameOverlayTest() : overlay(engine.Service<FrameOverlay>()) {
    InputState::Of(engine).SetSource(&keys);
    engine.SetScreenSize(640, 360);
    std::string error;
    auto b = SdlBackend::Offscreen(640, 360, &error);
    EXPECT_TRUE(b) << error;
    engine.Service<Renderer>().SetBackend(std::move(b));
    auto* cam = Spawn("Camera")->AddComponent<Camera>();
    cam->backgroundColor = Color::White();
    const std::string svg = WriteTemp("square.svg", kSquare);
    for (float x : {-2.0f, 2.0f, 40.0f}) {  // the last is out of view
      GameObject* o = Spawn("Sprite");
      o->transform().SetPosition({x, 0});
      o->AddComponent<SpriteRenderer>()->sprite = Sprite::Load(svg);
    }
    GameObject* box = Spawn("Box");
    box->AddComponent<Rigidbody2D>();
    box->AddComponent<BoxCollider2D>();
  }
  ~FrameOverlayTest() override { InputState::Of(engine).SetSource(nullptr); }

  void Press() {
    keys.Tap(KeyCode::F3);
    Frame();
  }
  /// Frames of which the loop says each took `seconds` of work.
  void TimedFrames(int n, double seconds) {
    for (int i = 0; i < n; ++i) {
      Frame();
      overlay.FrameTimed(seconds);
    }
  }
  /// The red of one pixel of the picture, y up.
  int Red(int x, int y) {
    std::string path = WriteTemp("shot.png", "");
    std::string error;
    EXPECT_TRUE(engine.Service<Renderer>().SaveScreenshot(path, &error)) << error;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int r = static_cast<Uint8*>(rgba->pixels)[(rgba->h - 1 - y) * rgba->pitch + x * 4];
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return r;
  }
  double Figure(const char* name) const { return overlay.DumpMember()[name].get<double>(); }

  Keys keys;
  FrameOverlay& overlay;
};

TEST_F(FrameOverlayTest, F3ShowsWhatTheFramesCostAndF3HidesIt) {
  TimedFrames(30, 0.004);
  EXPECT_FALSE(overlay.visible()) << "off by default";
  EXPECT_TRUE(overlay.lines().empty());
  EXPECT_EQ(Red(8, 352), 255) << "nothing drawn in the corner";
  EXPECT_DOUBLE_EQ(engine.Service<PhysicsWorld>().stepSecondsThisFrame(), 0) << "untimed";

  Press();
  EXPECT_TRUE(overlay.visible());
  TimedFrames(20, 0.004);  // past the first quarter second
  ASSERT_EQ(overlay.lines().size(), 3u);
  EXPECT_NE(overlay.lines()[0].find("frame"), std::string::npos);
  EXPECT_NEAR(Figure("frameMs"), 4, 1e-9);
  EXPECT_NEAR(Figure("worstMs"), 4, 1e-9);
  EXPECT_NEAR(Figure("fps"), 60, 0.5);
  // One slow frame shows as the worst of its quarter second, and raises the average.
  TimedFrames(1, 0.010);
  const auto shown = overlay.lines();
  for (int i = 0; i < 30 && overlay.lines() == shown; ++i) TimedFrames(1, 0.004);
  EXPECT_NEAR(Figure("worstMs"), 10, 1e-9);
  EXPECT_GT(Figure("frameMs"), 4);
  EXPECT_LT(Figure("frameMs"), 5);
  EXPECT_EQ(Figure("sprites"), 2) << "the sprite out of view is not drawn";
  EXPECT_GE(Figure("draws"), 3) << "the camera's background and two sprites";
  EXPECT_GT(Figure("physicsMs"), 0);
  EXPECT_LT(Red(8, 352), 128) << "a dark panel in the top-left corner";

  Press();
  EXPECT_FALSE(overlay.visible());
  TimedFrames(20, 0.004);
  EXPECT_EQ(Red(8, 352), 255);
  EXPECT_DOUBLE_EQ(engine.Service<PhysicsWorld>().stepSecondsThisFrame(), 0);
}

// Through the game: the committed script presses F3, and the state dump says so.
TEST(FrameOverlayReplay, TheScriptsF3ShowsInTheStateDump) {
  for (bool withScript : {false, true}) {
    SCOPED_TRACE(withScript ? "with the script" : "without it");
    const std::string dir = ::testing::TempDir() + "vellaby-overlay-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::string args = "--data-dir " + dir + "/data --scene 3 --frames 120";
    if (withScript) args += std::string(" --input ") + VELLABY_SOURCE_CONTENT + "/replays/frame_overlay_f3.json";
    const HeadlessRun run = RunHeadless(args, dir + "/state.json");
    ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
    const Json& d = run.state;
    EXPECT_EQ(d["overlay"]["visible"], withScript);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace vellaby::test
