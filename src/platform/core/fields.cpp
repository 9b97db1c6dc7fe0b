/*
 * Turns JSON into field values and back by running one describe callback over an object.
 * ReadFields wraps the node in a Fields, lets the callback claim members one by one, and only then
 * looks for leftovers, because the set of claimed names is complete only at that point. The value
 * readers do not know which field they serve: they throw FieldError, the list and struct readers
 * extend its suffix with an index or member as it passes, and the field call adds the name and
 * reports it. Nested structs get a fresh Fields but share the outer reader's RefCodec.
 */
#include "platform/core/fields.h"

#include <cmath>

#include "platform/core/engine.h"

namespace vellaby {

const FieldWording FieldWording::kDefault = {
    [](const std::string& key, const std::string&, const std::string& message) {
      return key + ": " + message;
    },
    [](const std::string& key) { return "missing field '" + key + "'"; },
    [](const std::string& key) { return "unknown field '" + key + "'"; },
    ": ",
};

// The node and the codec are held, not copied, so both must outlive this object.
Fields::Fields(Mode mode, Json& node, RefCodec* refs, std::string where)
    : mode_(mode), node_(node), refs_(refs), where_(std::move(where)) {}

void Fields::CheckUnknown() const {
  if (allowUnknown_ || mode_ != Mode::Read || !node_.is_object()) return;
  for (auto it = node_.begin(); it != node_.end(); ++it)
    if (!used_.count(it.key())) Report(wording_->unknown(prefix_ + it.key()));
}

// The pointer leads into the node itself, so it is good only while that JSON stays alive and
// unchanged.
const Json* Fields::Member(std::string_view name) {
  if (!node_.is_object()) return nullptr;
  auto it = node_.find(std::string(name));
  if (it == node_.end()) return nullptr;
  used_.insert(std::string(name));
  return &*it;
}

void Fields::Report(const std::string& message) const {
  // Fail does not return, so the line below runs only when a warning callback is set.
  if (!warn_) Fail(message);
  warn_(where_.empty() ? message : where_ + wording_->separator + message);
}

// Goes to Fail rather than Report, so a failed check throws even when other mistakes are only
// warned of.
void Fields::Check(bool ok, std::string_view field, const std::string& message) const {
  if (ok || mode_ != Mode::Read || copying()) return;
  Fail(field.empty() ? message : std::string(field) + ": " + message);
}

std::string Fields::JsonReason(const Json::exception& e) {
  std::string what = e.what();
  // The prefix ends at "] ", so "[json.exception.type_error.302] type must be number" becomes
  // "type must be number". Text without that prefix comes back whole.
  size_t close = what.rfind("] ");
  return what.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? what.substr(close + 2)
                                                                             : what;
}

void Fields::Fail(const std::string& message) const {
  throw ContentError(where_.empty() ? message : where_ + wording_->separator + message);
}

std::string Fields::TypeOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number with decimals";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    default: return "something else";
  }
}

bool Fields::ReadBool(const Json& j) {
  if (!j.is_boolean()) throw FieldError("expected true or false, found " + TypeOf(j), {}, "true or false");
  return j.get<bool>();
}

