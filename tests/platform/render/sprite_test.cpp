// When pixels are made: never in a headless run, once per picture and density however many
// scenes use it, and for a scene's pictures while it loads rather than when they first show.
#include "platform/render/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_backend.h"
#include "platform/render/sprite_refs.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// The markup gives the same number for width and height, and the rect covers all of it, so the
// picture's natural size is side by side pixels in one flat colour.
std::string Square(int side, const char* colour) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(side) +
         R"(" height=")" + std::to_string(side) + R"("><rect width="100%" height="100%" fill=")" +
         colour + R"("/></svg>)";
}

class ShippedContentTest : public HeadlessTest {
 protected:
  ShippedContentTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {}
};

TEST_F(ShippedContentTest, AHeadlessRunNeverRasterises) {
  engine.scenes().LoadBuildList("build.json");
  engine.scenes().LoadSceneNow(0);
  // Nothing in the test asks for scene 2: the scene at index 0 has to move on by itself within
  // this run.
  RunFor(3.0);
  ASSERT_EQ(engine.scenes().GetActiveScene()->buildIndex, 2) << "the boot reached no main menu";
  engine.scenes().LoadScene(5);
  RunFor(1.0);
  ASSERT_EQ(engine.scenes().GetActiveScene()->buildIndex, 5);
  GameObject* dialogs = engine.world().Find("DialogDB");
  ASSERT_TRUE(dialogs);
  SendMessage(dialogs, "Show", 4);  // the pause dialog
  RunFor(1.0);

  const SpriteCache& cache = engine.Service<SpriteCache>();
  // Without this lower bound the zero below would prove little, since a run that loaded no
  // pictures also rasterises none.
  EXPECT_GT(cache.size(), 30u);
  EXPECT_EQ(cache.rasterisations(), 0);
  // The size must be known although no pixels were made. These loads come after the zero check, so
  // they cannot affect it.
  for (const char* path : {"sprites/level/backgrounds/bg_meadow.svg", "sprites/hud/panel.svg"})
    EXPECT_GT(Sprite::Load(path).pixelSize().x, 0) << path;
}

class SpriteLoadingTest : public HeadlessTest {
 protected:
  SpriteLoadingTest() {
    // A fifth of the reference: pictures drawn at their natural size in content are rasterised
    // at a fifth of it.
    engine.SetScreenSize(384, 216);
    std::string error;
    // The backend takes its size from the engine, so the screen size has to be set first.
    auto b = SdlBackend::Offscreen(engine.screenWidth(), engine.screenHeight(), &error);
    EXPECT_TRUE(b) << error;
    // Taken before the move, which leaves b empty. The renderer owns the backend from then on, and
    // the fixture only borrows it to read its counts and switch its upgrades.
    backend = b.get();
    engine.Service<Renderer>().SetBackend(std::move(b));
  }
  std::string Picture(const std::string& name, int side = 100, const char* colour = "#3366cc") {
    return WriteTemp(name, Square(side, colour));
  }
  // The path goes into the JSON unescaped, so it must hold no quotes or backslashes. The object is
  // always called S, the name the growing test looks up.
  static std::string SpriteObject(const std::string& sprite) {
    return R"({"name": "S", "components": [{"type": "SpriteRenderer", "sprite": ")" + sprite +
           R"("}]})";
  }
  // The text is placed after the camera and its comma, so it must hold at least one object;
  // several are joined with commas by the caller.
  static std::string SceneWith(const std::string& objects) {
    return R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5.4}]}, )" +
           objects + "]}";
  }
  // Asks the cache for the picture again and reads the count kept in its shared data. The tests
  // rely on this lookup not making a raster itself.
  static int Rasterisations(const std::string& path) {
    return Sprite::Load(path).data()->rasterisations();
  }

  SdlBackend* backend = nullptr;
};

TEST_F(SpriteLoadingTest, TexturesOutliveTheSceneThatLoadedThem) {
  std::string shared = Picture("shared.svg"), other = Picture("other.svg");
  LoadSceneJson(SceneWith(SpriteObject(shared)));
  Frame();
  EXPECT_EQ(Rasterisations(shared), 1);
  // The second scene repeats the first one's picture and adds a new one, so textures dropped
  // between scenes would show as a second raster of the shared picture.
  LoadSceneJson(SceneWith(SpriteObject(shared) + ", " + SpriteObject(other)));
  Frames(2);
  EXPECT_EQ(Rasterisations(shared), 1) << "the next scene rasterised its picture again";
  EXPECT_EQ(Rasterisations(other), 1);
  // The backend and the cache count separately, and both must agree with the pictures: one raster
  // each makes two.
  EXPECT_EQ(backend->rasterCount(), 2);
  EXPECT_EQ(engine.Service<SpriteCache>().rasterisations(), 2);
}

