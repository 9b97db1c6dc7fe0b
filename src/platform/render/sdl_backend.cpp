#include "platform/render/sdl_backend.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/core/log.h"
#include "platform/render/fonts.h"
#include "platform/render/sprite.h"

namespace vellaby {
namespace {

// Raster steps are half octaves: step s draws at 2^(s/2) of the natural size.
constexpr int kMinStep = -8, kMaxStep = 6;
constexpr int kPictureStep = kMaxStep + 1;  // a PNG's one raster serves every step
constexpr int kMaxRasterSide = 4096;
constexpr int kMaxWorkers = 4;
// How much larger than its raster a sprite may be drawn before it needs a sharper one.
constexpr float kMagnifyTolerance = 1.2f;
// Textures made from finished rasters per frame: a frame of the loading bar stays smooth.
constexpr double kTextureBudgetMs = 3.0;
// A copy wider or higher than this many targets is cut to the part the target shows.
constexpr float kClipCopiesAbove = 2.0f;
#if defined(__GLIBC__)
// Blocks from this size up get a mapping of their own (see the constructor).
constexpr int kOwnMappingAbove = 128 * 1024;
#endif
// Text textures not drawn for this many frames are let go.
constexpr uint64_t kTextKeepFrames = 240;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(mathf::Clamp01(v) * 255.0f)); }

}  // namespace

bool TextRun::operator<(const TextRun& o) const {
  return std::tie(fontFile, pixelSize, text, wrapWidth, align, language) <
         std::tie(o.fontFile, o.pixelSize, o.text, o.wrapWidth, o.align, o.language);
}

SdlBackend::SdlBackend(SDL_Renderer* renderer) : renderer_(renderer) {
#if defined(__GLIBC__)
  // Rasters are made on workers and freed on the frame thread once they are textures. Left to
  // itself the C library raises its threshold for mapping a block on its own to the size of the
  // largest block freed, so every later raster comes from an arena of a worker (or the heap) and
  // stays there, held, after it is freed: a window kept tens of megabytes of pictures it had
  // already uploaded. A fixed threshold gives each raster its own mapping, returned when freed.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingAbove);
#endif
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) &&
          !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i])) {
        textureFormat_ = info.texture_formats[i];
        break;
      }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Leave the frame thread and a core for everyone else.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  workers_ = std::make_unique<RasterWorkers>(std::clamp(cores - 2, 1, kMaxWorkers));
}

std::unique_ptr<SdlBackend> SdlBackend::Offscreen(int width, int height, std::string* error) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height),
                                                       32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!r) {
    if (error) *error = std::string("cannot make an offscreen picture: ") + SDL_GetError();
    if (target) SDL_FreeSurface(target);
    return nullptr;
  }
  auto b = std::make_unique<SdlBackend>(r);
  b->target_ = target;
  b->ownsRenderer_ = true;
  b->backgroundUpgrades_ = false;
  return b;
}

SdlBackend::~SdlBackend() {
  workers_.reset();  // no job runs past this point
  for (auto& [id, r] : rasters_) FreeRaster(r);
  for (auto& [run, t] : texts_) SDL_DestroyTexture(t.texture);
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

void SdlBackend::FreeRaster(Raster& r) {
  if (r.texture) SDL_DestroyTexture(r.texture);
  if (r.white) SDL_DestroyTexture(r.white);
  r.texture = r.white = nullptr;
  std::vector<uint8_t>().swap(r.alpha);
}

void SdlBackend::DensityChanged() { ++density_; }

void SdlBackend::BeginFrame(int width, int height, Color clear) {
  ++frame_;
  drawCalls_ = 0;
  MakeFinishedTextures(kTextureBudgetMs);
  int w = width, h = height;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) h = height;
  height_ = h;
  width_ = w;
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipOn_ = false;
  SDL_Color c{Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a)};
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  if (record_) record_->push_back({SdlCall::Kind::Clear, c});
  if (frame_ % 60 == 0)
    for (auto it = texts_.begin(); it != texts_.end();) {
      if (frame_ - it->second.lastUsed > kTextKeepFrames) {
        SDL_DestroyTexture(it->second.texture);
        it = texts_.erase(it);
      } else {
        ++it;
      }
    }
}

