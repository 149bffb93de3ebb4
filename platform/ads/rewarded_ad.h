#pragma once
// A rewarded video ad placed in a scene. Its show operation ("Show"), or its object being
// activated when `showWhenActivated` is set, shows the ad of its placement; when the view
// ends, its authored "adReward" bindings run if the view was completed and its "adFailure"
// bindings otherwise (nothing was loaded, the view was cut short). Each show raises exactly
// one of the two, once; a show while one is running is ignored, and a component destroyed
// before the answer raises nothing. It asks for its ad to be loaded when it wakes and after
// every show.
//
// An ad shown on activation deactivates its object again when it ends (before the
// bindings run), so the next activation shows it again.

#include <string>

#include "platform/core/binding.h"
#include "platform/core/component.h"

namespace plat::ads {

class RewardedAd : public plat::Component {
  public:
    std::string placement = "rewarded";
    bool showWhenActivated = false;
    plat::WidgetBindings bindings;

    void show();
    bool isLoaded() const;
    bool isShowing() const { return showing_; }

    void awake() override;
    void onEnable() override;

  private:
    void begin(bool byActivation);
    void finished(bool rewarded);

    bool showing_ = false;
    bool shownByActivation_ = false;
};

}  // namespace plat::ads
