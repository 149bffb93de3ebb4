/*
 * Makes the break effect in advance and hides it, then swaps it for the model when the prop
 * breaks. A routine counts the delay and destroys the object. The timer links the two: once it is
 * above zero, Destroy returns at once.
 */
#include "game/items/DestructibleProp.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/input.h"

void DestructibleProp::awake() {
    // Without an effect the prop can still break: Destroy skips the null reference, hides the
    // model and starts the removal.
    if (!pref_destroyEffect) {
        plat::logWarning(describe() + ": pref_destroyEffect: variable not assigned!");
        return;
    }
    plat::GameObject* effect = engine().instantiate(pref_destroyEffect, transform().position(),
                                                    transform().rotation(), &gameObject());
    if (!effect) {
        plat::logWarning(describe() + ": couldn't make the break effect");
        return;
    }
    effect->transform().setLocalPosition(glm::vec3(0.0f));
    effect->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    effect->setActive(false);
    destroyEffect = effect;
}

void DestructibleProp::update() {
    if (plat::ui::Input::current().getKeyDown(plat::ui::KeyCode::T)) Destroy();
}

void DestructibleProp::Destroy() {
    if (timer > 0.0f) return;
    timer = 0.0f;
    if (plat::GameObject* effect = destroyEffect.get()) effect->setActive(true);
    if (plat::GameObject* model = gfx.get()) model->setActive(false);
    startRoutine(DestroyAfterDelayRoutine());
}

plat::Routine DestructibleProp::DestroyAfterDelayRoutine() {
    // Adds up frame times until the delay is reached: with 2.0 seconds and frames of 0.5, the
    // timer passes 0.5, 1.0 and 1.5 and the loop ends after 2.0.
    while (timer < destroyTime) {
        timer += plat::Time::deltaTime();
        co_await plat::NextFrame{};
    }
    engine().destroy(&gameObject());
}

PLAT_COMPONENT(DestructibleProp) {
    type.field("gfx", &DestructibleProp::gfx)
        .field("destroyTime", &DestructibleProp::destroyTime)
        .field("pref_destroyEffect", &DestructibleProp::pref_destroyEffect);
}
