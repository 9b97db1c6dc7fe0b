#pragma once
// Proves a player's level: the solver's search on a thread of its own, in this process.

namespace vellaby {

class Engine;

/// Installs the editor's prover on `engine` (screens/editor_prover.h).
void InstallLevelProver(Engine& engine);

}  // namespace vellaby
