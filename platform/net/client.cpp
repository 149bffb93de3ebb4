/*
 * Runs the game's side of a multiplayer session, over a link to the service or in an offline mode
 * that answers locally. Requests check the state and send a message; answers arrive in
 * deliverNetwork, which runs queued callbacks, then passes polled messages to handle, where the
 * state is updated before the game is told. session_ is raised when a link is opened, closed or
 * lost, so a loop over messages can tell that a callback ended its connection. Room traffic can be
 * held until the scene is loaded. views_ maps view ids to objects for spawning, remote calls and
 * sync.
 */
#include "platform/net/client.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/network_view.h"
#include "platform/net/rpc.h"
#include "platform/net/transform_sync.h"

namespace plat::net {

namespace {
// why must come in empty, because its emptiness is the result. A later failing test overwrites the
// text of an earlier one.
bool validOptions(const std::string& name, const RoomOptions& o, std::string& why) {
    if (name.empty() || !isValidText(name)) why = "the room name is empty or too long";
    if (o.customProperties.size() > limits::kProperties) why = "too many room properties";
    if (o.lobbyProperties.size() > limits::kLobbyKeys) why = "too many lobby-visible keys";
    return why.empty();
}
}  // namespace

// self_ is a shared cell that holds this pointer. The scene hook keeps a weak reference to the
// cell, so a hook that fires after the client is gone finds nothing to call.
Client::Client(Device& device) : device_(device), self_(std::make_shared<Client*>(this)) {
    device_.addSystem(this);
    std::weak_ptr<Client*> weak = self_;
    sceneHook_ = device_.engine().addSceneLoadedHook([weak](const std::string&) {
        if (auto self = weak.lock()) (*self)->sceneLoaded();
    });
}

Client::~Client() {
    // The hook goes first, so that no scene load reaches a client half torn down. The link is
    // flushed before it is closed, so messages already sent by the game still leave.
    device_.engine().removeSceneLoadedHook(sceneHook_);
    *self_ = nullptr;
    self_.reset();
    if (link_) link_->flush();
    link_.reset();
    device_.removeSystem(this);
}

// Takes ownership. connect reads connector_, so the new connector counts from the next connect on.
void Client::useConnector(std::unique_ptr<Connector> connector) {
    ownedConnector_ = std::move(connector);
    connector_ = ownedConnector_.get();
}

// A queued callback normally runs at the start of the next deliverNetwork, so a game call such as
// leaveRoom returns before the game hears of its outcome.
void Client::queue(std::function<void()> callback) {
    pending_.push_back(std::move(callback));
}

// Returns false without a link and in offline mode, which lets shared paths such as spawn and
// destroy call it without asking which mode is on.
bool Client::send(const UpMessage& message) {
    return link_ && !offline_ && link_->send(message);
}

// Calls and sync keep to the service's send budget here, so that what the service would
// refuse is refused at the send, where the game sees it. The rest (joining, leaving,
// properties) is rare and always goes; the service's budget has room for it.
bool Client::sendBudgeted(const UpMessage& message) {
    if (!link_ || offline_) return false;
    // The message is encoded before the budget is asked, because the budget is charged by its size
    // in bytes.
    return sendBudgeted(encode(message), !isUnreliable(message));
}

// Takes bytes that are already encoded, so a caller such as rpc can measure a message and send it
// without encoding it twice. A refused send takes nothing from the budget.
bool Client::sendBudgeted(Bytes bytes, bool reliable) {
    if (!link_ || offline_) return false;
    if (!budget_.take(bytes.size(), link_->now())) {
        // An unreliable message may get lost on the way in any case, so dropping one here is not
        // reported. A reliable one is expected to arrive, so its loss is logged.
        if (reliable) {
            logError("sending too fast: a message past " +
                     std::to_string(static_cast<long long>(limits::kMessagesPerSecond)) +
                     " a second, or past " +
                     std::to_string(static_cast<long long>(limits::kBytesPerSecond / 1024)) +
                     " kB a second, is not sent");
        }
        return false;
    }
    return link_->sendBytes(std::move(bytes), reliable);
}

// ---- connection ----

bool Client::connect(const ConnectionSettings& settings) {
    if (offline_ || state_ != ClientState::Disconnected) return false;
    settings_ = settings;
    return connect();
}

// Opens the link and sends the greeting; Welcome later moves the state to ConnectedToMaster. True
// means that an answer will follow, not that a connection exists: without a link the failure is
// queued as onDisconnected and the result is still true.
bool Client::connect() {
    DeviceScope scope(device_);
    if (offline_ || state_ != ClientState::Disconnected) return false;
    // Must be read while the state is still Disconnected. After that currentRegion would return
    // the region of the previous connection instead of the one in the settings.
    region_ = currentRegion();
    state_ = ClientState::Connecting;
    lastCause_ = DisconnectCause::None;
    lastMessage_.clear();
    ++session_;
    std::string error = "no multiplayer service is configured";
    if (connector_) link_ = connector_->open(region_, error);
    // A new connection starts with a full budget, whatever the last one had used up.
    budget_ = freshBudget();
    if (!link_) {
        logWarning("cannot connect to the multiplayer service: " + error);
        lastMessage_ = error;
        state_ = ClientState::Disconnected;
        queue([this] {
            lastCause_ = DisconnectCause::CannotConnect;
            onDisconnected(DisconnectCause::CannotConnect);
        });
        return true;
    }
    send(up::Hello{kProtocolVersion, settings_.appId, settings_.gameVersion, region_, nickname_});
    return true;
}

// Offline there is no link to close, so that branch just resets the state and queues the
// callbacks. Online the link is flushed and closed and connectionLost does the rest. In both cases
// a player in a room hears onLeftRoom before onDisconnected.
void Client::disconnect() {
    DeviceScope scope(device_);
    if (offline_) {
        bool wasInRoom = room_.has_value();
        clearRoom();
        offline_ = false;
        state_ = ClientState::Disconnected;
        if (wasInRoom) queue([this] { onLeftRoom(); });
        queue([this] { onDisconnected(DisconnectCause::ClientRequest); });
        return;
    }
    if (state_ == ClientState::Disconnected) return;
    if (link_) link_->flush();  // what the game sent just before leaving still goes out
    link_.reset();
    // When this call comes from a callback inside deliverNetwork, the raised number makes that
    // loop drop the messages it has not handled yet.
    ++session_;
    connectionLost(DisconnectCause::ClientRequest);
}

void Client::connectionLost(DisconnectCause cause) {
    // Read before clearRoom, which resets room_.
    bool wasInRoom = room_.has_value();
    clearRoom();
    link_.reset();
    state_ = ClientState::Disconnected;
    inLobby_ = false;
    lastCause_ = cause;
    if (wasInRoom) queue([this] { onLeftRoom(); });
    queue([this, cause] { onDisconnected(cause); });
}

bool Client::isConnected() const {
    return offline_ || state_ != ClientState::Disconnected;
}

bool Client::isConnectedAndReady() const {
    // Stays false until Welcome arrives, unlike isConnected. Joining, being in and leaving a room
    // count as ready.
    return offline_ || (state_ != ClientState::Disconnected && state_ != ClientState::Connecting);
}

// During a connection this is the region in use, which Welcome may have replaced. Otherwise it is
// the one the next connect will ask for, with fixedRegion going before region: a fixedRegion of
// "eu" and a region of "us" give "eu".
std::string Client::currentRegion() const {
    if (state_ != ClientState::Disconnected && !region_.empty()) return region_;
    return settings_.fixedRegion.empty() ? settings_.region : settings_.fixedRegion;
}

int Client::ping() const {
    return (link_ && !offline_) ? link_->pingMs() : 0;
}

// Going offline poses as a finished connection, so the game gets onConnectedToMaster and can
// create rooms as usual. It is refused during a real connection. Going back leaves the room, if
// there is one, but raises no onDisconnected, unlike disconnect.
void Client::setOfflineMode(bool offline) {
    DeviceScope scope(device_);
    if (offline == offline_) return;
    if (offline) {
        if (state_ != ClientState::Disconnected) {
            logError("offline mode cannot start while connected to the multiplayer service");
            return;
        }
        offline_ = true;
        state_ = ClientState::ConnectedToMaster;
        queue([this] { onConnectedToMaster(); });
        return;
    }
    bool wasInRoom = room_.has_value();
    clearRoom();
    offline_ = false;
    state_ = ClientState::Disconnected;
    if (wasInRoom) queue([this] { onLeftRoom(); });
}

// ---- lobby ----

bool Client::joinLobby() {
    DeviceScope scope(device_);
    if (offline_ || state_ != ClientState::ConnectedToMaster) {
        logWarning("the lobby can only be joined while connected and not in a room");
        return false;
    }
    // True means the request went out; inLobby_ changes when LobbyJoined comes back.
    send(up::JoinLobby{});
    return true;
}

bool Client::leaveLobby() {
    DeviceScope scope(device_);
    if (!inLobby_) return false;
    send(up::LeaveLobby{});
    return true;
}

// ---- rooms ----

bool Client::createRoom(const std::string& name, const RoomOptions& options) {
    DeviceScope scope(device_);
    std::string why;
    if (!validOptions(name, options, why)) {
        logError("cannot create the room: " + why);
        return false;
    }
    if (state_ != ClientState::ConnectedToMaster) {
        logError("cannot create a room: not connected, or already in a room");
        return false;
    }
    // Offline the room is made on the spot with this player as actor 1 and master. Both callbacks
    // are queued, created before joined, which is the order handle raises them in online.
    if (offline_) {
        Room room;
        room.name = name;
        room.maxPlayers = options.maxPlayers;
        room.open = options.open;
        room.visible = options.visible;
        room.cleanupOnLeave = options.cleanupOnLeave;
        room.properties = options.customProperties;
        // A null value means that the property is absent, the same rule by which setRoomProperties
        // erases a key.
        std::erase_if(room.properties,
                      [](const auto& kv) { return kv.second.kind() == Value::Kind::Null; });
        room.lobbyProperties = options.lobbyProperties;
        enterRoom(std::move(room), 1, 1, {Player{1, nickname_}});
        queue([this] { onCreatedRoom(); });
        queue([this] { onJoinedRoom(); });
        return true;
    }
    // Set at the send, so a second create or join is refused until the answer arrives.
    // CreateFailed or JoinFailed sets the state back.
    state_ = ClientState::JoiningRoom;
    send(up::CreateRoom{name, options});
    return true;
}

bool Client::joinRoom(const std::string& name) {
    DeviceScope scope(device_);
    // No other rooms exist offline, so joining makes a room of that name with default options.
    if (offline_) return createRoom(name, RoomOptions{});
    if (name.empty() || !isValidText(name)) {
        logError("cannot join a room without a valid name");
        return false;
    }
    if (state_ != ClientState::ConnectedToMaster) {
        logError("cannot join a room: not connected, or already in a room");
        return false;
    }
    state_ = ClientState::JoiningRoom;
    send(up::JoinRoom{name});
    return true;
}

bool Client::leaveRoom() {
    DeviceScope scope(device_);
    if (!inRoom()) return false;
    if (offline_) {
        clearRoom();
        state_ = ClientState::ConnectedToMaster;
        queue([this] { onLeftRoom(); });
        queue([this] { onConnectedToMaster(); });
        return true;
    }
    // room_ stays filled until the service answers with Left; handle clears it then.
    state_ = ClientState::LeavingRoom;
    send(up::LeaveRoom{});
    return true;
}

// Master only. Online nothing changes here at once: the room's copy is updated when
// PropertiesChanged comes back. Offline the change is applied directly, a null value erasing its
// key, and the callback is queued with the changes as given.
bool Client::setRoomProperties(const Properties& changed) {
    DeviceScope scope(device_);
    if (!inRoom()) return false;
    if (!isMasterClient()) {
        logWarning("only the master client may change room properties");
        return false;
    }
    if (changed.size() > limits::kProperties) {
        logError("too many room properties in one change");
        return false;
    }
    if (offline_) {
        for (auto& [k, v] : changed) {
            if (v.kind() == Value::Kind::Null) {
                room_->properties.erase(k);
            } else {
                room_->properties[k] = v;
            }
        }
        queue([this, changed] { onRoomPropertiesUpdate(changed); });
        return true;
    }
    send(up::SetProperties{changed});
    return true;
}

bool Client::setRoomOpen(bool open) {
    if (!inRoom() || !isMasterClient()) return false;
    if (offline_) room_->open = open;
    // The message carries both flags, so the current visibility goes along unchanged. Offline the
    // send does nothing, and the line above has already made the change.
    send(up::SetRoomFlags{open, room_->visible});
    return true;
}

bool Client::setRoomVisible(bool visible) {
    if (!inRoom() || !isMasterClient()) return false;
    if (offline_) room_->visible = visible;
    send(up::SetRoomFlags{room_->open, visible});
    return true;
}

bool Client::closeConnection(int actor) {
    DeviceScope scope(device_);
    if (!inRoom() || !isMasterClient() || offline_) return false;
    if (!closeAllowed_) {
        logWarning("closing another player's connection is not enabled");
        return false;
    }
    // The target must be another player known to be in this room.
    if (actor == localActor_ || !players_.count(actor)) return false;
    send(up::CloseConnection{actor});
    return true;
}

// Replaces whatever was known of a room with the given one, for an offline room as well as for a
// Joined message. The caller raises the callbacks afterwards, so the game finds the room in place.
void Client::enterRoom(Room room, int actor, int master, const std::vector<Player>& players) {
    room_ = std::move(room);
    localActor_ = actor;
    master_ = master;
    players_.clear();
    for (auto& p : players)
        players_[p.actor] = p.nickname;
    // Counted from the player list, whatever number the room came with.
    room_->playerCount = static_cast<int>(players_.size());
    state_ = ClientState::InRoom;
    inLobby_ = false;
    // When this client follows the host's scene, room messages wait in held_ until that scene is
    // loaded, as the objects they name may not exist before.
    holding_ = followHostScene_;
    releaseDue_ = false;
    held_.clear();
    // Serials are numbered per room; spawn combines them with the actor number to form view ids.
    nextViewSerial_ = 1;
}

// Forgets the room and what belongs to it, and does no harm when there is none. The callers raise
// onLeftRoom themselves, so they must look at room_ beforehand.
void Client::clearRoom() {
    if (room_) {
        // The room's networked objects go with it.
        for (auto& [id, ref] : views_) {
            // Objects spawned over the network are destroyed, while views that belong to the scene
            // are left alone.
            if (NetworkView* v = ref.get(); v && v->instantiated_) {
                device_.engine().destroy(&v->gameObject());
            }
        }
    }
    std::erase_if(views_, [](const auto& entry) { return !entry.second; });
    room_.reset();
    // Forgets a RoomCreated whose join never came, so that the next join is not reported as a
    // creation.
    createdPending_ = false;
    players_.clear();
    localActor_ = 0;
    master_ = 0;
    holding_ = false;
    releaseDue_ = false;
    held_.clear();
}

// ---- players ----

bool Client::setNickname(const std::string& nickname) {
    DeviceScope scope(device_);
    // The others know this player by the nickname it joined with, and its calls carry it.
    if (!offline_ && (state_ == ClientState::JoiningRoom || state_ == ClientState::InRoom ||
                      state_ == ClientState::LeavingRoom)) {
        logError("the nickname cannot change inside a room");
        return false;
    }
    nickname_ = nickname;
    // Just an offline room gets this far, and no NicknameChanged message will come for it, so the
    // player's own entry is updated here.
    if (room_ && localActor_) players_[localActor_] = nickname;
    // While connecting it follows the handshake, which carried the old name.
    if (state_ != ClientState::Disconnected) send(up::SetNickname{nickname});
    return true;
}

int Client::masterActor() const {
    return inRoom() ? master_ : 0;
}
bool Client::isMasterClient() const {
    // Without the room test the zeros that clearRoom leaves in both ids would compare as equal.
    return inRoom() && master_ == localActor_;
}

std::optional<Player> Client::player(int actor) const {
    if (!inRoom()) return std::nullopt;
    auto it = players_.find(actor);
    if (it == players_.end()) return std::nullopt;
    return Player{actor, it->second, actor == localActor_, actor == master_};
}

std::optional<Player> Client::localPlayer() const {
    return player(localActor_);
}
std::optional<Player> Client::masterClient() const {
    return player(master_);
}

std::vector<Player> Client::players() const {
    std::vector<Player> out;
    if (!inRoom()) return out;
    for (auto& [actor, name] : players_) {
        out.push_back(Player{actor, name, actor == localActor_, actor == master_});
    }
    return out;
}

// ---- frame ----

void Client::deliverNetwork() {
    // Delivers one frame's worth of news in a fixed order: queued callbacks, held room messages,
    // newly polled messages, and last the loss of the link.
    std::vector<std::function<void()>> callbacks;
    // Swapped out before running, so a callback that queues another does not change the list being
    // walked; the new one waits for the next delivery.
    callbacks.swap(pending_);
    for (auto& cb : callbacks)
        cb();
    // Comes before the poll, so older held messages are handled ahead of newer ones.
    if (releaseDue_) releaseHeld();
    if (!link_) return;
    std::vector<DownMessage> incoming;
    link_->poll(incoming);
    uint64_t session = session_;
    for (auto& m : incoming) {
        if (session_ != session) return;  // a callback disconnected: the rest is stale
        handle(m);
    }
    // Looked at after the messages, because a Disconnected among them has stored the reason in
    // pendingCause_. The service's reason goes first, then the link's own, and Timeout stands in
    // when neither gives one.
    if (session_ == session && link_ && link_->closed()) {
        DisconnectCause cause =
            pendingCause_ != DisconnectCause::None ? pendingCause_ : link_->closeCause();
        if (cause == DisconnectCause::None) cause = DisconnectCause::Timeout;
        pendingCause_ = DisconnectCause::None;
        ++session_;
        connectionLost(cause);
        // connectionLost has just queued its callbacks. They run now, together with anything
        // queued earlier in this delivery, so the game learns of the loss in the same frame.
        auto callbacks2 = std::move(pending_);
        pending_.clear();
        for (auto& cb : callbacks2)
            cb();
    }
    // Callbacks queued by the handlers above (offline answers) wait for the next delivery.
}

void Client::flushNetwork() {
    if (link_) link_->flush();
}

void Client::sceneLoaded() {
    // Registers the new scene's views first, so that messages released later can find them.
    rescanSceneViews();
    // The map's components must have started before the room's traffic reaches them: what
    // was held goes out in the next delivery, after their start step.
    if (holding_) releaseDue_ = true;
}

void Client::releaseHeld() {
    releaseDue_ = false;
    if (!holding_) return;
    // The starts run while holding_ is still set. After that it must be cleared, or handle would
    // put the messages straight back into held_.
    device_.engine().runStarts();
    holding_ = false;
    std::vector<DownMessage> held;
    held.swap(held_);
    uint64_t session = session_;
    for (auto& m : held) {
        // A callback may disconnect or bring the client into another room; the rest of the old
        // messages then no longer apply.
        if (session_ != session || holding_) break;
        handle(m);
    }
}

// Applies one message to the client's state and tells the game about it. A callback may
// disconnect, so code that goes on after one has to compare session_ with the number taken here.
void Client::handle(DownMessage& message) {
    uint64_t session = session_;
    if (holding_ && isRoomTraffic(message)) {
        held_.push_back(std::move(message));
        return;
    }
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, down::Welcome>) {
                // A Welcome in any other state is ignored, so it cannot throw the client out of a
                // room.
                if (state_ != ClientState::Connecting) return;
                region_ = m.region;
                state_ = ClientState::ConnectedToMaster;
                onConnectedToMaster();
            } else if constexpr (std::is_same_v<M, down::Disconnected>) {
                // Records the reason and nothing more; deliverNetwork ends the connection once the
                // link reports itself closed.
                pendingCause_ = m.cause;
                lastMessage_ = m.message;
                logWarning("the multiplayer service ended the connection: " + m.message);
            } else if constexpr (std::is_same_v<M, down::LobbyJoined>) {
                inLobby_ = true;
                onJoinedLobby();
            } else if constexpr (std::is_same_v<M, down::LobbyLeft>) {
                inLobby_ = false;
                onLeftLobby();
            } else if constexpr (std::is_same_v<M, down::RoomList>) {
                // A long list comes in pages; the game sees it whole.
                for (auto& r : m.rooms)
                    roomPages_.push_back(std::move(r));
                // Pages of 50, 50 and 20 rooms reach the game as one list of 120. The pages are
                // emptied even if the lobby was left meanwhile, so they do not leak into the next
                // list.
                if (!m.last) return;
                std::vector<RoomInfo> rooms;
                rooms.swap(roomPages_);
                if (inLobby_) onRoomListUpdate(rooms);
            } else if constexpr (std::is_same_v<M, down::Refused>) {
                logWarning("the multiplayer service refused a request: " + m.message);
                onRequestRefused(m.code, m.message);
            } else if constexpr (std::is_same_v<M, down::RoomCreated>) {
                // Raised with the room in place, once its join arrives (next message).
                createdPending_ = true;
            } else if constexpr (std::is_same_v<M, down::CreateFailed>) {
                // Goes back only from JoiningRoom, so a late failure does not overwrite another
                // state.
                if (state_ == ClientState::JoiningRoom) state_ = ClientState::ConnectedToMaster;
                onCreateRoomFailed(m.code, m.message);
            } else if constexpr (std::is_same_v<M, down::JoinFailed>) {
                if (state_ == ClientState::JoiningRoom) state_ = ClientState::ConnectedToMaster;
                onJoinRoomFailed(m.code, m.message);
            } else if constexpr (std::is_same_v<M, down::Joined>) {
                enterRoom(std::move(m.room), m.actor, m.master, m.players);
                if (createdPending_) {
                    createdPending_ = false;
                    onCreatedRoom();
                    // onCreatedRoom may have disconnected, and then there is no room left to
                    // report as joined.
                    if (session_ != session) return;
                }
                onJoinedRoom();
            } else if constexpr (std::is_same_v<M, down::Left>) {
                clearRoom();
                state_ = ClientState::ConnectedToMaster;
                onLeftRoom();
                onConnectedToMaster();
            } else if constexpr (std::is_same_v<M, down::PlayerEntered>) {
                if (!room_) return;
                players_[m.actor] = m.nickname;
                room_->playerCount = static_cast<int>(players_.size());
                if (auto p = player(m.actor)) onPlayerEnteredRoom(*p);
            } else if constexpr (std::is_same_v<M, down::PlayerLeft>) {
                // Copied before the erase, so the callback still gets the name of the player who
                // left.
                auto p = player(m.actor);
                if (!p) return;
                players_.erase(m.actor);
                room_->playerCount = static_cast<int>(players_.size());
                onPlayerLeftRoom(*p);
            } else if constexpr (std::is_same_v<M, down::MasterSwitched>) {
                if (!room_ || !players_.count(m.actor)) return;
                master_ = m.actor;
                onMasterClientSwitched(*player(m.actor));
            } else if constexpr (std::is_same_v<M, down::NicknameChanged>) {
                if (room_ && players_.count(m.actor)) players_[m.actor] = m.nickname;
            } else if constexpr (std::is_same_v<M, down::PropertiesChanged>) {
                if (!room_) return;
                for (auto& [k, v] : m.changed) {
                    if (v.kind() == Value::Kind::Null) {
                        room_->properties.erase(k);
                    } else {
                        room_->properties[k] = v;
                    }
                }
                onRoomPropertiesUpdate(m.changed);
            } else if constexpr (std::is_same_v<M, down::FlagsChanged>) {
                if (!room_) return;
                room_->open = m.open;
                room_->visible = m.visible;
            } else if constexpr (std::is_same_v<M, down::Spawned>) {
                if (!inRoom()) return;
                // A view id names one object, so a repeated announcement must not make a second
                // one.
                if (findView(m.viewId)) {
                    logWarning("a second instantiation of view " + std::to_string(m.viewId) +
                               " dropped");
                    return;
                }
                // The creator is derived from the view id, and the false marks the object as
                // someone else's, so spawn keeps the given id and announces nothing.
                spawn(m.prefab, m.position, m.rotation, m.viewId, viewCreator(m.viewId),
                      m.roomObject, m.viewCount, false);
            } else if constexpr (std::is_same_v<M, down::Destroyed>) {
                if (NetworkView* v = findView(m.viewId)) {
                    device_.engine().destroy(&v->gameObject());
                    // Erased at once, so later messages for this id do not reach an object that is
                    // on its way out.
                    views_.erase(m.viewId);
                }
            } else if constexpr (std::is_same_v<M, down::Rpc>) {
                if (!inRoom()) return;
                NetworkView* v = findView(m.viewId);
                if (!v) {
                    logWarning("remote call '" + m.method + "' for unknown view " +
                               std::to_string(m.viewId) + " dropped");
                    return;
                }
                dispatch(*v, m.method, m.args,
                         RpcInfo{m.sender, m.senderNickname, m.senderIsMaster, false});
            } else if constexpr (std::is_same_v<M, down::Sync>) {
                NetworkView* v = findView(m.viewId);
                // The owner moves its own view; a pose from the room would work against it.
                if (!v || v->isMine()) return;
                if (auto* s = v->gameObject().getComponent<TransformSync>()) s->receive(m);
            }
        },
        message);
}

