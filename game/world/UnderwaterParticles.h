#pragma once
// Bubbles and motes around the submerged camera: now and then, at a random interval, one
// child particle object chosen at random is shown. The children hide themselves when their
// burst ends, so they can be shown again; nothing here hides them after creation.

#include "platform/core/component.h"

class UnderwaterParticles : public plat::Component {
  public:
    float minInterval = 1.0f;  // seconds, authored
    float maxInterval = 3.0f;
    float timer = 0.0f;
    float nextInterval = 0.0f;

    void SpawnRandomParticle();

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

  private:
    void Restart();
};
