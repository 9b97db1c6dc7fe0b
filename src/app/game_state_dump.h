#pragma once
// The members of the game's --dump-state snapshot: what a replay or a test reads back to see
// where a run ended. Their names are read by scripts and golden files, so they never change.

namespace vellaby {

class Engine;
class FrameOverlay;
class StateDump;

/// Adds every game member to `dump`; the providers read `engine` and `overlay` when the dump is
/// written, so both must outlive it.
void AddGameDumpMembers(StateDump& dump, Engine& engine, FrameOverlay& overlay);

}  // namespace vellaby
