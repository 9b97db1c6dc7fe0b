/*
 * Routes scene changes through the fader or straight to the engine, and sends the player to the
 * store page.
 */
#include "screens/scene_utils.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/online/url_opener.h"
#include "progress/prefs.h"
#include "progress/store_page.h"
#include "screens/screen_fader.h"

namespace vellaby {

// The fader comes back here with false once the screen is covered, so the direct branch finishes
// faded changes too.
void SceneUtils::LoadScene(int sceneIndex, bool useScreenFader) {
  if (useScreenFader) ScreenFader::Ins()->GotoScene(sceneIndex);
  else Engine::Current().scenes().LoadScene(sceneIndex, LoadSceneMode::Single);
}

void SceneUtils::RateGame() {
  std::string error;
  // An empty address means there is no page to open; error then holds the reason.
  const std::string url = StorePage::ConfiguredUrl(&error);
  if (url.empty()) Log::Error("rating: no store page to open: {}", error);
  else if (!UrlOpener::Current().Open(url, &error))
    Log::Error("rating: the store page {} could not be opened: {}", url, error);
  CPlayerPrefs::SetBool(PrefConstants::RATE_GAME, true);
}

}  // namespace vellaby
