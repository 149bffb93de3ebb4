/*
 * Switches between menu screens by index, with names looked up in a map that is built once on
 * awake. The overloads of setMenuActive, the delayed switch and the feedback display all end in
 * the index version, which hides the old screen, shows the new one, tells listeners and sets the
 * underlay. currentMenu carries the state from one switch to the next. The connection badge is
 * separate: it changes the status widgets and the online button, not the screen.
 */
#include "game/hosting/menuManager.h"

#include "game/hosting/GameLauncher.h"
#include "game/hosting/PendingMenuMessage.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<menuManager>> menuManager::instance;

namespace {
constexpr const char* kLoadingScreen = "LoadingScreen";
}

void menuManager::awake() {
    instance = plat::Ref<menuManager>(this);
    IndexMenus();
}

// Hands back the flag it was given, so a caller can log and leave in a single condition.
bool menuManager::IsAssigned(bool assigned, const char* what) {
    if (!assigned) plat::logWarning(describe() + ": " + what + ": variable not assigned!");
    return assigned;
}

void menuManager::IndexMenus() {
    menuIndexByName.clear();
    menuCanvases.clear();
    if (!IsAssigned(static_cast<bool>(menusParent), "menusParent")) return;
    const auto& children = menusParent->children();
    for (size_t i = 0; i < children.size(); ++i) {
        // A child without a canvas still takes a place in the list. This keeps positions equal to
        // child indexes, which the name map and the authored indexes rely on.
        menuCanvases.emplace_back(children[i]->getComponent<plat::ui::Canvas>());
        // With two children of the same name, emplace keeps the first, so the later one can be
        // reached by index only.
        menuIndexByName.emplace(children[i]->name(), static_cast<int>(i));
    }
}

bool menuManager::HasBlackUnderlay(int index) const {
    for (int i : menusWithBlackUnderlay) {
        if (i == index) return true;
    }
    return false;
}

void menuManager::setMenuActive(int index) {
    if (!menusParent) return;
    if (index < 0 || index >= static_cast<int>(menuCanvases.size())) {
        plat::logWarning(describe() + ": no screen at index " + std::to_string(index));
        return;
    }
    auto loading = menuIndexByName.find(kLoadingScreen);
    if (loading != menuIndexByName.end() && loading->second == index) stopAllRoutines();
    // currentMenu is -1 until the first switch, so nothing is hidden then. The old screen is
    // disabled before the new one is enabled; in the reverse order, showing the current screen
    // again would leave it hidden.
    if (currentMenu >= 0 && currentMenu < static_cast<int>(menuCanvases.size())) {
        if (plat::ui::Canvas* shown = menuCanvases[currentMenu].get()) shown->setEnabled(false);
    }
    // Coming back to the main screen always leaves single-player play.
    if (index == mainMenuIndex) {
        if (GameLauncher* launcher = GameLauncher::instance.get().get())
            launcher->SetOnlineMode(true);
    }
    if (plat::ui::Canvas* canvas = menuCanvases[index].get()) {
        canvas->setEnabled(true);
    } else {
        plat::logWarning(describe() + ": screen " + std::to_string(index) + " has no canvas");
    }
    // Listeners run while currentMenu still holds the previous index; the new one reaches them as
    // the argument.
    OnMenuChange(index);
    currentMenu = index;
    if (BlackBackgroundScript* underlay = blackUnderlay.get())
        underlay->setBlackOveraly(HasBlackUnderlay(index));
}

void menuManager::setMenuActive(const std::string& name) {
    auto it = menuIndexByName.find(name);
    if (it == menuIndexByName.end()) return;
    setMenuActive(it->second);
}

void menuManager::setMenuDelayed(const std::string& name, float seconds) {
    startRoutine(SetMenuDelayedRoutine(name, seconds));
}

// The name is taken by value because the routine outlives the call that started it, and a
// reference could dangle by the time the wait ends.
plat::Routine menuManager::SetMenuDelayedRoutine(std::string name, float seconds) {
    co_await plat::WaitForSeconds{seconds};
    setMenuActive(name);
}

void menuManager::displayFeedbackText(const std::string& text) {
    if (!IsAssigned(static_cast<bool>(feedbackText), "feedbackText")) return;
    setMenuActive("FeedBackScreen");
    feedbackText->text = text;
}

// Uses both widgets unchecked; setConnectionStatus tests them before calling.
void menuManager::SetStatusView(const std::string& text, const plat::Color& color) {
    statusText->text = text;
    statusImg->color = color;
}

void menuManager::setConnectionStatus(int code) {
    if (!statusImg || !statusText || !playOnlineBtn) {
        plat::logWarning(describe() + ": connection status variables not assigned!");
        return;
    }
    bool online = false;
    switch (code) {
        case 1:
            SetStatusView("离线", plat::Color{1.0f, 0.0f, 0.0f, 1.0f});
            break;
        case 2:
            SetStatusView("连接", plat::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
            break;
        case 3:
            SetStatusView("在线", plat::Color{0.0f, 1.0f, 0.0f, 1.0f});
            online = true;
            break;
        default:
            // Returning here skips the button and overlay below, so an unknown code also leaves
            // isOnline as it was. Code 2, by contrast, goes on with online false: the button is
            // disabled and the overlay shown.
            return;
    }
    playOnlineBtn->interactable = online;
    if (playBtnNoConnectionOverlay) playBtnNoConnectionOverlay->setActive(!online);
    isOnline = online;
}

void menuManager::hideAllMenus() {
    if (!menusParent) return;
    for (auto& canvas : menuCanvases) {
        if (canvas) canvas->setEnabled(false);
    }
}

void menuManager::SetStartMenu() {
    // The main screen goes first, so a pending message replaces it and not the other way round;
    // without a message it simply stays.
    setMenuActive("MainScreen");
    ShowPendingMessage();
}

void menuManager::ShowPendingMessage() {
    if (!PendingMenuMessage::hasPending.get()) return;
    displayFeedbackText(PendingMenuMessage::TakePendingMessage());
    // The feedback screen gives way to the main screen after 3.5 seconds, unless a switch to the
    // loading screen cancels the wait.
    setMenuDelayed("MainScreen", 3.5f);
}

PLAT_COMPONENT(menuManager) {
    type.field("menusParent", &menuManager::menusParent)
        .field("blackUnderlay", &menuManager::blackUnderlay)
        .field("menusWithBlackUnderlay", &menuManager::menusWithBlackUnderlay)
        .field("mainMenuIndex", &menuManager::mainMenuIndex)
        .field("feedbackText", &menuManager::feedbackText)
        .field("statusImg", &menuManager::statusImg)
        .field("statusText", &menuManager::statusText)
        .field("playBtnNoConnectionOverlay", &menuManager::playBtnNoConnectionOverlay)
        .field("playOnlineBtn", &menuManager::playOnlineBtn)
        .operation("setMenuActive", static_cast<void (menuManager::*)(const std::string&)>(
                                        &menuManager::setMenuActive))
        .operation("setMenuIndex",
                   static_cast<void (menuManager::*)(int)>(&menuManager::setMenuActive));
}
