/*
 * Runs a describe callback over a JSON object to read or write fields, and words the errors for
 * content authors. ReadFields lets the callback claim members, then rejects the leftovers;
 * WriteFields fills a new object through the same callback. Nested structs come back through these
 * two functions, and their ContentErrors are turned into FieldErrors so that the outer field can
 * add its name.
 */
#include "platform/core/fields.h"

#include "platform/core/engine.h"

namespace vellaby {

Fields::Fields(Mode mode, Json& node, RefCodec* refs, std::string where)
    : mode_(mode), node_(node), refs_(refs), where_(std::move(where)) {}

void Fields::CheckUnknown() const {
  if (allowUnknown_ || mode_ != Mode::Read || !node_.is_object()) return;
  for (auto it = node_.begin(); it != node_.end(); ++it)
    if (!used_.count(it.key())) Fail("unknown field '" + it.key() + "'");
}

void Fields::Check(bool ok, std::string_view field, const std::string& message) const {
  // Copies skip the check because their values come from live objects, not a file.
  if (ok || mode_ != Mode::Read || copying()) return;
  Fail(field.empty() ? message : std::string(field) + ": " + message);
}

std::string Fields::JsonReason(const Json::exception& e) {
  std::string what = e.what();
  // Turns "[json.exception.type_error.302] type must be string" into "type must be string"; text
  // without that prefix is returned whole.
  size_t close = what.rfind("] ");
  return what.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? what.substr(close + 2)
                                                                             : what;
}

void Fields::Fail(const std::string& message) const {
  throw ContentError(where_.empty() ? message : where_ + ": " + message);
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
      // The path serves as the location, so a bad member reads "stats: bow.json: speed: ..." once
      // the outer field "stats" is added.
      ReadFields(loaded, describe, f.refs_, path, f.allowUnknown_);
    } catch (const ContentError& ce) {
      throw FieldError(ce.what());
    }
    return;
  }
  if (!j.is_object()) throw FieldError("expected an object or a data file path, found " + TypeOf(j));
  try {
    ReadFields(j, describe, f.refs_, std::string{}, f.allowUnknown_);
  } catch (const ContentError& ce) {
    // "member: message" from the nested reader becomes ".member" on the outer field's name.
    std::string m = ce.what();
    // For a field "bow", the nested "speed: expected a number" splits into suffix ".speed" and the
    // message, giving "bow.speed: expected a number". Messages without a colon, such as an unknown
    // field, stay whole.
    size_t colon = m.find(": ");
    if (colon == std::string::npos) throw FieldError(m);
    throw FieldError(m.substr(colon + 2), "." + m.substr(0, colon));
  }
}

Json Fields::WriteDescribed(const std::function<void(Fields&)>& describe, Fields& f) {
  return WriteFields(describe, f.refs_);
}

Object* Fields::DecodeRef(const Json& j, Fields& f) {
  if (!f.refs_) throw FieldError("object references are not available here");
  try {
    // A ContentError would pass through operator() without gaining the field name, so it is
    // converted. A null result is passed on, and the reader clears the reference.
    return f.refs_->Decode(j);
  } catch (const ContentError& e) {
    throw FieldError(e.what());
  }
}

void ReadFields(const Json& node, const std::function<void(Fields&)>& describe, RefCodec* refs,
                const std::string& where, bool allowUnknown) {
  // The cast is needed because both modes share one constructor; read mode does not modify the
  // node.
  Fields f(Fields::Mode::Read, const_cast<Json&>(node), refs, where);
  f.SetAllowUnknown(allowUnknown);
  describe(f);
  // Must follow describe, which records the claimed names.
  f.CheckUnknown();
}

Json WriteFields(const std::function<void(Fields&)>& describe, RefCodec* refs) {
  Json out = Json::object();
  Fields f(Fields::Mode::Write, out, refs, {});
  describe(f);
  return out;
}

}  // namespace vellaby
