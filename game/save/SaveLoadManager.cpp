/*
 * Moves player profiles between the world save, the network and the local body. start() gets the
 * current profile, either straight from the world's list on the host or through a request and its
 * answer on a client, and the button's spawnPlayer() then pushes it into the components. A save
 * goes the other way: the data-save event, the current profile, and then _updatePlayerData(),
 * directly on the host or by remote call from a client. Two flags guard that path:
 * profileReceived_ holds back a client's sending, and profilePushed_ holds back the data-save
 * event.
 */
#include "game/save/SaveLoadManager.h"

#include <cctype>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "game/common/InstanceIdsManager.h"
#include "game/common/LayerMasks.h"
#include "game/common/PrefKeys.h"
#include "game/common/SpawnPoints.h"
#include "game/hosting/PendingMenuMessage.h"
#include "game/items/ClothingManager.h"
#include "game/items/HotbarManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/EffectManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"
#include "game/player/PoseManager.h"
#include "game/save/GameplayAdsManager.h"
#include "game/save/SaveData.h"
#include "game/save/SaveUI.h"
#include "game/save/SerializationManager.h"
#include "game/ui/MinimapScript.h"
#include "game/ui/PlayerCanvas.h"
#include "game/world/EnvironmentManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "platform/net/rpc.h"
#include "platform/physics/query.h"
#include "platform/physics/world.h"
#include "platform/storage/preferences.h"

namespace {

const char* const kEmptyName = "Your username can't be empty or blank";
const char* const kSameName = "There's a player with the same username on the server";
const char* const kReceiving = "Receiving data...";
const char* const kSpawning = "Spawning player...";
const char* const kSpawnLabel = "开始";

plat::net::Client& netClient() {
    return plat::Device::require().subsystem<plat::net::Client>();
}

// An empty string never enters the loop and so counts as blank, while "a b" is settled at its
// first letter. The characters are read as unsigned char because isspace() is undefined for
// negative values, which bytes of non-ASCII names can give.
bool blank(const std::string& s) {
    for (unsigned char c : s) {
        if (!std::isspace(c)) return false;
    }
    return true;
}

// The id a profile names (its element 0), if it is a string.
std::optional<std::string> profileId(const plat::ValueArray& args) {
    // The call must carry exactly one argument, an array with a string in front. Any other shape
    // gives no id, and the rule below then refuses the call before its handler sees the data.
    if (args.size() != 1) return std::nullopt;
    const auto profile = args[0].asArray();
    if (!profile || profile->empty()) return std::nullopt;
    const auto* id = (*profile)[0].asString();
    if (!id) return std::nullopt;
    return *id;
}

// A profile call is taken only from the player it belongs to.
plat::net::RpcRule fromItsPlayer() {
    return plat::net::RpcRule::custom<SaveLoadManager>(
        [](SaveLoadManager&, const plat::ValueArray& args, const plat::net::RpcInfo& info) {
            std::optional<std::string> id = profileId(args);
            return id && *id == info.senderNickname;
        });
}

}  // namespace

// Offline play counts as hosting, so a single-player world loads, saves and writes through the
// same branches as a room's host. The role is asked for at each call and not stored.
bool SaveLoadManager::isHost() const {
    plat::net::Client& c = netClient();
    return c.offlineMode() || c.isMasterClient();
}

// Control returns to the caller after this, so a caller that must not go on has to return itself,
// as start() does after the username check.
void SaveLoadManager::disconnect(const std::string& why) {
    plat::logError(why);
    netClient().disconnect();
}

// ---- creation and start ----