TEST_F(SpriteLoadingTest, AScenesPicturesAreRasterisedWhileItLoadsNotWhenTheyShow) {
  std::string shown = Picture("shown.svg"), inTemplate = Picture("in_template.svg");
  std::string prefab =
      WriteTemp("template.json", R"({"name": "T", "components": [{"type": "Canvas"}],
      "children": [{"name": "I", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
                                                 {"type": "Image", "sprite": ")" +
                                     inTemplate + R"("}]}]})");
  // Only the first picture belongs to an object of the scene. The other is reached through the
  // dialog list, then the template file, then its Image.
  LoadSceneJson(SceneWith(SpriteObject(shown) + R"(, {"name": "DialogDB", "components": [
      {"type": "DialogDB", "baseDialogs": [")" +
                          prefab + R"("]}]})"));
  // No frame has run: what the scene shows is a texture before its first one.
  EXPECT_EQ(backend->rasterCount(), 1);
  EXPECT_EQ(Rasterisations(shown), 1);
  // The template's picture follows in the background.
  engine.Service<Renderer>().FinishPreloads();
  // One texture from the load plus one from the template makes two, still without a frame.
  EXPECT_EQ(backend->rasterCount(), 2);
  EXPECT_EQ(Rasterisations(inTemplate), 1);
  EXPECT_FALSE(engine.Service<Renderer>().preloading());

  const int textures = backend->rasterCount();
  Frame();
  // The image is laid out at 100 by 100, the picture's natural size. The preload must already have
  // chosen the density this needs, or showing it would add a raster.
  engine.scenes().Instantiate(Prefab{prefab});
  Frames(2);
  EXPECT_EQ(Rasterisations(shown), 1);
  EXPECT_EQ(Rasterisations(inTemplate), 1) << "the template's first show rasterised";
  EXPECT_EQ(backend->rasterCount(), textures);
}

TEST_F(SpriteLoadingTest, ASpriteGrowingInAWindowDrawsFromItsRasterUntilTheSharperOneIsMade) {
  backend->SetBackgroundUpgrades(true);
  std::string path = Picture("grows.svg");
  LoadSceneJson(SceneWith(SpriteObject(path)));
  Frame();
  const int textures = backend->rasterCount();
  GameObject* s = engine.world().Find("S");
  // At a fifth of its natural size the 100 pixel picture covers about 20 pixels; four times larger
  // it needs about 80, more than its first raster holds.
  s->transform().SetLocalScale({4, 4, 1});
  Frame();
  EXPECT_EQ(backend->rasterCount(), textures) << "the frame waited for the sharper raster";
  engine.Service<Renderer>().FinishPreloads();
  EXPECT_EQ(backend->rasterCount(), textures + 1);
  Frames(2);
  // The first raster and the sharper one make two. The extra frames show that drawing at the
  // settled size asks for no third.
  EXPECT_EQ(Rasterisations(path), 2);
}

TEST_F(SpriteLoadingTest, AScenesPicturesAreFoundThroughThePrefabsItPlacesAndTheFilesItNames) {
  std::string a = Picture("a.svg"), b = Picture("b.svg"), c = Picture("c.svg"),
              d = Picture("d.svg"), e = Picture("e.svg");
  // A clip that names a picture, and a template that names the clip and itself.
  std::string clip =
      WriteTemp("clip.json", R"({"sprites": [{"keys": [{"sprite": ")" + d + R"("}]}]})");
  // Naming its own file makes a cycle, so the search must remember which files it has visited in
  // order to end.
  std::string tmpl = WriteTemp("template.json", R"({"name": "T", "components": [
      {"type": "X", "sprite": ")" + e + R"(", "clip": ")" +
                                                    clip + R"(", "self": ")" + TempDir() +
                                                    R"(/template.json"}]})");
  std::string inner = WriteTemp(
      "inner.json", R"({"name": "In", "components": [{"type": "X", "sprite": ")" + b + R"("}]})");
  std::string outer =
      WriteTemp("outer.json", R"({"name": "Out", "children": [{"prefab": ")" + inner + R"("}]})");
  // The four shown pictures come by different routes: a directly, b through outer and inner, c
  // from an override, and none.svg from a file that does not exist. The override does not hide b,
  // which still counts. The template is only named, not placed, so its e and its clip's d are for
  // later.
  std::string scene = WriteTemp("scene.json", R"({"objects": [
      {"name": "A", "components": [{"type": "X", "sprite": ")" +
                                                  a + R"(", "dialog": ")" + tmpl + R"("}]},
      {"prefab": ")" + outer + R"(", "overrides": {"In:X": {"sprite": ")" +
                                                  c + R"("}}},
      {"name": "Missing", "components": [{"type": "X", "sprite": "sprites/none.svg", "data": "none.json"}]}]})");

  SpriteRefs refs = FindSpriteRefs(engine.resources(), scene);
  // Sorting a copy makes the order of discovery irrelevant, but duplicates stay, so a picture
  // listed twice would fail the comparison.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(refs.shown), sorted({a, b, c, "sprites/none.svg"}));
  EXPECT_EQ(sorted(refs.later), sorted({d, e}));
}

}  // namespace
}  // namespace vellaby::test