void SdlBackend::SetClip(const PixelRect* clip) {
  if (!clip) {
    if (!clipOn_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    if (record_) record_->push_back({SdlCall::Kind::NoClip});
    return;
  }
  SDL_Rect r{static_cast<int>(std::floor(clip->x)),
             static_cast<int>(std::floor(static_cast<float>(height_) - clip->y - clip->h)),
             static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
  if (r.w <= 0 || r.h <= 0) r = {0, 0, 0, 0};
  if (clipOn_ && r.x == clip_.x && r.y == clip_.y && r.w == clip_.w && r.h == clip_.h) return;
  SDL_RenderSetClipRect(renderer_, &r);
  clipOn_ = true;
  clip_ = r;
  if (record_) record_->push_back({SdlCall::Kind::Clip, {}, r});
}

void SdlBackend::FillRect(const PixelRect& rect, Color c) {
  SDL_FRect r{rect.x, static_cast<float>(height_) - rect.y - rect.h, rect.w, rect.h};
  SDL_Color col{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  // An opaque fill (a camera's background) needs no blending, which costs a full-screen read of
  // what is under it in a software rasteriser.
  const SDL_BlendMode blend = col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (blend != SDL_BLENDMODE_BLEND) SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
  SDL_RenderFillRectF(renderer_, &r);
  if (blend != SDL_BLENDMODE_BLEND) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (record_)
    record_->push_back({SdlCall::Kind::Fill, col, {}, r, nullptr, 0, SDL_FLIP_NONE, blend});
  ++drawCalls_;
}

namespace {

/// Appends `value` to runs of (length, value) byte pairs.
void PushRun(std::vector<uint8_t>& runs, uint8_t value) {
  if (runs.size() >= 2 && runs[runs.size() - 1] == value && runs[runs.size() - 2] < 255)
    ++runs[runs.size() - 2];
  else
    runs.insert(runs.end(), {1, value});
}

/// The alpha of every pixel of a surface, row by row, as runs of (length, value) byte pairs.
std::vector<uint8_t> AlphaOf(SDL_Surface* s) {
  std::vector<uint8_t> alpha;
  const SDL_PixelFormat* f = s->format;
  if (f->Amask == 0) {
    for (size_t n = static_cast<size_t>(s->w) * static_cast<size_t>(s->h); n > 0;) {
      const size_t len = std::min<size_t>(n, 255);
      alpha.insert(alpha.end(), {static_cast<uint8_t>(len), 255});
      n -= len;
    }
    return alpha;
  }
  SDL_LockSurface(s);
  const auto* px = static_cast<const Uint8*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint32 v = 0;
      if (f->BytesPerPixel == 4) {
        std::memcpy(&v, px + y * s->pitch + x * 4, 4);
        PushRun(alpha, static_cast<uint8_t>((v & f->Amask) >> f->Ashift));
      } else {
        Uint8 red, green, blue, a;
        std::memcpy(&v, px + y * s->pitch + x * f->BytesPerPixel, f->BytesPerPixel);
        SDL_GetRGBA(v, f, &red, &green, &blue, &a);
        PushRun(alpha, a);
      }
    }
  SDL_UnlockSurface(s);
  alpha.shrink_to_fit();
  return alpha;
}

}  // namespace

SDL_Texture* SdlBackend::MakeTexture(SDL_Surface* surface) {
  SDL_Surface* native = surface->format->format == textureFormat_
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, textureFormat_, 0);
  if (!native) return nullptr;
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, native->w, native->h);
  if (t) {
    SDL_UpdateTexture(t, nullptr, native->pixels, native->pitch);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  } else {
    Log::Error("cannot make a texture: {}", SDL_GetError());
  }
  if (native != surface) SDL_FreeSurface(native);
  return t;
}

int SdlBackend::StepFor(const SpriteData& sprite, float pixelScale) const {
  if (!sprite.vector) return kPictureStep;
  int step = static_cast<int>(std::ceil(std::log2(std::max(pixelScale, 1e-4f)) * 2.0f - 1e-3f));
  return std::clamp(step, kMinStep, kMaxStep);
}

bool SdlBackend::Serves(const SpriteData& sprite, const Raster& r, int step) const {
  // A PNG has one raster, good at any density.
  return r.texture && (!sprite.vector || (r.step >= step && r.density == density_));
}

bool SdlBackend::ServesDrawn(const SpriteData& sprite, const Raster& r, float pixelScale) const {
  // A raster drawn a little larger than it is still looks sharp: a dialog overshooting its size
  // as it springs in, or a sprite just past a step, does not ask for a sharper one.
  return Serves(sprite, r, StepFor(sprite, pixelScale / kMagnifyTolerance));
}

