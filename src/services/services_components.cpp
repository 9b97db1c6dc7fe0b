#include "services/services_components.h"

#include "platform/core/component_registry.h"
#include "services/house_ad_view.h"
#include "services/iap_free_coins.h"

namespace vellaby {

void RegisterServicesComponents(ComponentRegistry& r) {
  r.Add<HouseAdView>();
  r.Add<IAPFreeCoins>();
}

}  // namespace vellaby
