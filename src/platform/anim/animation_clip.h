#pragma once
// An animation clip, read from a content JSON file:
//
//   { "name": "bow_fire", "length": 0.6, "loop": false,
//     "sprites": [ { "path": "", "keys": [ {"time": 0, "sprite": "sprites/bow_0.svg"} ] } ],
//     "curves":  [ { "path": "Hand", "property": "rotation",
//                    "keys": [ {"time": 0, "value": 0}, {"time": 0.3, "value": 25} ] },
//                  { "path": "Hand/Arrow", "property": "position", "keys": [ {"time": 0, "value": [0, 1]} ] } ],
//     "events":  [ { "time": 0.3, "function": "Fire" }, { "time": 0.6, "function": "ResetFire" } ] }
//
// "path" names a child transform below the animated object ("" is the object itself);
// "property" is "position", "rotation" (z, degrees) or "scale"; curve values interpolate linearly
// and sprite keys hold until the next key. "name" defaults to the file's stem and "length" to
// the last key or event.

#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace vellaby {

/// The latest time a clip's key or event may stand at, and its longest length, in seconds.
inline constexpr float kMaxClipSeconds = 3600;
/// The largest magnitude of a curve value (units, degrees or scale): far past any real motion,
/// and far enough inside a float that blending two keys cannot overflow.
inline constexpr float kMaxCurveValue = 1e6f;

/// The most curves or sprite tracks of one clip, keys of one track, and events of one clip.
inline constexpr size_t kMaxClipTracks = 256;
inline constexpr size_t kMaxClipKeys = 10000;
inline constexpr size_t kMaxClipEvents = 1000;

/// Refuses (while reading a file) a key or event time outside 0 to kMaxClipSeconds.
void CheckClipTime(Fields& f, float time);

/// A number, or [x, y] or [x, y, z]: how many components it set.
struct CurveValue {
  Vec3 value;
  int dims = 1;
};

template <>
struct FieldCodec<CurveValue> {
  static void Read(const Json& j, CurveValue& v, Fields& f);
  static Json Write(const CurveValue& v, Fields& f);
};

/// An animation event's optional argument: a number, a flag or a text.
struct AnimationEventArg {
  Json value;
};

template <>
struct FieldCodec<AnimationEventArg> {
  static void Read(const Json& j, AnimationEventArg& v, Fields& f);
  static Json Write(const AnimationEventArg& v, Fields&) { return v.value; }
};

struct AnimationEvent {
  float time = 0;
  /// The message sent to the animated object (every component listening for it).
  std::string function;
  AnimationEventArg arg;
  void Describe(Fields& f) {
    f("time", time);
    CheckClipTime(f, time);
    f("function", function);
    f("arg", arg);
  }
};

class AnimationClip {
 public:
  enum class Property { Position, Rotation, Scale };
  struct Key {
    float time = 0;
    CurveValue value;
    void Describe(Fields& f) {
      f("time", time);
      CheckClipTime(f, time);
      f("value", value);
    }
  };
  struct Curve {
    std::string path;
    std::string property;
    std::vector<Key> keys;
    Property kind = Property::Position;
    void Describe(Fields& f) {
      f("path", path);
      f("property", property);
      f("keys", keys);
    }
    /// The value at `t`: linear between keys, held before the first and after the last.
    Vec3 Evaluate(float t) const;
  };
  struct SpriteKey {
    float time = 0;
    std::string sprite;
    void Describe(Fields& f) {
      f("time", time);
      CheckClipTime(f, time);
      f("sprite", sprite);
    }
  };
  struct SpriteTrack {
    std::string path;
    std::vector<SpriteKey> keys;
    void Describe(Fields& f) {
      f("path", path);
      f("keys", keys);
    }
    /// The sprite shown at `t` (the last key at or before it; the first before any).
    const std::string& At(float t) const;
  };

  /// Reads and checks a clip file's JSON; throws ContentError naming `file`.
  static AnimationClip FromJson(const Json& doc, const std::string& file);

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  float length() const { return length_; }
  bool loop() const { return loop_; }
  const std::vector<Curve>& curves() const { return curves_; }
  const std::vector<SpriteTrack>& sprites() const { return sprites_; }
  /// Sorted by time.
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  std::string name_, path_;
  float length_ = 0;
  bool loop_ = false;
  std::vector<Curve> curves_;
  std::vector<SpriteTrack> sprites_;
  std::vector<AnimationEvent> events_;
};

}  // namespace vellaby
