#pragma once

namespace vellaby {

class ComponentRegistry;

/// The components of the game's services that content places: house-ad view, free coins, and
/// the account and backup (CloudDataManager, FirebaseController, InternetChecking, JobWorker,
/// OneSignalController). MediationAds registers with level play, which reaches it first.
void RegisterServicesComponents(ComponentRegistry& r);

}  // namespace vellaby
