/*
 * Keeps the player's menu grants as per-device flags and shows them as a locked button with a
 * checkmark. Most Enable operations go through Unlock, and the two for multiplayer commands and
 * creative mode also switch on a server tag. GameLauncher copies those two flags into a new room's
 * properties and clears them once an online room exists. Since the flags are static they outlive
 * the scene: awake drops some of them and start shows three that stayed.
 */
#include "game/hosting/MenuAdsManager.h"

#include "game/hosting/ServerTagsManager.h"
#include "game/hosting/maxPlayersHandler.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<bool> MenuAdsManager::startKit{false};
plat::DeviceLocal<bool> MenuAdsManager::permanentMinimap{false};
plat::DeviceLocal<bool> MenuAdsManager::creativeMode{false};
plat::DeviceLocal<bool> MenuAdsManager::commands_single{false};
plat::DeviceLocal<bool> MenuAdsManager::creativeModeMultiplayer{false};
plat::DeviceLocal<bool> MenuAdsManager::commands_server{false};
plat::DeviceLocal<bool> MenuAdsManager::canHost{false};
plat::DeviceLocal<bool> MenuAdsManager::_10players{false};

namespace {
// Server tags the grants switch on.
constexpr int kCommandsTag = 3;
// These ids share one tag set with 4 and 5, which GameLauncher::CreateRoom writes for pvp, so they
// must stay distinct from those.
constexpr int kCreativeTag = 6;

void enableTag(int id) {
    if (ServerTagsManager* tags = ServerTagsManager::instance.get().get()) tags->SetTag(id, true);
}
}  // namespace

void MenuAdsManager::awake() {
    // These four grants end with the menu visit. The minimap, both creative grants and the
    // 10-player grant are left as they are.
    startKit = false;
    commands_server = false;
    commands_single = false;
    canHost = false;
    if (kitButton) kitButton->interactable = true;
    if (kitCheckmark) kitCheckmark->setActive(false);
    maxPlayersUi = plat::Ref<maxPlayersHandler>(engine().findObjectOfType<maxPlayersHandler>(true));
}

void MenuAdsManager::start() {
    // Grants that survived the last visit still wait for their world or room: show them, and
    // keep the creative tag in step with the room's "g".
    if (permanentMinimap.get()) ShowUnlocked(minimapButton.get(), minimapCheckmark.get());
    if (creativeMode.get()) ShowUnlocked(creativeButton.get(), creativeCheckmark.get());
    if (creativeModeMultiplayer.get()) {
        ShowUnlocked(creativeMultiButton.get(), creativeMultiCheckmark.get());
        // The tag is set again along with the flag; otherwise a room could be created as creative
        // without being tagged so.
        enableTag(kCreativeTag);
    }
}

// Either argument may be null, so a grant still counts when its widgets are not assigned.
void MenuAdsManager::ShowUnlocked(plat::ui::Button* button, plat::GameObject* checkmark) {
    if (button) button->interactable = false;
    if (checkmark) checkmark->setActive(true);
}

void MenuAdsManager::Unlock(plat::DeviceLocal<bool>& flag, plat::ui::Button* button,
                            plat::GameObject* checkmark) {
    flag = true;
    ShowUnlocked(button, checkmark);
}

void MenuAdsManager::EnableStartKit() {
    Unlock(startKit, kitButton.get(), kitCheckmark.get());
}
void MenuAdsManager::EnablePermanentMinimap() {
    Unlock(permanentMinimap, minimapButton.get(), minimapCheckmark.get());
}
void MenuAdsManager::EnableCreative() {
    Unlock(creativeMode, creativeButton.get(), creativeCheckmark.get());
}
void MenuAdsManager::EnableCommandsSingle() {
    Unlock(commands_single, cmdSgBtn.get(), cmdSgCheck.get());
}
void MenuAdsManager::EnableCreativeMulti() {
    Unlock(creativeModeMultiplayer, creativeMultiButton.get(), creativeMultiCheckmark.get());
    enableTag(kCreativeTag);
}
void MenuAdsManager::EnableCommandsServer() {
    Unlock(commands_server, cmdServBtn.get(), cmdServCheck.get());
    enableTag(kCommandsTag);
}
// Hides the ad icon and leaves the buttons alone, which is why it does not use Unlock.
void MenuAdsManager::EnableHost() {
    canHost = true;
    if (hostAdIcon) hostAdIcon->setActive(false);
}

void MenuAdsManager::Enable10Players() {
    _10players = true;
    if (maxPlayersHandler* picker = maxPlayersUi.get()) {
        // Selects 10 on the picker as if its button had been chosen. Without a picker or button
        // the flag stays set, and the next press tries the selection again.
        if (picker->btn_10plr) picker->SetMaxPlayers(picker->btn_10plr.get(), 10);
    }
}

// The first press shows the rewarded ad and selects nothing. Once the flag is set, a press goes
// straight to the selection, until GameLauncher::CreateRoom resets the picker.
void MenuAdsManager::Press10Players() {
    if (!_10players.get()) {
        if (plat::ads::RewardedAd* ad = increase10PlrAd.get()) {
            ad->show();
        } else {
            plat::logWarning(describe() + ": increase10PlrAd: variable not assigned!");
        }
        return;
    }
    Enable10Players();
}

// The Enable operations are registered by name next to the fields, so they can be bound without
// C++ callers. A new grant needs its entries here too.
PLAT_COMPONENT(MenuAdsManager) {
    type.field("increase10PlrAd", &MenuAdsManager::increase10PlrAd)
        .field("kitButton", &MenuAdsManager::kitButton)
        .field("kitCheckmark", &MenuAdsManager::kitCheckmark)
        .field("minimapButton", &MenuAdsManager::minimapButton)
        .field("minimapCheckmark", &MenuAdsManager::minimapCheckmark)
        .field("creativeButton", &MenuAdsManager::creativeButton)
        .field("creativeCheckmark", &MenuAdsManager::creativeCheckmark)
        .field("creativeMultiButton", &MenuAdsManager::creativeMultiButton)
        .field("creativeMultiCheckmark", &MenuAdsManager::creativeMultiCheckmark)
        .field("cmdSgBtn", &MenuAdsManager::cmdSgBtn)
        .field("cmdSgCheck", &MenuAdsManager::cmdSgCheck)
        .field("cmdServBtn", &MenuAdsManager::cmdServBtn)
        .field("cmdServCheck", &MenuAdsManager::cmdServCheck)
        .field("hostAdIcon", &MenuAdsManager::hostAdIcon)
        .operation("EnableStartKit", &MenuAdsManager::EnableStartKit)
        .operation("EnablePermanentMinimap", &MenuAdsManager::EnablePermanentMinimap)
        .operation("EnableCreative", &MenuAdsManager::EnableCreative)
        .operation("EnableCommandsSingle", &MenuAdsManager::EnableCommandsSingle)
        .operation("EnableCreativeMulti", &MenuAdsManager::EnableCreativeMulti)
        .operation("EnableCommandsServer", &MenuAdsManager::EnableCommandsServer)
        .operation("EnableHost", &MenuAdsManager::EnableHost)
        .operation("Enable10Players", &MenuAdsManager::Enable10Players)
        .operation("Press10Players", &MenuAdsManager::Press10Players);
}
