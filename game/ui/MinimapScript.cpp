#include "game/ui/MinimapScript.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<plat::GameObject>> MinimapScript::localPlayer;

void MinimapScript::SetMinimap(bool on) {
    if (on == active) return;
    active = on;
    if (cam) {
        cam->setActive(on);
    } else {
        plat::logWarning(describe() + ": cam: variable not assigned!");
    }
    if (ui) {
        ui->setEnabled(on);
    } else {
        plat::logWarning(describe() + ": ui: variable not assigned!");
    }
}

void MinimapScript::awake() {
    // Hidden from the start, whatever the scene authored; the HUD, made after this, may show
    // it at once.
    active = true;
    SetMinimap(false);
}

void MinimapScript::update() {
    plat::GameObject* player = localPlayer.get().get();
    if (!active || !player || !cam) return;
    plat::Transform& camera = cam->transform();
    const plat::Transform& body = player->transform();
    glm::vec3 at = body.position();
    camera.setPosition(glm::vec3(at.x, camera.position().y, at.z));
    camera.setEulerAngles(glm::vec3(90.0f, 0.0f, -body.eulerAngles().y));
}

// Made before the HUD, whose creation may show it.
PLAT_COMPONENT(MinimapScript) {
    type.priority(-10).field("cam", &MinimapScript::cam).field("ui", &MinimapScript::ui);
}