void SaveLoadManager::awake() {
    plat::net::Client& client = netClient();
    if (client.offlineMode()) {
        // This id is the key of the player's profile in the world. The host also compares it with
        // the sender's nickname in the call rules, so online the stored name has to equal the
        // network nickname or its requests are refused.
        _playerId = client.nickname();
    } else {
        _playerId = engine().device().prefs().getString(PrefKeys::usernameKey);
    }
    // The world this device last selected is not the world of another player's room: its
    // flags (creative, minimap) must not reach this visit.
    if (client.inRoom() && !client.isMasterClient() && !client.offlineMode()) {
        SaveData::current = std::make_shared<SaveData>();
    }
    saveUI = plat::Ref<SaveUI>(getComponent<SaveUI>());
    instance = plat::Ref<SaveLoadManager>(this);
    // The button stays disabled until start() enables it on the host or receivePlayerData() does
    // on a client.
    setReceivingState(false);
}

void SaveLoadManager::onDestroy() {
    // Cleared only while it still points here, so a manager that has woken in the meantime keeps
    // its registration.
    if (instance->get() == this) instance = plat::Ref<SaveLoadManager>();
}

void SaveLoadManager::start() {
    if (!checkUsername()) {
        disconnect("Username check failed");
        return;
    }
    if (isHost()) {
        plat::net::Client& client = netClient();
        if (!client.offlineMode()) client.setRoomOpen(true);
        // The host waits for no answer: loadPlayerData() below fills the current profile within
        // this same call.
        setReceivingState(true);
        if (!loadServerData()) disconnect("Couldn't load the server data");
    }
    loadPlayerData();
}

// On failure the reason is left as the pending menu message, and start() then disconnects.
bool SaveLoadManager::checkUsername() {
    plat::net::Client& client = netClient();
    const std::string& nickname = client.nickname();
    if (blank(nickname)) {
        PendingMenuMessage::SetPendingMessage(kEmptyName);
        return false;
    }
    // Offline there is nobody to share a name with, so only the blank check applies.
    if (client.offlineMode()) return true;
    const int self = client.localActor();
    for (const plat::net::Player& p : client.players()) {
        // The own entry is left out by actor number, since its nickname would match itself.
        // Profiles are looked up by name alone, so two players with one name would share a single
        // record.
        if (p.actor != self && p.nickname == nickname) {
            PendingMenuMessage::SetPendingMessage(kSameName);
            return false;
        }
    }
    return true;
}

bool SaveLoadManager::loadServerData() {
    std::shared_ptr<SaveData> save = SaveData::current.get();
    // Without this record there is neither a counter nor a time to restore, and start() answers
    // the false by disconnecting.
    if (!save->serverData) {
        plat::logError("The world has no server data");
        return false;
    }
    InstanceIdsManager::instance_id = save->serverData->itemInstanceId;
    loadServerTime(save->serverData->time);
    return true;
}

void SaveLoadManager::loadServerTime(float hours) {
    EnvironmentManager* environment = EnvironmentManager::instance->get();
    // A map without an environment is no failure: the time is skipped and loadServerData() still
    // returns true.
    if (!environment) {
        plat::logWarning("The map has no day cycle; the saved time is not restored");
        return;
    }
    // The time is set before it is synchronised, so the restored hour is the one sent out.
    environment->SetTime(hours);
    environment->SyncServerTime();
}

// ---- the profile exchange ----

void SaveLoadManager::loadPlayerData() {
    if (isHost()) {
        // This is the very record held in the world's list, not a copy, so what the save event
        // writes into the current profile changes the world's entry at once.
        PlayerProfile::current = getOrCreateProfile(_playerId);
        profileReceived_ = true;
        return;
    }
    if (auto* view = getComponent<plat::net::NetworkView>()) {
        // The answer arrives later through receivePlayerData(); until then profileReceived_ stays
        // unset on a first load and a save is turned away.
        view->rpc("sendPlayerData", plat::net::RpcTarget::Host, {plat::Value(_playerId)});
    } else {
        plat::logError("variable not assigned!");
    }
}

// Null entries and entries without an id are passed over, and the first match wins. A new record
// joins the list right away but reaches the file only with the next write.
std::shared_ptr<PlayerProfile> SaveLoadManager::getOrCreateProfile(const std::string& id) {
    std::shared_ptr<SaveData> save = SaveData::current.get();
    for (const auto& profile : save->AllPlayerData) {
        if (profile && profile->playerId && *profile->playerId == id) return profile;
    }
    auto profile = std::make_shared<PlayerProfile>();
    profile->playerId = id;
    profile->position = SpawnPoints::GetSpawnPoint();
    profile->health = 100;
    profile->spawned = true;
    save->AllPlayerData.Add(profile);
    return profile;
}

