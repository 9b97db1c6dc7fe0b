#pragma once

namespace vellaby {

class ComponentRegistry;

/// The components of the game's services that content places (MediationAds registers with
/// level play, which reaches it first).
void RegisterServicesComponents(ComponentRegistry& r);

}  // namespace vellaby
