/*
 * Keeps the chosen room size in one shared value and colours three buttons to match it. A press
 * arrives in SelectButton, which matches the pressed object to a button and passes its size to
 * SetMaxPlayers, where the value and the colours change together. ResetHandler uses the same path
 * to return to 3, and start calls it so the picker begins in a known state.
 */
#include "game/hosting/maxPlayersHandler.h"

#include "game/hosting/MenuAdsManager.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/graphic.h"

plat::DeviceLocal<plat::Ref<maxPlayersHandler>> maxPlayersHandler::instance;
plat::DeviceLocal<int> maxPlayersHandler::maxPlayersSelected{3};

namespace {
void paint(plat::ui::Button* button, const plat::Color& color) {
    if (!button) return;
    // A button with no target graphic falls back to the graphic on its own object; with neither,
    // nothing is painted.
    plat::ui::Graphic* graphic = button->targetGraphic.get();
    if (!graphic) graphic = button->gameObject().getComponent<plat::ui::Graphic>();
    if (graphic) graphic->color = color;
}
bool isButton(const plat::Ref<plat::ui::Button>& ref, plat::GameObject* object) {
    return ref && object && &ref->gameObject() == object;
}
}  // namespace

void maxPlayersHandler::awake() {
    instance = plat::Ref<maxPlayersHandler>(this);
}

void maxPlayersHandler::start() {
    ResetHandler();
}

void maxPlayersHandler::SetMaxPlayers(plat::ui::Button* button, int count) {
    maxPlayersSelected = count;
    paint(btn_3plr.get(), unlockedColor);
    paint(btn_5plr.get(), unlockedColor);
    paint(btn_10plr.get(), MenuAdsManager::_10players.get() ? unlockedColor : lockedColor);
    // Painted last, because the chosen button is one of the three just reset and would otherwise
    // lose its colour.
    paint(button, selectedColor);
}

void maxPlayersHandler::SelectButton(plat::GameObject* button) {
    if (isButton(btn_3plr, button)) {
        SetMaxPlayers(btn_3plr.get(), 3);
    } else if (isButton(btn_5plr, button)) {
        SetMaxPlayers(btn_5plr.get(), 5);
    } else if (isButton(btn_10plr, button)) {
        SetMaxPlayers(btn_10plr.get(), 10);
    }
}

void maxPlayersHandler::ResetHandler() {
    // The grant is cleared first, since SetMaxPlayers reads it to paint the 10-player button
    // locked.
    MenuAdsManager::_10players = false;
    SetMaxPlayers(btn_3plr.get(), 3);
}

PLAT_COMPONENT(maxPlayersHandler) {
    type.field("lockedColor", &maxPlayersHandler::lockedColor)
        .field("unlockedColor", &maxPlayersHandler::unlockedColor)
        .field("selectedColor", &maxPlayersHandler::selectedColor)
        .field("btn_3plr", &maxPlayersHandler::btn_3plr)
        .field("btn_5plr", &maxPlayersHandler::btn_5plr)
        .field("btn_10plr", &maxPlayersHandler::btn_10plr)
        .operation("SelectButton", &maxPlayersHandler::SelectButton);
}
