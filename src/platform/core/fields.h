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
#include <span>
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

/// How a reader words its mistakes. Scene and prefab files use the default ("where: field:
/// codec's words"); readers of other files keep their own long-standing wording through this.
struct FieldWording {
  /// A member's value that did not read. `key` is the member's name with the reader's prefix and
  /// the item's place ("ropes[2]", "auth.apiKey"); `kind` is what the member takes ("a whole
  /// number") when the value was of another kind, empty for other faults (out of range);
  /// `message` is the codec's own words.
  std::string (*badValue)(const std::string& key, const std::string& kind, const std::string& message);
  /// A required member that is not there.
  std::string (*missing)(const std::string& key);
  /// A member no field claimed.
  std::string (*unknown)(const std::string& key);
  /// Between the reader's `where` and the message.
  const char* separator;

  static const FieldWording kDefault;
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

  /// Words this reader's mistakes another way (`wording` must outlive the reader).
  void SetWording(const FieldWording& wording) { wording_ = &wording; }
  /// Names members in messages as `prefix` + name ("auth." for the members of a section).
  void SetKeyPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  /// Lenient reading, for settings a player's machine may hold: a member that does not read is
  /// passed to `warn` as a whole line ("where: message") and keeps the value it had, and
  /// members no field claims are passed to it too. Fail still throws.
  void SetWarnAndKeep(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }

  /// Reads (or writes) an optional member; true when it was there and read. `kind`, when given,
  /// is what messages say the member takes, for any fault of its value (a reader whose words
  /// predate the codec's); `accept` may refuse a value that read (a number below its least),
  /// which then counts as a fault of the value and leaves `value` as it was.
  template <class T>
  bool operator()(std::string_view name, T& value, std::string_view kind = {},
                  const std::function<bool(const std::type_identity_t<T>&)>& accept = {}) {
    if (mode_ == Mode::Write) {
      node_[std::string(name)] = WriteValue(value, *this);
      return true;
    }
    auto it = node_.is_object() ? node_.find(std::string(name)) : node_.end();
    if (it == node_.end()) return false;
    used_.insert(std::string(name));
    field_ = std::string(name);
    try {
      if (warn_ || accept) {
        // Read into a copy, so a refused or broken value leaves the field as it was.
        T read = value;
        ReadValue(*it, read, *this);
        if (accept && !accept(read)) throw FieldError("the value " + it->dump() + " is refused");
        value = std::move(read);
      } else {
        ReadValue(*it, value, *this);
      }
      return true;
    } catch (const FieldError& e) {
      const std::string& what = kind.empty() ? e.kind : std::string(kind);
      Report(wording_->badValue(prefix_ + std::string(name) + e.suffix, what, e.what()));
    } catch (const Json::exception& e) {
      // A codec that read a value of the wrong kind without checking: still the file's fault.
      Report(wording_->badValue(prefix_ + std::string(name), std::string(kind), JsonReason(e)));
    }
    return false;
  }
  /// A member the reader must have: its absence is a mistake (in the wording's "missing" words).
  template <class T>
  bool Need(std::string_view name, T& value) {
    if (mode_ == Mode::Read && !Has(name)) {
      used_.insert(std::string(name));
      Report(wording_->missing(prefix_ + std::string(name)));
      return false;
    }
    return (*this)(name, value);
  }
  /// Whether the member is there (reading).
  bool Has(std::string_view name) const { return node_.is_object() && node_.contains(name); }
  /// The member as written, or null when it is not there; it counts as claimed. For readers
  /// that keep an author's numbers as they were written, or read a list entry by entry.
  const Json* Member(std::string_view name);

  /// For values a type cannot hold sensibly: while reading content (not a copy), fails with
  /// "field: message" (or only the message, for no field) unless `ok`. Call after the field was
  /// read.
  void Check(bool ok, std::string_view field, const std::string& message) const;
  /// Throws ContentError for members no field claimed (unless allowed), or warns of them.
  void CheckUnknown() const;
  /// Throws ContentError "where<separator>message".
  [[noreturn]] void Fail(const std::string& message) const;
  /// A mistake of the file: Fail, or a warning while reading leniently.
  void Report(const std::string& message) const;

