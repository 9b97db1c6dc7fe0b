#include "platform/render/sdl_backend.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/log.h"
#include "platform/render/fonts.h"
#include "platform/render/sprite.h"

namespace vellaby {
namespace {

// Raster steps are half octaves: step s draws at 2^(s/2) of the natural size.
constexpr int kMinStep = -8, kMaxStep = 6;
constexpr int kMaxRasterSide = 4096;
// Text textures not drawn for this many frames are let go.
constexpr uint64_t kTextKeepFrames = 240;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(mathf::Clamp01(v) * 255.0f)); }

}  // namespace

bool TextRun::operator<(const TextRun& o) const {
  return std::tie(fontFile, pixelSize, text, wrapWidth, align) <
         std::tie(o.fontFile, o.pixelSize, o.text, o.wrapWidth, o.align);
}

SdlBackend::SdlBackend(SDL_Renderer* renderer) : renderer_(renderer) {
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
}

std::unique_ptr<SdlBackend> SdlBackend::Offscreen(int width, int height, std::string* error) {
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                     SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!r) {
    if (error) *error = std::string("cannot make an offscreen picture: ") + SDL_GetError();
    if (target) SDL_FreeSurface(target);
    return nullptr;
  }
  auto b = std::make_unique<SdlBackend>(r);
  b->target_ = target;
  b->ownsRenderer_ = true;
  return b;
}

SdlBackend::~SdlBackend() {
  DropRasters();
  for (auto& [run, t] : texts_) SDL_DestroyTexture(t.texture);
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

void SdlBackend::FreeRaster(Raster& r) {
  if (r.texture) SDL_DestroyTexture(r.texture);
  if (r.white) SDL_DestroyTexture(r.white);
  if (r.surface) SDL_FreeSurface(r.surface);
  r = {};
}

void SdlBackend::DropRasters() {
  for (auto& [id, r] : rasters_) FreeRaster(r);
  rasters_.clear();
}

void SdlBackend::BeginFrame(int width, int height, Color clear) {
  ++frame_;
  drawCalls_ = 0;
  int w = width, h = height;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) h = height;
  height_ = h;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
  SDL_RenderClear(renderer_);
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
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{static_cast<int>(std::floor(clip->x)),
             static_cast<int>(std::floor(static_cast<float>(height_) - clip->y - clip->h)),
             static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
  if (r.w <= 0 || r.h <= 0) r = {0, 0, 0, 0};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlBackend::FillRect(const PixelRect& rect, Color c) {
  SDL_FRect r{rect.x, static_cast<float>(height_) - rect.y - rect.h, rect.w, rect.h};
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderFillRectF(renderer_, &r);
  ++drawCalls_;
}

SDL_Texture* SdlBackend::MakeTexture(SDL_Surface* surface) {
  SDL_Surface* native = SDL_ConvertSurfaceFormat(surface, textureFormat_, 0);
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
  SDL_FreeSurface(native);
  return t;
}

SdlBackend::Raster* SdlBackend::RasterFor(const SpriteData& sprite, float pixelScale) {
  auto it = rasters_.find(sprite.id);
  if (!sprite.vector) {
    if (it != rasters_.end()) return &it->second;
    if (!sprite.pixels) return nullptr;
    Raster r;
    r.texture = MakeTexture(sprite.pixels);
    ++rasterCount_;
    return &(rasters_[sprite.id] = r);
  }
  int step = static_cast<int>(std::ceil(std::log2(std::max(pixelScale, 1e-4f)) * 2.0f - 1e-3f));
  step = std::clamp(step, kMinStep, kMaxStep);
  // A raster as fine as needed serves; only a sharper need makes a new one, so a sprite that
  // shrinks and grows again in a tween is not rasterised every frame.
  if (it != rasters_.end() && it->second.texture && it->second.step >= step) return &it->second;
  float scale = std::exp2(static_cast<float>(step) * 0.5f);
  int w = std::clamp(static_cast<int>(std::ceil(sprite.width * scale)), 1, kMaxRasterSide);
  int h = std::clamp(static_cast<int>(std::ceil(sprite.height * scale)), 1, kMaxRasterSide);
  SDL_RWops* rw = SDL_RWFromConstMem(sprite.bytes.data(), static_cast<int>(sprite.bytes.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!s) return it != rasters_.end() ? &it->second : nullptr;
  Raster r;
  r.step = step;
  r.texture = MakeTexture(s);
  r.surface = s;
  ++rasterCount_;
  if (it != rasters_.end()) FreeRaster(it->second);
  return &(rasters_[sprite.id] = r);
}

void SdlBackend::Geometry(SDL_Texture* texture, const Vec2 q[4], Vec2 uvMin, Vec2 uvMax,
                          Color tint) {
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
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  SDL_Rect src{static_cast<int>(std::lround(uvMin.x * static_cast<float>(tw))),
               static_cast<int>(std::lround(uvMin.y * static_cast<float>(th))), 0, 0};
  src.w = std::max(1, static_cast<int>(std::lround(uvMax.x * static_cast<float>(tw))) - src.x);
  src.h = std::max(1, static_cast<int>(std::lround(uvMax.y * static_cast<float>(th))) - src.y);
  Vec2 centre = (q[0] + q[2]) * 0.5f;
  SDL_FRect dst{centre.x - w * 0.5f, static_cast<float>(height_) - centre.y - h * 0.5f, w, h};
  // Counter-clockwise with y up is clockwise with SDL's y down.
  double angle = -std::atan2(a.y, a.x) * kRad2Deg;
  if (std::fabs(angle) < 1e-3) angle = 0;
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
  ++drawCalls_;
}

void SdlBackend::DrawSprite(const SpriteData& sprite, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax,
                            Color tint, float flash, float pixelScale) {
  Raster* r = RasterFor(sprite, pixelScale);
  if (!r || !r->texture) return;
  flash = mathf::Clamp01(flash);
  if (flash < 1.0f) Geometry(r->texture, quad, uvMin, uvMax, tint);
  if (flash <= 0.0f) return;
  if (!r->white) {
    SDL_Surface* src = r->surface ? r->surface : sprite.pixels;
    if (!src) return;
    SDL_Surface* w = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!w) return;
    SDL_LockSurface(w);
    auto* px = static_cast<Uint8*>(w->pixels);
    for (int y = 0; y < w->h; ++y)
      for (int x = 0; x < w->w; ++x) {
        Uint8* p = px + y * w->pitch + x * 4;
        p[0] = p[1] = p[2] = 255;
      }
    SDL_UnlockSurface(w);
    r->white = MakeTexture(w);
    SDL_FreeSurface(w);
    if (r->surface) {
      SDL_FreeSurface(r->surface);
      r->surface = nullptr;
    }
    if (!r->white) return;
  }
  // White over the sprite at the flash amount: lerp(colour, white, flash) where it is opaque.
  Geometry(r->white, quad, uvMin, uvMax, {1, 1, 1, tint.a * (flash < 1.0f ? flash : 1.0f)});
}

SdlBackend::TextTexture* SdlBackend::TextFor(const TextRun& run) {
  if (run.text.empty()) return nullptr;
  auto it = texts_.find(run);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* font = FontLibrary::Shared().Open(run.fontFile, run.pixelSize);
  if (!font) return nullptr;
  TTF_SetFontWrappedAlign(font, run.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                : run.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                 : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, run.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(std::max(0, run.wrapWidth)));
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
  if (TextTexture* t = TextFor(run)) Geometry(t->texture, quad, {0, 0}, {1, 1}, tint);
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
