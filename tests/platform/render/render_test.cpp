#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/content_error.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_backend.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#0000ff"/></svg>)";
const char* kRed =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50"><rect width="50" height="50" fill="#ff0000"/></svg>)";

class RenderTest : public HeadlessTest {
 protected:
  /// Draws offscreen at the engine's screen size.
  SdlBackend& UseOffscreen() {
    std::string error;
    auto b = SdlBackend::Offscreen(engine.screenWidth(), engine.screenHeight(), &error);
    EXPECT_TRUE(b) << error;
    SdlBackend* raw = b.get();
    engine.Service<Renderer>().SetBackend(std::move(b));
    return *raw;
  }
  // Inside this class the plain name Camera means this method, so the component needs its
  // namespace. The size is half the visible height: 0.5 shows one unit, which is 100 pixels on a
  // screen 100 high.
  GameObject* Camera(float size = 5.4f) {
    GameObject* c = Spawn("Camera");
    auto* cam = c->AddComponent<vellaby::Camera>();
    cam->orthographicSize = size;
    cam->backgroundColor = {0, 0, 0, 1};
    return c;
  }
  // The name picks both the file and the picture: "blue" gives the 100-pixel square, anything else
  // the 50-pixel red one.
  SpriteRenderer* SpriteAt(const std::string& svg, Vec2 pos, int order) {
    GameObject* o = Spawn("Sprite");
    o->transform().SetLocalPosition(pos);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(WriteTemp(svg + ".svg", svg == "blue" ? kSquare : kRed));
    r->sortingOrder = order;
    return r;
  }
  /// The colour of one pixel of a screenshot, y up.
  SDL_Color Pixel(int x, int y) {
    // Every call takes a new screenshot. Tests change a sprite and call this without a Frame
    // between, so the screenshot has to show the scene as it stands now.
    std::string path = WriteTemp("shot.png", "");
    std::string error;
    EXPECT_TRUE(engine.Service<Renderer>().SaveScreenshot(path, &error)) << error;
    SDL_Surface* s = IMG_Load(path.c_str());
    SDL_Color c{};
    if (!s) return c;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // Image rows run from the top, so y is flipped: with a height of 100, y = 90 reads row 9. Rows
    // are pitch bytes apart, which may be more than width * 4.
    auto* p = static_cast<Uint8*>(rgba->pixels) + (rgba->h - 1 - y) * rgba->pitch + x * 4;
    c = {p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return c;
  }
};

TEST_F(RenderTest, SpritesLoadOnceAndBadFilesSayWhichFile) {
  std::string path = WriteTemp("a.svg", kSquare);
  Sprite a = Sprite::Load(path), b = Sprite::Load(path);
  EXPECT_TRUE(a == b);
  // 100 pixels make one world unit.
  EXPECT_EQ(a.pixelSize(), (Vec2{100, 100}));
  EXPECT_EQ(a.worldSize(), (Vec2{1, 1}));

  try {
    Sprite::Load("sprites/missing.svg");
    ADD_FAILURE() << "a missing sprite loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("sprites/missing.svg"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Sprite::Load(WriteTemp("not.png", "this is no picture")), ContentError);
  EXPECT_THROW(Sprite::Load(WriteTemp("b.jpg", "x")), ContentError);

  // As a field, the error names the field.
  std::string scene = R"({"objects": [{"name": "S", "components": [
      {"type": "SpriteRenderer", "sprite": "sprites/nope.svg"}]}]})";
  try {
    LoadSceneJson(scene);
    ADD_FAILURE() << "the scene loaded";
  } catch (const ContentError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("sprite"), std::string::npos) << m;
    EXPECT_NE(m.find("sprites/nope.svg"), std::string::npos) << m;
  }
}

TEST_F(RenderTest, HigherSortingOrderDrawsOnTopAndTintAndFlashColourIt) {
  engine.SetScreenSize(200, 100);
  UseOffscreen();
  Camera(0.5f);  // 100 pixels per unit: a 100-pixel sprite fills the height
  SpriteRenderer* red = SpriteAt("red", {0, 0}, 5);  // 50 px, centred
  SpriteRenderer* blue = SpriteAt("blue", {0, 0}, 1);
  Frame();
  // On this screen the red square covers x 75 to 125 and y 25 to 75, and the blue one x 50 to 150
  // over the full height. The centre therefore shows whichever is on top.
  SDL_Color c = Pixel(100, 50);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.b, 0);
  c = Pixel(100, 90);  // outside the red square: blue
  EXPECT_EQ(c.b, 255);
  EXPECT_EQ(c.r, 0);

  red->sortingOrder = 0;  // now under the blue one
  EXPECT_EQ(Pixel(100, 50).b, 255);

  blue->color = {1, 1, 1, 0.5f};  // half transparent over the red
  c = Pixel(100, 50);
  // Half of 255 from each sprite is about 128.
  EXPECT_NEAR(c.r, 128, 2);
  EXPECT_NEAR(c.b, 128, 2);

  // The tint goes back to opaque white first, so that only the flash affects the next readings.
  blue->color = Color::White();
  blue->material().SetFloat(kFlashAmount, 1);
  c = Pixel(100, 90);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 255);
  EXPECT_EQ(c.b, 255);
  blue->material().SetFloat(kFlashAmount, 0.5f);
  c = Pixel(100, 90);
  // The flash blends towards white: halfway, red rises from 0 to about 128 while blue is already
  // at 255.
  EXPECT_NEAR(c.r, 128, 2);
  EXPECT_EQ(c.b, 255);
  EXPECT_EQ(red->material().GetFloat(kFlashAmount), 0);  // each renderer has its own material
}

