#pragma once
// Scripted pointer and key events by frame, from a JSON file:
//
//   { "events": [ { "frame": 10, "pointer": "down", "x": 0.50, "y": 0.40 },
//                 { "frame": 40, "pointer": "up",   "x": 0.45, "y": 0.30 },
//                 { "frame": 90, "key": "Escape" } ] }
//
//   { "frame": 10, "pad": "axis", "axis": "leftx", "value": -0.6 }
//   { "frame": 12, "pad": "button", "button": "a", "action": "down" }
//   { "frame": 13, "pad": "added" }      (or "removed": a controller plugged in or pulled out)
//   { "frame": 14, "window": "focus_lost" }
//   { "frame": 15, "drop": "levels/castle.json" }  (a file dropped on the window, as written)
//
// x and y are fractions of the window, y up from the bottom. A key or pad button event without
// "action" is a tap: down in its frame, up in the next; "action": "down" or "up" holds or
// releases it. Axes are named as in the controller database ("leftx", "lefty", "lefttrigger",
// "righttrigger"...); sticks go from -1 to 1 with y up, triggers from 0 to 1. Buttons: "a", "b",
// "x", "y", "back", "start", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
// "dpright".

#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/input/input.h"

namespace vellaby {

class ScriptedInput : public InputSource {
 public:
  struct Event {
    uint64_t frame = 0;
    enum class Kind {
      PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, PadDown, PadUp, PadAxis, PadAdded,
      PadRemoved, FocusLost, Drop
    } kind{};
    std::string path;  // a dropped file
    Vec2 at{};  // fractions of the window
    KeyCode key = KeyCode::None;
    PadButton button = PadButton::A;
    vellaby::PadAxis axis = vellaby::PadAxis::LeftX;
    float value = 0;
  };

  /// Throws ContentError naming the file and the event when the script is malformed.
  static ScriptedInput FromFile(const std::string& path);
  static ScriptedInput FromJson(const Json& doc, const std::string& shownName);

  void Pump(uint64_t frame, InputState& input) override;
  const std::vector<Event>& events() const { return events_; }
  /// The frame after the last event.
  uint64_t endFrame() const { return events_.empty() ? 0 : events_.back().frame + 1; }

 private:
  std::vector<Event> events_;  // sorted by frame, stable
  size_t next_ = 0;
};

}  // namespace vellaby
