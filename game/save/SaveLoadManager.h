#pragma once
// The map's save manager: it starts a player's stay in a world and keeps the host's world
// save current. At the map's load it checks the user name against the room; the host opens
// the room, restores the world's item-instance counter and finds or creates its own profile,
// while a client asks the host for its profile. The spawn button creates (or moves) the local
// body and pushes the profile into the player's components. A save raises the data-save event
// (the components copy their state into the current profile); the host then stores the
// profile and rewrites the world file, a client sends it to the host, which confirms only
// after the file was written.
//
// Limits: the host stores only profiles that read whole and come from the player they name;
// a failed write stores nothing on disk and confirms nothing. Before this visit's profile was
// pushed into the body, a save copies nothing from the components, so an early save cannot
// wipe the stored inventory; a client sends nothing before its profile arrived.
//
// The class is complete in this header apart from its operations, so the components that
// subscribe to its events need only this file.

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "game/save/PlayerProfile.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"
#include "platform/net/types.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

class PlayerController;
class SaveUI;

using DataSaveHandler = plat::Event<>;
using SaveConfirmHandler = plat::Event<>;

class SaveLoadManager : public plat::Component {
  public:
    inline static plat::DeviceLocal<plat::Ref<SaveLoadManager>> instance;

    plat::Ref<plat::ui::Button> spawnButton;  // authored: the start screen's spawn button
    plat::Ref<plat::ui::Text> spawnText;      // authored: its label
    plat::PrefabRef pref_playerGO;            // the body, instantiated over the network
    std::string _playerId;                    // the local player's id (the chat's sender name)
    plat::Ref<SaveUI> saveUI;                 // the save indicator on the same object

    DataSaveHandler onDataSave;        // before the local profile is sent or stored
    SaveConfirmHandler onSaveConfirm;  // when a save is confirmed

    // The local player's save (save and leave buttons, focus changes, death).
    void savePlayerData();
    // Spawns or moves the local player from the current profile (the spawn button).
    void spawnPlayer();
    // Gets the local profile again: the host from the world save, a client from the host.
    void loadPlayerData();
    // The host's autosave request: every client answers with its profile.
    void requestDataFromPlayers();
    // The host's store-and-write step: true once the world file holds the profile.
    bool _updatePlayerData(const std::shared_ptr<PlayerProfile>& profile);
    // The host's restore of the world's own data at start; false when the world has none.
    bool loadServerData();
    // The host's clock from the world's saved time, then sent to the other clients.
    void loadServerTime(float hours);
    // A point on the terrain below p when p lies under it; p otherwise.
    static glm::vec3 groundPoint(const glm::vec3& p);

    // Whether this visit's profile has reached the body (set by the spawn's push).
    bool profilePushed() const { return profilePushed_; }
    // Whether this visit's profile is in hand (the host at start, a client once received).
    bool profileReceived() const { return profileReceived_; }
    // The body this device spawned in this visit.
    PlayerController* localBody() const { return localBody_.get(); }

    // Remote-call handlers.
    void sendPlayerDataFor(std::optional<std::string> id, const plat::net::RpcInfo& info);
    void sendPlayerDataAll();
    void receivePlayerData(std::shared_ptr<plat::ValueArray> profile);
    void receiveDataFromPlayer(std::shared_ptr<plat::ValueArray> profile);
    void saveDataForPlayer(std::shared_ptr<plat::ValueArray> profile);
    void receiveSaveConfirmation(std::optional<std::string> id);

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    bool isHost() const;
    bool checkUsername();
    std::shared_ptr<PlayerProfile> getOrCreateProfile(const std::string& id);
    // A profile from outside read into a fresh record, or null (logged) when malformed.
    std::shared_ptr<PlayerProfile> readProfile(const std::shared_ptr<plat::ValueArray>& data,
                                               const char* call);
    void pushProfile(PlayerController& body, PlayerProfile& profile);
    // A single-player world made with the start kit gives it at its first spawn only.
    void giveStarterKit();
    void sendCurrentProfile(const char* call);
    void setReceivingState(bool received);
    void setSpawningState(bool spawning);
    void disconnect(const std::string& why);

    plat::Ref<PlayerController> localBody_;
    bool profilePushed_ = false;
    bool profileReceived_ = false;
};
