/*
 * Turns per-frame reachability into one toast per offline spell, with a flag that is set on the
 * first offline frame and cleared on the first online one.
 */
#include "services/internet_checking.h"

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "platform/online/online_services.h"

namespace vellaby {

namespace {
struct ToastDoor {
  InternetChecking::ShowToast show;
};
}  // namespace

void InternetChecking::InstallToastDoor(ShowToast door) { CurrentSlot<ToastDoor>().show = std::move(door); }

void InternetChecking::Update() {
  const bool online = reachable ? reachable() : Engine::Current().Service<OnlineServices>().Reach().IsReachable();
  if (online) {
    offline_ = false;
    return;
  }
  if (offline_) return;
  offline_ = true;
  // Counts requests, so it rises even when no door is installed and the message goes to the log.
  ++toasts_;
  if (auto& door = CurrentSlot<ToastDoor>().show) door(kOfflineMessage, kToastSeconds);
  else Log::Info("toast: {}", kOfflineMessage);
}

Json InternetChecking::DumpMember() {
  InternetChecking* c = Find();
  if (!c) return nullptr;
  return {{"offline", c->offline_}, {"toasts", c->toasts_}};
}

}  // namespace vellaby
