#pragma once
// The room-size picker of the host screen: 3, 5 or 10 players, 10 only while the rewarded
// 10-player grant is set. The grant serves one room: the picker goes back to 3 and spends
// it at every menu start and after every room request.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"

class maxPlayersHandler : public plat::Component {
  public:
    plat::Color lockedColor{0.5f, 0.5f, 0.5f, 1.0f};
    plat::Color unlockedColor{1.0f, 1.0f, 1.0f, 1.0f};
    plat::Color selectedColor{0.0f, 1.0f, 0.0f, 1.0f};
    plat::Ref<plat::ui::Button> btn_3plr;
    plat::Ref<plat::ui::Button> btn_5plr;
    plat::Ref<plat::ui::Button> btn_10plr;

    static plat::DeviceLocal<plat::Ref<maxPlayersHandler>> instance;
    static plat::DeviceLocal<int> maxPlayersSelected;

    // By the button's object: 3, 5 or 10; any other object does nothing.
    void SelectButton(plat::GameObject* button);
    void ResetHandler();
    void SetMaxPlayers(plat::ui::Button* button, int count);

    void awake() override;
    void start() override;
};
