#pragma once
// Component types by name, so scene files can say {"type": "BowManager"}.
//
// A type renamed in a release keeps its former name for one more release: the game registers
// the pair, content that still says the old name loads as the new type, and the object builder
// warns once per file so the file gets fixed before the old name goes.

#include <functional>
#include <map>
#include <memory>
#include <set>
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

  /// Content that names `formerName` gets the type `currentName`, which must be registered by the
  /// time content loads.
  void AddFormerName(std::string formerName, std::string currentName) {
    formerNames_[std::move(formerName)] = std::move(currentName);
  }
  /// The type a former name now stands for, or null when `name` is no former name.
  const std::string* CurrentNameOf(std::string_view name) const {
    auto it = formerNames_.find(name);
    return it == formerNames_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, std::string, std::less<>>& FormerNames() const { return formerNames_; }
  /// True only the first time a file is seen using that former name, so a prefab placed
  /// fifty times in a level warns once.
  bool FirstUseOfFormerName(const std::string& file, std::string_view name) {
    return warned_.emplace(file + '\n' + std::string(name)).second;
  }

 private:
  std::map<std::string, Factory, std::less<>> factories_;
  std::map<std::string, std::string, std::less<>> formerNames_;
  std::set<std::string> warned_;
};

}  // namespace vellaby
