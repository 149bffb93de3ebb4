#pragma once
// The owner's breath meter: it drains one point per `oxygenLossInterval` while the head is
// under water and refills one point per `oxygenGainInterval` above it; empty under water,
// the body is hurt every `oxygenDamageInterval` through its own damage handler, on this
// client only and with armour ignored. The HUD shows the bar from the moment the head goes
// under until it has refilled. One timer serves the three intervals and is not reset when
// the head crosses the surface, so the first step after a crossing may come early.
// Remote copies of the body have none.

#include "platform/core/component.h"
#include "platform/core/ref.h"

class FirstPersonController;
class PlayerController;

class OxygenHandler : public plat::Component {
  public:
    float oxygen = 100.0f;              // 0-100
    float oxygenLossInterval = 1.0f;    // seconds per point lost under water, authored
    float oxygenGainInterval = 0.5f;    // seconds per point regained above water, authored
    float oxygenDamageInterval = 2.0f;  // seconds between hits at 0, authored
    float oxygenDamage = 10.0f;         // per hit; its whole part is dealt, authored
    float oxygenTimer = 0.0f;
    bool headUnderwater = false;
    plat::Ref<PlayerController> player;              // found among the parents when unset
    plat::Ref<FirstPersonController> fpsController;  // found in the body when unset

    void SetOxygen(float value);
    // The head-underwater handler.
    void SetUnderwater(bool under);

    void awake() override;
    void start() override;
    void update() override;

  private:
    void SetOxygenBar(bool shown);
};
