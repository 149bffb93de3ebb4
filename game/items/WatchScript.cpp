/*
 * Turns the watch hand to the environment's current time in each update, and leaves it as it is
 * while the environment or the hand is missing.
 */
#include "game/items/WatchScript.h"

#include <cmath>

#include "game/world/EnvironmentManager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

void WatchScript::start() {
    if (!arrowTransform) plat::logWarning(describe() + ": arrowTransform: variable not assigned!");
}

void WatchScript::update() {
    EnvironmentManager* environment = EnvironmentManager::instance->get();
    plat::GameObject* hand = arrowTransform.get();
    if (!environment || !hand) return;
    // Hours past 12 wrap round: 15 becomes 3, and at 30 degrees an hour the hand stands at -90.
    const float hours = std::fmod(environment->currentTime, 12.0f);
    hand->transform().setLocalEulerAngles(glm::vec3(0.0f, 0.0f, -30.0f * hours));
}

PLAT_COMPONENT(WatchScript) {
    type.field("arrowTransform", &WatchScript::arrowTransform);
}
