#pragma once
// Field descriptions: each component lists its content-set fields once,
//
//   void Describe(Fields& f) override { f("speed", speed); f("target", target); }
//
// and that one list reads scene and prefab files, writes state dumps and copies objects.
//
// Supported field types: bool, integers, floats, enums (numbers, or names where EnumNames is
// given), std::string, Vec2, Vec3, Color, std::vector of any of these, Ref<GameObject> and
// Ref<Component type>, Prefab, and structs with their own Describe (inline, or a path to a JSON
// data file in the content folder). Other modules add types by specialising FieldCodec.

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/json.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace vellaby {

/// How object references map to JSON in one read or write.
class RefCodec {
 public:
  virtual ~RefCodec() = default;
  /// A GameObject or Component for a JSON reference; throws ContentError when it names nothing.
  virtual Object* Decode(const Json& value) = 0;
  virtual Json Encode(Object* target) = 0;
  /// True while a copy of live objects is read: its values come from the running game, not
  /// from a file, so range checks meant for content authors do not apply.
  virtual bool copying() const { return false; }
  /// Keeps a check that needs everything of the load built first (a wired message needs its
  /// receiver's components); the object builder runs them once every field is read, and a
  /// ContentError from one fails the load. Readers without a builder have nothing to check against
  /// and drop them.
  virtual void AfterFields(std::function<void()> check) { (void)check; }
};

/// A prefab file in the content folder, by path.
struct Prefab {
  std::string path;
  explicit operator bool() const { return !path.empty(); }
  bool operator==(const Prefab&) const = default;
};

/// Names for an enum's values 0, 1, 2...; specialise to let files spell enums as words.
template <class E>
struct EnumNames {
  static constexpr std::array<std::string_view, 0> names{};
};

/// Specialise with `static void Read(const Json&, T&, Fields&)` and `static Json Write(const T&,
/// Fields&)` to add a field type.
template <class T>
struct FieldCodec {};

class Fields;

template <class T>
concept HasFieldCodec = requires(const Json& j, T& v, const T& cv, Fields& f) {
  FieldCodec<T>::Read(j, v, f);
  { FieldCodec<T>::Write(cv, f) } -> std::convertible_to<Json>;
};

template <class T>
concept Describable = requires(T& v, Fields& f) { v.Describe(f); };

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Item = T;
};

class Fields {
 public:
  enum class Mode { Read, Write };

  /// Reads from `node` (an object) or writes into it. `where` prefixes error messages
  /// ("scenes/level.json: object 'Bow': BowManager").
  Fields(Mode mode, Json& node, RefCodec* refs, std::string where);

  bool reading() const { return mode_ == Mode::Read; }
  RefCodec* refs() const { return refs_; }
  bool copying() const { return refs_ && refs_->copying(); }
  const std::string& where() const { return where_; }
  /// The field being read, for messages a codec reports later; empty outside a read.
  const std::string& field() const { return field_; }
  /// Ignore members no field claims (for lenient readers such as configuration overrides).
  void SetAllowUnknown(bool allow) { allowUnknown_ = allow; }
  /// Members that are not fields, such as a component's "type".
  void Reserve(std::string_view key) { used_.insert(std::string(key)); }

  template <class T>
  void operator()(std::string_view name, T& value) {
    if (mode_ == Mode::Write) {
      node_[std::string(name)] = WriteValue(value, *this);
      return;
    }
    auto it = node_.find(std::string(name));
    if (it == node_.end()) return;
    used_.insert(std::string(name));
    field_ = std::string(name);
    try {
      ReadValue(*it, value, *this);
    } catch (const FieldError& e) {
      Fail(std::string(name) + e.suffix + ": " + e.what());
    } catch (const Json::exception& e) {
      // A codec that read a value of the wrong kind without checking: still the file's fault.
      Fail(std::string(name) + ": " + JsonReason(e));
    }
  }

  /// For values a type cannot hold sensibly: while reading content (not a copy), fails with
  /// "field: message" (or only the message, for no field) unless `ok`. Call after the field was
  /// read.
  void Check(bool ok, std::string_view field, const std::string& message) const;
  /// Throws ContentError for members no field claimed (unless allowed).
  void CheckUnknown() const;
  [[noreturn]] void Fail(const std::string& message) const;

  /// Thrown by value readers; the field name is added on the way out.
  struct FieldError : std::runtime_error {
    explicit FieldError(const std::string& m, std::string s = {})
        : std::runtime_error(m), suffix(std::move(s)) {}
    std::string suffix;  // "[3]" or ".member" between the field name and the message
  };