// ---- views ----

void Client::registerView(NetworkView& view) {
    // An id of 0 means the view has none yet. The first live view keeps a contested id, while an
    // entry whose object is gone is taken over.
    ViewId id = view.viewId();
    if (!id) return;
    auto& slot = views_[id];
    if (slot.get() && slot.get() != &view) {
        logError("two network views share the id " + std::to_string(id) + " (" +
                 slot->gameObject().name() + ", " + view.gameObject().name() + ")");
        return;
    }
    slot = Ref<NetworkView>(&view);
}

void Client::rescanSceneViews() {
    for (NetworkView* v : device_.engine().findObjectsOfType<NetworkView>(true)) {
        if (v->isSceneView()) registerView(*v);
    }
}

// Looks the id up and erases an entry whose object is gone or about to go. A missing scene view
// gets one rescan and a second lookup; for other ids, or after the second miss, the answer is
// null.
NetworkView* Client::findView(ViewId id) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = views_.find(id);
        if (it != views_.end()) {
            if (NetworkView* v = it->second.get(); v && !v->destroyPending()) return v;
            views_.erase(it);
        }
        // Scene views on objects that never woke (inactive) are found by a scan.
        if (attempt == 0 && isSceneViewId(id)) {
            rescanSceneViews();
        } else {
            break;
        }
    }
    return nullptr;
}

