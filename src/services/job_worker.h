#pragma once
// JobWorker: the long-lived host of the online services' background steps. The services of this
// build run their own workers and post back through the engine's main-thread queue, so it only
// holds its place among the run's singletons.

#include "progress/singleton.h"

namespace vellaby {

class JobWorker : public Singleton<JobWorker> {
  VELLABY_COMPONENT(JobWorker)
};

}  // namespace vellaby