void SaveLoadManager::sendPlayerDataFor(std::optional<std::string> id,
                                        const plat::net::RpcInfo& /*info*/) {
    if (!id || !isHost()) {
        plat::logError("Corrupted data for " + id.value_or(std::string()));
        return;
    }
    std::shared_ptr<PlayerProfile> profile = getOrCreateProfile(*id);
    if (auto* view = getComponent<plat::net::NetworkView>()) {
        // The answer goes to everyone with the id in element 0, and each receiver keeps it only if
        // that id is its own.
        view->rpc("receivePlayerData", plat::net::RpcTarget::All, {profile->ToObjectArray()});
    }
}

void SaveLoadManager::receivePlayerData(std::shared_ptr<plat::ValueArray> profile) {
    // Element 0 is read next, so an empty array has to leave here.
    if (!profile || profile->empty()) return;
    const auto* id = (*profile)[0].asString();
    if (!id || *id != _playerId) return;  // another player's answer
    try {
        // The data is read into the existing current profile. A failure here or in the check below
        // returns before the flag is set, so a client whose first answer does not read can neither
        // spawn from the button nor send a save.
        PlayerProfile::current->FromObjectArray(plat::Value(profile));
    } catch (const std::exception& e) {
        // The spawn button stays disabled.
        plat::logError(std::string("Corrupted profile received: ") + e.what());
        return;
    }
    if (const char* why = PlayerProfile::malformed(*PlayerProfile::current)) {
        plat::logError(std::string("Corrupted profile received: ") + why);
        return;
    }
    profileReceived_ = true;
    setReceivingState(true);
}

// The stages run from coarse to fine: conversion, the profile's own check, the id, then each item.
// Reading into a new record means that a refusal leaves the stored profile as it was; the call
// name serves only the log.
std::shared_ptr<PlayerProfile> SaveLoadManager::readProfile(
    const std::shared_ptr<plat::ValueArray>& data, const char* call) {
    if (!isHost()) return nullptr;
    auto profile = std::make_shared<PlayerProfile>();
    try {
        profile->FromObjectArray(plat::Value(data));
    } catch (const std::exception& e) {
        plat::logWarning(std::string(call) + ": malformed profile dropped: " + e.what());
        return nullptr;
    }
    if (const char* why = PlayerProfile::malformed(*profile)) {
        plat::logWarning(std::string(call) + ": malformed profile dropped: " + why);
        return nullptr;
    }
    if (!profile->playerId) {
        plat::logWarning(std::string(call) + ": a profile without an id dropped");
        return nullptr;
    }
    // The stored profile goes back to its player and into every later world file whole, so
    // an item that does not read is refused here rather than carried along.
    for (const auto& items : {profile->inventory, profile->clothing}) {
        // A missing array is accepted, because pushProfile() puts a default in its place.
        if (!items) continue;
        for (const plat::Value& record : *items) {
            if (record.isNull()) continue;  // an empty place
            // One bad record refuses the whole profile. With an inventory of an empty place, a
            // good item and a bad one, the first two pass, the third returns null, and the
            // clothing is not looked at.
            if (const char* why = itemsDatabase::recordProblem(record)) {
                plat::logWarning(std::string(call) + ": a profile with a bad item dropped: " + why);
                return nullptr;
            }
        }
    }
    return profile;
}

void SaveLoadManager::receiveDataFromPlayer(std::shared_ptr<plat::ValueArray> data) {
    // This takes the answers to sendPlayerDataAll(); they are stored and written like a save, but
    // no confirmation goes back.
    if (auto profile = readProfile(data, "receiveDataFromPlayer")) _updatePlayerData(profile);
}

