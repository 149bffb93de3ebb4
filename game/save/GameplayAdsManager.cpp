/*
 * Carries a single-player death through to a revive or a normal respawn. OnPlayerDeath saves the
 * profile, resets it for the revive and keeps a deep copy; then either RestorePlayerData loads
 * that copy and spawns the player, or AdWatchFailed spawns without it. Both depend on
 * revivePending_, which the death sets and playerSpawned clears. The save manager does the saving
 * and spawning, so without it no snapshot is taken and no revive happens.
 */
#include "game/save/GameplayAdsManager.h"

#include <stdexcept>

#include "game/common/LayerMasks.h"
#include "game/items/InventoryManager.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/zombies/ZombieController.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace {

bool singlePlayer() {
    return plat::Device::require().subsystem<plat::net::Client>().offlineMode();
}

// A copy that shares no array with the original: the death sequence goes on writing into the
// current profile's arrays after the snapshot is taken.
plat::Value deepCopy(const plat::Value& v) {
    using K = plat::Value::Kind;
    // Null is handled before the switch, because the cases below dereference the array they get.
    if (v.isNull()) return v;
    switch (v.kind()) {
        case K::IntArray:
            return plat::Value(std::make_shared<plat::IntArray>(*v.asIntArray()));
        case K::StringArray:
            return plat::Value(std::make_shared<plat::StringArray>(*v.asStringArray()));
        case K::Vector3Array:
            return plat::Value(std::make_shared<plat::Vector3Array>(*v.asVector3Array()));
        case K::Array: {
            auto out = std::make_shared<plat::ValueArray>();
            // Elements are copied by the same function, so arrays nested inside arrays are
            // separated too.
            for (const plat::Value& e : *v.asArray())
                out->push_back(deepCopy(e));
            return plat::Value(out);
        }
        // Other kinds are returned as they are, so a further array kind that must not be shared
        // needs its own case above.
        default:
            return v;
    }
}

}  // namespace

void GameplayAdsManager::awake() {
    instance = plat::Ref<GameplayAdsManager>(this);
}

void GameplayAdsManager::onDestroy() {
    // Clears the shared reference only if it still points here, so a newer manager that has
    // already registered itself is not wiped out.
    if (instance->get() == this) instance = plat::Ref<GameplayAdsManager>();
}

void GameplayAdsManager::OnPlayerDeath() {
    if (!singlePlayer()) return;
    SaveLoadManager* saves = SaveLoadManager::instance->get();
    if (!saves) {
        plat::logWarning(describe() + ": no save manager: no revive");
        return;
    }
    // The profile as the player died: place, carried items, clothing, effects, hotbar.
    saves->savePlayerData();
    PlayerProfile& profile = *PlayerProfile::current;
    // These edits come after savePlayerData, so the save was made with the values at death. They
    // change the current profile itself, and the snapshot is then copied from it.
    profile.health = 50;
    profile.hunger = 100;
    profile.thirst = 100;
    profile.infection = 100;
    profile.ResetInventoryAndClothing();
    savedProfile = deepCopy(profile.ToObjectArray()).asArray();
    revivePending_ = true;
}

void GameplayAdsManager::PlayReviveAd() {
    if (plat::GameObject* ad = reviveAd.get()) {
        ad->setActive(true);
    } else {
        plat::logWarning(describe() + ": reviveAd: variable not assigned!");
    }
}

void GameplayAdsManager::RestorePlayerData() {
    // Both parts are needed: the snapshot stays in memory after a spawn, so the flag is what keeps
    // an old one from being used again.
    if (!revivePending_ || !savedProfile) {
        plat::logWarning("A revive without a death to revive from was ignored");
        return;
    }
    SaveLoadManager* saves = SaveLoadManager::instance->get();
    if (!saves) {
        plat::logWarning(describe() + ": no save manager: no revive");
        return;
    }
    try {
        PlayerProfile::current->FromObjectArray(plat::Value(savedProfile));
    } catch (const std::exception& e) {
        plat::logError(std::string("The revive snapshot does not read: ") + e.what());
        // Leaving here means no spawn, so the death stays pending and the normal respawn can still
        // be used.
        return;
    }
    saves->_updatePlayerData(PlayerProfile::current.get());
    // The position comes from the profile just restored, and the zombies there are killed before
    // the player spawns.
    ClearZombies(PlayerProfile::current->position);
    saves->spawnPlayer();
    if (InventoryManager* inventory = InventoryManager::instance->get())
        inventory->updateInventoryUI();
}

void GameplayAdsManager::AdWatchFailed() {
    if (!revivePending_) {
        plat::logWarning("A respawn without a death to come back from was ignored");
        return;
    }
    // The snapshot is not read on this path, and the start screen is hidden even if there was no
    // save manager to spawn the player.
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) saves->spawnPlayer();
    if (PlayerCanvas* hud = PlayerCanvas::instance->get()) hud->hideStartScreen();
}

void GameplayAdsManager::ClearZombies(glm::vec3 p) {
    std::vector<plat::phys::Collider*> found =
        plat::phys::World::current().overlapSphere(p, kClearRadius, LayerMasks::zombiesOnly->bits);
    // The colliders go first: a dying zombie may be destroyed while the list is walked.
    std::vector<plat::Ref<ZombieController>> zombies;
    for (plat::phys::Collider* collider : found) {
        // The collider may sit on a child object, so the tag and the controller are looked up on
        // the root. A zombie hit through three colliders is listed three times.
        plat::GameObject* root = collider->gameObject().root();
        if (!root || !root->compareTag("NPC")) continue;
        if (auto* zombie = root->getComponent<ZombieController>()) zombies.emplace_back(zombie);
    }
    // The references are resolved one by one, so a zombie destroyed by an earlier death in this
    // loop comes back as null and is skipped.
    for (const plat::Ref<ZombieController>& ref : zombies) {
        ZombieController* zombie = ref.get();
        // A zombie with several colliders in range dies once.
        if (zombie && zombie->alive) zombie->DieNoDrop();
    }
}

PLAT_COMPONENT(GameplayAdsManager) {
    type.field("starterKit", &GameplayAdsManager::starterKit)
        .field("reviveAd", &GameplayAdsManager::reviveAd)
        .operation("PlayReviveAd", &GameplayAdsManager::PlayReviveAd)
        .operation("RestorePlayerData", &GameplayAdsManager::RestorePlayerData)
        .operation("AdWatchFailed", &GameplayAdsManager::AdWatchFailed);
}
