// The game's table of component types renamed this release: each former name must lead to a
// type content can load, or an old level file fails where it should only warn.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/component_registry.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

class FormerNamesTableTest : public HeadlessTest {};

TEST_F(FormerNamesTableTest, EveryFormerNameLeadsToARegisteredTypeAndNoLongerNamesOne) {
  const ComponentRegistry& registry = engine.registry();
  ASSERT_FALSE(registry.FormerNames().empty());
  for (const auto& [former, current] : registry.FormerNames()) {
    EXPECT_TRUE(registry.Has(current)) << former << " -> " << current << ": no such type";
    EXPECT_FALSE(registry.Has(former)) << former << " is registered under its old name too";
    EXPECT_EQ(registry.CurrentNameOf(current), nullptr) << current << " is itself a former name";
  }
}

TEST_F(FormerNamesTableTest, AnOldLevelFileNamingAFormerTypeStillLoads) {
  for (const auto& [former, current] : engine.registry().FormerNames()) {
    LoadSceneJson(R"({"objects": [{"name": ")" + former + R"(", "components": [{"type": ")" + former +
                  R"("}]}]})");
    GameObject* old = engine.world().Find(former);
    ASSERT_NE(old, nullptr) << former;
    const auto& comps = old->components();
    EXPECT_TRUE(std::any_of(comps.begin(), comps.end(), [&](const auto& c) { return c->TypeName() == current; }))
        << former << " did not load as " << current;
    EXPECT_TRUE(log.Contains("component type \"" + former + "\" is now \"" + current + "\""));
  }
}

}  // namespace
}  // namespace vellaby::test
