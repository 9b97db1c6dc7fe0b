#pragma once
// LevelResults: how level play tells the services that a level was won or lost. The services
// sit below level play and may not know it, so they listen here, and level play raises; the
// ads count wins and losses between interstitials this way.

namespace vellaby {

enum class LevelResult { Won, Lost };

struct LevelResults {
  using Listener = void (*)(LevelResult result);
  /// Adds `listener` for the current engine; one already listening is not added twice, so a
  /// service made again in the same engine is still told once.
  static void Listen(Listener listener);
  /// Tells every listener of the current engine, in the order they came.
  static void Raise(LevelResult result);
};

}  // namespace vellaby