  // --- value codecs ---
  template <class T>
  static void ReadValue(const Json& j, T& v, Fields& f);
  template <class T>
  static Json WriteValue(const T& v, Fields& f);

  static std::string TypeOf(const Json& j);
  /// A JSON number as float or double. Throws FieldError for another kind of value, one beyond
  /// the type's range, or (outside copies, where the running game may hold one) one that is
  /// not finite.
  template <class T>
  static T ReadNumber(const Json& j, bool copying);
  /// The reason of one of nlohmann's exceptions, without its "[json.exception...]" prefix.
  static std::string JsonReason(const Json::exception& e);
  /// Reads a nested struct from an inline object or a data file path.
  static void ReadDescribed(const Json& j, const std::function<void(Fields&)>& describe,
                            Fields& f);
  static Json WriteDescribed(const std::function<void(Fields&)>& describe, Fields& f);
  static Object* DecodeRef(const Json& j, Fields& f);

 private:
  Mode mode_;
  Json& node_;
  RefCodec* refs_;
  std::string where_;
  std::string field_;
  std::set<std::string> used_;
  bool allowUnknown_ = false;
};

template <class T>
void Fields::ReadValue(const Json& j, T& v, Fields& f) {
  if constexpr (HasFieldCodec<T>) {
    FieldCodec<T>::Read(j, v, f);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw FieldError("expected true or false, found " + TypeOf(j));
    v = j.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    constexpr auto& names = EnumNames<T>::names;
    if (j.is_string() && !names.empty()) {
      auto s = j.get<std::string>();
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
          v = static_cast<T>(i);
          return;
        }
      throw FieldError("unknown value \"" + s + "\"");
    }
    if (!j.is_number_integer()) throw FieldError("expected a whole number, found " + TypeOf(j));
    std::underlying_type_t<T> n{};
    ReadValue(j, n, f);
    if (!names.empty() && (std::cmp_less(n, 0) || std::cmp_greater_equal(n, names.size())))
      throw FieldError("number " + j.dump() + " is not one of the " + std::to_string(names.size()) +
                       " values");
    v = static_cast<T>(n);
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (d != std::trunc(d)) throw FieldError("expected a whole number, found " + j.dump());
      // In long double, which holds the limits of 64-bit types exactly.
      long double ld = d;
      if (ld < static_cast<long double>(std::numeric_limits<T>::min()) ||
          ld > static_cast<long double>(std::numeric_limits<T>::max()))
        throw FieldError("number " + j.dump() + " is out of range");
      v = static_cast<T>(d);
      return;
    }
    if (!j.is_number_integer()) throw FieldError("expected a whole number, found " + TypeOf(j));
    if (j.is_number_unsigned()) {
      unsigned long long u = j.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
        throw FieldError("number " + j.dump() + " is out of range");
      v = static_cast<T>(u);
      return;
    }
    long long n = j.get<long long>();
    if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
        (n > 0 && static_cast<unsigned long long>(n) > std::numeric_limits<T>::max()))
      throw FieldError("number " + std::to_string(n) + " is out of range");
    v = static_cast<T>(n);
  } else if constexpr (std::is_floating_point_v<T>) {
    v = ReadNumber<T>(j, f.copying());
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) throw FieldError("expected a text, found " + TypeOf(j));
    v = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) {
    constexpr size_t n = std::is_same_v<T, Vec2> ? 2 : 3;
    if (!j.is_array() || j.size() < 2 || j.size() > n)
      throw FieldError(n == 2 ? "expected [x, y]" : "expected [x, y] or [x, y, z]");
    float c[3] = {0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) throw FieldError("expected numbers in the list");
      c[i] = ReadNumber<float>(j[i], f.copying());
    }
    if constexpr (n == 2) v = Vec2{c[0], c[1]};
    else v = Vec3{c[0], c[1], c[2]};
  } else if constexpr (std::is_same_v<T, Color>) {
    if (j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      // Hex digits only: a scanf of "%x" would take "-1" or " f" as well.
      auto hex = [](char ch) {
        return ch >= '0' && ch <= '9' ? ch - '0'
               : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
               : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                        : -1;
      };
      bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
      for (size_t i = 1; ok && i < s.size(); ++i) ok = hex(s[i]) >= 0;
      if (!ok) throw FieldError("expected a colour as \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
      float c[4] = {1, 1, 1, 1};
      for (size_t i = 0; 1 + 2 * i < s.size(); ++i)
        c[i] = static_cast<float>(hex(s[1 + 2 * i]) * 16 + hex(s[2 + 2 * i])) / 255.0f;
      v = {c[0], c[1], c[2], c[3]};
      return;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
      throw FieldError("expected a colour as [r, g, b, a] or \"#rrggbb\"");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) throw FieldError("expected numbers in the colour");
      c[i] = ReadNumber<float>(j[i], f.copying());
      if (!f.copying() && !(c[i] >= 0 && c[i] <= 1))
        throw FieldError("colour components go from 0 to 1, found " + j[i].dump());
    }
    v = {c[0], c[1], c[2], c[3]};
  } else if constexpr (std::is_same_v<T, Prefab>) {
    if (j.is_null()) {
      v = {};
      return;
    }
    if (!j.is_string()) throw FieldError("expected a prefab path, found " + TypeOf(j));
    v.path = j.get<std::string>();
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    if (j.is_null()) {
      v = {};
      return;
    }
    Object* o = DecodeRef(j, f);
    if (!o) {  // a copy's reference to an object that is gone by now
      v = {};
      return;
    }
    if constexpr (std::is_same_v<Target, GameObject>) {
      if (auto* go = dynamic_cast<GameObject*>(o)) v = go;
      else if (auto* c = dynamic_cast<Component*>(o)) v = c->gameObject();
      else v = {};
    } else {
      Target* t = nullptr;
      if (auto* go = dynamic_cast<GameObject*>(o)) t = go->GetComponent<Target>();
      else t = dynamic_cast<Target*>(o);
      if (!t) throw FieldError("the object " + j.dump() + " has no component of the type needed");
      v = t;
    }
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw FieldError("expected a list, found " + TypeOf(j));
    T out;
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        typename IsVector<T>::Item item{};
        ReadValue(j[i], item, f);
        out[i] = std::move(item);
      } catch (const FieldError& e) {
        throw FieldError(e.what(), "[" + std::to_string(i) + "]" + e.suffix);
      }
    }
    v = std::move(out);
  } else if constexpr (Describable<T>) {
    ReadDescribed(j, [&v](Fields& nested) { v.Describe(nested); }, f);
  } else {
    static_assert(sizeof(T) == 0, "this field type has no codec: add a FieldCodec");
  }
}

