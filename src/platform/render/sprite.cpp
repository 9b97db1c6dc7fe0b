/*
 * Turns content paths into shared pictures, and their bytes into RGBA pixels when asked. A sprite
 * set in content goes from FieldCodec::Read through Sprite::Load to the running engine's
 * SpriteCache, which reads the file, takes its size from the header and gives it an id. Rasterise
 * later decodes the bytes held there and changes nothing but an atomic counter.
 */
#include "platform/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>

#include "platform/core/content_error.h"
#include "platform/render/picture_size.h"

namespace vellaby {
namespace {

// Shared by the caches of all engines in the process, so two engines never give the same id to
// different pictures. Ids start at 1, leaving 0 for a SpriteData that SpriteCache did not make.
std::atomic<uint64_t> g_nextSpriteId{1};

}  // namespace

SDL_Surface* SpriteData::Rasterise(int w, int h, std::string* error) const {
  rasterisations_.fetch_add(1, std::memory_order_relaxed);
  if (!vector) {
    // Sprites from the cache were checked at load; one made another way is checked here,
    // before the decoder allocates what its header claims.
    std::string why;
    if (!ReadPngSize(bytes, &why)) {
      if (error) *error = path + ": " + why;
      return nullptr;
    }
  }
  // Reads straight from `bytes` without copying, so the SpriteData must outlive the decoding.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s =
      vector ? IMG_LoadSizedSVG_RW(rw, std::max(1, w), std::max(1, h)) : IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (!s || s->w <= 0 || s->h <= 0) {
    if (error)
      *error = path + ": not a readable " + (vector ? "SVG" : "PNG") + " picture (" +
               IMG_GetError() + ")";
    if (s) SDL_FreeSurface(s);
    return nullptr;
  }
  if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
  // Conversion makes a second surface, so the decoded one is freed whether or not it worked.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba && error) *error = path + ": " + SDL_GetError();
  return rgba;
}

const std::string& Sprite::path() const {
  static const std::string empty;
  return data_ ? data_->path : empty;
}

Vec2 Sprite::pixelSize() const {
  return data_ ? Vec2{static_cast<float>(data_->width), static_cast<float>(data_->height)} : Vec2{};
}

// A 250 by 100 pixel picture at 100 pixels per unit is 2.5 by 1 units.
Vec2 Sprite::worldSize() const { return data_ ? pixelSize() / data_->pixelsPerUnit : Vec2{}; }

Sprite Sprite::Load(const std::string& path) {
  Engine* e = Engine::TryCurrent();
  if (!e) throw ContentError(path + ": sprites need a running engine");
  return e->Service<SpriteCache>().Get(path);
}

Sprite SpriteCache::Get(const std::string& path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return Sprite(it->second);
  auto d = std::make_shared<SpriteData>();
  d->path = path;
  d->bytes = engine_.resources().LoadText(path);  // throws "path: file not found"
  d->vector = Resources::HasExtension(path, ".svg");
  if (!d->vector && !Resources::HasExtension(path, ".png"))
    throw ContentError(path + ": a sprite must be an .svg or a .png file");
  std::string error;
  std::optional<PictureSize> size =
      d->vector ? ReadSvgSize(d->bytes, &error) : ReadPngSize(d->bytes, &error);
  if (!size) throw ContentError(path + ": " + error);
  d->width = size->width;
  d->height = size->height;
  d->id = g_nextSpriteId++;
  // Stored only after every check has passed: a path that threw is read afresh next time.
  sprites_.emplace(path, d);
  return Sprite(std::move(d));
}

int SpriteCache::rasterisations() const {
  int n = 0;
  for (const auto& [path, d] : sprites_) n += d->rasterisations();
  return n;
}

void FieldCodec<Sprite>::Read(const Json& j, Sprite& v, Fields&) {
  // Null or an empty string clears the sprite; Write gives null for no sprite, so it reads back
  // the same.
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    v = {};
    return;
  }
  if (!j.is_string())
    throw Fields::FieldError("expected a sprite path, found " + Fields::TypeOf(j));
  try {
    v = Sprite::Load(j.get<std::string>());
  } catch (const ContentError& e) {
    throw Fields::FieldError(e.what());
  }
}

Json FieldCodec<Sprite>::Write(const Sprite& v, Fields&) {
  return v ? Json(v.path()) : Json(nullptr);
}

}  // namespace vellaby
