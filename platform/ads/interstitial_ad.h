#pragma once
// An interstitial ad placed in a scene: "Load" asks for its placement's ad to be loaded (also
// done when it wakes, when `loadOnAwake` is set); "Show" shows it when one is loaded, and
// asks for the next one once it is closed.

#include <string>

#include "platform/core/component.h"

namespace plat::ads {

class InterstitialAd : public plat::Component {
  public:
    std::string placement = "interstitial";
    bool loadOnAwake = true;

    void load();
    void show();
    bool isLoaded() const;
    bool isShowing() const { return showing_; }

    void awake() override;

  private:
    bool showing_ = false;
};

}  // namespace plat::ads