bool Client::isMine(const NetworkView& view) const {
    if (offline_) return true;
    if (!inRoom()) return false;
    // An owner of 0 means the view goes with the master. With master 2 such a view belongs to
    // client 2, and after a switch to master 3 it belongs to client 3 without any change to the
    // view.
    int owner = view.owner_ ? view.owner_ : master_;
    return owner == localActor_;
}

// Makes a networked object for this client (local) or for a room message. For a local one firstId
// is ignored and new ids are drawn; otherwise the given id is used. expectedViews is the creator's
// view count, with 0 for no comparison. Returns null for an unknown prefab or an unusable number
// of views.
GameObject* Client::spawn(const std::string& prefab, const glm::vec3& position,
                          const glm::quat& given, ViewId firstId, int creator, bool roomObject,
                          size_t expectedViews, bool local) {
    Engine& engine = device_.engine();
    if (!engine.hasPrefab(prefab)) {
        logError("network instantiation of the unknown prefab '" + prefab + "'");
        return nullptr;
    }
    // The wire refuses a rotation of no length, so the room would never see this object while
    // its creator does: both take no rotation instead.
    glm::quat rotation = given;
    float length = glm::dot(given, given);
    // The dot product is the squared length, so 1e-6 stands for a length of 0.001. The finite test
    // catches NaN and infinity.
    if (local && !(std::isfinite(length) && length >= 1e-6f)) {
        logWarning("network instantiation of '" + prefab +
                   "' with a rotation of no length: made without rotation");
        rotation = glm::quat(1, 0, 0, 0);
    }
    // Everything here is this call's own: an instantiation made inside one of the object's
    // awakes (a body making its held item) takes its own ids and sends its own announcement.
    size_t count = 0;
    auto setUp = [&](GameObject& root) {
        auto views = root.getComponentsInChildren<NetworkView>(true);
        count = views.size();
        // Leaves the views without ids and unannounced; the code after the instantiation sees the
        // same count and removes the object.
        if (count == 0 || count > limits::kViewsPerObject) return;
        if (local) {
            // Each actor has its own block of ids, so clients can number their objects without
            // asking anyone. Actor 3 at serial 5 with two views gets 3 * kActorViewBlock + 5 and
            // the id after it, and the next serial is 7.
            firstId = static_cast<ViewId>(creator) * kActorViewBlock + nextViewSerial_;
            nextViewSerial_ += static_cast<int64_t>(count);
        }
        for (size_t i = 0; i < views.size(); ++i) {
            NetworkView& v = *views[i];
            // Ids follow the order in which the views are found, so the prefab must list its views
            // in the same order on each client.
            v.viewId_ = firstId + static_cast<ViewId>(i);
            v.creator_ = creator;
            v.owner_ = roomObject ? 0 : creator;
            v.instantiated_ = true;
            v.roomObject_ = roomObject;
            v.prefab_ = prefab;
            registerView(v);
        }
        // Announced before it wakes, so that what its awake sends reaches the room after it.
        if (local) {
            send(up::Instantiate{firstId, static_cast<uint8_t>(count), prefab, position, rotation,
                                 roomObject});
        }
    };
    GameObject* object = engine.instantiate(prefab, position, rotation, nullptr, setUp);
    if (object && (count == 0 || count > limits::kViewsPerObject)) {
        logError("the prefab '" + prefab + "' needs one to " +
                 std::to_string(limits::kViewsPerObject) +
                 " network views to be instantiated over the network");
        engine.destroyImmediate(object);
        return nullptr;
    }
    // A differing count is reported but the object stays, since the views both sides have may
    // still work.
    if (object && expectedViews && count != expectedViews) {
        logWarning("the prefab '" + prefab + "' has " + std::to_string(count) +
                   " network views here and " + std::to_string(expectedViews) + " on its creator");
    }
    return object;
}