bool SdlBackend::PendingServes(const SpriteData& sprite, const Raster& r, int step) const {
  if (!r.ticket) return false;
  auto it = pending_.find(r.ticket);
  return it != pending_.end() &&
         (!sprite.vector || (it->second.step >= step && it->second.density == density_));
}

RasterWorkers::Job SdlBackend::JobFor(const SpriteData& sprite, int step) const {
  RasterWorkers::Job job;
  // A sprite not owned by a cache (a test's) cannot go to a worker; it is rasterised here, while
  // the caller holds it.
  job.sprite = sprite.weak_from_this().lock();
  if (!job.sprite)
    job.sprite = std::shared_ptr<const SpriteData>(std::shared_ptr<const SpriteData>(), &sprite);
  float scale = sprite.vector ? std::exp2(static_cast<float>(step) * 0.5f) : 1.0f;
  job.width = std::clamp(static_cast<int>(std::ceil(static_cast<float>(sprite.width) * scale)), 1,
                         kMaxRasterSide);
  job.height = std::clamp(static_cast<int>(std::ceil(static_cast<float>(sprite.height) * scale)), 1,
                          kMaxRasterSide);
  job.format = textureFormat_;
  return job;
}

void SdlBackend::Request(const SpriteData& sprite, Raster& r, int step, bool soon) {
  if (PendingServes(sprite, r, step)) {
    // Asked for in the background earlier (by a loading screen), needed sooner now.
    if (Pending& p = pending_[r.ticket]; soon && !p.soon) {
      p.soon = true;
      workers_->Promote(r.ticket);
    }
    return;
  }
  if (sprite.weak_from_this().expired()) {
    // Rasterised here and now: no worker may hold a sprite whose owner it cannot keep alive.
    RasterWorkers::Result res = RasterWorkers::Run(JobFor(sprite, step));
    Install(sprite, r, res, step, density_);
    return;
  }
  uint64_t ticket = workers_->Submit(JobFor(sprite, step), soon);
  pending_[ticket] = {sprite.id, step, density_, soon};
  r.ticket = ticket;
}

void SdlBackend::Install(const SpriteData& sprite, Raster& r, RasterWorkers::Result& result,
                         int step, uint64_t density) {
  if (!result.surface) {
    if (!r.failed)
      Log::Error("{}", result.error.empty() ? sprite.path + ": cannot rasterise" : result.error);
    r.failed = true;
    return;
  }
  SDL_Texture* t = MakeTexture(result.surface);
  if (!t) {
    SDL_FreeSurface(result.surface);
    result.surface = nullptr;
    return;
  }
  FreeRaster(r);
  r.texture = t;
  r.width = result.surface->w;
  r.height = result.surface->h;
  r.path = sprite.path;
  r.alpha = AlphaOf(result.surface);
  SDL_FreeSurface(result.surface);
  result.surface = nullptr;
  r.step = step;
  r.density = density;
  ++rasterCount_;
}

void SdlBackend::Accept(RasterWorkers::Result result) {
  auto p = pending_.find(result.ticket);
  if (p == pending_.end() || !result.sprite) {
    if (result.surface) SDL_FreeSurface(result.surface);
    return;
  }
  const Pending job = p->second;
  pending_.erase(p);
  Raster& r = rasters_[job.spriteId];
  if (r.ticket == result.ticket) r.ticket = 0;
  const SpriteData& sprite = *result.sprite;
  // An older job may finish after a newer, sharper one was asked: it is kept only if it is
  // better than what is there.
  bool better =
      !r.texture || (job.density == density_ && (r.density != density_ || job.step > r.step));
  if (better) Install(sprite, r, result, job.step, job.density);
  if (result.surface) SDL_FreeSurface(result.surface);
}

void SdlBackend::TakeNow(Raster& r) {
  if (!r.ticket) return;
  Accept(workers_->Take(r.ticket));
  r.ticket = 0;
}

void SdlBackend::MakeFinishedTextures(double budgetMs) {
  if (pending_.empty()) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  const double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  do {
    std::optional<RasterWorkers::Result> res = workers_->TakeFinished();
    if (!res) return;
    Accept(std::move(*res));
  } while (static_cast<double>(SDL_GetPerformanceCounter() - start) < budgetMs * perMs);
}

void SdlBackend::Preload(const SpriteData& sprite, float pixelScale, bool soon) {
  const int step = StepFor(sprite, pixelScale);
  Raster& r = rasters_[sprite.id];
  if (Serves(sprite, r, step) || r.failed) return;
  Request(sprite, r, step, soon);
}