  /// Thrown by value readers; the field name is added on the way out.
  struct FieldError : std::runtime_error {
    explicit FieldError(const std::string& m, std::string s = {}, std::string k = {})
        : std::runtime_error(m), suffix(std::move(s)), kind(std::move(k)) {}
    std::string suffix;  // "[3]" or ".member" between the field name and the message
    std::string kind;    // what was expected ("a whole number") when the value was of another kind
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

  // The readers of the built-in types, each throwing FieldError for a value of the wrong kind.
  // They take the type's limits as arguments so their bodies live out of this header.
  static bool ReadBool(const Json& j);
  /// A whole number from `least` to `most`, returned as its bits: cast to the field's type.
  /// Whole-valued decimals ("3.0") are accepted.
  static unsigned long long ReadWhole(const Json& j, long long least, unsigned long long most);
  /// An enum by name (one of `names`, when there are any) or by number, returned as its index.
  static unsigned long long ReadEnum(const Json& j, std::span<const std::string_view> names,
                                     long long least, unsigned long long most);
  static double ReadFloating(const Json& j, bool copying, double largest);
  static std::string ReadText(const Json& j);
  /// [x, y] or, where `dimensions` is 3, [x, y] or [x, y, z] (z 0 when left out).
  static Vec3 ReadPoint(const Json& j, size_t dimensions, bool copying);
  static Color ReadColor(const Json& j, bool copying);
  static Prefab ReadPrefab(const Json& j);
  template <class Target>
  static Ref<Target> ReadRef(const Json& j, Fields& f);
  /// Checks for a list, sizes the result, then reads each item; an item's error gets its index.
  static void ReadList(const Json& j, const std::function<void(size_t)>& resize,
                       const std::function<void(size_t, const Json&)>& readItem);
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
  const FieldWording* wording_ = &FieldWording::kDefault;
  std::string prefix_;
  std::function<void(const std::string&)> warn_;
};

template <class T>
void Fields::ReadValue(const Json& j, T& v, Fields& f) {
  if constexpr (HasFieldCodec<T>) {
    FieldCodec<T>::Read(j, v, f);
  } else if constexpr (std::is_same_v<T, bool>) {
    v = ReadBool(j);
  } else if constexpr (std::is_enum_v<T>) {
    using N = std::underlying_type_t<T>;
    const auto bits = ReadEnum(j, EnumNames<T>::names, std::numeric_limits<N>::min(),
                               std::numeric_limits<N>::max());
    v = static_cast<T>(static_cast<N>(bits));
  } else if constexpr (std::is_integral_v<T>) {
    // Unsigned-to-signed conversion is modular, so a value in T's range comes back intact.
    v = static_cast<T>(ReadWhole(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    v = ReadNumber<T>(j, f.copying());
  } else if constexpr (std::is_same_v<T, std::string>) {
    v = ReadText(j);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    Vec3 c = ReadPoint(j, 2, f.copying());
    v = Vec2{c.x, c.y};
  } else if constexpr (std::is_same_v<T, Vec3>) {
    v = ReadPoint(j, 3, f.copying());
  } else if constexpr (std::is_same_v<T, Color>) {
    v = ReadColor(j, f.copying());
  } else if constexpr (std::is_same_v<T, Prefab>) {
    v = ReadPrefab(j);
  } else if constexpr (IsRef<T>::value) {
    v = ReadRef<typename IsRef<T>::Target>(j, f);
  } else if constexpr (IsVector<T>::value) {
    T out;
    ReadList(j, [&](size_t count) { out.resize(count); },
             [&](size_t i, const Json& item) {
               typename IsVector<T>::Item read{};
               ReadValue(item, read, f);
               out[i] = std::move(read);
             });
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
  return static_cast<T>(ReadFloating(j, copying, static_cast<double>(std::numeric_limits<T>::max())));
}

template <class Target>
Ref<Target> Fields::ReadRef(const Json& j, Fields& f) {
  if (j.is_null()) return {};
  Object* o = DecodeRef(j, f);
  if (!o) return {};  // a copy's reference to an object that is gone by now
  if constexpr (std::is_same_v<Target, GameObject>) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return {};
  } else {
    Target* t = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(o)) t = go->GetComponent<Target>();
    else t = dynamic_cast<Target*>(o);
    if (!t) throw FieldError("the object " + j.dump() + " has no component of the type needed");
    return t;
  }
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
