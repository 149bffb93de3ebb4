/*
 * Turns the needle every frame from the forward direction of the object's root.
 */
#include "game/items/CompassScript.h"

#include "platform/core/angles.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

float CompassScript::HeadingAngle(const glm::vec3& forward) {
    return plat::signedAngle(forward, glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
}

void CompassScript::start() {
    // Looked up once; update keeps reading this object's heading even if the compass is moved
    // under another parent.
    playerRoot = plat::Ref<plat::GameObject>(gameObject().root());
    if (!arrowTransform) plat::logWarning(describe() + ": arrowTransform: variable not assigned!");
}

void CompassScript::update() {
    plat::GameObject* needle = arrowTransform.get();
    plat::GameObject* root = playerRoot.get();
    if (!needle || !root) return;
    const float angle = HeadingAngle(root->transform().forward());
    // The pitch is read back and kept while the roll carries the heading: an angle of 0 gives 112,
    // and -90 gives 202.
    const float pitch = needle->transform().localEulerAngles().x;
    needle->transform().setLocalEulerAngles(glm::vec3(pitch, 0.0f, kNeedleOffset - angle));
}

PLAT_COMPONENT(CompassScript) {
    type.field("arrowTransform", &CompassScript::arrowTransform);
}