TEST_F(RenderTest, AScreenshotRunDrawsOnlyTheFrameItWritesAndTheSamePicture) {
  // The same frames drawn every frame and drawn only for the picture: the same bytes, with a
  // sprite that moves and a screen that changes size (the vector sprites' density) on the way.
  UseOffscreen();
  Camera();
  SpriteRenderer* red = SpriteAt("red", {0, 0}, 2);
  SpriteAt("blue", {1, 0}, 1);
  Renderer& renderer = engine.Service<Renderer>();
  std::string shots[2];
  for (bool every : {true, false}) {
    renderer.SetDrawsEveryFrame(every);
    engine.SetScreenSize(320, 180);
    for (int f = 0; f < 8; ++f) {
      if (f == 4) engine.SetScreenSize(640, 360);
      red->transform().SetLocalPosition({-2.0f + 0.5f * f, 0.25f * f});
      Frame();
    }
    EXPECT_EQ(renderer.spritesDrawn() > 0, every) << "frames drawn when only the picture is wanted";
    std::string path = WriteTemp(every ? "every.png" : "last.png", "");
    std::string error;
    ASSERT_TRUE(renderer.SaveScreenshot(path, &error)) << error;
    EXPECT_EQ(renderer.spritesDrawn(), 2);
    std::ifstream in(path, std::ios::binary);
    shots[every ? 0 : 1].assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_FALSE(shots[0].empty());
  EXPECT_TRUE(shots[0] == shots[1]) << "the picture differs when only its frame is drawn";
}

TEST_F(RenderTest, TheLetterboxBarsStayClearOfTheWorld) {
  engine.SetScreenSize(300, 100);  // 16:9 in the middle: 178 wide, bars of 61
  UseOffscreen();
  Camera(0.5f);
  GameObject* o = SpriteAt("blue", {0, 0}, 0)->gameObject();
  o->transform().SetLocalScale({10, 10, 1});  // far bigger than the view
  Frame();
  EXPECT_EQ(Pixel(150, 50).b, 255);
  // The sprite is 1000 pixels wide here and would cover x = 10 if the world were not clipped to
  // the middle.
  SDL_Color bar = Pixel(10, 50);
  EXPECT_LT(bar.b, 40);
}

TEST_F(RenderTest, APictureBombIsRefusedByNameAndDrawnNever) {
  // A hundred bytes whose header claims 40000x40000: the decoder would allocate 6 GB for it.
  std::string bomb("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x9c\x40\0\0\x9c\x40\x08\x06\0\0\0", 29);
  bomb += std::string(71, '\0');
  const std::string path = WriteTemp("bomb.png", bomb);
  try {
    Sprite::Load(path);
    ADD_FAILURE() << "the bomb loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ": it is 40000x40000 pixels"), std::string::npos) << e.what();
  }
  // One made past the cache is refused when drawn, said once with its file.
  SdlBackend& b = UseOffscreen();
  auto data = std::make_shared<SpriteData>();
  data->path = "sprites/bomb.png";
  data->bytes = bomb;
  data->width = data->height = 40000;
  data->id = 987654321;
  const Vec2 quad[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (int i = 0; i < 3; ++i) b.DrawSprite(*data, quad, {0, 0}, {1, 1}, Color::White(), 0, 1);
  EXPECT_EQ(log.Count("sprites/bomb.png: it is 40000x40000 pixels"), 1);
  EXPECT_EQ(data->rasterisations(), 1);
}

TEST_F(RenderTest, ASpriteDrawnManyScreensAcrossShowsThePartUnderTheView) {
  // Left half red, right half blue. A tiny camera makes it hundreds of screens across (and one of
  // its texels larger than the screen): only the part under the view is drawn, turned and
  // mirrored as the whole would be.
  const char* halves =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="50" height="100" fill="#ff0000"/><rect x="50" width="50" height="100" fill="#0000ff"/></svg>)";
  engine.SetScreenSize(320, 180);
  SdlBackend& b = UseOffscreen();
  GameObject* cam = Camera();
  GameObject* o = Spawn("Halves");
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = Sprite::Load(WriteTemp("halves.svg", halves));
  struct Case {
    float size;      // the camera's orthographicSize
    float rotation;  // of the sprite
    float scaleX;
    int x, y;        // a probe, from the centre, y up
    bool red;
  };
  const Case cases[] = {
      {0.1f, 0, 1, -10, 0, true},      // 900 px across
      {0.1f, 0, 1, 10, 0, false},
      {1e-4f, 0, 1, -10, 0, true},     // 900,000 px across: a texel is 1,100 px
      {1e-4f, 0, 1, 10, 0, false},
      {1e-4f, 90, 1, 0, -10, true},    // the left half turned to the bottom
      {1e-4f, 90, 1, 0, 10, false},
      {1e-4f, 30, 1, -10, 0, true},
      {1e-4f, 30, 1, 10, 0, false},
      {1e-4f, 180, 1, -10, 0, false},
      {1e-4f, 0, -1, -10, 0, false},   // mirrored
      {0.1f, 0, -1, 10, 0, true},
  };
  for (const Case& c : cases) {
    cam->GetComponent<vellaby::Camera>()->orthographicSize = c.size;
    o->transform().SetLocalEulerAngles({0, 0, c.rotation});
    o->transform().SetLocalScale({c.scaleX, 1, 1});
    Frame();
    EXPECT_LE(b.drawCalls(), 12) << "a few copies at most";
    SDL_Color p = Pixel(160 + c.x, 90 + c.y);
    EXPECT_EQ(p.r, c.red ? 255 : 0) << c.size << " " << c.rotation << " " << c.scaleX << " (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(p.b, c.red ? 0 : 255) << c.size << " " << c.rotation << " " << c.scaleX << " (" << c.x << ", " << c.y << ")";
  }
  // Wholly outside the view, it draws nothing.
  cam->GetComponent<vellaby::Camera>()->orthographicSize = 1e-4f;
  o->transform().SetLocalEulerAngles({0, 0, 0});
  o->transform().SetLocalPosition({0.6f, 0, 0});
  Frame();
  EXPECT_EQ(Pixel(160, 90).r, 0);
  EXPECT_EQ(Pixel(160, 90).b, 0);
}

TEST_F(RenderTest, VectorSpritesAreRasterisedAgainOnlyWhenDrawnSharper) {
  engine.SetScreenSize(400, 225);
  SdlBackend& b = UseOffscreen();
  Camera(5.0f);
  SpriteRenderer* r = SpriteAt("blue", {0, 0}, 0);
  Frame();
  const int first = b.rasterCount();
  EXPECT_EQ(first, 1);
  // The view is 10 units over 225 pixels, so the sprite grows from 22.5 to 90 pixels and needs a
  // finer raster.
  r->transform().SetLocalScale({4, 4, 1});
  Frame();
  EXPECT_EQ(b.rasterCount(), first + 1);
  r->transform().SetLocalScale({1, 1, 1});  // a finer raster serves a smaller sprite
  Frame();
  // This needs 78.75 pixels, less than the 90 already rasterised. The count holds only if drawing
  // at scale 1 in between did not discard the finer raster.
  r->transform().SetLocalScale({3.5f, 3.5f, 1});
  Frame();
  EXPECT_EQ(b.rasterCount(), first + 1);
  engine.SetScreenSize(800, 450);  // the pixel density changed: start afresh
  Frame();
  EXPECT_EQ(b.rasterCount(), first + 2);
}

TEST_F(RenderTest, AFilledImageDrawsOnlyItsShare) {
  engine.SetScreenSize(192, 108);
  UseOffscreen();
  GameObject* canvas = Spawn("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* bar = Spawn("Bar", canvas);
  auto* rt = bar->AddComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* img = bar->AddComponent<Image>();
  img->SetColor({0, 1, 0, 1});
  img->type = Image::Type::Filled;
  // The bar spans all 192 pixels, so a quarter is 48: x from 0 to 48 when filled from the left,
  // 144 to 192 from the right.
  img->SetFillAmount(0.25f);
  Frame();
  EXPECT_EQ(Pixel(20, 54).g, 255);
  EXPECT_LT(Pixel(100, 54).g, 20);  // no camera: the clear colour
  img->fillOrigin = 1;  // from the right
  EXPECT_LT(Pixel(20, 54).g, 20);
  EXPECT_EQ(Pixel(180, 54).g, 255);
}

TEST_F(RenderTest, TheNullRendererRefusesAScreenshot) {
  std::string error;
  // UseOffscreen was not called, so the fixture's default backend answers.
  EXPECT_FALSE(engine.Service<Renderer>().SaveScreenshot(WriteTemp("x.png", ""), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vellaby::test
