#pragma once
// Speed modifiers of the local player's movement: independent causes (fever, a broken
// bone, a speed boost, crouching) each add a named delta to the walking and sprinting
// speeds and take exactly their own delta back by name, without knowing about each other.
// Despite the name they are additive, in units per second. The running sums stay
// unclamped, so removing every modifier returns exactly to the base speeds; what the
// movement receives is clamped to [2, 30]. It also switches the ability to sprint. It sits
// with the movement controller, whose speeds when the body is made are the base speeds.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class FirstPersonController;

struct SpeedModifier {
    std::string name;
    float value = 0.0f;
};

class SpeedMultipliers : public plat::Component {
  public:
    std::vector<SpeedModifier> modifiers;  // insertion order, names unique
    float moveSpeed = 0.0f;
    float sprintSpeed = 0.0f;
    plat::Ref<FirstPersonController> fpsController;

    void awake() override;

    // A name already present keeps its first value.
    void AddMultiplier(const std::string& name, float value);
    void RemoveMultiplier(const std::string& name);
    void SetSprintAbility(bool canSprint);

  private:
    // The sums from the base speeds and the modifiers in the list (so that removing every
    // modifier gives the base speeds back to the bit), then the clamped speeds written.
    void ApplySpeedDelta();

    float baseMoveSpeed_ = 0.0f;
    float baseSprintSpeed_ = 0.0f;
};
