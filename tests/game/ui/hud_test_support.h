#pragma once
// The map's authored HUD (assets/prefabs/HUD.json with its effect panel prefabs), made on a
// test device with the types it needs, and a minimap made the way the map authors it.

#include <memory>

#include "game/items/CrativeItemSlot.h"
#include "game/items/creativeModeManager.h"
#include "game/ui/EffectBox.h"
#include "game/ui/MinimapScript.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"
#include "game/world/UnderwaterEffect.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/media/camera.h"
#include "platform/media/types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/types.h"

inline void registerHudTypes(plat::Registry& r) {
    plat::media::registerMediaTypes(r);
    plat::ui::registerUiTypes(r);
    PLAT_REGISTER(r, MinimapScript);
    PLAT_REGISTER(r, PlayerCanvas);
    PLAT_REGISTER(r, EffectBox);
    PLAT_REGISTER(r, PlayerNotifications);
    PLAT_REGISTER(r, UnderwaterEffect);
    // The HUD's creative item list.
    PLAT_REGISTER(r, creativeModeManager);
    PLAT_REGISTER(r, CrativeItemSlot);
}

namespace test {

inline std::shared_ptr<const plat::Registry> hudRegistry() {
    static const std::shared_ptr<const plat::Registry> registry =
        plat::Registry::build(registerHudTypes);
    return registry;
}

// Instantiates the authored HUD, under `parent` when given (an inactive parent holds back
// its creation step); null when it did not build.
inline PlayerCanvas* makeHud(plat::Device& device, plat::GameObject* parent = nullptr) {
    plat::useAuthoredData(device, hudRegistry(), plat::defaultAssetsRoot());
    plat::GameObject* hud =
        device.engine().instantiate("HUD", glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    return hud ? hud->getComponent<PlayerCanvas>() : nullptr;
}

// The scene "MinimapMap": a minimap (its camera 150 up, its canvas, both authored shown) and
// then, unless left out, the authored HUD. The scene's own order puts the HUD first, so only
// the minimap's creation priority makes it hide itself before the HUD may show it.
inline void registerMinimapMap(plat::Device& device, bool withHud = true) {
    plat::useAuthoredData(device, hudRegistry(), plat::defaultAssetsRoot());
    device.engine().registerScene("MinimapMap", [withHud](plat::Engine& e) {
        if (withHud) e.instantiate("HUD");
        plat::GameObject* root = e.createObject("Minimap");
        plat::GameObject* cam = e.createObject("MinimapCamera", root);
        cam->transform().setPosition(glm::vec3(0.0f, 150.0f, 0.0f));
        cam->addComponent<plat::media::Camera>()->orthographic = true;
        plat::GameObject* canvas = e.createObject("MinimapCanvas", root);
        canvas->addComponent<plat::ui::RectTransform>();
        auto* map = root->addComponent<MinimapScript>();
        map->cam = cam;
        map->ui = canvas->addComponent<plat::ui::Canvas>();
    });
}

}  // namespace test
