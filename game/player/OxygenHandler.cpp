/*
 * Counts the owner's oxygen down under water and up above it, one point at a time, and turns an
 * empty meter into damage. The movement's head-underwater event sets a flag through SetUnderwater,
 * and update picks the refill, drain or damage branch from that flag and the current oxygen.
 * Changes of the value go through SetOxygen, which keeps the range and tells the HUD.
 */
#include "game/player/OxygenHandler.h"

#include <algorithm>
#include <cmath>

#include "game/player/FirstPersonController.h"
#include "game/player/PlayerController.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace {

// The whole part of an authored damage as a byte amount.
uint8_t damageAmount(float damage) {
    // The range is settled before the cast, as converting a float outside 0-255 to a byte is
    // undefined: 10.9 gives 10, 300 gives 255.
    if (!(damage > 0.0f)) return 0;  // also NaN
    return static_cast<uint8_t>(std::min(std::floor(damage), 255.0f));
}

}  // namespace

void OxygenHandler::awake() {
    if (!player) player = getComponentInParent<PlayerController>();
    if (!fpsController) {
        // The search starts one level up, so the movement may sit on a sibling branch; an object
        // without a parent searches itself.
        plat::GameObject* body = gameObject().parent() ? gameObject().parent() : &gameObject();
        fpsController = body->getComponentInChildren<FirstPersonController>();
    }
}

void OxygenHandler::start() {
    // Only the owner breathes; a remote copy loses this component at its start.
    if (PlayerController* p = player.get(); p && !p->isMine()) return;
    if (FirstPersonController* movement = fpsController.get()) {
        movement->OnHeadUnderwater.subscribe(this, &OxygenHandler::SetUnderwater);
    } else {
        plat::logWarning(describe() + ": fpsController: variable not assigned!");
    }
    SetOxygenBar(false);
    SetOxygen(100.0f);
}

void OxygenHandler::SetOxygenBar(bool shown) {
    if (PlayerCanvas* hud = PlayerCanvas::instance.get().get()) hud->SetOxygenBar(shown);
}

void OxygenHandler::SetOxygen(float value) {
    // Clamping would let NaN through, so it is refused and the old value stays.
    if (std::isnan(value)) return;
    oxygen = std::clamp(value, 0.0f, 100.0f);
    if (PlayerCanvas* hud = PlayerCanvas::instance.get().get())
        hud->updateOxygen(static_cast<int>(oxygen));
}

void OxygenHandler::SetUnderwater(bool under) {
    headUnderwater = under;
    if (under) SetOxygenBar(true);
}

void OxygenHandler::update() {
    if (PlayerController* p = player.get(); p && !p->isMine()) return;
    // Nothing to refill or drain: the timer stands still and keeps what it had gathered.
    if (oxygen >= 100.0f && !headUnderwater) return;
    oxygenTimer += plat::Time::deltaTime();
    if (!headUnderwater) {
        if (oxygenTimer >= oxygenGainInterval) {
            SetOxygen(oxygen + 1.0f);
            // Set to zero, not reduced by the interval, so one frame moves at most one point
            // however long it was.
            oxygenTimer = 0.0f;
            if (oxygen >= 100.0f) SetOxygenBar(false);
        }
    } else if (oxygen > 0.0f) {
        if (oxygenTimer >= oxygenLossInterval) {
            oxygenTimer = 0.0f;
            SetOxygen(oxygen - 1.0f);
        }
    } else if (oxygenTimer >= oxygenDamageInterval) {
        // With the authored defaults a full meter lasts about 100 seconds, then 10 damage lands
        // every 2 seconds.
        oxygenTimer = 0.0f;
        // Straight to this copy's damage handler: drowning is never sent.
        if (PlayerController* p = player.get()) p->takeDamageRpc(damageAmount(oxygenDamage), true);
    }
}

PLAT_COMPONENT(OxygenHandler) {
    type.field("oxygenLossInterval", &OxygenHandler::oxygenLossInterval)
        .field("oxygenGainInterval", &OxygenHandler::oxygenGainInterval)
        .field("oxygenDamageInterval", &OxygenHandler::oxygenDamageInterval)
        .field("oxygenDamage", &OxygenHandler::oxygenDamage)
        .field("player", &OxygenHandler::player)
        .field("fpsController", &OxygenHandler::fpsController);
}