void SaveLoadManager::saveDataForPlayer(std::shared_ptr<plat::ValueArray> data) {
    std::shared_ptr<PlayerProfile> profile = readProfile(data, "saveDataForPlayer");
    // A false result covers a missing file name and a failed write as well, so the player hears
    // nothing and its indicator runs into its time-out.
    if (!profile || !_updatePlayerData(profile)) return;
    if (auto* view = getComponent<plat::net::NetworkView>()) {
        view->rpc("receiveSaveConfirmation", plat::net::RpcTarget::All,
                  {plat::Value(*profile->playerId)});
    }
}

void SaveLoadManager::receiveSaveConfirmation(std::optional<std::string> id) {
    // The confirmation is sent to everyone, so the id decides whose save it ends.
    if (!id || *id != _playerId) return;
    if (SaveUI* indicator = saveUI.get()) indicator->setSavingState(false);
    onSaveConfirm();
}

void SaveLoadManager::sendPlayerDataAll() {
    // The host passes without the flag, since it reads its profile from its own world save.
    if (!isHost() && !profileReceived_) return;  // nothing of this visit to send yet
    sendCurrentProfile("receiveDataFromPlayer");
}

void SaveLoadManager::sendCurrentProfile(const char* call) {
    // The event must come before ToObjectArray() below, or the call would carry the state of the
    // previous save. Before the push the profile goes out just as it was received.
    if (profilePushed_) onDataSave();
    if (auto* view = getComponent<plat::net::NetworkView>()) {
        view->rpc(call, plat::net::RpcTarget::Host, {PlayerProfile::current->ToObjectArray()});
    }
}

void SaveLoadManager::requestDataFromPlayers() {
    if (!isHost()) return;
    if (auto* view = getComponent<plat::net::NetworkView>()) {
        // The empty argument list selects the handler without an id, so this asks for profiles
        // where the same call with an id hands one out.
        view->rpc("sendPlayerData", plat::net::RpcTarget::All, {});
    }
}

// ---- saving ----

void SaveLoadManager::savePlayerData() {
    if (isHost()) {
        if (profilePushed_) onDataSave();
        // The host's save is complete when this call returns, which is why only the client path
        // below switches the indicator on.
        _updatePlayerData(PlayerProfile::current.get());
        return;
    }
    if (!profileReceived_) {
        plat::logWarning("Nothing to save before the profile arrived");
        return;
    }
    sendCurrentProfile("saveDataForPlayer");
    if (SaveUI* indicator = saveUI.get()) indicator->setSavingState(true);
}

// The list in memory is changed first and the file written after it. If the write fails, the new
// profile therefore stays in the list, and the next successful write takes it along.
bool SaveLoadManager::_updatePlayerData(const std::shared_ptr<PlayerProfile>& profile) {
    if (!isHost() || !profile || !profile->playerId) return false;
    std::shared_ptr<SaveData> save = SaveData::current.get();
    bool found = false;
    // The search does not stop at the first match: with entries a, b, a and an incoming a, both
    // index 0 and index 2 receive the new record, so no older duplicate is left to be found first.
    for (int i = 0; i < save->AllPlayerData.Count(); ++i) {
        const auto& entry = save->AllPlayerData[i];
        if (entry && entry->playerId == profile->playerId) {
            save->AllPlayerData.set(i, profile);
            found = true;
        }
    }
    // Only verified senders reach this point, so a player without an entry gets one.
    if (!found) save->AllPlayerData.Add(profile);
    if (save->fileName.empty()) {
        plat::logError("The world has no file to write");
        return false;
    }
    if (!SerializationManager::save(save->fileName, save)) {
        plat::logError("Couldn't write the world " + save->fileName);
        return false;
    }
    // On the host the event is raised for each profile written, a client's as well as its own.
    onSaveConfirm();
    return true;
}

// ---- spawning ----

