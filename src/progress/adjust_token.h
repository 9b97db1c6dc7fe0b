#pragma once
// AdjustToken: the analytics service's event tokens for the player actions the game reports.

namespace vellaby {

struct AdjustToken {
  static constexpr const char* level_win_ads_conversion = "wr7vna";
  static constexpr const char* level_lose_ads_conversion = "mk3qzp";
  static constexpr const char* shop_credit_videoads_conversion = "ua8jwm";
  static constexpr const char* rateus_open = "hy2cxe";
  static constexpr const char* shop_inventory_open = "zn5tbo";
};

}  // namespace vellaby
