// Fuzzes scripted input files: an arbitrary text either reads as a script, whose events then
// play into the pointer and keys in frame order, or is a ContentError. Nothing may crash.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/content_error.h"
#include "platform/core/json.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"

using namespace vellaby;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  ScriptedInput script;
  try {
    script = ScriptedInput::FromJson(ParseJson(text, "input.json"), "input.json");
  } catch (const ContentError&) {
    return 0;
  }
  const auto& events = script.events();
  for (size_t i = 1; i < events.size(); ++i)
    if (events[i].frame < events[i - 1].frame) std::abort();  // played in frame order
  if (!events.empty() && script.endFrame() <= events.back().frame) std::abort();
  InputState input;
  input.SetScreenSize(1280, 720);
  // The frames where something happens, not every frame up to the last one.
  for (const auto& e : events) script.Pump(e.frame, input);
  return 0;
}
