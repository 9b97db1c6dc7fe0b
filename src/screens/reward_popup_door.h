#pragma once
// The dialogs' side of the rewarded-ad pop-up door (services/mediation_ads.h).

namespace vellaby {

/// Lets a rewarded-ad payout show the dialog registered for rewards, when content has one.
void InstallRewardPopupDoor();

}  // namespace vellaby
