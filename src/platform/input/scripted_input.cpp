/*
 * Plays input from a JSON script in place of a device. Loading checks the events strictly,
 * throwing a ContentError that names the file and event, and turns them into a flat list of single
 * actions sorted by frame. Pump() then walks that list with a cursor, next_, feeding what is due
 * into the InputState, so an event is played once and playback does not rewind.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>

#include "platform/core/content_error.h"
#include "platform/core/resources.h"

namespace vellaby {
namespace {
// Far beyond any run (years of frames), and far from where counting a tap's release wraps.
constexpr uint64_t kLastFrame = 1'000'000'000'000;
}  // namespace

ScriptedInput ScriptedInput::FromFile(const std::string& path) {
  return FromJson(Resources::ParseJson(Resources::ReadFile(path, path), path), path);
}

ScriptedInput ScriptedInput::FromJson(const Json& doc, const std::string& file) {
  // Throws, so the code after a failed check does not run and later lines may rely on what was
  // checked.
  auto fail = [&](const std::string& m) { throw ContentError(file + ": " + m); };
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
    fail("expected an object with an \"events\" list");
  ScriptedInput s;
  const Json& list = doc["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    std::string at = "event " + std::to_string(i);
    if (!e.is_object()) fail(at + ": expected an object");
    // Both signed and unsigned integers are accepted as long as they are not negative; 2.0 is
    // refused because it is not an integer value.
    if (!e.contains("frame") || !e["frame"].is_number_integer() ||
        (!e["frame"].is_number_unsigned() && e["frame"].get<long long>() < 0) ||
        e["frame"].get<uint64_t>() > kLastFrame)
      fail(at + ": \"frame\" must be a whole number from 0 to " + std::to_string(kLastFrame));
    Event ev;
    ev.frame = e["frame"].get<uint64_t>();
    // Refusing unknown names catches misspellings that would otherwise change the meaning:
    // "acton": "down" would be skipped and the press read as a tap.
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "frame" && it.key() != "pointer" && it.key() != "x" && it.key() != "y" &&
          it.key() != "key" && it.key() != "action" && it.key() != "pad" &&
          it.key() != "button" && it.key() != "axis" && it.key() != "value" &&
          it.key() != "window" && it.key() != "drop")
        fail(at + ": unknown member \"" + it.key() + "\"");
    // A press without "action" is a tap: down in its frame, up in the next.
    auto pushPress = [&](Event down, Event::Kind downKind, Event::Kind upKind) {
      std::string action = "tap";
      if (e.contains("action")) {
        if (!e["action"].is_string()) fail(at + ": \"action\" must be \"down\" or \"up\"");
        action = e["action"].get<std::string>();
      }
      if (action != "down" && action != "up" && action != "tap")
        fail(at + ": \"action\" must be \"down\" or \"up\"");
      if (action == "down" || action == "tap") {
        down.kind = downKind;
        s.events_.push_back(down);
      }
      if (action == "up" || action == "tap") {
        down.kind = upKind;
        if (action == "tap") ++down.frame;
        s.events_.push_back(down);
      }
    };
    // The first of these members found decides the kind of event, in the order pointer, key, pad,
    // drop, window.
    if (e.contains("pointer")) {
      std::string p = e["pointer"].is_string() ? e["pointer"].get<std::string>() : "";
      if (p == "down") ev.kind = Event::Kind::PointerDown;
      else if (p == "up") ev.kind = Event::Kind::PointerUp;
      else if (p == "move") ev.kind = Event::Kind::PointerMove;
      else fail(at + ": \"pointer\" must be \"down\", \"up\" or \"move\"");
      // Needed for "up" and "move" too, since all three set the pointer position. Fractions keep a
      // script independent of the window size; y counts from the bottom, as in InputState.
      for (const char* c : {"x", "y"}) {
        if (!e.contains(c) || !e[c].is_number()) fail(at + ": \"" + c + "\" must be a number");
        double v = e[c].get<double>();
        if (v < 0 || v > 1) fail(at + ": \"" + c + "\" must be a fraction of the window, 0 to 1");
      }
      ev.at = {e["x"].get<float>(), e["y"].get<float>()};
      s.events_.push_back(ev);
    } else if (e.contains("key")) {
      // A value that is not a string, an unknown name and "None" itself all end as None and are
      // refused.
      KeyCode k = e["key"].is_string() ? KeyFromName(e["key"].get<std::string>()) : KeyCode::None;
      if (k == KeyCode::None) fail(at + ": unknown key " + e["key"].dump());
      ev.key = k;
      pushPress(ev, Event::Kind::KeyDown, Event::Kind::KeyUp);
    } else if (e.contains("pad")) {
      std::string p = e["pad"].is_string() ? e["pad"].get<std::string>() : "";
      if (p == "button") {
        // A missing or non-string member gives nullopt just like an unknown name, so one check
        // covers them; the message shows what was found.
        auto b = e.contains("button") && e["button"].is_string()
                     ? PadButtonFromName(e["button"].get<std::string>())
                     : std::nullopt;
        if (!b) fail(at + ": unknown pad button " + (e.contains("button") ? e["button"].dump() : "(none)"));
        ev.button = *b;
        pushPress(ev, Event::Kind::PadDown, Event::Kind::PadUp);
      } else if (p == "axis") {
        auto a = e.contains("axis") && e["axis"].is_string()
                     ? PadAxisFromName(e["axis"].get<std::string>())
                     : std::nullopt;
        if (!a) fail(at + ": unknown pad axis " + (e.contains("axis") ? e["axis"].dump() : "(none)"));
        const bool trigger = *a == PadAxis::TriggerLeft || *a == PadAxis::TriggerRight;
        if (!e.contains("value") || !e["value"].is_number())
          fail(at + ": \"value\" must be a number");
        double v = e["value"].get<double>();
        // SetPadAxis() would clamp a value out of range, but a script with one is refused instead:
        // -0.5 is fine for "leftx" and an error for "lefttrigger".
        if (v < (trigger ? 0.0 : -1.0) || v > 1.0)
          fail(at + (trigger ? ": a trigger's \"value\" goes from 0 to 1"
                             : ": a stick's \"value\" goes from -1 to 1"));
        ev.kind = Event::Kind::PadAxis;
        ev.axis = *a;
        ev.value = static_cast<float>(v);
        s.events_.push_back(ev);
      } else if (p == "added" || p == "removed") {
        // These change the pad count. Buttons and axes work without a preceding "added", but
        // padCount() then stays as it was.
        ev.kind = p == "added" ? Event::Kind::PadAdded : Event::Kind::PadRemoved;
        s.events_.push_back(ev);
      } else {
        fail(at + ": \"pad\" must be \"button\", \"axis\", \"added\" or \"removed\"");
      }
    } else if (e.contains("drop")) {
      if (!e["drop"].is_string() || e["drop"].get<std::string>().empty())
        fail(at + ": \"drop\" must be the path of a file");
      ev.kind = Event::Kind::Drop;
      ev.path = e["drop"].get<std::string>();
      s.events_.push_back(ev);
    } else if (e.contains("window")) {
      // A value that is not a string compares unequal and gets the same error.
      if (e["window"] != "focus_lost") fail(at + ": \"window\" must be \"focus_lost\"");
      ev.kind = Event::Kind::FocusLost;
      s.events_.push_back(ev);
    } else {
      fail(at + ": needs \"pointer\", \"key\", \"pad\" or \"window\"");
    }
  }
  // Needed even when the file is in order, because a tap's release is stored right behind its
  // press: taps of A and B at frame 5 are stored as A5 A6 B5 B6 and must play as A5 B5 A6 B6. The
  // sort is stable so that events of one frame keep their file order; a tap at 5 followed by a
  // "down" of the same key at 6 releases first, then presses again.
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return s;
}

void ScriptedInput::Pump(uint64_t frame, InputState& input) {
  // Comparing with <= rather than == means events of frames that were not pumped are caught up at
  // the next call instead of blocking the cursor.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    // Scaled at playback, so the size in force this frame counts: 0.5, 0.25 on a 1920 by 1080
    // screen is pixel 960, 270. Kinds other than the pointer ones ignore the result.
    Vec2 px{e.at.x * static_cast<float>(input.screenWidth()),
            e.at.y * static_cast<float>(input.screenHeight())};
    switch (e.kind) {
      case Event::Kind::PointerDown: input.PointerDown(px); break;
      case Event::Kind::PointerUp: input.PointerUp(px); break;
      case Event::Kind::PointerMove: input.PointerMove(px); break;
      case Event::Kind::KeyDown: input.KeyDown(e.key); break;
      case Event::Kind::KeyUp: input.KeyUp(e.key); break;
      case Event::Kind::PadDown: input.PadButtonDown(e.button); break;
      case Event::Kind::PadUp: input.PadButtonUp(e.button); break;
      case Event::Kind::PadAxis: input.SetPadAxis(e.axis, e.value); break;
      case Event::Kind::PadAdded: input.PadAdded(); break;
      case Event::Kind::PadRemoved: input.PadRemoved(); break;
      case Event::Kind::FocusLost: input.FocusLost(); break;
      case Event::Kind::Drop: input.DropFile(e.path); break;
    }
  }
}

}  // namespace vellaby
