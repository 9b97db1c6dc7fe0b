#pragma once
// Keeping one thread's log lines off the terminal.

namespace vellaby {

/// For the calling thread alone: a thread that plays runs in the background (a search's
/// simulations) keeps their lines off the terminal, while the game's own lines, logged on other
/// threads, still reach it. The log file and captures get every line either way.
void SetThreadStderrEnabled(bool enabled);

}  // namespace vellaby