bool Client::instantiateChecked(const std::string& prefab, bool roomObject) {
    if (!offline_ && !inRoom()) {
        logError("network instantiation of '" + prefab + "' outside a room");
        return false;
    }
    // isMasterClient needs a room, so a room object is refused outside one even offline, where an
    // ordinary object is allowed.
    if (roomObject && !isMasterClient()) {
        logError("only the master client may create the room object '" + prefab + "'");
        return false;
    }
    return true;
}

GameObject* Client::instantiate(const std::string& prefab, const glm::vec3& position,
                                const glm::quat& rotation) {
    DeviceScope scope(device_);
    if (!instantiateChecked(prefab, false)) return nullptr;
    // Offline without a room localActor_ is 0, so the object is made as actor 1, the number an
    // offline room would give this player.
    int actor = offline_ && !room_ ? 1 : localActor_;
    return spawn(prefab, position, rotation, 0, actor, false, 0, true);
}

GameObject* Client::instantiateRoomObject(const std::string& prefab, const glm::vec3& position,
                                          const glm::quat& rotation) {
    DeviceScope scope(device_);
    if (!instantiateChecked(prefab, true)) return nullptr;
    return spawn(prefab, position, rotation, 0, localActor_, true, 0, true);
}

bool Client::destroy(GameObject* object) {
    DeviceScope scope(device_);
    if (!object) return false;
    NetworkView* view = object->getComponent<NetworkView>();
    if (!view || !view->viewId()) {
        logError("network destroy of '" + object->name() + "', which has no network view");
        return false;
    }
    bool allowed = offline_ || (inRoom() && (view->isMine() || isMasterClient()));
    // Replaces the rule above: a room object may be destroyed by the master, and being its current
    // owner is not enough.
    if (view->isRoomObject() && !offline_) allowed = isMasterClient();
    if (!allowed) {
        logError("network destroy of '" + object->name() + "' refused: it is not this client's");
        return false;
    }
    // Read before the destroy, since the view goes with its object.
    ViewId id = view->viewId();
    device_.engine().destroy(object);
    views_.erase(id);
    send(up::Destroy{id});
    return true;
}

