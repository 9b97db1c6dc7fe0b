#pragma once
// Component types by name, so scene files can say {"type": "BowManager"}.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace vellaby {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  void Add() {
    Add(std::string(T::StaticTypeName()), [] { return std::make_unique<T>(); });
  }
  void Add(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }
  bool Has(std::string_view name) const { return factories_.count(std::string(name)) != 0; }
  /// A new component of that type, or nullptr if no such type is registered.
  std::unique_ptr<Component> Create(std::string_view name) const {
    auto it = factories_.find(std::string(name));
    return it == factories_.end() ? nullptr : it->second();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
  }

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace vellaby
