/*
 * Turns the registered sprites and screen layers into backend calls and has the backend prepare
 * pictures ahead of need. Render lays out the layers and then calls DrawFrame, which draws the
 * world below them; SaveScreenshot takes the same two steps itself before the backend writes the
 * picture. Scene loads arrive through a handler set in the constructor and end in PreloadPaths, as
 * explicit preloads do. backend_ is never null, so no method tests it.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_refs.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

Renderer::Renderer(Engine& engine) : engine_(engine), backend_(std::make_unique<NullBackend>()) {
  engine.AddSystem(this);
  engine.scenes().AddSceneLoaded(
      [this](const Scene& scene, LoadSceneMode) { PreloadLoadedScene(scene.path); });
}

// The scene manager, and the handler with it, goes before the engine's services.
Renderer::~Renderer() { engine_.RemoveSystem(this); }

// Bars do not count: a 1600x1200 window has a 1600x900 game area, which gives 900 / 1080 = 0.83.
float Renderer::PreloadDensity() const {
  // Content is drawn for the 1920x1080 reference: canvases scale it to the game area, and the
  // cameras' 5.4 units to the top edge make a 100-pixel sprite one hundredth of the height.
  return Letterbox(engine_.screenWidth(), engine_.screenHeight()).h / kDesignHeight;
}

void Renderer::Preload(const std::string& scenePath) {
  if (!backend_->drawsPixels()) return;
  SpriteRefs refs = FindSpriteRefs(engine_.resources(), scenePath);
  PreloadPaths(refs.shown, false);
  PreloadPaths(refs.later, false);
}

void Renderer::PreloadLoadedScene(const std::string& scenePath) {
  if (!backend_->drawsPixels()) return;
  SpriteRefs refs = FindSpriteRefs(engine_.resources(), scenePath);
  // What the first frame shows is ready for it; the rest follows while the scene runs.
  PreloadPaths(refs.shown, true);
  // Waits only for jobs marked soon, so the later pictures are queued after this call and cannot
  // compete with the ones being waited for.
  backend_->FinishPreloads(true);
  PreloadPaths(refs.later, false);
}

void Renderer::PreloadPaths(const std::vector<std::string>& paths, bool soon) {
  auto& cache = engine_.Service<SpriteCache>();
  const float density = PreloadDensity();
  for (const std::string& path : paths) {
    // Caught per path, so one bad picture costs a warning and the rest still preload.
    try {
      Sprite s = cache.Get(path);
      backend_->Preload(*s.data(), density, soon);
    } catch (const ContentError& e) {
      Log::Warning("not preloaded: {}", e.what());
    }
  }
}

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

uint64_t Renderer::Register(SpriteRenderer* r) {
  // Registering again replaces the old entry, so a sprite is never drawn twice; its new serial
  // puts it after its equals.
  Unregister(r);
  sprites_.emplace_back(r);
  return nextSerial_++;
}

void Renderer::Unregister(SpriteRenderer* r) {
  std::erase_if(sprites_, [r](const Ref<SpriteRenderer>& s) { return !s || s.Get() == r; });
}

void Renderer::Register(ScreenLayer* layer) {
  if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
}

void Renderer::Unregister(ScreenLayer* layer) { std::erase(layers_, layer); }

void Renderer::LayoutLayers() {
  // Layout may register or unregister layers, so the loop walks a copy and skips those no longer
  // in layers_. Layers added meanwhile wait for the next pass.
  auto layers = layers_;
  for (ScreenLayer* l : layers)
    if (std::find(layers_.begin(), layers_.end(), l) != layers_.end()) l->Layout();
}

void Renderer::Render() {
  LayoutLayers();
  if (drawsEveryFrame_ && backend_->drawsPixels())
    DrawFrame();
  else
    spritesDrawn_ = 0;  // this frame drew none
}

void Renderer::DrawFrame() {
  PixelRect view = Letterbox(engine_.screenWidth(), engine_.screenHeight());
  if (!(view == lastViewport_)) {
    // The pixel density changed: vector sprites are rasterised afresh at the new size. (The
    // first frame's is the one the preloads were made for.)
    if (lastViewport_.h > 0) backend_->DensityChanged();
    lastViewport_ = view;
  }
  backend_->BeginFrame(engine_.screenWidth(), engine_.screenHeight(), barColor);
  backend_->SetClip(&view);
  DrawWorld();
  for (ScreenLayer* l : DrawOrder()) {
    // Set again for each layer, because the previous one may have left its own clip behind.
    backend_->SetClip(&view);
    l->Draw(*backend_);
  }
  backend_->SetClip(nullptr);
}

std::vector<ScreenLayer*> Renderer::DrawOrder() const {
  auto layers = layers_;
  std::stable_sort(layers.begin(), layers.end(), [](ScreenLayer* a, ScreenLayer* b) {
    return a->layerOrder() < b->layerOrder();
  });
  return layers;
}

void Renderer::DrawWorld() {
  spritesDrawn_ = 0;
  PixelRect view = Letterbox(engine_.screenWidth(), engine_.screenHeight());
  Camera* cam = Camera::main();
  // Without a camera the game area keeps the bar colour, and DrawFrame still draws the layers over
  // it.
  if (!cam) return;
  backend_->FillRect(view, cam->backgroundColor);
  // Must come before the loop below, which uses each reference without testing it.
  std::erase_if(sprites_, [](const Ref<SpriteRenderer>& s) { return !s; });
  std::vector<SpriteRenderer*> order;
  order.reserve(sprites_.size());
  for (auto& s : sprites_) {
    SpriteRenderer* r = s.Get();
    if (r->sprite && r->isActiveAndEnabled() && r->color.a > 0) order.push_back(r);
  }
  std::stable_sort(order.begin(), order.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableSerial() < b->enableSerial();
  });
  const Affine2 toPixels = cam->WorldToPixels();
  const float ppu = cam->PixelsPerUnit();
  for (SpriteRenderer* r : order) {
    Vec2 q[4];
    r->WorldQuad(q);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : q) {
      // The corners are overwritten in place, so DrawSprite receives pixels while the bounds grow
      // around them.
      p = toPixels.Transform(p);
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    // Tests the bounding box, so a turned sprite near a corner may be drawn though none of it
    // shows.
    if (x1 < view.x || y1 < view.y || x0 > view.x + view.w || y0 > view.y + view.h) continue;
    const SpriteData& d = *r->sprite.data();
    Affine2 m = r->transform().WorldMatrix();
    // Screen pixels per picture pixel along the longer axis, so a stretched sprite stays sharp
    // both ways. With axes of length 2 and 1, ppu 100 and 100 pixels per unit, it is 2 * 100 / 100
    // = 2.
    float scale = std::max(m.a.Length(), m.b.Length()) * ppu / d.pixelsPerUnit;
    // A flip swaps the ends of the uv range; the quad stays as it is.
    Vec2 uv0{r->flipX ? 1.0f : 0.0f, r->flipY ? 1.0f : 0.0f};
    Vec2 uv1{r->flipX ? 0.0f : 1.0f, r->flipY ? 0.0f : 1.0f};
    backend_->DrawSprite(d, q, uv0, uv1, r->color, r->material().GetFloat(kFlashAmount), scale);
    ++spritesDrawn_;
  }
}

bool Renderer::SaveScreenshot(const std::string& path, std::string* error) {
  if (!backend_->drawsPixels()) {
    if (error) *error = "cannot write the screenshot " + path + ": nothing draws pixels";
    return false;
  }
  LayoutLayers();
  // Called directly, so a picture is drawn even when drawsEveryFrame_ is off.
  DrawFrame();
  return backend_->SavePng(path, error);
}

}  // namespace vellaby
