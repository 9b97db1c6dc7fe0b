/*
 * Keeps listeners as plain function pointers in one list per engine, which Listen appends to and
 * Raise copies and walks synchronously.
 */
#include "progress/level_results.h"

#include <algorithm>
#include <vector>

#include "platform/core/engine_slot.h"

namespace vellaby {
namespace {
std::vector<LevelResults::Listener>& Listeners() {
  return CurrentSlot<std::vector<LevelResults::Listener>>();
}
}  // namespace

void LevelResults::Listen(Listener listener) {
  auto& all = Listeners();
  if (std::find(all.begin(), all.end(), listener) == all.end()) all.push_back(listener);
}

void LevelResults::Raise(LevelResult result) {
  // A copy: a listener may add another.
  const std::vector<Listener> all = Listeners();
  // A listener added during this loop is first told at the next Raise.
  for (Listener listener : all) listener(result);
}

}  // namespace vellaby
