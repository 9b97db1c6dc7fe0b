#pragma once
// The pictures a scene names, found in its file and the files it names, so that the renderer
// can rasterise them while the scene loads instead of when each first shows.
//
// A picture is any string ending in .svg or .png; a named file is any string ending in .json.
// Pictures in the scene's objects and in the prefabs it places are shown as soon as it runs;
// those in files it only names (dialog templates, animation clips, data) show later.

#include <string>
#include <vector>

namespace vellaby {

class Resources;

struct SpriteRefs {
  std::vector<std::string> shown;
  std::vector<std::string> later;  // none of them also in `shown`
};

/// The pictures of a scene file, each once. Files that cannot be read are passed over: loading
/// them is what reports the problem.
SpriteRefs FindSpriteRefs(Resources& resources, const std::string& scenePath);

}  // namespace vellaby
