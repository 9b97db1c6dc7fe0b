#pragma once

#include "platform/core/multicast.h"

namespace vellaby {

/// A load event of the save record.
struct DataEvent : Multicast<> {
  DataEvent() : Multicast<>("save-record listener") {}
};

}  // namespace vellaby
