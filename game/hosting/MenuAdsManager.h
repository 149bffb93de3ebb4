#pragma once
// The menu options a rewarded ad grants: for the next new single-player world a start kit,
// a permanent minimap, creative mode or chat commands; for the next hosted room the right
// to host, chat commands or creative mode; and a room of 10 players. The grants are flags in
// memory, spent by the world or room that takes them over; a menu start clears the start
// kit, both command grants, the right to host and (through the room-size picker) the
// 10-player grant, while the minimap and both creative grants wait for their world or room
// and show as granted again.

#include "platform/ads/rewarded_ad.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"

class maxPlayersHandler;

class MenuAdsManager : public plat::Component {
  public:
    static plat::DeviceLocal<bool> startKit;
    static plat::DeviceLocal<bool> permanentMinimap;
    static plat::DeviceLocal<bool> creativeMode;
    static plat::DeviceLocal<bool> commands_single;
    static plat::DeviceLocal<bool> creativeModeMultiplayer;
    static plat::DeviceLocal<bool> commands_server;
    static plat::DeviceLocal<bool> canHost;
    static plat::DeviceLocal<bool> _10players;

    plat::Ref<maxPlayersHandler> maxPlayersUi;  // found when created
    plat::Ref<plat::ads::RewardedAd> increase10PlrAd;
    plat::Ref<plat::ui::Button> kitButton, minimapButton, creativeButton, creativeMultiButton,
        cmdSgBtn, cmdServBtn;
    plat::Ref<plat::GameObject> kitCheckmark, minimapCheckmark, creativeCheckmark,
        creativeMultiCheckmark, cmdSgCheck, cmdServCheck;
    plat::Ref<plat::GameObject> hostAdIcon;

    // Reward callbacks, bound to the rewarded ads' reward events.
    void EnableStartKit();
    void EnablePermanentMinimap();
    void EnableCreative();
    void EnableCommandsSingle();
    void EnableCreativeMulti();
    void EnableCommandsServer();
    void EnableHost();
    void Enable10Players();
    // The 10-player button: selects 10 once granted, else shows the 10-player ad.
    void Press10Players();

    void awake() override;
    void start() override;

  private:
    void Unlock(plat::DeviceLocal<bool>& flag, plat::ui::Button* button,
                plat::GameObject* checkmark);
    static void ShowUnlocked(plat::ui::Button* button, plat::GameObject* checkmark);
};