glm::vec3 SaveLoadManager::groundPoint(const glm::vec3& p) {
    // The ray starts at height 300 and runs 1300 down, so it finds terrain between 300 and -1000.
    // With terrain at 20, a point at 12 is lifted to 20.5, while one at 25 is returned unchanged,
    // as is any point without a hit.
    plat::phys::RaycastHit hit;
    if (plat::phys::World::current().raycast({p.x, 300.0f, p.z}, {0, -1, 0}, hit, 1300.0f,
                                             LayerMasks::terrainOnly->bits) &&
        p.y < hit.point.y) {
        return {p.x, hit.point.y + 0.5f, p.z};
    }
    return p;
}

// Arrays the profile lacks are replaced by one-element defaults, and these are stored in the
// profile itself, so a later save sends them too. Components the body or scene does not have are
// skipped.
void SaveLoadManager::pushProfile(PlayerController& body, PlayerProfile& profile) {
    if (auto* poses = body.getComponentInChildren<PoseManager>(true)) {
        poses->SetPose(static_cast<PlayerPose>(profile.pose));
    }
    body.setHealth(profile.health);
    body.SetHunger(static_cast<float>(profile.hunger));
    body.SetThirst(static_cast<float>(profile.thirst));
    body.SetInfection(static_cast<float>(profile.infection));
    if (!profile.effects) profile.effects = std::make_shared<plat::IntArray>(1, 0);
    if (auto* effects = body.getComponent<EffectManager>())
        effects->DeserializeData(profile.effects);
    if (!profile.clothing) profile.clothing = std::make_shared<plat::ValueArray>(1);
    if (ClothingManager* clothing = body.clothingComp.get()) {
        clothing->DeserializeData(profile.clothing);
    }
    if (!profile.inventory) profile.inventory = std::make_shared<plat::ValueArray>(1);
    if (InventoryManager* inventory = InventoryManager::instance->get()) {
        inventory->deserializeData(profile.inventory);
    }
    if (!profile.hotbar) profile.hotbar = std::make_shared<plat::IntArray>(1, -1);
    if (HotbarManager* hotbar = HotbarManager::instance->get()) {
        hotbar->DeserializeData(profile.hotbar);
    }
    // Set last, because from here on a save lets the components overwrite the profile. Raised
    // during the first push, the event could copy half-filled components over stored data.
    profilePushed_ = true;
}

void SaveLoadManager::spawnPlayer() {
    try {
        // Disabling the button first keeps a second press from starting another spawn.
        setSpawningState(true);
        std::shared_ptr<PlayerProfile> profile = PlayerProfile::current.get();
        // A saved position that lies under the terrain is raised here, before a body is created or
        // moved there.
        const glm::vec3 position = groundPoint(profile->position);
        const glm::quat rotation = plat::euler::toQuat(profile->rotation);
        // The body of an earlier spawn in this visit is the player manager's local player.
        PlayerManager* players = PlayerManager::myInstance->get();
        PlayerController* body = players ? players->localPlayer.get() : nullptr;
        if (!body) {
            plat::GameObject* made =
                netClient().instantiate(pref_playerGO.name(), position, rotation);
            body = made ? made->getComponent<PlayerController>() : nullptr;
        } else {
            body->SetPosition(position);
            body->transform().setRotation(rotation);
        }
        if (!body) {
            plat::logError("Couldn't spawn the player");
            return;  // the button keeps its spawning state
        }
        localBody_ = plat::Ref<PlayerController>(body);
        // The body gets its whole state before it is activated below.
        pushProfile(*body, *profile);
        MinimapScript::localPlayer = plat::Ref<plat::GameObject>(&body->gameObject());
        // This has to follow the push, which loads the stored inventory; items added earlier would
        // be subject to that load.
        giveStarterKit();
        body->gameObject().setActive(true);
        if (body->pv) body->pv->rpc("SpawnRpc", plat::net::RpcTarget::OthersBuffered, {});
        // The button is made usable again for a later respawn, which takes the branch that moves
        // the existing body.
        setSpawningState(false);
        if (PlayerCanvas* hud = PlayerCanvas::instance->get()) hud->hideStartScreen();
        // A death's revive or respawn is answered by this spawn.
        if (GameplayAdsManager* ads = GameplayAdsManager::instance->get()) ads->playerSpawned();
    } catch (const std::exception& e) {
        // An exception from any step above ends the visit, and the button keeps its spawning
        // state.
        disconnect(std::string("Error spawning the player: ") + e.what());
    }
}

