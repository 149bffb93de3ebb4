/*
 * Adds up frame time until a randomly drawn interval has passed, then activates one random child
 * and draws the next interval. Enabling, starting and spawning share one reset, so a partly
 * elapsed wait is not carried over.
 */
#include "game/world/UnderwaterParticles.h"

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

void UnderwaterParticles::awake() {
    for (plat::GameObject* child : gameObject().children())
        child->setActive(false);
}

void UnderwaterParticles::Restart() {
    timer = 0.0f;
    nextInterval = plat::Random::Range(minInterval, maxInterval);
}

void UnderwaterParticles::onEnable() {
    Restart();
}

void UnderwaterParticles::start() {
    Restart();
}

void UnderwaterParticles::update() {
    timer += plat::Time::deltaTime();
    if (timer >= nextInterval) SpawnRandomParticle();
}

void UnderwaterParticles::SpawnRandomParticle() {
    // The reset comes before the empty check, so an object without children waits a full interval
    // again instead of retrying on the next frame.
    Restart();
    const auto& children = gameObject().children();
    // Without children there is nothing to show.
    if (children.empty()) return;
    // Relies on the integer Range leaving out its upper bound: 3 children give 0, 1 or 2.
    int i = plat::Random::Range(0, static_cast<int>(children.size()));
    children[static_cast<size_t>(i)]->setActive(true);
}

PLAT_COMPONENT(UnderwaterParticles) {
    type.field("minInterval", &UnderwaterParticles::minInterval)
        .field("maxInterval", &UnderwaterParticles::maxInterval);
}
