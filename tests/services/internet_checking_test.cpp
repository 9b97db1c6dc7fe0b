// The offline toast: asked for once per offline spell, however many frames the spell lasts.

#include "services/internet_checking.h"

#include <gtest/gtest.h>

#include "support/headless.h"

namespace vellaby::test {
namespace {

using InternetCheckingTest = HeadlessTest;

TEST_F(InternetCheckingTest, TheToastShowsOncePerOfflineSpell) {
  std::vector<std::pair<std::string, float>> toasts;
  InternetChecking::InstallToastDoor([&](const std::string& m, float s) { toasts.emplace_back(m, s); });
  bool online = true;
  auto* checking = Spawn("InternetChecking")->AddComponent<InternetChecking>();
  // The lambda reads the local by reference, so flipping it later changes what the component sees
  // from the next frame on.
  checking->reachable = [&] { return online; };
  Frames(10);
  EXPECT_TRUE(toasts.empty());
  online = false;
  // Two toasts here would mean that the check repeats while the link stays down.
  Frames(120);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].first, "Please check your internet connection!.");
  EXPECT_FLOAT_EQ(toasts[0].second, 5.0f);
  online = true;
  // Frames must run while online is true: the component has to see the link return before the next
  // loss counts as a new spell.
  Frames(3);
  online = false;
  Frames(3);
  EXPECT_EQ(toasts.size(), 2u) << "a new spell asks again";
  EXPECT_EQ(InternetChecking::DumpMember()["toasts"], 2);
}

}  // namespace
}  // namespace vellaby::test
