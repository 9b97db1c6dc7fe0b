/*
 * Sends each request to open an address through a slot held by the current engine. Current picks
 * the installed opener or the slot's fallback, which logs and records the address and reports
 * success, while the desktop opener asks SDL and passes on its error text.
 */
#include "platform/online/url_opener.h"

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

struct UrlOpenerSlot : EngineSystem {
  explicit UrlOpenerSlot(Engine&) {}
  UrlOpener none;
  UrlOpener* installed = nullptr;
  std::vector<std::string> notOpened;
};

}  // namespace

bool UrlOpener::Open(const std::string& url, std::string* /*error*/) {
  Log::Info("no desktop to open {} (headless run): nothing opened", url);
  Engine::Current().Service<UrlOpenerSlot>().notOpened.push_back(url);
  return true;
}

std::vector<std::string> UrlOpener::NotOpened() {
  return Engine::Current().Service<UrlOpenerSlot>().notOpened;
}

UrlOpener& UrlOpener::Current() {
  auto& slot = Engine::Current().Service<UrlOpenerSlot>();
  return slot.installed ? *slot.installed : slot.none;
}

void UrlOpener::Install(UrlOpener* opener) {
  Engine::Current().Service<UrlOpenerSlot>().installed = opener;
}

bool DesktopUrlOpener::Open(const std::string& url, std::string* error) {
  // SDL_OpenURL returns 0 on success and -1 on failure.
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  if (error) *error = SDL_GetError();
  return false;
}

}  // namespace vellaby