void SdlBackend::FinishPreloads(bool soonOnly) {
#ifdef __EMSCRIPTEN__
  // A page rasterises on its one thread: a scene's pictures are left queued, and the frame that
  // first draws one takes it then, so what a scene holds but does not show yet (a closed
  // dialog's pages) is rasterised in later frames' spare time rather than before the first.
  if (soonOnly) return;
#endif
  std::vector<uint64_t> tickets;
  for (auto& [ticket, p] : pending_)
    if (p.soon || !soonOnly) tickets.push_back(ticket);
  // Oldest first: the frame thread helps with what the workers have not started.
  std::sort(tickets.begin(), tickets.end());
  for (uint64_t t : tickets)
    if (pending_.count(t)) Accept(workers_->Take(t));
}

SdlBackend::Raster* SdlBackend::RasterFor(const SpriteData& sprite, float pixelScale) {
  Raster& r = rasters_[sprite.id];
  if (ServesDrawn(sprite, r, pixelScale)) return &r;
  const int step = StepFor(sprite, pixelScale);
  if (r.failed) return r.texture ? &r : nullptr;  // said once; what there is serves
  if (r.texture && backgroundUpgrades_) {
    // Drawn from the raster it has while a sharper one is made: no frame waits for it.
    Request(sprite, r, step, true);
    return &r;
  }
  // Nothing to draw with yet, or an exact picture is wanted: an outstanding job that serves is
  // finished here (or waited for), else the raster is made now.
  if (PendingServes(sprite, r, step)) TakeNow(r);
  if (!Serves(sprite, r, step) && !r.failed) {
    RasterWorkers::Result res = RasterWorkers::Run(JobFor(sprite, step));
    Install(sprite, r, res, step, density_);
  }
  return r.texture ? &r : nullptr;
}

void SdlBackend::Geometry(SDL_Texture* texture, int tw, int th, const Vec2 q[4], Vec2 uvMin,
                          Vec2 uvMax, Color tint) {
  // Quads from transforms without shear are turned rectangles, which SDL copies directly. (Its
  // software triangle path reads past textures drawn smaller than they are, so it is avoided.)
  SDL_Color c{Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a)};
  if (c.a == 0) return;
  Vec2 a = q[1] - q[0], b = q[3] - q[0];
  float w = a.Length(), h = b.Length();
  if (w < 0.01f || h < 0.01f) return;
  int flip = SDL_FLIP_NONE;
  bool mirrored = a.x * b.y - a.y * b.x < 0;
  if (mirrored) {
    a = -a;
    flip ^= SDL_FLIP_HORIZONTAL;
  }
  if (uvMin.x > uvMax.x) {
    std::swap(uvMin.x, uvMax.x);
    flip ^= SDL_FLIP_HORIZONTAL;
  }
  if (uvMin.y > uvMax.y) {
    std::swap(uvMin.y, uvMax.y);
    flip ^= SDL_FLIP_VERTICAL;
  }
  SDL_Rect src{static_cast<int>(std::lround(uvMin.x * static_cast<float>(tw))),
               static_cast<int>(std::lround(uvMin.y * static_cast<float>(th))), 0, 0};
  src.w = std::max(1, static_cast<int>(std::lround(uvMax.x * static_cast<float>(tw))) - src.x);
  src.h = std::max(1, static_cast<int>(std::lround(uvMax.y * static_cast<float>(th))) - src.y);
  Vec2 centre = (q[0] + q[2]) * 0.5f;
  SDL_FRect dst{centre.x - w * 0.5f, static_cast<float>(height_) - centre.y - h * 0.5f, w, h};
  // Counter-clockwise with y up is clockwise with SDL's y down.
  double angle = a.y == 0 && a.x > 0 ? 0.0 : -std::atan2(a.y, a.x) * kRad2Deg;
  if (std::fabs(angle) < 1e-3) angle = 0;
  const auto f = static_cast<SDL_RendererFlip>(flip);
  // SDL makes a rotated or scaled copy at its destination's size before it clips (the software
  // renderer allocates it; GL drivers lose precision), so a sprite drawn hundreds of screens
  // across, by a tiny camera or a huge picture, would ask for gigabytes and vanish.
  const float limit = kClipCopiesAbove * static_cast<float>(std::max({width_, height_, 1}));
  if (w > limit || h > limit) {
    CopyClipped(texture, src, centre.x, static_cast<float>(height_) - centre.y, w, h, angle, f, c);
    return;
  }
  Copy(texture, src, dst, angle, f, c);
}