// A negative result travels as its 64-bit pattern: -1 returns as the largest unsigned value, and
// the caller's cast to a signed type makes it -1 again.
unsigned long long Fields::ReadWhole(const Json& j, long long least, unsigned long long most) {
  if (j.is_number_float()) {
    double d = j.get<double>();
    // NaN is refused here because it never equals itself; infinity passes this test and is stopped
    // by the range check below. That check must come before the casts, since converting an
    // out-of-range floating value to an integer is undefined.
    if (d != std::trunc(d)) throw FieldError("expected a whole number, found " + j.dump(), {}, "a whole number");
    // In long double, which holds the limits of 64-bit types exactly.
    long double ld = d;
    if (ld < static_cast<long double>(least) || ld > static_cast<long double>(most))
      throw FieldError("number " + j.dump() + " is out of range");
    // A negative value goes through the signed type first, as converting it straight to unsigned
    // is undefined.
    return d < 0 ? static_cast<unsigned long long>(static_cast<long long>(d))
                 : static_cast<unsigned long long>(d);
  }
  if (!j.is_number_integer())
    throw FieldError("expected a whole number, found " + TypeOf(j), {}, "a whole number");
  // Handled apart because a value above the signed 64-bit maximum would not survive the signed
  // read further down.
  if (j.is_number_unsigned()) {
    unsigned long long u = j.get<unsigned long long>();
    if (u > most) throw FieldError("number " + j.dump() + " is out of range");
    return u;
  }
  long long n = j.get<long long>();
  // The upper limit is compared only for positive numbers; a negative one cast to unsigned would
  // look huge and be refused. With limits -128 to 127, -5 passes and 200 fails.
  if (n < least || (n > 0 && static_cast<unsigned long long>(n) > most))
    throw FieldError("number " + std::to_string(n) + " is out of range");
  return static_cast<unsigned long long>(n);
}

unsigned long long Fields::ReadEnum(const Json& j, std::span<const std::string_view> names,
                                    long long least, unsigned long long most) {
  if (j.is_string() && !names.empty()) {
    const auto& s = j.get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == s) return i;
    throw FieldError("unknown value \"" + s + "\"");
  }
  // Stricter than ReadWhole: a decimal such as 2.0 is refused for an enum. A text also ends here
  // when the enum has no names.
  if (!j.is_number_integer()) throw FieldError("expected a whole number, found " + TypeOf(j));
  unsigned long long bits = ReadWhole(j, least, most);
  if (!names.empty()) {
    // Named enums count from 0, so any negative number (large bits) is out as well.
    bool negative = !j.is_number_unsigned() && j.get<long long>() < 0;
    if (negative || bits >= names.size())
      throw FieldError("number " + j.dump() + " is not one of the " + std::to_string(names.size()) +
                       " values");
  }
  return bits;
}

double Fields::ReadFloating(const Json& j, bool copying, double largest) {
  if (!j.is_number()) throw FieldError("expected a number, found " + TypeOf(j), {}, "a number");
  double d = j.get<double>();
  // Tested before the size limit, because NaN compares false with any limit and would slip through
  // it. The limit itself holds for copies too: 1e39 does not fit a float.
  if (!std::isfinite(d)) {
    if (copying) return d;
    throw FieldError("expected a finite number, found " + j.dump());
  }
  if (std::abs(d) > largest) throw FieldError("the number " + j.dump() + " is too large");
  return d;
}

std::string Fields::ReadText(const Json& j) {
  if (!j.is_string()) throw FieldError("expected a text, found " + TypeOf(j), {}, "a text");
  return j.get<std::string>();
}

Vec3 Fields::ReadPoint(const Json& j, size_t dimensions, bool copying) {
  const char* kind = dimensions == 2 ? "a point [x, y]" : "a point [x, y] or [x, y, z]";
  // The upper bound also keeps the loop inside the three-element array.
  if (!j.is_array() || j.size() < 2 || j.size() > dimensions)
    throw FieldError(dimensions == 2 ? "expected [x, y]" : "expected [x, y] or [x, y, z]", {}, kind);
  float c[3] = {0, 0, 0};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw FieldError("expected numbers in the list", {}, kind);
    c[i] = ReadNumber<float>(j[i], copying);
  }
  return {c[0], c[1], c[2]};
}

Color Fields::ReadColor(const Json& j, bool copying) {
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
    // Each pair of digits is one component: "#ff8000" gives 255, 128 and 0, so green is 128 / 255,
    // about 0.5, and alpha stays 1 because the text ends before a fourth pair.
    for (size_t i = 0; 1 + 2 * i < s.size(); ++i)
      c[i] = static_cast<float>(hex(s[1 + 2 * i]) * 16 + hex(s[2 + 2 * i])) / 255.0f;
    return {c[0], c[1], c[2], c[3]};
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4)
    throw FieldError("expected a colour as [r, g, b, a] or \"#rrggbb\"");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw FieldError("expected numbers in the colour");
    c[i] = ReadNumber<float>(j[i], copying);
    if (!copying && !(c[i] >= 0 && c[i] <= 1))
      throw FieldError("colour components go from 0 to 1, found " + j[i].dump());
  }
  return {c[0], c[1], c[2], c[3]};
}

