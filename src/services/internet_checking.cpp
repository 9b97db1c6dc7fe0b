/*
 * Samples reachability every frame and asks for a toast only on the change from online to offline,
 * which m_offline remembers.
 */
#include "services/internet_checking.h"

#include "platform/core/log.h"
#include "platform/online/online_services.h"

namespace vellaby {

void InternetChecking::Update() {
  const bool online = reachable ? reachable() : Engine::Current().Service<OnlineServices>().Reach().IsReachable();
  if (online) {
    m_offline = false;
    return;
  }
  // Readings of offline, offline, online, offline give two toasts: the second is stopped here and
  // the third clears the flag.
  if (m_offline) return;
  m_offline = true;
  ++m_toasts;
  if (toastDoor) toastDoor(kOfflineMessage, kToastSeconds);
  else Log::Info("toast: {}", kOfflineMessage);
}

Json InternetChecking::DumpMember() {
  if (!HasInstance()) return nullptr;
  return {{"offline", Ins()->m_offline}, {"toasts", Ins()->m_toasts}};
}

}  // namespace vellaby
