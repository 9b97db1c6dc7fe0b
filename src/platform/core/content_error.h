#pragma once

#include <stdexcept>
#include <string>

namespace vellaby {

/// Bad content: a scene, prefab or data file that cannot be read as written. The message names
/// the file, object and field.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vellaby
