#pragma once
// The engine's JSON type: member order is kept, so what is written reads in declared order.

#include <nlohmann/json.hpp>

namespace vellaby {
using Json = nlohmann::ordered_json;
}
