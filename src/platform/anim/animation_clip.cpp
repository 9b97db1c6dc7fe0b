/*
 * Turns a clip's JSON into an AnimationClip and samples its tracks at a given time. FromJson reads
 * the fields first, then checks counts, property names and key order, and last sorts the events
 * and settles the length. The samplers search their keys by halves, so they depend on the time
 * order that FromJson enforces.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vellaby {

namespace {

float ReadCurveNumber(const Json& j, Fields& f) {
  const float x = Fields::ReadNumber<float>(j, f.copying());
  // Written as a negated <= so that a NaN, for which the comparison is false, is refused as well.
  if (!f.copying() && !(std::abs(x) <= kMaxCurveValue))
    throw Fields::FieldError("a curve value goes from -1000000 to 1000000, found " + j.dump());
  return x;
}

}  // namespace

void CheckClipTime(Fields& f, float time) {
  f.Check(time >= 0 && time <= kMaxClipSeconds, "time", "must be from 0 to 3600 seconds");
}

void FieldCodec<CurveValue>::Read(const Json& j, CurveValue& v, Fields& f) {
  if (j.is_number()) {
    // dims = 1 records that a lone number was given: Write then gives back a number, and the
    // animator applies such a scale to both x and y.
    v = {{ReadCurveNumber(j, f), 0, 0}, 1};
    return;
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw Fields::FieldError("expected a number, [x, y] or [x, y, z]");
  float c[3] = {0, 0, 0};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw Fields::FieldError("expected numbers in the list");
    c[i] = ReadCurveNumber(j[i], f);
  }
  // [2, 3] becomes {2, 3, 0} with dims 2; dims is what tells this filler zero from a z that was
  // written out.
  v = {{c[0], c[1], c[2]}, static_cast<int>(j.size())};
}

Json FieldCodec<CurveValue>::Write(const CurveValue& v, Fields&) {
  if (v.dims == 1) return v.value.x;
  if (v.dims == 2) return Json::array({v.value.x, v.value.y});
  return Json::array({v.value.x, v.value.y, v.value.z});
}

void FieldCodec<AnimationEventArg>::Read(const Json& j, AnimationEventArg& v, Fields&) {
  // Lists and objects are refused because the animator has no message argument to turn them into;
  // null passes and stands for no argument.
  if (!(j.is_number() || j.is_string() || j.is_boolean() || j.is_null()))
    throw Fields::FieldError("expected a number, true/false or a text, found " + Fields::TypeOf(j));
  v.value = j;
}

Vec3 AnimationClip::Curve::Evaluate(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value.value;
  if (t >= keys.back().time) return keys.back().value.value;
  // The returns above leave t strictly between the first and last key, so `hi` is neither the
  // beginning nor the end and `hi - 1` is a real key. With keys 0 at 0 s and 25 at 0.3 s, t = 0.12
  // gives u = 0.4 and the value 10.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float x, const Key& k) { return x < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  const float u = span > 0 ? (t - lo->time) / span : 1.0f;
  const Vec3 a = lo->value.value, b = hi->value.value;
  return {mathf::LerpUnclamped(a.x, b.x, u), mathf::LerpUnclamped(a.y, b.y, u),
          mathf::LerpUnclamped(a.z, b.z, u)};
}

const std::string& AnimationClip::SpriteTrack::At(float t) const {
  // The result is a reference, so the empty answer must outlive the call.
  static const std::string none;
  if (keys.empty()) return none;
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float x, const SpriteKey& k) { return x < k.time; });
  // Before the first key there is no `hi - 1`, so the first sprite stands in.
  return hi == keys.begin() ? keys.front().sprite : (hi - 1)->sprite;
}

AnimationClip AnimationClip::FromJson(const Json& doc, const std::string& file) {
  if (!doc.is_object()) throw ContentError(file + ": an animation clip must be a JSON object");
  AnimationClip c;
  c.path_ = file;
  c.name_ = std::filesystem::path(file).stem().string();
  // A negative value marks a length that was not given; the check below refuses one written in the
  // file.
  float length = -1;
  ReadFields(doc,
             [&](Fields& f) {
               f("name", c.name_);
               f("length", length);
               f.Check(!doc.contains("length") || (length >= 0 && length <= kMaxClipSeconds),
                       "length", "must be from 0 to 3600 seconds");
               f("loop", c.loop_);
               f("curves", c.curves_);
               f("sprites", c.sprites_);
               f("events", c.events_);
             },
             nullptr, file);
  // Every animator playing the clip walks its tracks each frame.
  auto bound = [&](size_t count, size_t most, const std::string& what) {
    if (count > most)
      throw ContentError(file + ": " + what + ": at most " + std::to_string(most) + ", found " +
                         std::to_string(count));
  };
  bound(c.curves_.size(), kMaxClipTracks, "curves");
  bound(c.sprites_.size(), kMaxClipTracks, "sprites");
  bound(c.events_.size(), kMaxClipEvents, "events");
  for (size_t i = 0; i < c.curves_.size(); ++i)
    bound(c.curves_[i].keys.size(), kMaxClipKeys, "curves[" + std::to_string(i) + "]: keys");
  for (size_t i = 0; i < c.sprites_.size(); ++i)
    bound(c.sprites_[i].keys.size(), kMaxClipKeys, "sprites[" + std::to_string(i) + "]: keys");
  float last = 0;
  for (size_t i = 0; i < c.curves_.size(); ++i) {
    Curve& cv = c.curves_[i];
    const std::string where = file + ": curves[" + std::to_string(i) + "]";
    if (cv.property == "position") cv.kind = Property::Position;
    else if (cv.property == "rotation") cv.kind = Property::Rotation;
    else if (cv.property == "scale") cv.kind = Property::Scale;
    else throw ContentError(where + ": property must be \"position\", \"rotation\" or \"scale\", not \"" + cv.property + "\"");
    // The animator's Pose reads the first key of a curve without testing for one. A sprite track
    // may be empty, as At answers that with an empty name.
    if (cv.keys.empty()) throw ContentError(where + ": a curve needs at least one key");
    // Equal times are allowed: with keys at 0, 1, 1 and 2 the value jumps at 1, where Evaluate
    // goes on from the later of the two.
    for (size_t k = 1; k < cv.keys.size(); ++k)
      if (cv.keys[k].time < cv.keys[k - 1].time)
        throw ContentError(where + ": keys must be in time order");
    last = std::max(last, cv.keys.back().time);
  }
  for (size_t i = 0; i < c.sprites_.size(); ++i) {
    const auto& keys = c.sprites_[i].keys;
    for (size_t k = 1; k < keys.size(); ++k)
      if (keys[k].time < keys[k - 1].time)
        throw ContentError(file + ": sprites[" + std::to_string(i) + "]: keys must be in time order");
    if (!keys.empty()) last = std::max(last, keys.back().time);
  }
  for (size_t i = 0; i < c.events_.size(); ++i) {
    if (c.events_[i].function.empty())
      throw ContentError(file + ": events[" + std::to_string(i) + "]: an event needs a function");
    last = std::max(last, c.events_[i].time);
  }
  // Stable, so events at the same time keep their order in the file and fire in it.
  std::stable_sort(c.events_.begin(), c.events_.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  // A given length wins even over later keys: with length 0.5, an event at 0.6 lies past the end
  // and does not fire.
  c.length_ = length >= 0 ? length : last;
  if (c.loop_ && !(c.length_ > 0)) throw ContentError(file + ": a looping clip needs a length above 0");
  return c;
}

}  // namespace vellaby
