#pragma once
// Draws through SDL2's renderer: the window's (hardware where there is one), or a software
// renderer on an offscreen picture for headless screenshots and benchmarks.
//
// Pictures become textures in the renderer's own pixel format and stay for the backend's life,
// across scene loads. SVG sprites are rasterised at the density they are drawn at, in
// half-octave steps; a raster as fine as needed serves, and only a sharper need (or a new pixel
// density) makes another; a sprite drawn up to a fifth larger than its raster keeps it. Rasterising
// runs on worker threads where it can: preloads while a scene loads, and in a window the sharper
// raster a sprite grows into, which it draws from the raster it has until the new one is ready.
// Textures are made on the frame thread.

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/raster_workers.h"
#include "platform/render/render_backend.h"

namespace vellaby {

/// One SDL call the backend made, kept so a benchmark can make the same picture with plain SDL
/// calls.
struct SdlCall {
  enum class Kind { Clear, Clip, NoClip, Fill, Copy };
  Kind kind = Kind::Copy;
  SDL_Color color{};  // Clear, Fill: the draw colour; Copy: the texture's tint
  SDL_Rect rect{};    // Clip: the clip; Copy: the source rect
  SDL_FRect dst{};    // Fill, Copy
  SDL_Texture* texture = nullptr;
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // Fill
};

class SdlBackend final : public RenderBackend {
 public:
  /// Draws through `renderer`, which the caller keeps alive.
  explicit SdlBackend(SDL_Renderer* renderer);
  /// A software renderer drawing into a width x height picture it owns; null with `error` set.
  /// Its pictures are exact: a sprite drawn sharper is rasterised sharper at once.
  static std::unique_ptr<SdlBackend> Offscreen(int width, int height, std::string* error);
  ~SdlBackend() override;

  bool drawsPixels() const override { return true; }
  void BeginFrame(int width, int height, Color clear) override;
  void SetClip(const PixelRect* clip) override;
  void FillRect(const PixelRect& rect, Color color) override;
  void DrawSprite(const SpriteData& sprite, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax, Color tint,
                  float flash, float pixelScale) override;
  Vec2 TextSize(const TextRun& run) override;
  void DrawText(const TextRun& run, const Vec2 quad[4], Color tint) override;
  void Preload(const SpriteData& sprite, float pixelScale, bool soon) override;
  void FinishPreloads(bool soonOnly) override;
  bool preloading() const override { return !pending_.empty(); }
  void DensityChanged() override;
  bool SavePng(const std::string& path, std::string* error) override;
  /// Textures by what they hold: sprite rasters (with their white copies), texts, the alpha kept
  /// for white copies not made yet, and the largest rasters with their sizes. Four bytes a
  /// texel, as the texture format holds them.
  Json MemoryState() const override;

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  /// Rasters made into textures so far (for tests of the density cache).
  int rasterCount() const { return rasterCount_; }
  /// Whether a sprite drawn sharper than its raster keeps drawing from it while a sharper one is
  /// made on a worker (a window's way), or waits for the sharper one (an offscreen picture's).
  void SetBackgroundUpgrades(bool on) { backgroundUpgrades_ = on; }
  /// Makes textures of finished rasters, for up to `budgetMs` (at least one); BeginFrame does
  /// this with a few milliseconds.
  void MakeFinishedTextures(double budgetMs);
  /// Appends every SDL call the backend makes from now on to `calls`; null stops.
  void RecordCalls(std::vector<SdlCall>* calls) { record_ = calls; }

 private:
  struct Raster {
    SDL_Texture* texture = nullptr;
    SDL_Texture* white = nullptr;    // same shape in white, for the flash
    // The raster's alpha, kept until the white copy is made, as runs of (length 1..255, value)
    // byte pairs row after row: the colours are on the texture, a full copy of every raster
    // would double what the pictures hold, and a picture's alpha is mostly long runs of clear
    // and solid.
    std::vector<uint8_t> alpha;
    int width = 0, height = 0;       // of the texture
    std::string path;                // of the sprite, for the memory state
    int step = 0;
    uint64_t density = 0;
    uint64_t ticket = 0;  // the latest job asked for this sprite, if it is still out
    bool failed = false;  // the picture did not draw; said once
  };
  struct Pending {
    uint64_t spriteId = 0;
    int step = 0;
    uint64_t density = 0;
    bool soon = false;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  SDL_Texture* MakeTexture(SDL_Surface* surface);
  Raster* RasterFor(const SpriteData& sprite, float pixelScale);
  int StepFor(const SpriteData& sprite, float pixelScale) const;
  bool Serves(const SpriteData& sprite, const Raster& r, int step) const;
  bool ServesDrawn(const SpriteData& sprite, const Raster& r, float pixelScale) const;
  bool PendingServes(const SpriteData& sprite, const Raster& r, int step) const;
  RasterWorkers::Job JobFor(const SpriteData& sprite, int step) const;
  void Request(const SpriteData& sprite, Raster& r, int step, bool soon);
  /// The result of the raster's outstanding job, now.
  void TakeNow(Raster& r);
  void Accept(RasterWorkers::Result result);
  void Install(const SpriteData& sprite, Raster& r, RasterWorkers::Result& result, int step,
               uint64_t density);
  TextTexture* TextFor(const TextRun& run);
  void Geometry(SDL_Texture* texture, int tw, int th, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax,
                Color tint);
  /// One copy, as SDL_RenderCopyExF takes it (recorded when recording).
  void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
            SDL_RendererFlip flip, SDL_Color c);
  /// Draws the part of a copy far larger than the target that the target shows, as one copy of
  /// the texels under it (or a few stretched texels, when one texel is itself larger than that).
  /// The copy is `w` by `h` pixels about (cx, cy), in the target's pixels with y down.
  void CopyClipped(SDL_Texture* texture, const SDL_Rect& src, double cx, double cy, double w,
                   double h, double angle, SDL_RendererFlip flip, SDL_Color c);
  static void FreeRaster(Raster& r);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen only
  bool ownsRenderer_ = false;
  bool backgroundUpgrades_ = true;
  uint32_t textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  int width_ = 0, height_ = 0;  // of the target, this frame
  uint64_t frame_ = 0;
  uint64_t density_ = 1;
  int rasterCount_ = 0;
  bool clipOn_ = false;
  SDL_Rect clip_{};
  std::vector<SdlCall>* record_ = nullptr;
  std::unique_ptr<RasterWorkers> workers_;
  std::unordered_map<uint64_t, Raster> rasters_;
  std::unordered_map<uint64_t, Pending> pending_;  // by ticket
  std::map<TextRun, TextTexture> texts_;
};

}  // namespace vellaby
