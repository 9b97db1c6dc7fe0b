#pragma once
// Scripted pointer and key events by frame, from a JSON file:
//
//   { "events": [ { "frame": 10, "pointer": "down", "x": 0.50, "y": 0.40 },
//                 { "frame": 40, "pointer": "up",   "x": 0.45, "y": 0.30 },
//                 { "frame": 90, "key": "Escape" } ] }
//
// x and y are fractions of the window, y up from the bottom. A key event without "action" is a
// tap: down in its frame, up in the next; "action": "down" or "up" holds or releases it.

#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/input/input.h"

namespace vellaby {

class ScriptedInput : public InputSource {
 public:
  struct Event {
    uint64_t frame = 0;
    enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp } kind{};
    Vec2 at{};  // fractions of the window
    KeyCode key = KeyCode::None;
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
