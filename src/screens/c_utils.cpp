/*
 * Passes a scene change on to the current engine's scene manager.
 */
#include "screens/c_utils.h"

#include "platform/core/engine.h"

namespace vellaby {

void CUtils::LoadScene(int sceneIndex, bool /*useScreenFader*/) {
  Engine::Current().scenes().LoadScene(sceneIndex, LoadSceneMode::Single);
}

}  // namespace vellaby
