#pragma once
// A banner ad: on screen at its position while the component is active and enabled.

#include <string>

#include "platform/ads/provider.h"
#include "platform/core/component.h"

namespace plat::ads {

class BannerAd : public plat::Component {
  public:
    std::string placement = "banner";
    BannerPosition position = BannerPosition::Bottom;

    bool isShown() const { return shown_; }

    void onEnable() override;
    void onDisable() override;

  private:
    bool shown_ = false;
};

}  // namespace plat::ads