// ---- remote calls ----

const std::vector<const RpcHandler*>& Client::handlersOf(const Component& c) {
    // Builds the list of handlers for a component's type once and caches it. The entries point
    // into the registry's tables, so the cache is emptied when the device has another registry. A
    // type the registry does not know gets an empty list, which is cached too.
    const Registry* registry = &device_.registry();
    if (registry != cachedRegistry_) {
        handlerCache_.clear();
        cachedRegistry_ = registry;
    }
    std::type_index key(typeid(c));
    auto cached = handlerCache_.find(key);
    if (cached != handlerCache_.end()) return cached->second;
    std::vector<const RpcHandler*>& out = handlerCache_[key];
    const ComponentType* type = registry->component(key);
    std::vector<const ComponentType*> todo;
    if (type) todo.push_back(type);
    // The type's own handlers first; a base's of the same name and signature is shadowed.
    for (size_t i = 0; i < todo.size(); ++i) {
        if (const RpcTable* table = todo[i]->extension<RpcTable>()) {
            for (const RpcHandler& h : table->handlers()) {
                bool shadowed = std::any_of(out.begin(), out.end(), [&](const RpcHandler* o) {
                    return o->name == h.name && o->sameSignatureAs(h);
                });
                if (!shadowed) out.push_back(&h);
            }
        }
        for (const ComponentType* base : todo[i]->bases) {
            // A base reached along two paths is visited once.
            if (std::find(todo.begin(), todo.end(), base) == todo.end()) todo.push_back(base);
        }
    }
    return out;
}

