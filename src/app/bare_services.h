#pragma once
// A scene file loaded on its own (--scene-file: a demo, a gallery) has none of the boot scenes
// that carry the game's services with their content. MakeBareServices gives such a run the ones
// its components read, made empty, in the boot's order, after the file's own have registered.

namespace vellaby {

class Engine;

/// Makes, for each whole-run service the context lacks, an object named after its type holding
/// a bare instance. Call after the scene file loaded and before its first frame.
void MakeBareServices(Engine& engine);

}  // namespace vellaby
