#pragma once
// FirebaseApp: the game's Firebase project as one object: the dependency check, the account
// (FirebaseAuth), the default database (RealtimeDatabase) and the messaging token. Frame thread
// only; completions arrive on the frame thread, never inside the call that asked.

#include <functional>
#include <string>
#include <string_view>

#include "platform/online/firebase_auth.h"
#include "platform/online/http_client.h"
#include "platform/online/online_settings.h"
#include "platform/online/realtime_database.h"

namespace vellaby {

/// The outcome of the dependency check; only Available counts as success.
enum class DependencyStatus : int {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};
std::string_view DependencyStatusName(DependencyStatus status);

class FirebaseApp {
 public:
  /// `http` must outlive this.
  FirebaseApp(HttpClient& http, const OnlineSettings& settings, FirebaseAuth::Clock clock = {});

  /// Available when what the settings name can be used (a service left unconfigured is simply
  /// off); UnavailableInvalid when a configured address cannot be (plain http to a remote host,
  /// not a URL, a remote emulator). Why is logged with the answer's name by the caller.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  DependencyStatus CheckDependencies() const;
  /// What makes the check fail; empty when it passes.
  const std::string& dependencyProblem() const { return problem_; }

  FirebaseAuth& Auth() { return auth_; }
  RealtimeDatabase& DefaultInstance() { return database_; }

  /// The push registration token. This machine has no push service, so the token is empty and
  /// the request still completes (on the frame thread), as the game waits for it.
  void GetMessagingTokenAsync(std::function<void(const std::string& token)> done);

 private:
  HttpClient& http_;
  FirebaseAuth auth_;
  RealtimeDatabase database_;
  std::string problem_;
  RequestOwner owner_;
};

}  // namespace vellaby