// Tells whether the object's components could take the call: Matches when a handler accepts the
// arguments, Mismatch when the name exists but no handler of that name accepts them, Unknown when
// the name is not found at all.
Client::LocalMatch Client::matchLocal(NetworkView& view, const std::string& method,
                                      const ValueArray& args) {
    LocalMatch result = LocalMatch::Unknown;
    for (auto& owned : view.gameObject().components()) {
        for (const RpcHandler* h : handlersOf(*owned)) {
            if (h->name != method) continue;
            if (h->accepts(args)) return LocalMatch::Matches;
            result = LocalMatch::Mismatch;
        }
    }
    return result;
}

// Checks the call, sends it if others need it, then runs it here if the target includes this
// client. For All it is sent and run here. For Host the master just runs it, and another client
// just sends it.
bool Client::rpc(NetworkView& view, const std::string& method, RpcTarget target, ValueArray args) {
    DeviceScope scope(device_);
    ViewId id = view.viewId();
    if (!id) {
        logError("remote call '" + method + "' on '" + view.gameObject().name() +
                 "', whose view has no id");
        return false;
    }
    if (!offline_ && !inRoom()) {
        logError("remote call '" + method + "' outside a room: not sent");
        return false;
    }
    // Just a mismatch stops the call. An unknown name may still be sent, and dispatch warns about
    // it wherever it is run and not found.
    if (matchLocal(view, method, args) == LocalMatch::Mismatch) {
        logError("remote call '" + method + "' with arguments " + argumentsText(args) +
                 " matches no handler of '" + view.gameObject().name() + "': not sent");
        return false;
    }
    bool master = isMasterClient() || offline_;
    bool runHere = target == RpcTarget::All || target == RpcTarget::AllBuffered ||
                   (target == RpcTarget::Host && master);
    // Sent before the local run, so the others get the arguments as they were at the send.
    if (!offline_ && !(target == RpcTarget::Host && master)) {
        // Encoded once; the arguments are lent to the message and taken back for the local run.
        UpMessage call(up::Rpc{id, method, target, std::move(args)});
        Bytes bytes = encode(call);
        // The encoding is done, so the arguments can be moved back; dispatch below needs them when
        // the call also runs here.
        args = std::move(std::get<up::Rpc>(call).args);
        // What the receivers get carries the sender's stamp: that form must fit.
        size_t delivered = deliveredRpcSize(bytes.size(), target, localActor_, nickname_, master);
        if (delivered > limits::kMessageBytes) {
            logError("remote call '" + method + "' of " + std::to_string(delivered) +
                     " bytes is over the message limit: not sent");
            return false;
        }
        // A call that could not be sent is not run here either, so this client does not act on
        // something the others never hear of.
        if (!sendBudgeted(std::move(bytes), true)) return false;
    }
    if (runHere) {
        int actor = offline_ && !room_ ? 1 : localActor_;
        dispatch(view, method, args, RpcInfo{actor, nickname_, master, true});
    }
    return true;
}

