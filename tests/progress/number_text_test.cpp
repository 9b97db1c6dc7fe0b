/*
 * Feeds FormatN0 values on both sides of the first comma and the smallest long long, whose
 * magnitude overflows if it is simply negated.
 */
#include "progress/number_text.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vellaby::test {
namespace {

TEST(FormatN0, GroupsThousands) {
  for (auto [v, s] : std::vector<std::pair<long long, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {1500, "1,500"}, {-1234567, "-1,234,567"},
           {std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"}})
    EXPECT_EQ(FormatN0(v), s);
}

}  // namespace
}  // namespace vellaby::test
