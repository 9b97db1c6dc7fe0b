#include "platform/ui/ui_event.h"

namespace vellaby::detail {

void ReadWiredCalls(const Json& j, std::vector<WiredCall>& out, Fields& f) {
  if (!j.is_array()) throw Fields::FieldError("expected a list of calls, found " + Fields::TypeOf(j));
  std::vector<WiredCall> calls;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    // Built in steps: GCC 12 warns falsely about "[" + std::to_string(i) + "]".
    std::string at = "[";
    at += std::to_string(i);
    at += ']';
    if (!c.is_object()) throw Fields::FieldError("expected {\"target\", \"message\"}", at);
    WiredCall call;
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "target") {
        Fields::ReadValue(*it, call.target, f);
      } else if (key == "message") {
        if (!it->is_string()) throw Fields::FieldError("expected a message name", at + ".message");
        call.message = it->get<std::string>();
      } else if (key == "arg") {
        call.hasArg = true;
        if (it->is_boolean()) call.arg = it->get<bool>();
        else if (it->is_number_integer()) call.arg = it->get<int>();
        else if (it->is_number()) call.arg = it->get<float>();
        else if (it->is_string()) call.arg = it->get<std::string>();
        else throw Fields::FieldError("expected a number, a flag or a text", at + ".arg");
      } else {
        throw Fields::FieldError("unknown member '" + key + "'", at);
      }
    }
    if (call.message.empty()) throw Fields::FieldError("a call needs a \"message\"", at);
    if (!call.target) throw Fields::FieldError("a call needs a \"target\"", at);
    // The target's handlers are known once every object of the load is built: a name no component
    // of the target answers would do nothing when the event fires, so it is the file's mistake.
    if (RefCodec* refs = f.refs(); refs && !f.copying()) {
      refs->AfterFields([target = call.target, message = call.message,
                         where = (f.where().empty() ? std::string() : f.where() + ": ") + f.field() + at] {
        GameObject* t = target.Get();
        if (!t) return;
        std::string known;
        for (const auto& component : t->components()) {
          if (component->Answers(message)) return;
          for (const std::string& m : component->AnsweredMessages()) known += (known.empty() ? "" : ", ") + m;
        }
        throw ContentError(where + ": unknown message \"" + message + "\" for '" + t->name + "' (" +
                           (known.empty() ? std::string("it answers none") : "it answers " + known) + ")");
      });
    }
    calls.push_back(std::move(call));
  }
  out = std::move(calls);
}

Json WriteWiredCalls(const std::vector<WiredCall>& calls, Fields& f) {
  Json arr = Json::array();
  for (const WiredCall& c : calls) {
    Json o = Json::object();
    o["target"] = Fields::WriteValue(c.target, f);
    o["message"] = c.message;
    if (c.hasArg) {
      std::visit(
          [&o](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // A monostate matches none of these types, so it writes no "arg".
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                          std::is_same_v<T, float> || std::is_same_v<T, std::string>)
              o["arg"] = v;
          },
          c.arg);
    }
    arr.push_back(std::move(o));
  }
  return arr;
}

}  // namespace vellaby::detail
