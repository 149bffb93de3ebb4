/*
 * Shows a message by setting the text, restarting its animation and playing a sound. A missing
 * text or animator is logged, and the remaining steps still run.
 */
#include "game/ui/PlayerNotifications.h"

#include "game/world/GameplaySoundsManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<PlayerNotifications>> PlayerNotifications::instance;

void PlayerNotifications::AddNotification(const std::string& text) {
    if (notificationText) {
        notificationText->text = text;
    } else {
        plat::logWarning(describe() + ": notificationText: variable not assigned!");
    }
    if (notificationAnim) {
        notificationAnim->play("Show", 0, 0.0f);
    } else {
        plat::logWarning(describe() + ": notificationAnim: variable not assigned!");
    }
    // The sound manager is looked up on each call; without one the message simply appears in
    // silence.
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get())
        sounds->PlayUniversal(notificationSound);
}

void PlayerNotifications::awake() {
    // An instance that awakes later takes over from an earlier one.
    instance = plat::Ref<PlayerNotifications>(this);
}

PLAT_COMPONENT(PlayerNotifications) {
    type.field("notificationText", &PlayerNotifications::notificationText)
        .field("notificationAnim", &PlayerNotifications::notificationAnim)
        .field("notificationSound", &PlayerNotifications::notificationSound);
}
