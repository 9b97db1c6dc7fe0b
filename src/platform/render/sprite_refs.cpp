/*
 * Collects picture paths from a scene's JSON in two passes. The first goes through the scene's
 * objects, stepping into each prefab as it is placed, and fills `shown_`; JSON files named on the
 * way are queued in `named_`. The second empties that queue into `later_`, and what was already
 * shown is dropped at the end.
 */
#include "platform/render/sprite_refs.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string_view>

#include "platform/core/content_error.h"
#include "platform/core/json.h"
#include "platform/core/resources.h"

namespace vellaby {
namespace {

// Content names files by relative paths; far more than this is a loop the visited set missed.
constexpr size_t kMaxFiles = 1000;

class Walk {
 public:
  explicit Walk(Resources& resources) : resources_(resources) {}

  SpriteRefs Run(const std::string& scenePath) {
    if (const Json* doc = Load(scenePath))
      if (doc->is_object() && doc->contains("objects") && (*doc)["objects"].is_array())
        for (const Json& o : (*doc)["objects"]) Object(o);
    while (!named_.empty() && visited_.size() < kMaxFiles) {
      std::string path = std::move(named_.front());
      named_.pop_front();
      // The queue may hold a path many times; this set reads it once, which also ends loops such
      // as a.json naming b.json and b.json naming a.json.
      if (!visited_.insert(path).second) continue;
      if (const Json* doc = Load(path)) Value(*doc, later_);
    }
    SpriteRefs refs;
    refs.shown = std::move(shown_);
    std::set<std::string> seen(refs.shown.begin(), refs.shown.end());
    // With a.png shown and a.png and b.svg found later, only b.svg stays in `later`.
    for (auto& p : later_)
      if (!seen.count(p)) refs.later.push_back(std::move(p));
    return refs;
  }

 private:
  const Json* Load(const std::string& path) {
    try {
      return resources_.Exists(path) ? &resources_.LoadJson(path) : nullptr;
    } catch (const ContentError&) {
      return nullptr;
    }
  }

  void Add(std::vector<std::string>& to, const std::string& path) {
    if (std::find(to.begin(), to.end(), path) == to.end()) to.push_back(path);
  }

  /// Pictures anywhere in a value go to `to`; files it names are walked later.
  void Value(const Json& v, std::vector<std::string>& to) {
    if (v.is_string()) {
      const std::string& s = v.get_ref<const std::string&>();
      if (Resources::HasExtension(s, ".svg") || Resources::HasExtension(s, ".png"))
        Add(to, s);
      else if (Resources::HasExtension(s, ".json"))
        named_.push_back(s);
    } else if (v.is_array() || v.is_object()) {
      // Iterating an object gives its values, so a path used as a key is not found.
      for (const Json& item : v) Value(item, to);
    }
  }

  /// An object of the scene (or of a prefab it places) and its children: what it shows now.
  void Object(const Json& o) {
    if (!o.is_object()) return;
    if (auto it = o.find("prefab"); it != o.end() && it->is_string()) {
      const std::string& path = it->get_ref<const std::string&>();
      // A prefab is entered once, so one that places itself ends here. Its overrides below are
      // still scanned at every placement, since each may name other pictures.
      if (placed_.insert(path).second && placed_.size() < kMaxFiles)
        if (const Json* doc = Load(path)) Object(*doc);
      for (auto m = o.begin(); m != o.end(); ++m)
        if (m.key() != "prefab") Value(m.value(), shown_);
      return;
    }
    if (auto it = o.find("components"); it != o.end()) Value(*it, shown_);
    if (auto it = o.find("children"); it != o.end() && it->is_array())
      for (const Json& c : *it) Object(c);
  }

  Resources& resources_;
  std::vector<std::string> shown_, later_;
  std::deque<std::string> named_;
  std::set<std::string> visited_, placed_;
};

}  // namespace

SpriteRefs FindSpriteRefs(Resources& resources, const std::string& scenePath) {
  return Walk(resources).Run(scenePath);
}

}  // namespace vellaby
