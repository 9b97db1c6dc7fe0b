#include "platform/input/scripted_input.h"

#include <algorithm>

#include "platform/core/content_error.h"
#include "platform/storage/resources.h"

namespace vellaby {
namespace {
// Far beyond any run (years of frames), and far from where counting a tap's release wraps.
constexpr uint64_t kLastFrame = 1'000'000'000'000;
}  // namespace

ScriptedInput ScriptedInput::FromFile(const std::string& path) {
  return FromJson(Resources::ParseJson(Resources::ReadFile(path, path), path), path);
}

ScriptedInput ScriptedInput::FromJson(const Json& doc, const std::string& file) {
  auto fail = [&](const std::string& m) { throw ContentError(file + ": " + m); };
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
    fail("expected an object with an \"events\" list");
  ScriptedInput s;
  const Json& list = doc["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    std::string at = "event " + std::to_string(i);
    if (!e.is_object()) fail(at + ": expected an object");
    if (!e.contains("frame") || !e["frame"].is_number_integer() ||
        (!e["frame"].is_number_unsigned() && e["frame"].get<long long>() < 0) ||
        e["frame"].get<uint64_t>() > kLastFrame)
      fail(at + ": \"frame\" must be a whole number from 0 to " + std::to_string(kLastFrame));
    Event ev;
    ev.frame = e["frame"].get<uint64_t>();
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "frame" && it.key() != "pointer" && it.key() != "x" && it.key() != "y" &&
          it.key() != "key" && it.key() != "action")
        fail(at + ": unknown member \"" + it.key() + "\"");
    if (e.contains("pointer")) {
      std::string p = e["pointer"].is_string() ? e["pointer"].get<std::string>() : "";
      if (p == "down") ev.kind = Event::Kind::PointerDown;
      else if (p == "up") ev.kind = Event::Kind::PointerUp;
      else if (p == "move") ev.kind = Event::Kind::PointerMove;
      else fail(at + ": \"pointer\" must be \"down\", \"up\" or \"move\"");
      for (const char* c : {"x", "y"}) {
        if (!e.contains(c) || !e[c].is_number()) fail(at + ": \"" + c + "\" must be a number");
        double v = e[c].get<double>();
        if (v < 0 || v > 1) fail(at + ": \"" + c + "\" must be a fraction of the window, 0 to 1");
      }
      ev.at = {e["x"].get<float>(), e["y"].get<float>()};
      s.events_.push_back(ev);
    } else if (e.contains("key")) {
      KeyCode k = e["key"].is_string() ? KeyFromName(e["key"].get<std::string>()) : KeyCode::None;
      if (k == KeyCode::None) fail(at + ": unknown key " + e["key"].dump());
      ev.key = k;
      std::string action = "tap";
      if (e.contains("action")) {
        if (!e["action"].is_string()) fail(at + ": \"action\" must be \"down\" or \"up\"");
        action = e["action"].get<std::string>();
      }
      if (action == "down" || action == "tap") {
        ev.kind = Event::Kind::KeyDown;
        s.events_.push_back(ev);
      }
      if (action == "up" || action == "tap") {
        ev.kind = Event::Kind::KeyUp;
        if (action == "tap") ++ev.frame;
        s.events_.push_back(ev);
      }
      if (action != "down" && action != "up" && action != "tap")
        fail(at + ": \"action\" must be \"down\" or \"up\"");
    } else {
      fail(at + ": needs \"pointer\" or \"key\"");
    }
  }
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return s;
}

void ScriptedInput::Pump(uint64_t frame, InputState& input) {
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    Vec2 px{e.at.x * static_cast<float>(input.screenWidth()),
            e.at.y * static_cast<float>(input.screenHeight())};
    switch (e.kind) {
      case Event::Kind::PointerDown: input.PointerDown(px); break;
      case Event::Kind::PointerUp: input.PointerUp(px); break;
      case Event::Kind::PointerMove: input.PointerMove(px); break;
      case Event::Kind::KeyDown: input.KeyDown(e.key); break;
      case Event::Kind::KeyUp: input.KeyUp(e.key); break;
    }
  }
}

}  // namespace vellaby