void SdlBackend::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                      SDL_RendererFlip flip, SDL_Color c) {
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, nullptr, flip);
  ++drawCalls_;
  if (record_) record_->push_back({SdlCall::Kind::Copy, c, src, dst, texture, angle, flip});
}

void SdlBackend::CopyClipped(SDL_Texture* texture, const SDL_Rect& src, double cx, double cy,
                             double w, double h, double angle, SDL_RendererFlip flip, SDL_Color c) {
  // In the copy's own frame (origin at its centre, axes turned with it; SDL turns clockwise with
  // y down), the target is a turned rectangle; the part of the copy under its bounds is all
  // that can show.
  const double a = angle * std::numbers::pi / 180.0, cs = std::cos(a), sn = std::sin(a);
  const double hw = w * 0.5, hh = h * 0.5;
  double lo[2] = {hw, hh}, hi[2] = {-hw, -hh};
  const double corners[4][2] = {{0, 0}, {static_cast<double>(width_), 0},
                                {static_cast<double>(width_), static_cast<double>(height_)},
                                {0, static_cast<double>(height_)}};
  for (const auto& k : corners) {
    const double dx = k[0] - cx, dy = k[1] - cy;
    const double l[2] = {dx * cs + dy * sn, -dx * sn + dy * cs};
    for (int i = 0; i < 2; ++i) {
      lo[i] = std::min(lo[i], l[i]);
      hi[i] = std::max(hi[i], l[i]);
    }
  }
  const double half[2] = {hw, hh};
  for (int i = 0; i < 2; ++i) {
    lo[i] = std::max(lo[i], -half[i]);
    hi[i] = std::min(hi[i], half[i]);
    if (!(lo[i] < hi[i])) return;  // the copy misses the target
  }
  // Per axis, the texels under [lo, hi] (flipped axes run backwards through the source), as one
  // span; when a texel is larger than the limit, each texel on its own, cut to [lo, hi].
  struct Span {
    int texel, count;
    double from, to;  // in the copy's frame
  };
  const float limit = kClipCopiesAbove * static_cast<float>(std::max({width_, height_, 1}));
  auto spans = [&](int axis, int texels, bool flipped) {
    std::vector<Span> out;
    const double size = 2 * half[axis], perTexel = size / texels;
    // The fraction of the source at a point of the frame.
    auto frac = [&](double l) { return flipped ? (half[axis] - l) / size : (l + half[axis]) / size; };
    auto at = [&](double t) { return flipped ? half[axis] - t * size : t * size - half[axis]; };
    double f0 = frac(lo[axis]), f1 = frac(hi[axis]);
    if (f0 > f1) std::swap(f0, f1);
    const int first = std::clamp(static_cast<int>(std::floor(f0 * texels)), 0, texels - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(f1 * texels)), first + 1, texels);
    if (perTexel <= limit) {
      double from = at(static_cast<double>(first) / texels), to = at(static_cast<double>(last) / texels);
      if (from > to) std::swap(from, to);
      out.push_back({first, last - first, from, to});
      return out;
    }
    for (int t = first; t < last; ++t) {
      double from = at(static_cast<double>(t) / texels), to = at(static_cast<double>(t + 1) / texels);
      if (from > to) std::swap(from, to);
      from = std::max(from, lo[axis]);
      to = std::min(to, hi[axis]);
      if (from < to) out.push_back({t, 1, from, to});
    }
    return out;
  };
  const std::vector<Span> xs = spans(0, src.w, flip & SDL_FLIP_HORIZONTAL);
  const std::vector<Span> ys = spans(1, src.h, flip & SDL_FLIP_VERTICAL);
  for (const Span& sy : ys)
    for (const Span& sx : xs) {
      const SDL_Rect part{src.x + sx.texel, src.y + sy.texel, sx.count, sy.count};
      const double mx = (sx.from + sx.to) * 0.5, my = (sy.from + sy.to) * 0.5;
      const double px = cx + mx * cs - my * sn, py = cy + mx * sn + my * cs;
      const double pw = sx.to - sx.from, ph = sy.to - sy.from;
      const SDL_FRect d{static_cast<float>(px - pw * 0.5), static_cast<float>(py - ph * 0.5),
                        static_cast<float>(pw), static_cast<float>(ph)};
      Copy(texture, part, d, angle, flip, c);
    }
}

