#pragma once
// The map's authored HUD (assets/prefabs/HUD.json with its effect panel prefabs), made on a
// test device with the types it needs.

#include <memory>

#include "game/ui/EffectBox.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/media/types.h"
#include "platform/ui/types.h"

inline void registerHudTypes(plat::Registry& r) {
    plat::media::registerMediaTypes(r);
    plat::ui::registerUiTypes(r);
    PLAT_REGISTER(r, PlayerCanvas);
    PLAT_REGISTER(r, EffectBox);
    PLAT_REGISTER(r, PlayerNotifications);
}

namespace test {

inline std::shared_ptr<const plat::Registry> hudRegistry() {
    static const std::shared_ptr<const plat::Registry> registry =
        plat::Registry::build(registerHudTypes);
    return registry;
}

// Instantiates the authored HUD; null when it did not build.
inline PlayerCanvas* makeHud(plat::Device& device) {
    plat::useAuthoredData(device, hudRegistry(), plat::defaultAssetsRoot());
    plat::GameObject* hud = device.engine().instantiate("HUD");
    return hud ? hud->getComponent<PlayerCanvas>() : nullptr;
}

}  // namespace test
