#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers the account and backup components: CloudDataManager, FirebaseController,
/// InternetChecking, JobWorker, OneSignalController.
void RegisterServicesComponents(ComponentRegistry& registry);

}  // namespace vellaby
