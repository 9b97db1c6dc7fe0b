#pragma once
// The renderer service: each frame, in the render phase, it lays out the screen layers (canvases)
// and, when its backend draws pixels, draws the main camera's world sprites by sorting order and
// then the layers by their order, into the letterboxed game area. Headless runs keep the null
// backend, which still gets the layout done so widgets can be hit and measured.
//
// Sprites are rasterised while scenes load, not when they first show: when a scene has loaded,
// the pictures its objects show are rasterised before its first frame (on worker threads, side
// by side) and those it only names (dialog templates, clips) in the background. A loading screen
// may start on the next scene's pictures early with Preload. None of this runs headless.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/render_backend.h"

namespace vellaby {

class SpriteRenderer;

/// Drawn over the world in screen space, such as a canvas.
class ScreenLayer {
 public:
  virtual ~ScreenLayer() = default;
  /// Layers draw in increasing order; equal orders draw in the order they were registered.
  virtual int layerOrder() const = 0;
  /// Brings positions and sizes up to date; runs with every backend.
  virtual void Layout() = 0;
  virtual void Draw(RenderBackend& backend) = 0;
};

class Renderer : public EngineSystem {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;

  /// Replaces the backend; null sets the null backend.
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }

  /// Returns the renderer's serial, which orders renderers of equal sorting order.
  uint64_t Register(SpriteRenderer* renderer);
  void Unregister(SpriteRenderer* renderer);
  void Register(ScreenLayer* layer);
  void Unregister(ScreenLayer* layer);

  void Render() override;
  /// Whether each frame's render phase draws into the backend (true by default). An offscreen
  /// run that only writes a screenshot turns it off: its frames lay out as a run without
  /// pixels does, and SaveScreenshot draws the one frame it writes.
  void SetDrawsEveryFrame(bool draws) { drawsEveryFrame_ = draws; }
  bool drawsEveryFrame() const { return drawsEveryFrame_; }
  /// Lays out every layer without drawing.
  void LayoutLayers();
  /// The screen layers in the order they draw (last drawn is topmost).
  std::vector<ScreenLayer*> DrawOrder() const;
  /// Draws the current state into the backend (also outside the frame, for a screenshot).
  void DrawFrame();
  /// Draws the current state and writes it as a PNG.
  bool SaveScreenshot(const std::string& path, std::string* error);

  /// Starts rasterising, off the frame thread, every picture a scene file names (directly or
  /// through the files it names) at the game area's density. Returns at once; does nothing
  /// with a backend that draws no pixels.
  void Preload(const std::string& scenePath);
  /// Waits for every preload and makes its texture.
  void FinishPreloads() { backend_->FinishPreloads(false); }
  bool preloading() const { return backend_->preloading(); }
  /// Pixels one natural pixel of a sprite covers when content draws it at its natural size.
  float PreloadDensity() const;

  /// The colour of the bars around the game area.
  Color barColor{0.02f, 0.03f, 0.05f, 1};
  /// Sprites drawn by the last frame (those outside the view are skipped).
  int spritesDrawn() const { return spritesDrawn_; }

 private:
  void DrawWorld();
  void PreloadLoadedScene(const std::string& scenePath);
  void PreloadPaths(const std::vector<std::string>& paths, bool soon);

  Engine& engine_;
  std::unique_ptr<RenderBackend> backend_;
  std::vector<Ref<SpriteRenderer>> sprites_;
  std::vector<ScreenLayer*> layers_;
  uint64_t nextSerial_ = 1;
  int spritesDrawn_ = 0;
  bool drawsEveryFrame_ = true;
  PixelRect lastViewport_{};
};

}  // namespace vellaby