Prefab Fields::ReadPrefab(const Json& j) {
  // Null is what WriteValue emits for an empty prefab, so that state reads back as it was.
  if (j.is_null()) return {};
  if (!j.is_string()) throw FieldError("expected a prefab path, found " + TypeOf(j));
  return {j.get<std::string>()};
}

void Fields::ReadList(const Json& j, const std::function<void(size_t)>& resize,
                      const std::function<void(size_t, const Json&)>& readItem) {
  if (!j.is_array()) throw FieldError("expected a list, found " + TypeOf(j), {}, "a list");
  resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      readItem(i, j[i]);
    } catch (const FieldError& e) {
      // The index goes in front of the suffix gathered so far. A fault in member "speed" of item 1
      // arrives as ".speed" and leaves as "[1].speed", giving "waves[1].speed" for a field named
      // waves.
      throw FieldError(e.what(), "[" + std::to_string(i) + "]" + e.suffix, e.kind);
    }
  }
}

void Fields::ReadDescribed(const Json& j, const std::function<void(Fields&)>& describe,
                           Fields& f) {
  if (j.is_string()) {
    Engine* e = Engine::TryCurrent();
    if (!e) throw FieldError("a data file path needs a content folder");
    std::string path = j.get<std::string>();
    Json loaded;
    try {
      loaded = e->resources().LoadJson(path);
      if (!loaded.is_object()) throw ContentError(path + ": expected an object");
      ReadFields(loaded, describe, f.refs_, path, f.allowUnknown_);
    } catch (const ContentError& ce) {
      // Becomes a FieldError so that enclosing lists and fields can still add their place. The
      // message already starts with the data file's path and is kept whole.
      throw FieldError(ce.what());
    }
    return;
  }
  if (!j.is_object())
    throw FieldError("expected an object or a data file path, found " + TypeOf(j), {},
                     "an object or a data file path");
  try {
    // The empty `where` matters: the message then starts with the member's name, which the split
    // below relies on. For "speed: expected a number", the suffix becomes ".speed" and the rest
    // stays as the message.
    ReadFields(j, describe, f.refs_, std::string{}, f.allowUnknown_);
  } catch (const ContentError& ce) {
    // "member: message" from the nested reader becomes ".member" on the outer field's name.
    std::string m = ce.what();
    size_t colon = m.find(": ");
    if (colon == std::string::npos) throw FieldError(m);
    throw FieldError(m.substr(colon + 2), "." + m.substr(0, colon));
  }
}

Json Fields::WriteDescribed(const std::function<void(Fields&)>& describe, Fields& f) {
  // The result is an inline object even if the struct was read from a data file, as the path is
  // not kept.
  return WriteFields(describe, f.refs_);
}

Object* Fields::DecodeRef(const Json& j, Fields& f) {
  if (!f.refs_) throw FieldError("object references are not available here");
  try {
    return f.refs_->Decode(j);
  } catch (const ContentError& e) {
    throw FieldError(e.what());
  }
}

void ReadFields(const Json& node, const std::function<void(Fields&)>& describe, RefCodec* refs,
                const std::string& where, bool allowUnknown) {
  // The const is cast away because Fields holds one reference type for both directions; in Read
  // mode it does not assign to the node.
  Fields f(Fields::Mode::Read, const_cast<Json&>(node), refs, where);
  f.SetAllowUnknown(allowUnknown);
  describe(f);
  f.CheckUnknown();
}

Json WriteFields(const std::function<void(Fields&)>& describe, RefCodec* refs) {
  // Starts as an object, so a description without fields writes {} and not null.
  Json out = Json::object();
  Fields f(Fields::Mode::Write, out, refs, {});
  describe(f);
  return out;
}

}  // namespace vellaby
