#include "platform/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>

#include "platform/core/content_error.h"

namespace vellaby {
namespace {

std::atomic<uint64_t> g_nextSpriteId{1};

bool EndsWith(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
      return false;
  return true;
}

}  // namespace

SpriteData::~SpriteData() {
  if (pixels) SDL_FreeSurface(pixels);
}

const std::string& Sprite::path() const {
  static const std::string empty;
  return data_ ? data_->path : empty;
}

Vec2 Sprite::pixelSize() const {
  return data_ ? Vec2{static_cast<float>(data_->width), static_cast<float>(data_->height)} : Vec2{};
}

Vec2 Sprite::worldSize() const {
  return data_ ? pixelSize() / data_->pixelsPerUnit : Vec2{};
}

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
  d->vector = EndsWith(path, ".svg");
  if (!d->vector && !EndsWith(path, ".png"))
    throw ContentError(path + ": a sprite must be an .svg or a .png file");
  SDL_RWops* rw = SDL_RWFromConstMem(d->bytes.data(), static_cast<int>(d->bytes.size()));
  SDL_Surface* s = d->vector ? IMG_LoadSVG_RW(rw) : IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (!s || s->w <= 0 || s->h <= 0) {
    if (s) SDL_FreeSurface(s);
    throw ContentError(path + ": not a readable " + (d->vector ? "SVG" : "PNG") + " picture (" +
                       IMG_GetError() + ")");
  }
  d->width = s->w;
  d->height = s->h;
  if (d->vector) {
    SDL_FreeSurface(s);
  } else {
    d->pixels = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
  }
  d->id = g_nextSpriteId++;
  sprites_.emplace(path, d);
  return Sprite(std::move(d));
}

void FieldCodec<Sprite>::Read(const Json& j, Sprite& v, Fields&) {
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    v = {};
    return;
  }
  if (!j.is_string()) throw Fields::FieldError("expected a sprite path, found " + Fields::TypeOf(j));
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
