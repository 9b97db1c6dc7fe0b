#pragma once
// The dialogs' side of the advertising controller's doors (services/mediation_ads.h): the
// rewarded-ad pop-up, and the toast that tells the player why a video cannot play.

namespace vellaby {

/// Lets a rewarded-ad payout show the dialog registered for rewards, when content has one, and the
/// controller's notices show on the toast strip.
void InstallRewardPopupDoor();

}  // namespace vellaby
