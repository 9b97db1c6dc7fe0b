/*
 * Hands the service component types to the registry it is given and keeps no state of its own.
 * RegisterComponents calls it after the platform and progress types, and before those of the
 * screens and level play.
 */
#include "services/services_components.h"

#include "platform/core/component_registry.h"
#include "services/house_ad_view.h"
#include "services/iap_free_coins.h"
#include "services/cloud_data_manager.h"
#include "services/firebase_controller.h"
#include "services/internet_checking.h"
#include "services/job_worker.h"
#include "services/leaderboard.h"
#include "services/mediation_ads.h"
#include "services/one_signal_controller.h"

namespace vellaby {

void RegisterServicesComponents(ComponentRegistry& r) {
  r.Add<HouseAdView>();
  r.Add<IAPFreeCoins>();
  r.Add<CloudDataManager>();
  r.Add<FirebaseController>();
  r.Add<InternetChecking>();
  r.Add<JobWorker>();
  r.Add<Leaderboard>();
  r.Add<MediationAds>();
  r.Add<OneSignalController>();
}

}  // namespace vellaby
