#pragma once
// A small map for the player body's tests: a floor on the ground layer, the authored HUD, an
// inventory without slots, the player registry and one spawn marker, registered as the scene
// "BodyMap"; the authored body prefab "Player"; and a recorder that notes every body call a
// copy receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/PlayerInstancesManager.h"
#include "game/common/SpawnPoints.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemTypes.h"
#include "game/player/AnimationManager.h"
#include "game/player/BasicRigidBodyPush.h"
#include "game/player/EffectManager.h"
#include "game/player/EnemyAlerter.h"
#include "game/player/FirstPersonController.h"
#include "game/player/LowHealthSFX.h"
#include "game/player/OxygenHandler.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerParticles.h"
#include "game/player/PoseManager.h"
#include "game/player/SpeedMultipliers.h"
#include "game/player/TPSCameraScript.h"
#include "game/ui/EffectBox.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"
#include "game/world/SwimSoundsController.h"
#include "game/world/UnderwaterEffect.h"
#include "game/world/UnderwaterParticles.h"
#include "game/world/WaterRipples.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/media/types.h"
#include "platform/net/client.h"
#include "platform/net/net_types.h"
#include "platform/net/rpc.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/ui/types.h"
#include "tests/game/common/scene_parts.h"
#include "tests/game/player/body_spawn.h"

namespace body_test {

inline const glm::vec3 kSpawn{20.0f, 0.0f, 30.0f};
constexpr int kGroundLayer = 12;

// Every body call a copy receives, as "name args [from actor]", whatever the sender.
class BodyCallRecorder : public plat::Component {
  public:
    std::vector<std::string> calls;
    void damage(uint8_t amount, bool ignoreArmor, const plat::net::RpcInfo& info) {
        note("takeDamageRpc " + std::to_string(amount) + (ignoreArmor ? " t" : " f"), info);
    }
    void infect(uint8_t amount, const plat::net::RpcInfo& info) {
        note("GetInfectedRpc " + std::to_string(amount), info);
    }
    void die(const plat::net::RpcInfo& info) { note("DieRpc", info); }
    void spawn(const plat::net::RpcInfo& info) { note("SpawnRpc", info); }
    void walk(int32_t state, const plat::net::RpcInfo& info) {
        note("setWalkingState " + std::to_string(state), info);
    }

  private:
    void note(const std::string& call, const plat::net::RpcInfo& info) {
        calls.push_back(call + " from " + std::to_string(info.senderActor));
    }
};

}  // namespace body_test

using body_test::BodyCallRecorder;  // its registration block is in PlayerController_test.cpp

inline void registerPlayerBodyTypes(plat::Registry& r) {
    plat::media::registerMediaTypes(r);
    plat::ui::registerUiTypes(r);
    plat::net::registerNetTypes(r);
    plat::phys::registerPhysicsTypes(r);
    PLAT_REGISTER(r, PlayerCanvas);
    PLAT_REGISTER(r, EffectBox);
    PLAT_REGISTER(r, PlayerNotifications);
    PLAT_REGISTER(r, UnderwaterEffect);  // on the HUD
    PLAT_REGISTER(r, PlayerInstancesManager);
    PLAT_REGISTER(r, SpawnPoints);
    PLAT_REGISTER(r, AnimationManager);
    PLAT_REGISTER(r, PoseManager);
    PLAT_REGISTER(r, EnemyAlerter);
    PLAT_REGISTER(r, FirstPersonController);
    PLAT_REGISTER(r, SpeedMultipliers);
    PLAT_REGISTER(r, BasicRigidBodyPush);
    PLAT_REGISTER(r, PlayerController);
    PLAT_REGISTER(r, OxygenHandler);
    PLAT_REGISTER(r, EffectManager);
    registerItemTypes(r);
    PLAT_REGISTER(r, LowHealthSFX);
    PLAT_REGISTER(r, PlayerParticles);
    PLAT_REGISTER(r, PerspectiveManager);
    PLAT_REGISTER(r, TPSCameraScript);
    PLAT_REGISTER(r, SwimSoundsController);
    PLAT_REGISTER(r, UnderwaterParticles);
    PLAT_REGISTER(r, WaterRipples);
    PLAT_REGISTER(r, BodyCallRecorder);
}

namespace body_test {

inline std::shared_ptr<const plat::Registry> registry() {
    static const std::shared_ptr<const plat::Registry> r =
        plat::Registry::build(registerPlayerBodyTypes);
    return r;
}

// What the map holds for a body; a test may leave the HUD or the registry out.
struct MapParts {
    bool hud = true;
    bool players = true;
};

inline void buildMap(plat::Engine& e, MapParts parts) {
    plat::GameObject* ground = e.createObject("Ground");
    ground->setLayer(kGroundLayer);
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<plat::phys::BoxCollider>()->setSize({400, 1, 400});
    if (parts.hud) {
        e.instantiate("HUD");
        // The owner's body looks for an inventory; this one has no slots to show.
        plat::GameObject* inventory = e.createObject("Inventory");
        inventory->setActive(false);
        inventory->addComponent<InventoryManager>()->startInventorySpace = 0;
        inventory->setActive(true);
    }
    if (parts.players) e.createObject("Players")->addComponent<PlayerInstancesManager>();
    scene_parts::addSpawnMarker(e, kSpawn);
}

// Gives a device the body's types, the project's assets and the map; every instantiated
// body gets a call recorder.
inline void prepare(plat::Device& device, MapParts parts = {}) {
    plat::useAuthoredData(device, registry(), plat::defaultAssetsRoot());
    device.engine().registerScene("BodyMap", [parts](plat::Engine& e) { buildMap(e, parts); });
    device.engine().beforeWake = [](plat::GameObject& root) {
        if (root.name() == "Player") root.addComponent<BodyCallRecorder>();
    };
}

inline std::vector<std::string> callsOf(plat::GameObject* body) {
    auto* recorder = body ? body->getComponent<BodyCallRecorder>() : nullptr;
    return recorder ? recorder->calls : std::vector<std::string>{};
}

}  // namespace body_test
