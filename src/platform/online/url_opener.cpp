#include "platform/online/url_opener.h"

#include <SDL.h>

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// What the stand-in was given, per engine.
struct NotOpenedUrls {
  std::vector<std::string> urls;
};

}  // namespace

bool UrlOpener::Open(const std::string& url, std::string* /*error*/) {
  Log::Info("no desktop to open {} (headless run): nothing opened", url);
  CurrentSlot<NotOpenedUrls>().urls.push_back(url);
  return true;
}

std::vector<std::string> UrlOpener::NotOpened() {
  return CurrentSlot<NotOpenedUrls>().urls;
}

UrlOpener& UrlOpener::Current() { return CurrentProvider<UrlOpener>(); }

void UrlOpener::Install(UrlOpener* opener) { InstallProvider<UrlOpener>(opener); }

bool DesktopUrlOpener::Open(const std::string& url, std::string* error) {
  // SDL returns 0 for success, so its error text is read only after a failure.
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  if (error) *error = SDL_GetError();
  return false;
}

}  // namespace vellaby