void Client::dispatch(NetworkView& view, const std::string& method, const ValueArray& args,
                      const RpcInfo& info) {
    // The component list is copied as references, since a handler may add or destroy components
    // while the call is being handed out.
    std::vector<Ref<Component>> components;
    for (auto& c : view.gameObject().components())
        components.emplace_back(c.get());
    bool named = false, matched = false;
    for (auto& ref : components) {
        Component* c = ref.get();
        if (!c || c->destroyPending()) continue;
        for (const RpcHandler* handler : handlersOf(*c)) {
            const RpcHandler& h = *handler;
            if (h.name != method) continue;
            named = true;
            if (!h.accepts(args)) continue;
            matched = true;
            // The sender rules guard against calls from other clients; a local run skips them.
            if (!info.local) {
                bool allowed = true;
                switch (h.rule.kind) {
                    case RpcRule::Kind::Anyone:
                        break;
                    case RpcRule::Kind::Master:
                        allowed = info.senderIsMaster;
                        break;
                    case RpcRule::Kind::Owner:
                        allowed = info.senderActor == view.ownerActor();
                        break;
                    case RpcRule::Kind::Custom:
                        device_.guarded(c, "rpc check", [&] {
                            // Refused until the check has given its answer, so a check that is cut
                            // short counts as a refusal.
                            allowed = false;
                            allowed = h.rule.check(*c, args, info);
                        });
                        break;
                }
                if (!allowed) {
                    logWarning("remote call '" + method + "' from actor " +
                               std::to_string(info.senderActor) + " refused by " + c->describe() +
                               ": the sender may not send it");
                    // Refuses for this handler only; another handler or component may still take
                    // the call.
                    continue;
                }
            }
            device_.guarded(c, method.c_str(), [&] { h.invoke(*c, args, info); });
            // The handler may have destroyed its own component, whose other handlers must then not
            // be invoked. The loop goes on with the next component.
            if (!ref) break;
        }
    }
    // Distinguishes a name nobody handles from a name whose handlers do not take these arguments.
    // A call refused by a rule counts as matched and has had its own warning.
    if (!named) {
        logWarning("remote call '" + method + "' on '" + view.gameObject().name() +
                   "': no component handles it; dropped");
    } else if (!matched) {
        logWarning("remote call '" + method + "' on '" + view.gameObject().name() +
                   "' with arguments " + argumentsText(args) + " matches no handler; dropped");
    }
}

void Client::sendSync(NetworkView& view, up::Sync pose) {
    // Offline or outside a room there is nobody to send a pose to, and a view without an id could
    // not be found by the receivers.
    if (offline_ || !inRoom() || !view.viewId()) return;
    pose.viewId = view.viewId();
    sendBudgeted(pose);
}

}  // namespace plat::net