void SaveLoadManager::giveStarterKit() {
    if (!isHost()) return;
    std::shared_ptr<SaveData> world = SaveData::current.get();
    ServerSaveData* options = world ? world->serverData.get() : nullptr;
    // The kit needs world data, a single-player world and a flag that is still set.
    if (!options || options->multiplayer || !options->startKit) return;
    GameplayAdsManager* ads = GameplayAdsManager::instance->get();
    InventoryManager* inventory = InventoryManager::instance->get();
    // Checked before the flag is cleared, so a spawn without these two leaves the kit for a later
    // one.
    if (!ads || !inventory) {
        plat::logWarning("The start kit has no revive manager or inventory to come from");
        return;
    }
    // Once per world: the cleared flag reaches the file with the next write.
    options->startKit = false;
    // Each definition is turned into an item instance of its own; empty places in the authored
    // list are skipped.
    for (const std::shared_ptr<Item>& definition : ads->starterKit) {
        if (definition) inventory->addItem(itemsDatabase::ConstructItemInstance(definition));
    }
}

// ---- the spawn button ----

void SaveLoadManager::setReceivingState(bool received) {
    // Button and label change together, and each is tested because a scene may leave either
    // reference unset.
    if (spawnButton) spawnButton->interactable = received;
    if (spawnText) spawnText->text = received ? kSpawnLabel : kReceiving;
}

void SaveLoadManager::setSpawningState(bool spawning) {
    // The sense is the reverse of setReceivingState(): true disables the button here.
    if (spawnButton) spawnButton->interactable = !spawning;
    if (spawnText) spawnText->text = spawning ? kSpawning : kSpawnLabel;
}

// ---- registration ----

PLAT_COMPONENT(SaveLoadManager) {
    // It wakes before every other map component (a joining client's fresh world record is in
    // place before anything reads it). Starts follow the scene's declaration order, so the map
    // declares it first: the host's counter must be restored before anything (a loot zone)
    // draws an item-instance id.
    type.priority(-1000)
        .field("spawnButton", &SaveLoadManager::spawnButton)
        .field("spawnText", &SaveLoadManager::spawnText)
        .field("pref_playerGO", &SaveLoadManager::pref_playerGO)
        .operation("savePlayerData", &SaveLoadManager::savePlayerData)
        .operation("spawnPlayer", &SaveLoadManager::spawnPlayer);
    // Profiles and requests naming a player come only from that player; answers and
    // confirmations only from the host.
    auto askerIsSender = plat::net::RpcRule::custom<SaveLoadManager>(
        [](SaveLoadManager&, const plat::ValueArray& args, const plat::net::RpcInfo& info) {
            // An empty argument list gives null and is refused, so the host's request without an
            // id cannot pass as a player's.
            const auto* id = args.size() == 1 ? args[0].asString() : nullptr;
            return id && *id == info.senderNickname;
        });
    // The name sendPlayerData is registered twice: with an id it is a player asking for its
    // profile, without arguments it is the host collecting everyone's.
    plat::net::rpcHandlers(type)
        .on("sendPlayerData", &SaveLoadManager::sendPlayerDataFor, askerIsSender)
        .on("sendPlayerData", &SaveLoadManager::sendPlayerDataAll, plat::net::RpcRule::master())
        .on("receivePlayerData", &SaveLoadManager::receivePlayerData, plat::net::RpcRule::master())
        .on("receiveDataFromPlayer", &SaveLoadManager::receiveDataFromPlayer, fromItsPlayer())
        .on("saveDataForPlayer", &SaveLoadManager::saveDataForPlayer, fromItsPlayer())
        .on("receiveSaveConfirmation", &SaveLoadManager::receiveSaveConfirmation,
            plat::net::RpcRule::master());
}
