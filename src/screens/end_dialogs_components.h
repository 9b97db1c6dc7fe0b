#pragma once

namespace vellaby {
class ComponentRegistry;
/// Registers the win, game-over, pause, first-run tutorial and book dialogs.
void RegisterEndDialogComponents(ComponentRegistry& r);
}  // namespace vellaby
