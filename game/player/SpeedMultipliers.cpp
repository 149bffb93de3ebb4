/*
 * Keeps a list of named speed changes and writes the resulting walk and sprint speeds to the
 * movement controller. Waking records the base speeds, and each accepted add or successful removal
 * recomputes both sums from them. Sprint permission goes straight to the controller, apart from
 * the list.
 */
#include "game/player/SpeedMultipliers.h"

#include <algorithm>
#include <cmath>

#include "game/player/FirstPersonController.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
constexpr float kMinSpeed = 2.0f;
constexpr float kMaxSpeed = 30.0f;
}  // namespace

void SpeedMultipliers::awake() {
    modifiers.clear();
    fpsController = getComponent<FirstPersonController>();
    if (!fpsController) {
        plat::logError(describe() + ": variable not assigned! (movement controller)");
        return;
    }
    // Read before any modifier is applied; taken later, the base would already contain a modifier
    // and removal could not undo it.
    moveSpeed = baseMoveSpeed_ = fpsController->MoveSpeed;
    sprintSpeed = baseSprintSpeed_ = fpsController->SprintSpeed;
    fpsController->canSprint = true;
}

void SpeedMultipliers::AddMultiplier(const std::string& name, float value) {
    // A NaN would spread through both sums and pass the clamp unchanged.
    if (!std::isfinite(value)) {
        plat::logWarning(describe() + ": speed modifier \"" + name + "\" refused (not finite)");
        return;
    }
    for (const SpeedModifier& m : modifiers) {
        if (m.name == name) return;
    }
    modifiers.push_back({name, value});
    ApplySpeedDelta();
}

void SpeedMultipliers::RemoveMultiplier(const std::string& name) {
    auto it = std::find_if(modifiers.begin(), modifiers.end(),
                           [&](const SpeedModifier& m) { return m.name == name; });
    if (it == modifiers.end()) return;
    modifiers.erase(it);
    ApplySpeedDelta();
}

void SpeedMultipliers::SetSprintAbility(bool canSprint) {
    if (FirstPersonController* controller = fpsController.get()) controller->canSprint = canSprint;
}

void SpeedMultipliers::ApplySpeedDelta() {
    moveSpeed = baseMoveSpeed_;
    sprintSpeed = baseSprintSpeed_;
    // With base speeds 5 and 8 and modifiers -1.5 and -3, the sums are 0.5 and 3.5, written as 2
    // and 3.5. Removing -3 gives 3.5 and 6.5, since the clamped 2 is never fed back.
    for (const SpeedModifier& m : modifiers) {
        moveSpeed += m.value;
        sprintSpeed += m.value;
    }
    if (FirstPersonController* controller = fpsController.get()) {
        controller->MoveSpeed = std::clamp(moveSpeed, kMinSpeed, kMaxSpeed);
        controller->SprintSpeed = std::clamp(sprintSpeed, kMinSpeed, kMaxSpeed);
    }
}

PLAT_COMPONENT(SpeedMultipliers) {
    type.operation("SetSprintAbility", &SpeedMultipliers::SetSprintAbility);
}
