/*
 * Keeps one advertising object alive across scenes and brings the service up through it. awake
 * settles which copy stays, start passes on the dialog settings and then asks for initialisation,
 * and the reply comes back through OnSdkInitialized, which informs the bound widgets. The two
 * registered operations switch the network error object and load an interstitial.
 */
#include "game/hosting/AdServiceManager.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<AdServiceManager>> AdServiceManager::instance;

namespace {
constexpr const char* kLogTag = "[ads] ";
constexpr const char* kInterstitial = "interstitial";
}  // namespace

void AdServiceManager::awake() {
    // The search counts this object too: a result of 1 means it is alone and stays, while 2 means
    // an earlier one exists and this newcomer goes.
    if (engine().findObjectsOfType<AdServiceManager>(true).size() < 2) {
        instance = plat::Ref<AdServiceManager>(this);
        engine().dontDestroyOnLoad(&gameObject());
    } else {
        engine().destroy(&gameObject());
        // The duplicate leaves before the lines below, so instance still refers to the first
        // object.
        return;
    }
    if (networkError) networkError->setActive(false);
}

void AdServiceManager::start() {
    plat::ads::Ads& ads = plat::ads::Ads::of(engine().device());
    if (privacyPopup) {
        // The settings go in before initialize is called. With privacyPopup off, configure is not
        // called at all and the links and colours have no effect.
        plat::ads::StartupConfig config;
        config.privacyDialog = true;
        // Each link goes to the service whenever it is set.
        if (!privacyPolicyLink.empty()) config.privacyPolicyLink = privacyPolicyLink;
        if (!termOfServiceLink.empty()) config.termsOfServiceLink = termOfServiceLink;
        if (enabledCustomizeColors) {
            // The values are matched by position: background before text, for the title, the
            // content and the button in turn.
            config.dialogColors = plat::ads::DialogColors{titleBackgroundColor,   titleTextColor,
                                                          contentBackgroundColor, contentTextColor,
                                                          buttonBackgroundColor,  buttonTextColor};
        }
        ads.configure(config);
    }
    if (!sdkInitialized) {
        ads.initialize(this, [this](bool success, const std::string& error) {
            OnSdkInitialized(success, error);
        });
    }
}

// Failure leaves sdkInitialized false. The error text goes to the log alone, because the bindings
// are raised without it.
void AdServiceManager::OnSdkInitialized(bool success, const std::string& error) {
    plat::logInfo(std::string(kLogTag) + "initialized: " + (success ? "yes" : "no"));
    if (success) {
        OnSDKIntialized.raise(plat::WidgetEvent::Click);
        sdkInitialized = true;
    } else {
        OnSDKInitializationFailed.raise(plat::WidgetEvent::Click);
        plat::logWarning(std::string(kLogTag) + "initialization failed: " + error);
    }
}

void AdServiceManager::SetNetworkError(bool on) {
    if (networkError) networkError->setActive(on);
}

void AdServiceManager::InitializeInterstitial() {
    plat::ads::Ads::of(engine().device()).loadInterstitial(kInterstitial);
}

// The strings are independent of the C++ names, so renaming a member leaves its registered name
// unchanged.
PLAT_COMPONENT(AdServiceManager) {
    type.field("privacyPopup", &AdServiceManager::privacyPopup)
        .field("privacyPolicyLink", &AdServiceManager::privacyPolicyLink)
        .field("termOfServiceLink", &AdServiceManager::termOfServiceLink)
        .field("enabledCustomizeColors", &AdServiceManager::enabledCustomizeColors)
        .field("titleBackgroundColor", &AdServiceManager::titleBackgroundColor)
        .field("titleTextColor", &AdServiceManager::titleTextColor)
        .field("contentBackgroundColor", &AdServiceManager::contentBackgroundColor)
        .field("contentTextColor", &AdServiceManager::contentTextColor)
        .field("buttonBackgroundColor", &AdServiceManager::buttonBackgroundColor)
        .field("buttonTextColor", &AdServiceManager::buttonTextColor)
        .field("OnSDKIntialized", &AdServiceManager::OnSDKIntialized)
        .field("OnSDKInitializationFailed", &AdServiceManager::OnSDKInitializationFailed)
        .field("networkError", &AdServiceManager::networkError)
        .operation("SetNetworkError", &AdServiceManager::SetNetworkError)
        .operation("InitializeInterstitial", &AdServiceManager::InitializeInterstitial);
}
