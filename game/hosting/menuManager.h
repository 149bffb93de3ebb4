#pragma once
// The main menu's screen switcher. Every child of `menusParent` is one screen (a canvas that
// is enabled or disabled), found by its object name; one screen shows at a time, some over
// a fading black underlay. It also shows the connection badge and whether online play is
// possible, puts short feedback texts on "FeedBackScreen", switches screens after a delay
// and shows the message the map left for this visit.
//
// Delayed switches run on their own; only showing "LoadingScreen" cancels the ones still
// waiting, so a feedback screen's timer cannot pull the player out of a slow map load.

#include <map>
#include <string>
#include <vector>

#include "game/ui/BlackBackgroundScript.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class menuManager : public plat::Component {
  public:
    using MenuChangeHandler = plat::Event<int>;

    // Authored.
    plat::Ref<plat::GameObject> menusParent;
    plat::Ref<BlackBackgroundScript> blackUnderlay;
    std::vector<int> menusWithBlackUnderlay;
    int mainMenuIndex = 0;
    plat::Ref<plat::ui::Text> feedbackText;
    plat::Ref<plat::ui::Image> statusImg;
    plat::Ref<plat::ui::Text> statusText;
    plat::Ref<plat::GameObject> playBtnNoConnectionOverlay;
    plat::Ref<plat::ui::Button> playOnlineBtn;

    // Built when created.
    std::map<std::string, int> menuIndexByName;
    std::vector<plat::Ref<plat::ui::Canvas>> menuCanvases;
    int currentMenu = -1;
    bool isOnline = false;
    MenuChangeHandler OnMenuChange;

    static plat::DeviceLocal<plat::Ref<menuManager>> instance;

    void setMenuActive(int index);
    // A name that is not a screen does nothing.
    void setMenuActive(const std::string& name);
    void setMenuDelayed(const std::string& name, float seconds);
    void displayFeedbackText(const std::string& text);
    // 1 offline, 2 connecting, 3 online; other codes change nothing.
    void setConnectionStatus(int code);
    void hideAllMenus();
    void SetStartMenu();

    void awake() override;

  private:
    void IndexMenus();
    bool HasBlackUnderlay(int index) const;
    void SetStatusView(const std::string& text, const plat::Color& color);
    void ShowPendingMessage();
    plat::Routine SetMenuDelayedRoutine(std::string name, float seconds);
    bool IsAssigned(bool assigned, const char* what);
};