template <class T>
T Fields::ReadNumber(const Json& j, bool copying) {
  static_assert(std::is_floating_point_v<T>);
  if (!j.is_number()) throw FieldError("expected a number, found " + TypeOf(j));
  double d = j.get<double>();
  if (!std::isfinite(d)) {
    if (copying) return static_cast<T>(d);
    throw FieldError("expected a finite number, found " + j.dump());
  }
  if (std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
    throw FieldError("the number " + j.dump() + " is too large");
  return static_cast<T>(d);
}

template <class T>
Json Fields::WriteValue(const T& v, Fields& f) {
  if constexpr (HasFieldCodec<T>) {
    return FieldCodec<T>::Write(v, f);
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<long long>(v);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return v;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return Json::array({v.x, v.y});
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return Json::array({v.x, v.y, v.z});
  } else if constexpr (std::is_same_v<T, Color>) {
    return Json::array({v.r, v.g, v.b, v.a});
  } else if constexpr (std::is_same_v<T, Prefab>) {
    return v.path.empty() ? Json(nullptr) : Json(v.path);
  } else if constexpr (IsRef<T>::value) {
    Object* o = v.Get();
    if (!o || !f.refs()) return nullptr;
    return f.refs()->Encode(o);
  } else if constexpr (IsVector<T>::value) {
    Json arr = Json::array();
    for (const auto& item : v) arr.push_back(WriteValue(item, f));
    return arr;
  } else if constexpr (Describable<T>) {
    auto& mv = const_cast<T&>(v);  // Describe is one function for both directions
    return WriteDescribed([&mv](Fields& nested) { mv.Describe(nested); }, f);
  } else {
    static_assert(sizeof(T) == 0, "this field type has no codec: add a FieldCodec");
  }
}

/// Reads `describe`'s fields from a JSON object; throws ContentError naming `where` and the field.
void ReadFields(const Json& node, const std::function<void(Fields&)>& describe, RefCodec* refs,
                const std::string& where, bool allowUnknown = false);
Json WriteFields(const std::function<void(Fields&)>& describe, RefCodec* refs);

}  // namespace vellaby
