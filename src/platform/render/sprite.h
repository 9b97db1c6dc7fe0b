#pragma once
// Sprites: pictures from the content folder by path, SVG (vector, rasterised by the renderer at
// the pixel density it draws them at) or PNG. Loaded once per engine and shared; a Sprite is a
// cheap value that content sets as a path:  f("sprite", sprite)  reads "sprites/bow.svg".
//
// Loading reads only the file and its header's size: pixels are made when a renderer that draws
// them asks (SpriteData::Rasterise), so a headless run never makes any.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

struct SDL_Surface;

namespace vellaby {

/// One loaded picture. Immutable once loaded (but for its count of rasterisations), so workers
/// may rasterise it while the frame goes on.
struct SpriteData : std::enable_shared_from_this<SpriteData> {
  std::string path;     // as content names it
  std::string bytes;    // the file, kept to rasterise SVG at the size it is drawn at
  bool vector = false;  // SVG
  int width = 0;        // natural size in pixels, from the file's header
  int height = 0;
  float pixelsPerUnit = 100;  // world units: a 100-pixel picture is one unit wide
  Vec2 pivot{0.5f, 0.5f};
  uint64_t id = 0;  // unique per load, for the renderer's texture cache

  /// The picture's pixels (RGBA), an SVG scaled to fit `w` x `h` pixels keeping its shape, a PNG
  /// at its own size. The caller frees the surface. Null with `error` set when the file does not
  /// draw. Any thread.
  SDL_Surface* Rasterise(int w, int h, std::string* error) const;
  /// How many times Rasterise has run for this picture.
  int rasterisations() const { return rasterisations_.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<int> rasterisations_{0};
};

class Sprite {
 public:
  Sprite() = default;
  explicit Sprite(std::shared_ptr<const SpriteData> data) : data_(std::move(data)) {}
  /// The sprite at a content path, through the current engine's cache. Throws ContentError naming
  /// the file when it is missing or not a picture.
  static Sprite Load(const std::string& path);

  explicit operator bool() const { return data_ != nullptr; }
  bool operator==(const Sprite& o) const { return data_ == o.data_; }
  const SpriteData* data() const { return data_.get(); }
  const std::string& path() const;
  /// Natural size in pixels.
  Vec2 pixelSize() const;
  /// Size in world units at scale 1.
  Vec2 worldSize() const;

 private:
  std::shared_ptr<const SpriteData> data_;
};

/// The engine's sprites by path.
class SpriteCache : public EngineSystem {
 public:
  explicit SpriteCache(Engine& engine) : engine_(engine) {}
  /// Throws ContentError naming the file.
  Sprite Get(const std::string& path);
  size_t size() const { return sprites_.size(); }
  /// Rasterisations of every sprite loaded here (none in a headless run).
  int rasterisations() const;

 private:
  Engine& engine_;
  std::map<std::string, std::shared_ptr<const SpriteData>> sprites_;
};

template <>
struct FieldCodec<Sprite> {
  static void Read(const Json& j, Sprite& v, Fields& f);
  static Json Write(const Sprite& v, Fields& f);
};

}  // namespace vellaby
