#pragma once
// InternetChecking: tells the player when the machine is offline. It reads the reachability the
// operating system reports (polled off the frame thread, so a frame costs one cached read) and
// asks for the toast once per offline spell: the toast queue has no bound, and one entry a
// frame would bury every other message for as long as the network is down.

#include <functional>
#include <string>

#include "platform/core/json.h"
#include "progress/singleton.h"

namespace vellaby {

class InternetChecking : public Singleton<InternetChecking> {
  VELLABY_COMPONENT(InternetChecking)

 public:
  static constexpr const char* kOfflineMessage = "Please check your internet connection!.";
  /// The offline warning's key in the text tables (the English table holds kOfflineMessage).
  static constexpr const char* kOfflineMessageKey = "offline_message";
  static constexpr float kToastSeconds = 5.0f;

  /// Where the toast is asked for, in the current engine: the app installs the toast widget's
  /// door, which shows the warning in the player's language; until then the request goes to the
  /// log.
  using ShowToast = std::function<void(const std::string& message, float seconds)>;
  static void InstallToastDoor(ShowToast door);

  /// What is asked each frame; the engine's reachability unless a test sets it.
  std::function<bool()> reachable;

  void Update() override;
  int toastsRequested() const { return toasts_; }
  static Json DumpMember();

 private:
  bool offline_ = false;
  int toasts_ = 0;
};

}  // namespace vellaby
