// The sprite fitter against the main camera's view. Fitting both axes adds the x offset twice
// (and the y offset once): a fault of the fitter, kept here as a row of what it does today so a
// fix shows up as a deliberate change of that row. No shipped scene fits both axes.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_renderer.h"
#include "screens/screen_fitter.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

struct FitCase {
  const char* name;
  bool fitX, fitY;
  float offsetX, offsetY;
  float extraX, extraY;  // what the offsets add over the fit, in scale units
};

class ScreenFiterFit : public HeadlessTest, public ::testing::WithParamInterface<FitCase> {
 protected:
  ScreenFiterFit() : HeadlessTest(VELLABY_SOURCE_CONTENT) {}
};

TEST_P(ScreenFiterFit, ScalesTheSpriteToTheVisibleWorld) {
  const FitCase& c = GetParam();
  LoadSceneJson(R"({"name": "F", "objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"name": "Bg", "scale": 3, "components": [{"type": "SpriteRenderer", "sprite": "sprites/level/backgrounds/bg_meadow.svg"}]}]})");
  GameObject* bg = engine.world().Find("Bg");
  auto* sr = bg->GetComponent<SpriteRenderer>();
  auto* fit = bg->AddComponent<ScreenFitter>([&](ScreenFitter& f) {
    f.isOverride = true;
    f.resetScale = true;
    f.fitX = c.fitX;
    f.fitY = c.fitY;
    f.offsetX = c.offsetX;
    f.offsetY = c.offsetY;
  });
  fit->Trigger();
  const float H = 10, W = H * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  const Vec2 size = sr->sprite.worldSize();
  const Vec3 s = bg->transform().localScale();
  EXPECT_NEAR(s.x, (c.fitX ? W / size.x : 1) + c.extraX, 1e-4);
  EXPECT_NEAR(s.y, (c.fitY ? H / size.y : 1) + c.extraY, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFiterFit,
    ::testing::Values(FitCase{"WidthOnly", true, false, 0.1f, 0.05f, 0.1f, 0.05f},
                      FitCase{"HeightOnly", false, true, 0.1f, 0.05f, 0.1f, 0.05f},
                      FitCase{"BothAxesEachOffsetOnce", true, true, 0.1f, 0.05f, 0.1f, 0.05f}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vellaby::test