void SdlBackend::DrawSprite(const SpriteData& sprite, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax,
                            Color tint, float flash, float pixelScale) {
  Raster* r = RasterFor(sprite, pixelScale);
  if (!r || !r->texture) return;
  flash = mathf::Clamp01(flash);
  if (flash < 1.0f) Geometry(r->texture, r->width, r->height, quad, uvMin, uvMax, tint);
  if (flash <= 0.0f) return;
  if (!r->white) {
    if (r->alpha.empty()) return;
    SDL_Surface* w = SDL_CreateRGBSurfaceWithFormat(0, r->width, r->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!w) return;
    SDL_LockSurface(w);
    auto* px = static_cast<Uint8*>(w->pixels);
    size_t run = 0, left = 0;  // the run being read, and its pixels not written yet
    for (int y = 0; y < w->h; ++y)
      for (int x = 0; x < w->w; ++x) {
        while (left == 0 && run + 1 < r->alpha.size()) {
          left = r->alpha[run];
          if (left == 0) run += 2;
        }
        Uint8* p = px + y * w->pitch + x * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = left > 0 ? r->alpha[run + 1] : 0;
        if (left > 0 && --left == 0) run += 2;
      }
    SDL_UnlockSurface(w);
    r->white = MakeTexture(w);
    SDL_FreeSurface(w);
    std::vector<uint8_t>().swap(r->alpha);
    if (!r->white) return;
  }
  // White over the sprite at the flash amount: lerp(colour, white, flash) where it is opaque.
  Geometry(r->white, r->width, r->height, quad, uvMin, uvMax,
           {1, 1, 1, tint.a * (flash < 1.0f ? flash : 1.0f)});
}

Json SdlBackend::MemoryState() const {
  auto bytes = [](int w, int h) { return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4; };
  uint64_t rasterBytes = 0, alphaBytes = 0, textBytes = 0;
  int textures = 0;
  std::vector<const Raster*> held;
  for (const auto& [id, r] : rasters_) {
    if (!r.texture) continue;
    ++textures;
    rasterBytes += bytes(r.width, r.height) * (r.white ? 2 : 1);
    alphaBytes += r.alpha.size();
    held.push_back(&r);
  }
  for (const auto& [run, t] : texts_) textBytes += bytes(t.w, t.h);
  std::sort(held.begin(), held.end(), [&](const Raster* a, const Raster* b) {
    return bytes(a->width, a->height) > bytes(b->width, b->height);
  });
  Json largest = Json::array();
  for (size_t i = 0; i < held.size() && i < 10; ++i)
    largest.push_back({{"path", held[i]->path},
                       {"size", Json::array({held[i]->width, held[i]->height})},
                       {"bytes", bytes(held[i]->width, held[i]->height)}});
  return Json{{"textures", textures},          {"textureBytes", rasterBytes},
              {"textTextures", texts_.size()}, {"textBytes", textBytes},
              {"keptAlphaBytes", alphaBytes},  {"largest", std::move(largest)}};
}

SdlBackend::TextTexture* SdlBackend::TextFor(const TextRun& run) {
  if (run.text.empty()) return nullptr;
  auto it = texts_.find(run);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const auto language = run.language < 0 ? SystemLanguage::Unknown : static_cast<SystemLanguage>(run.language);
  SDL_Surface* s = FontLibrary::Shared().Render(run.fontFile, run.pixelSize, run.text,
                                                std::max(0, run.wrapWidth), run.align, language);
  if (!s) return nullptr;
  TextTexture t;
  t.texture = MakeTexture(s);
  t.w = s->w;
  t.h = s->h;
  t.lastUsed = frame_;
  SDL_FreeSurface(s);
  if (!t.texture) return nullptr;
  return &(texts_[run] = t);
}

Vec2 SdlBackend::TextSize(const TextRun& run) {
  TextTexture* t = TextFor(run);
  return t ? Vec2{static_cast<float>(t->w), static_cast<float>(t->h)} : Vec2{};
}

void SdlBackend::DrawText(const TextRun& run, const Vec2 quad[4], Color tint) {
  if (TextTexture* t = TextFor(run)) Geometry(t->texture, t->w, t->h, quad, {0, 0}, {1, 1}, tint);
}

bool SdlBackend::SavePng(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                         shot->pitch) == 0;
  // The picture is opaque, whatever blending left in the alpha channel.
  if (ok) {
    auto* px = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
  }
  ok = ok && IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok && error) *error = "cannot write the screenshot " + path + ": " + SDL_GetError();
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

}  // namespace vellaby
