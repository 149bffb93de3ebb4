#pragma once
// Starts the advertising service once per run, with its privacy dialog settings, and keeps
// living across scene loads (a second one, from a later visit of the menu, removes itself).
// The ads themselves are the rewarded, interstitial and banner components of the scenes.

#include <string>

#include "platform/core/binding.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"

class AdServiceManager : public plat::Component {
  public:
    bool privacyPopup = true;
    std::string privacyPolicyLink;
    std::string termOfServiceLink;
    bool enabledCustomizeColors = false;
    plat::Color titleBackgroundColor{1, 1, 1, 1};
    plat::Color titleTextColor{0, 0, 0, 1};
    plat::Color contentBackgroundColor{1, 1, 1, 1};
    plat::Color contentTextColor{0, 0, 0, 1};
    plat::Color buttonBackgroundColor{0, 0, 0, 1};
    plat::Color buttonTextColor{1, 1, 1, 1};
    // Raised (their "click" bindings) when the service started or failed to.
    plat::WidgetBindings OnSDKIntialized;
    plat::WidgetBindings OnSDKInitializationFailed;
    plat::Ref<plat::GameObject> networkError;

    bool sdkInitialized = false;

    static plat::DeviceLocal<plat::Ref<AdServiceManager>> instance;

    void SetNetworkError(bool on);
    void InitializeInterstitial();
    void OnSdkInitialized(bool success, const std::string& error);

    void awake() override;
    void start() override;
};
