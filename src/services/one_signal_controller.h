#pragma once
// OneSignalController: the push-notification controller. This machine has no push service (the
// messaging token is empty), so it holds its place among the run's singletons and does nothing.

#include "progress/singleton.h"

namespace vellaby {

class OneSignalController : public Singleton<OneSignalController> {
  VELLABY_COMPONENT(OneSignalController)
};

}  // namespace vellaby
