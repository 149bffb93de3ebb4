/*
 * Takes the player from the menu into a room, driven by service callbacks. awake subscribes the
 * handlers and start connects; OnConnectedToMaster then joins the lobby, and a create or join
 * request ends in OnJoinedRoom, which checks the version and loads the map. Two static fields
 * steer the handlers: dsc_reason tells OnDisconnected what a disconnect was for, so it must be set
 * before disconnecting, and connect_state tells it and OnJoinedLobby that a room was requested.
 * User messages and status codes go through Feedback and SetStatus.
 */
#include "game/hosting/GameLauncher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/common/GameUtils.h"
#include "game/common/PrefKeys.h"
#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/ServerTagsManager.h"
#include "game/hosting/WorldsManager.h"
#include "game/hosting/maxPlayersHandler.h"
#include "game/hosting/menuManager.h"
#include "game/ui/SettingsManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/version.h"
#include "platform/net/client.h"

plat::DeviceLocal<plat::Ref<GameLauncher>> GameLauncher::instance;
plat::DeviceLocal<DisconnectReason> GameLauncher::dsc_reason{DisconnectReason::other};
plat::DeviceLocal<ConnectState> GameLauncher::connect_state{ConnectState::idle};

namespace {
// Must stay equal to the default of fixedRegion in the header, since start compares the two to see
// whether a region was fixed.
constexpr const char* kNoRegion = "null";
constexpr const char* kRegionKey = "currentRegion";
constexpr const char* kUsernameNotSet = "usernameNotSet";
// Shown room names are cut to this many characters.
constexpr size_t kShownRoomName = 100;

plat::net::Client& clientOf(plat::Device& device) {
    return device.subsystem<plat::net::Client>();
}

// A stored float as an index: NaN gives 0, others are clamped to the int range first.
int toIndex(float value) {
    if (std::isnan(value)) return 0;
    // As a float the largest int rounds up to 2147483648, one more than an int holds. Comparing
    // with >= therefore catches that value before the cast, whose result would be undefined.
    constexpr float kMax = static_cast<float>(std::numeric_limits<int>::max());
    constexpr float kMin = static_cast<float>(std::numeric_limits<int>::min());
    if (value >= kMax) return std::numeric_limits<int>::max();
    if (value <= kMin) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
}  // namespace

// ---- creation and start ----

void GameLauncher::awake() {
    instance = plat::Ref<GameLauncher>(this);
    // The state is static and outlives the scene. Left at hosting, it would make the first lobby
    // join of this visit request the old room again.
    connect_state = ConnectState::idle;
    plat::net::Client& client = clientOf(engine().device());
    client.setOfflineMode(false);
    client.settings().gameVersion = plat::kGameVersion;
    InitUsername();
    client.setCloseConnectionAllowed(true);

    // The handlers are in place before start connects, so the replies to that first connect reach
    // them.
    client.onConnectedToMaster.subscribe(this, &GameLauncher::OnConnectedToMaster);
    client.onJoinedLobby.subscribe(this, &GameLauncher::OnJoinedLobby);
    client.onDisconnected.subscribe(this, &GameLauncher::OnDisconnected);
    client.onCreatedRoom.subscribe(this, &GameLauncher::OnCreatedRoom);
    client.onCreateRoomFailed.subscribe(this, &GameLauncher::OnCreateRoomFailed);
    client.onJoinedRoom.subscribe(this, &GameLauncher::OnJoinedRoom);
    client.onJoinRoomFailed.subscribe(this, &GameLauncher::OnJoinRoomFailed);
}

void GameLauncher::InitUsername() {
    plat::Preferences& prefs = engine().device().prefs();
    std::string name = prefs.getString(PrefKeys::usernameKey);
    if (name.empty() || name == kUsernameNotSet) {
        // The number is padded to five digits, so 42 gives Player00042. Even the upper bound, six
        // digits with the terminator, fits the eight bytes.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05d", plat::Random::Range(0, 100000));
        name = std::string("Player") + digits;
        if (auto stored = prefs.setString(PrefKeys::usernameKey, name); !stored)
            plat::logWarning("couldn't store the user name: " + stored.error);
    }
    if (usernameField) usernameField->setTextWithoutNotify(name);
    // The nickname is set even when storing failed; the name then holds for this run and the next
    // start may make another.
    clientOf(engine().device()).setNickname(name);
}

// The order matters: the menu is cached before the status is shown, and the region is read before
// the settings are filled and the client connects. The start menu comes last, over the screens
// hidden at the top.
void GameLauncher::start() {
    plat::net::Client& client = clientOf(engine().device());
    client.setCloseConnectionAllowed(true);
    cachedMenu = menuManager::instance.get();
    if (menuManager* menu = cachedMenu.get()) menu->hideAllMenus();
    SetStatus(2);
    SetOrGetRegion();

    plat::net::ConnectionSettings& settings = client.settings();
    settings.appId = serverSettings.appId;
    settings.region = serverSettings.region;
    settings.gameVersion = plat::kGameVersion;
    if (!client.isConnected()) {
        if (fixedRegion != kNoRegion) {
            settings.fixedRegion = fixedRegion;
        } else {
            // Before connecting, the current region is the one the connect will use.
            int index = SettingsManager::GetRegion(client.currentRegion());
            // Saved for later visits: SetOrGetRegion has already run, so this connect still goes
            // out without a fixed region.
            engine().device().prefs().setFloat(kRegionKey, static_cast<float>(index));
        }
        client.connect();
    } else if (!client.offlineMode() &&
               client.state() == plat::net::ClientState::ConnectedToMaster && !client.inLobby()) {
        // Back from a room: the service said so before this menu was loaded, so the lobby
        // is joined here.
        client.joinLobby();
    }
    if (menuManager* menu = cachedMenu.get()) menu->SetStartMenu();
}

void GameLauncher::SetOrGetRegion() {
    // With nothing stored the index is 0, which also fixes a region. A stored -1 leaves
    // fixedRegion as authored.
    int index = toIndex(engine().device().prefs().getFloat(kRegionKey, 0.0f));
    if (index != -1) fixedRegion = SettingsManager::GetRegion(index);
}

// Retries while disconnected, unless single-player play was chosen. The timer is compared before
// the frame's time is added: with an interval of 5 and frames of 0.5 s it reaches 5.5 on the
// eleventh frame, and the twelfth connects and starts again from zero.
void GameLauncher::update() {
    plat::net::Client& client = clientOf(engine().device());
    if (client.isConnected() || OfflineMode::offline.get()) return;
    if (reconnectTimer > reconnectInterval) {
        reconnectTimer = 0.0f;
        client.connect();
    }
    reconnectTimer += plat::Time::deltaTime();
}

// ---- service callbacks ----

void GameLauncher::OnConnectedToMaster() {
    plat::net::Client& client = clientOf(engine().device());
    // A call queued when offline mode began can arrive after online play came back and a new
    // connection is on its way; that connection joins the lobby when it is through.
    if (!client.offlineMode() && client.state() == plat::net::ClientState::ConnectedToMaster)
        client.joinLobby();
    client.setFollowHostScene(true);
}

void GameLauncher::OnJoinedLobby() {
    // CreateRoom sets this state and awake clears it, so being in the lobby again here means the
    // requested room has to be made anew.
    if (connect_state.get() == ConnectState::hosting) {
        if (WorldsManager* worlds = WorldsManager::instance.get().get()) {
            worlds->FinishCreateServerNextFrame();
        } else {
            plat::logWarning(describe() + ": no worlds screen to host again from");
        }
    }
    SetStatus(3);
}

void GameLauncher::OnDisconnected(plat::net::DisconnectCause) {
    plat::net::Client& client = clientOf(engine().device());
    // A lost connection while hosting comes back at once, a few times; a disconnect the game
    // asked for is never taken for a lost one.
    if (connect_state.get() == ConnectState::hosting &&
        dsc_reason.get() == DisconnectReason::other && hostReconnectAttempts < 3) {
        // The attempts run 0, 1, 2; the fourth such disconnect falls through to the status below.
        // Returning here skips the status change, and dsc_reason is already other.
        client.connect();
        ++hostReconnectAttempts;
        return;
    }
    switch (dsc_reason.get()) {
        case DisconnectReason::offlineMode:
            client.setOfflineMode(true);
            break;
        case DisconnectReason::settingsApply:
            // Reloading the active scene builds a new launcher, whose start reads the stored
            // region and connects again.
            engine().loadScene(engine().activeSceneName());
            break;
        case DisconnectReason::other:
            break;
    }
    SetStatus(1);
    // The reason serves one disconnect. Left set, it would turn the next lost connection into a
    // switch to offline mode or a scene reload.
    dsc_reason = DisconnectReason::other;
}

void GameLauncher::OnCreatedRoom() {
    plat::net::Client& client = clientOf(engine().device());
    // CreateRoom has already copied the commands and creative grants into the room's properties,
    // so they are spent here, on success. A failed request keeps them for another try, and so does
    // a single-player room.
    if (!client.offlineMode()) {
        MenuAdsManager::canHost = false;
        MenuAdsManager::commands_server = false;
        MenuAdsManager::creativeModeMultiplayer = false;
    }
    // Closed until the host has loaded its world in the map, which opens it.
    client.setRoomOpen(false);
}

void GameLauncher::OnCreateRoomFailed(int, const std::string& message) {
    Feedback("Couldn't create the room... " + message, "HostScreen", 2.0f);
}

void GameLauncher::OnJoinRoomFailed(int, const std::string& message) {
    Feedback("Couldn't join room... " + message, "JoinScreen", 2.0f);
}

// Admits the player when the room's version text equals the game's exactly; "1.2" and "1.2.0"
// would count as different. A refused player is disconnected and sent to the main screen, and the
// map load starts after both checks have passed.
void GameLauncher::OnJoinedRoom() {
    plat::net::Client& client = clientOf(engine().device());
    const plat::net::Room* room = client.room();
    if (!room) return;
    const std::string own = plat::kGameVersion;
    auto found = room->properties.find(RoomPropertyKeys::VersionKey);
    const std::string* version =
        found == room->properties.end() ? nullptr : found->second.asString();
    // The property exists but is not text, so there is no version to show and the message leaves
    // both out.
    if (found != room->properties.end() && !version) {
        // Overwrites a reason left from an earlier request, so OnDisconnected neither enters
        // offline mode nor reloads the scene.
        dsc_reason = DisconnectReason::other;
        client.disconnect();
        Feedback("Couldn't join. The server runs on a different version!", "MainScreen", 2.0f);
        return;
    }
    if (!version || *version != own) {
        dsc_reason = DisconnectReason::other;
        client.disconnect();
        // A missing version is shown as empty text. A present one comes from the room, so it is
        // passed through PlainText and cut before display.
        std::string theirs = version ? GameUtils::PlainText(*version, kShownRoomName) : "";
        Feedback("Couldn't join. The server runs on a different version!\n your game:" + own +
                     "\n server's game:" + theirs,
                 "MainScreen", 3.0f);
        return;
    }
    if (menuManager* menu = cachedMenu.get()) menu->setMenuActive("LoadingScreen");
    if (loadingText) {
        loadingText->text =
            "加载<color=\"red\"><size=120><size=90>地图<color=\"white\"> \n "
            "<color=#FFF700><size=120>" +
            GameUtils::PlainText(room->name, kShownRoomName);
    }
    startRoutine(LoadingProgressRoutine(engine().loadSceneAsync(kMapScene)));
}

// Runs one step per frame until the load is done. A null operation skips the loop and is handled
// like a failed load.
plat::Routine GameLauncher::LoadingProgressRoutine(plat::AsyncOperationPtr operation) {
    while (operation && !operation->isDone()) {
        // Progress is rounded to whole percent: 0.426 becomes 43 and shows as "43/100". The slider
        // receives 43 as well, so its range has to be 0 to 100.
        float percent = std::nearbyint(operation->progress() * 100.0f);
        if (loadingSlider) loadingSlider->setValue(percent);
        if (loadingPercent)
            loadingPercent->text = std::to_string(static_cast<int>(percent)) + "/100";
        co_await plat::NextFrame{};
    }
    if (loadingPercent) loadingPercent->text = "100/100";
    if (!operation || operation->failed()) {
        // The map could not be read: the player is not left behind a loading screen.
        plat::logError("couldn't load the map " + std::string(kMapScene));
        // The room was joined before the load began, so it has to be left before the player
        // returns to the main screen.
        clientOf(engine().device()).leaveRoom();
        Feedback("Couldn't load the map", "MainScreen", 2.0f);
    }
}

// ---- online and single-player ----

void GameLauncher::SetOnlineMode(bool online) {
    plat::net::Client& client = clientOf(engine().device());
    // Set before any disconnect below, because update checks this flag and would otherwise start
    // reconnecting while the switch is under way.
    OfflineMode::offline = !online;
    WorldsManager::online = online;
    if (online) {
        client.setOfflineMode(false);
        if (!client.isConnected()) {
            SetStatus(2);
            client.connect();
        }
        return;
    }
    if (client.offlineMode()) {
        SetStatus(1);  // already single-player
    } else if (!client.isConnected()) {
        client.setOfflineMode(true);
        SetStatus(1);
    } else {
        // Offline mode starts once the disconnect is through (the handler enters it).
        dsc_reason = DisconnectReason::offlineMode;
        client.disconnect();
    }
}

// ---- user name, hosting and joining ----

bool GameLauncher::UsernameMissing() const {
    // An unassigned field counts as a missing name, so the callers may use the field once this
    // returns false.
    return !usernameField || GameUtils::IsBlank(usernameField->text());
}

// Removes the spaces, so "Big Bob" becomes "BigBob", and puts the result in the field, the
// nickname and the preferences, where InitUsername finds it next time. A blank field changes
// nothing, so the stored name survives.
void GameLauncher::_updateUsername() {
    if (UsernameMissing()) return;
    const std::string& typed = usernameField->text();
    cleanUsername.clear();
    std::copy_if(typed.begin(), typed.end(), std::back_inserter(cleanUsername),
                 [](char c) { return c != ' '; });
    if (cleanUsername != typed) usernameField->setTextWithoutNotify(cleanUsername);
    clientOf(engine().device()).setNickname(cleanUsername);
    if (auto stored =
            engine().device().prefs().setString(PrefKeys::usernameKey, usernameField->text());
        !stored)
        plat::logWarning("couldn't store the user name: " + stored.error);
}

// The user name is saved before the server name is checked, so it is kept even when the server
// name turns out blank.
void GameLauncher::_createServer() {
    if (UsernameMissing()) {
        Feedback("Please choose an USERNAME", "MainScreen", 2.0f);
        return;
    }
    _updateUsername();
    if (!createServerField || GameUtils::IsBlank(createServerField->text())) {
        Feedback("please set a name for the server...", "HostScreen", 1.0f);
        return;
    }
    createServerWithName(createServerField->text());
}

void GameLauncher::createServerWithName(const std::string& name) {
    if (!clientOf(engine().device()).isConnectedAndReady()) return;
    // Checked again because this method is public and can be called without _createServer. After
    // that path the second update finds no spaces left to remove.
    if (UsernameMissing()) {
        Feedback("Please choose an USERNAME", "MainScreen", 2.0f);
        return;
    }
    _updateUsername();
    CreateRoom(name);
}

void GameLauncher::CreateRoom(const std::string& name) {
    plat::net::RoomOptions options;
    // These two keys are the ones named for the lobby. The pvp, commands and creative values are
    // set as room properties without being listed there.
    options.lobbyProperties = {RoomPropertyKeys::VersionKey, RoomPropertyKeys::TagsKey};
    plat::net::Properties& properties = options.customProperties;
    properties[RoomPropertyKeys::VersionKey] = plat::Value(std::string(plat::kGameVersion));
    const bool pvp = pvpToggle && pvpToggle->isOn();
    properties[RoomPropertyKeys::PvpKey] = plat::Value(pvp);

    if (ServerTagsManager* tags = ServerTagsManager::instance.get().get()) {
        // Exactly one of the two pvp tags goes out.
        tags->SetTag(4, pvp);
        tags->SetTag(5, !pvp);
        // Encoded after tags 4 and 5 are set, so the number includes them. No value is logged as
        // an error; -1 leaves the property out silently.
        std::optional<int> encoded = tags->SerializeCurrentTags();
        if (!encoded) {
            plat::logWarning("Error handling the tags");
        } else if (*encoded != -1) {
            properties[RoomPropertyKeys::TagsKey] = plat::Value(static_cast<int32_t>(*encoded));
        }
    } else {
        plat::logWarning("Error handling the tags");
    }
    properties[RoomPropertyKeys::CommandsKey] = plat::Value(MenuAdsManager::commands_server.get());
    properties[RoomPropertyKeys::CreativeKey] =
        plat::Value(MenuAdsManager::creativeModeMultiplayer.get());

    options.cleanupOnLeave = true;
    options.open = false;
    options.visible = !(privateServerToggle && privateServerToggle->isOn());
    // Clamped before narrowing to eight bits: 300 becomes 255, where a plain cast would give 44,
    // and 0 becomes 1.
    options.maxPlayers =
        static_cast<uint8_t>(std::clamp(maxPlayersHandler::maxPlayersSelected.get(), 1, 255));

    Feedback("creating server...", "MainScreen", 10.0f);
    // Set before the request, so that a disconnect or lobby join arriving afterwards is treated as
    // one during hosting.
    connect_state = ConnectState::hosting;
    clientOf(engine().device()).createRoom(name, options);

    // The 10-player grant serves this one request.
    if (maxPlayersHandler* picker = maxPlayersHandler::instance.get().get()) {
        picker->ResetHandler();
    } else {
        // Without a picker in the scene the grant and the selection are reset directly. Either way
        // this comes after maxPlayers was read, or the room would get the reset number.
        MenuAdsManager::_10players = false;
        maxPlayersHandler::maxPlayersSelected = 3;
    }
}

void GameLauncher::_joinServer() {
    if (UsernameMissing()) {
        Feedback("Please choose an USERNAME", "MainScreen", 2.0f);
        return;
    }
    _updateUsername();
    if (!joinServerField || GameUtils::IsBlank(joinServerField->text())) {
        Feedback("please set the name of the server...", "JoinScreen", 1.0f);
        return;
    }
    JoinRoomByName(joinServerField->text());
}

// Does nothing while the client is not ready or is in offline mode. The user name is not checked
// here; _joinServer does that before calling.
void GameLauncher::JoinRoomByName(const std::string& name) {
    plat::net::Client& client = clientOf(engine().device());
    if (!client.isConnectedAndReady() || client.offlineMode()) return;
    if (menuManager* menu = cachedMenu.get()) menu->displayFeedbackText("joining server...");
    client.joinRoom(name);
}

// ---- menu ----

void GameLauncher::Feedback(const std::string& text, const std::string& screen, float seconds) {
    // cachedMenu is filled in start, so the static instance serves calls made before that or after
    // the cached one is gone.
    menuManager* menu = cachedMenu.get();
    if (!menu) menu = menuManager::instance.get().get();
    if (!menu) return;
    menu->displayFeedbackText(text);
    menu->setMenuDelayed(screen, seconds);
}

// The codes as used here: 2 while connecting, 3 in the lobby, 1 after a handled disconnect or in
// single-player play.
void GameLauncher::SetStatus(int code) {
    menuManager* menu = cachedMenu.get();
    if (!menu) menu = menuManager::instance.get().get();
    if (menu) menu->setConnectionStatus(code);
}

PLAT_COMPONENT(GameLauncher) {
    type.field("usernameField", &GameLauncher::usernameField)
        .field("createServerField", &GameLauncher::createServerField)
        .field("joinServerField", &GameLauncher::joinServerField)
        .field("privateServerToggle", &GameLauncher::privateServerToggle)
        .field("pvpToggle", &GameLauncher::pvpToggle)
        .field("fixedRegion", &GameLauncher::fixedRegion)
        .field("serverSettings", &GameLauncher::serverSettings)
        .field("reconnectInterval", &GameLauncher::reconnectInterval)
        .field("loadingSlider", &GameLauncher::loadingSlider)
        .field("loadingText", &GameLauncher::loadingText)
        .field("loadingPercent", &GameLauncher::loadingPercent)
        .operation("_createServer", &GameLauncher::_createServer)
        .operation("_joinServer", &GameLauncher::_joinServer)
        .operation("SetOnlineMode", &GameLauncher::SetOnlineMode)
        .operation("_updateUsername", &GameLauncher::_updateUsername);
}
