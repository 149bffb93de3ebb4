#include "platform/net/service.h"

#include <algorithm>

namespace plat::net {

struct Service::Connection {
    bool greeted = false;
    std::string region;
    std::string nickname;
    bool inLobby = false;
    std::string roomKey;  // empty: not in a room
    int actor = 0;
};

struct Service::RoomState {
    struct Object {
        uint8_t viewCount = 1;
        std::string prefab;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        int creator = 0;
        bool roomObject = false;
        uint64_t sequence = 0;
    };
    struct Buffered {
        uint64_t sequence = 0;
        RpcTarget target = RpcTarget::AllBuffered;
        down::Rpc call;
    };

    std::string region;
    std::string name;
    RoomOptions options;  // custom properties live in `properties`
    Properties properties;
    std::map<int, ConnectionId> actors;
    int master = 0;
    int nextActor = 1;
    std::map<ViewId, Object> objects;  // by first view id
    std::set<ViewId> destroyedSceneViews;
    // The newest sync of each view, for late joiners: scene views apart, since any id below
    // 2^32 names one and only a bound keeps the master from filling the room with them.
    struct KeptSync {
        int sender = 0;  // sequences are the sender's own: a new owner's replace the old
        down::Sync sync;
    };
    std::map<ViewId, KeptSync> lastSceneSync;
    std::map<ViewId, KeptSync> lastSync;
    std::vector<Buffered> buffered;
    // What each player holds of the room's shares, so that no player can fill them.
    std::map<int, size_t> bufferedBy;
    std::map<int, size_t> objectsBy;

    template <class Pred>
    void dropBuffered(Pred pred) {
        std::erase_if(buffered, [&](const Buffered& b) {
            if (!pred(b)) return false;
            if (--bufferedBy[b.call.sender] == 0) bufferedBy.erase(b.call.sender);
            return true;
        });
    }
    bool listed = false;
    bool dirty = true;

    // The object owning a view id, if any.
    std::map<ViewId, Object>::iterator objectOf(ViewId id) {
        auto it = objects.upper_bound(id);
        if (it == objects.begin()) return objects.end();
        --it;
        return id < it->first + it->second.viewCount ? it : objects.end();
    }
    bool viewExists(ViewId id) {
        if (isSceneViewId(id)) return !destroyedSceneViews.count(id);
        return objectOf(id) != objects.end();
    }
};

namespace {
std::string roomKey(const std::string& region, const std::string& name) {
    return region + '\n' + name;
}
}  // namespace

Service::Service(ServiceOutput& output, std::vector<std::string> regions, LogFn log)
    : out_(output), regions_(regions.begin(), regions.end()), log_(std::move(log)) {}

Service::~Service() = default;

void Service::connected(ConnectionId id) {
    connections_[id];
}

void Service::disconnected(ConnectionId id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    removeFromRoom(id, it->second);
    connections_.erase(id);
}

void Service::refuse(ConnectionId id, DisconnectCause cause, const std::string& why) {
    out_.send(id, down::Disconnected{cause, why});
    out_.close(id);
    disconnected(id);
}

void Service::note(const Connection& c, const std::string& what) {
    if (!log_) return;
    std::string who = c.actor ? "actor " + std::to_string(c.actor) : "a client";
    if (!c.nickname.empty()) who += " (" + c.nickname + ")";
    log_(who + ": " + what);
}

void Service::received(ConnectionId id, UpMessage message) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (!c.greeted && !std::holds_alternative<up::Hello>(message)) {
        refuse(id, DisconnectCause::Refused, "The first message must be the handshake");
        return;
    }
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, up::Hello>) hello(id, c, m);
            if constexpr (std::is_same_v<M, up::JoinLobby>) joinLobby(id, c);
            if constexpr (std::is_same_v<M, up::LeaveLobby>) {
                if (!c.inLobby) return;
                c.inLobby = false;
                out_.send(id, down::LobbyLeft{});
            }
            if constexpr (std::is_same_v<M, up::CreateRoom>) createRoom(id, c, m);
            if constexpr (std::is_same_v<M, up::JoinRoom>) joinRoom(id, c, m);
            if constexpr (std::is_same_v<M, up::LeaveRoom>) leaveRoom(id, c);
            if constexpr (std::is_same_v<M, up::SetNickname>) setNickname(id, c, m);
            if constexpr (std::is_same_v<M, up::SetProperties>) setProperties(id, c, m);
            if constexpr (std::is_same_v<M, up::SetRoomFlags>) setFlags(id, c, m);
            if constexpr (std::is_same_v<M, up::CloseConnection>) closeConnection(id, c, m);
            if constexpr (std::is_same_v<M, up::Instantiate>) instantiate(id, c, m);
            if constexpr (std::is_same_v<M, up::Destroy>) destroy(id, c, m);
            if constexpr (std::is_same_v<M, up::Rpc>) rpc(id, c, m);
            if constexpr (std::is_same_v<M, up::Sync>) sync(id, c, m);
        },
        message);
}

// ---- connection and lobby ----

void Service::hello(ConnectionId id, Connection& c, up::Hello& m) {
    if (c.greeted) {
        note(c, "second handshake ignored");
        return;
    }
    if (m.protocol != kProtocolVersion) {
        refuse(id, DisconnectCause::Refused,
               "The server speaks protocol " + std::to_string(kProtocolVersion) +
                   " and this game speaks " + std::to_string(m.protocol) +
                   ": update the game or the server");
        return;
    }
    if (m.appId.empty()) {
        refuse(id, DisconnectCause::Refused, "No application id in the connection settings");
        return;
    }
    if (m.region.empty() || (!regions_.empty() && !regions_.count(m.region))) {
        refuse(id, DisconnectCause::Refused,
               "This server does not serve the region '" + m.region + "'");
        return;
    }
    c.greeted = true;
    c.region = m.region;
    c.nickname = m.nickname;
    out_.send(id, down::Welcome{kProtocolVersion, m.region});
}

RoomInfo Service::lobbyEntry(const RoomState& room) const {
    RoomInfo info;
    info.name = room.name;
    info.playerCount = static_cast<int>(room.actors.size());
    info.maxPlayers = room.options.maxPlayers;
    info.open = room.options.open;
    for (const std::string& key : room.options.lobbyProperties) {
        auto it = room.properties.find(key);
        if (it != room.properties.end()) info.properties.insert(*it);
    }
    return info;
}

void Service::joinLobby(ConnectionId id, Connection& c) {
    if (!c.roomKey.empty()) {
        note(c, "cannot join the lobby while in a room");
        return;
    }
    if (c.inLobby) return;
    c.inLobby = true;
    out_.send(id, down::LobbyJoined{});
    down::RoomList list;
    for (auto& [key, room] : rooms_) {
        if (room->region == c.region && room->options.visible)
            list.rooms.push_back(lobbyEntry(*room));
    }
    out_.send(id, list);
}

void Service::markListed(RoomState& room) {
    room.dirty = true;
}

void Service::flush() {
    std::map<std::string, down::RoomList> changes;
    for (auto& [region, names] : removedListings_) {
        for (auto& name : names) {
            RoomInfo gone;
            gone.name = name;
            gone.removed = true;
            changes[region].rooms.push_back(std::move(gone));
        }
    }
    removedListings_.clear();
    for (auto& [key, room] : rooms_) {
        if (!room->dirty) continue;
        room->dirty = false;
        if (room->options.visible) {
            room->listed = true;
            changes[room->region].rooms.push_back(lobbyEntry(*room));
        } else if (room->listed) {
            room->listed = false;
            RoomInfo gone;
            gone.name = room->name;
            gone.removed = true;
            changes[room->region].rooms.push_back(std::move(gone));
        }
    }
    if (changes.empty()) return;
    for (auto& [id, c] : connections_) {
        if (!c.inLobby) continue;
        auto it = changes.find(c.region);
        if (it != changes.end()) out_.send(id, it->second);
    }
}

// ---- rooms ----

Service::RoomState* Service::roomOf(const Connection& c) {
    if (c.roomKey.empty()) return nullptr;
    auto it = rooms_.find(c.roomKey);
    return it == rooms_.end() ? nullptr : it->second.get();
}

bool Service::isMaster(const Connection& c) {
    RoomState* room = roomOf(c);
    return room && room->master == c.actor;
}

void Service::createRoom(ConnectionId id, Connection& c, up::CreateRoom& m) {
    auto failed = [&](RoomError code, std::string why) {
        out_.send(id, down::CreateFailed{static_cast<int32_t>(code), std::move(why)});
    };
    if (!c.roomKey.empty()) return failed(RoomError::InvalidRequest, "Already in a room");
    if (m.name.empty()) return failed(RoomError::InvalidRequest, "The room has no name");
    std::string key = roomKey(c.region, m.name);
    if (rooms_.count(key)) {
        return failed(RoomError::RoomExists, "A room named '" + m.name + "' already exists");
    }
    if (rooms_.size() >= limits::kRoomsPerRegion) {
        return failed(RoomError::TooManyRooms, "The server has no room for another room");
    }
    auto room = std::make_unique<RoomState>();
    room->region = c.region;
    room->name = m.name;
    room->properties = std::move(m.options.customProperties);
    std::erase_if(room->properties,
                  [](const auto& kv) { return kv.second.kind() == Value::Kind::Null; });
    room->options = std::move(m.options);
    room->options.customProperties.clear();
    int actor = room->nextActor++;
    room->actors[actor] = id;
    room->master = actor;
    rooms_[key] = std::move(room);
    c.roomKey = key;
    c.actor = actor;
    c.inLobby = false;
    out_.send(id, down::RoomCreated{});
    enterRoom(id, c, *rooms_[key]);
}

void Service::enterRoom(ConnectionId id, Connection& c, RoomState& room) {
    down::Joined joined;
    joined.room.name = room.name;
    joined.room.maxPlayers = room.options.maxPlayers;
    joined.room.open = room.options.open;
    joined.room.visible = room.options.visible;
    joined.room.cleanupOnLeave = room.options.cleanupOnLeave;
    joined.room.properties = room.properties;
    joined.room.lobbyProperties = room.options.lobbyProperties;
    joined.room.playerCount = static_cast<int>(room.actors.size());
    joined.actor = c.actor;
    joined.master = room.master;
    for (auto& [actor, conn] : room.actors) {
        joined.players.push_back(Player{actor, connections_[conn].nickname});
    }
    out_.send(id, joined);
    toRoom(room, down::PlayerEntered{c.actor, c.nickname}, id);
    replayTo(id, room);
    markListed(room);
}

void Service::replayTo(ConnectionId id, RoomState& room) {
    std::vector<std::pair<uint64_t, const std::pair<const ViewId, RoomState::Object>*>> order;
    for (auto& entry : room.objects)
        order.emplace_back(entry.second.sequence, &entry);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [seq, entry] : order) {
        const auto& o = entry->second;
        out_.send(id, down::Spawned{entry->first, o.viewCount, o.prefab, o.position, o.rotation,
                                    o.roomObject});
    }
    for (ViewId gone : room.destroyedSceneViews)
        out_.send(id, down::Destroyed{gone});
    for (const auto* syncs : {&room.lastSceneSync, &room.lastSync}) {
        for (auto& [view, kept] : *syncs)
            out_.send(id, kept.sync);
    }
    for (auto& b : room.buffered)
        out_.send(id, b.call);
}

void Service::joinRoom(ConnectionId id, Connection& c, up::JoinRoom& m) {
    auto failed = [&](RoomError code, std::string why) {
        out_.send(id, down::JoinFailed{static_cast<int32_t>(code), std::move(why)});
    };
    if (!c.roomKey.empty()) return failed(RoomError::InvalidRequest, "Already in a room");
    auto it = rooms_.find(roomKey(c.region, m.name));
    if (it == rooms_.end())
        return failed(RoomError::RoomNotFound, "No room named '" + m.name + "'");
    RoomState& room = *it->second;
    if (!room.options.open)
        return failed(RoomError::RoomClosed, "The room '" + m.name + "' is closed");
    if (room.options.maxPlayers && room.actors.size() >= room.options.maxPlayers) {
        return failed(RoomError::RoomFull, "The room '" + m.name + "' is full");
    }
    if (room.nextActor > limits::kMaxActor) {
        return failed(RoomError::RoomFull, "The room '" + m.name + "' takes no more players");
    }
    c.actor = room.nextActor++;
    c.roomKey = it->first;
    c.inLobby = false;
    room.actors[c.actor] = id;
    enterRoom(id, c, room);
}

void Service::leaveRoom(ConnectionId id, Connection& c) {
    if (c.roomKey.empty()) return;
    removeFromRoom(id, c);
    out_.send(id, down::Left{});
}

void Service::removeFromRoom(ConnectionId id, Connection& c) {
    RoomState* room = roomOf(c);
    int actor = c.actor;
    c.roomKey.clear();
    c.actor = 0;
    if (!room) return;
    room->actors.erase(actor);
    if (room->actors.empty()) {
        if (room->listed) removedListings_[room->region].push_back(room->name);
        rooms_.erase(roomKey(room->region, room->name));
        return;
    }
    if (room->options.cleanupOnLeave) {
        std::vector<ViewId> owned;
        for (auto& [view, o] : room->objects) {
            if (o.creator == actor && !o.roomObject) owned.push_back(view);
        }
        for (ViewId view : owned) {
            destroyObject(*room, view);
            toRoom(*room, down::Destroyed{view}, id);
        }
        room->dropBuffered([&](const RoomState::Buffered& b) { return b.call.sender == actor; });
    }
    toRoom(*room, down::PlayerLeft{actor}, id);
    if (room->master == actor) {
        room->master = room->actors.begin()->first;
        toRoom(*room, down::MasterSwitched{room->master}, id);
    }
    markListed(*room);
}

void Service::toRoom(RoomState& room, const DownMessage& m, ConnectionId except) {
    for (auto& [actor, conn] : room.actors) {
        if (conn != except) out_.send(conn, m);
    }
}

void Service::setNickname(ConnectionId id, Connection& c, up::SetNickname& m) {
    c.nickname = m.nickname;
    if (RoomState* room = roomOf(c)) toRoom(*room, down::NicknameChanged{c.actor, c.nickname}, id);
}

void Service::setProperties(ConnectionId, Connection& c, up::SetProperties& m) {
    RoomState* room = roomOf(c);
    if (!room) return note(c, "room properties changed outside a room: dropped");
    if (room->master != c.actor)
        return note(c, "refused: only the master may change room properties");
    Properties merged = room->properties;
    for (auto& [key, value] : m.changed) {
        if (value.kind() == Value::Kind::Null) {
            merged.erase(key);
        } else {
            merged[key] = value;
        }
    }
    if (merged.size() > limits::kProperties) return note(c, "refused: too many room properties");
    room->properties = std::move(merged);
    toRoom(*room, down::PropertiesChanged{std::move(m.changed)}, 0);
    markListed(*room);
}

void Service::setFlags(ConnectionId, Connection& c, up::SetRoomFlags& m) {
    RoomState* room = roomOf(c);
    if (!room) return note(c, "room flags changed outside a room: dropped");
    if (room->master != c.actor)
        return note(c, "refused: only the master may open, close or hide the room");
    room->options.open = m.open;
    room->options.visible = m.visible;
    toRoom(*room, down::FlagsChanged{m.open, m.visible}, 0);
    markListed(*room);
}

void Service::closeConnection(ConnectionId, Connection& c, up::CloseConnection& m) {
    RoomState* room = roomOf(c);
    if (!room || room->master != c.actor) {
        return note(c, "refused: only the master may close a connection");
    }
    auto it = room->actors.find(m.actor);
    if (it == room->actors.end() || m.actor == c.actor) {
        return note(c, "close connection: no other player " + std::to_string(m.actor));
    }
    refuse(it->second, DisconnectCause::ClosedByMaster, "The host closed your connection");
}

// ---- objects, calls and sync ----

void Service::destroyObject(RoomState& room, ViewId base) {
    auto it = room.objects.find(base);
    if (it == room.objects.end()) return;
    ViewId end = base + it->second.viewCount;
    int creator = it->second.creator;
    if (--room.objectsBy[creator] == 0) room.objectsBy.erase(creator);
    room.objects.erase(it);
    room.dropBuffered(
        [&](const RoomState::Buffered& b) { return b.call.viewId >= base && b.call.viewId < end; });
    room.lastSync.erase(room.lastSync.lower_bound(base), room.lastSync.lower_bound(end));
}

void Service::instantiate(ConnectionId id, Connection& c, up::Instantiate& m) {
    RoomState* room = roomOf(c);
    if (!room) return note(c, "instantiation outside a room: dropped");
    if (m.roomObject && room->master != c.actor) {
        return note(c, "refused: only the master may create room objects");
    }
    // The first id is checked before anything is added to it: a far-off id must not overflow.
    ViewId first = m.viewId;
    if (viewCreator(first) != c.actor || first % kActorViewBlock == 0 || m.viewCount == 0 ||
        m.viewCount > limits::kViewsPerObject || viewCreator(first + m.viewCount - 1) != c.actor) {
        return note(c, "instantiation with view ids outside its own range: dropped");
    }
    ViewId end = first + m.viewCount;
    auto next = room->objects.lower_bound(first);
    if (room->objectOf(first) != room->objects.end() ||
        (next != room->objects.end() && next->first < end)) {
        return note(c, "instantiation over views in use: dropped");
    }
    if (m.prefab.empty()) return note(c, "instantiation without a prefab name: dropped");
    size_t& mine = room->objectsBy[c.actor];
    if (room->objects.size() >= limits::kObjectsPerRoom ||
        (room->master != c.actor && mine >= limits::kObjectsPerPlayer)) {
        return note(c, "refused: too many objects");
    }
    ++mine;
    room->objects[first] = RoomState::Object{m.viewCount, m.prefab,     m.position, m.rotation,
                                             c.actor,     m.roomObject, ++sequence_};
    toRoom(*room, down::Spawned{first, m.viewCount, m.prefab, m.position, m.rotation, m.roomObject},
           id);
}

void Service::destroy(ConnectionId id, Connection& c, up::Destroy& m) {
    RoomState* room = roomOf(c);
    if (!room) return;
    bool master = room->master == c.actor;
    if (isSceneViewId(m.viewId)) {
        if (!master) return note(c, "refused: only the master may destroy scene objects");
        if (room->destroyedSceneViews.size() >= limits::kSceneViewsPerRoom &&
            !room->destroyedSceneViews.count(m.viewId)) {
            return note(c, "refused: too many destroyed scene objects");
        }
        if (!room->destroyedSceneViews.insert(m.viewId).second) return;
        room->dropBuffered([&](const RoomState::Buffered& b) { return b.call.viewId == m.viewId; });
        room->lastSceneSync.erase(m.viewId);
        toRoom(*room, down::Destroyed{m.viewId}, id);
        return;
    }
    auto it = room->objectOf(m.viewId);
    if (it == room->objects.end()) return;  // already gone
    bool allowed = it->second.roomObject ? master : (master || it->second.creator == c.actor);
    if (!allowed) return note(c, "refused: destroying an object it does not own");
    ViewId base = it->first;
    destroyObject(*room, base);
    toRoom(*room, down::Destroyed{base}, id);
}

void Service::rpc(ConnectionId id, Connection& c, up::Rpc& m) {
    RoomState* room = roomOf(c);
    if (!room) return note(c, "remote call outside a room: dropped");
    if (m.method.empty() || !room->viewExists(m.viewId)) {
        return note(c, "remote call '" + m.method + "' to no view (" + std::to_string(m.viewId) +
                           "): dropped");
    }
    bool master = room->master == c.actor;
    down::Rpc call{m.viewId, std::move(m.method), std::move(m.args), c.actor, c.nickname, master};
    if (m.target == RpcTarget::Host) {
        // The host ran its own call inside the send.
        if (!master) out_.send(room->actors[room->master], call);
        return;
    }
    if (isBuffered(m.target)) {
        size_t& mine = room->bufferedBy[c.actor];
        bool withinShare = master || mine < limits::kBufferedPerPlayer;
        if (room->buffered.size() < limits::kBufferedPerRoom && withinShare) {
            room->buffered.push_back(RoomState::Buffered{++sequence_, m.target, call});
            ++mine;
        } else {
            note(c, "the room's call buffer is full: '" + call.method + "' not buffered");
        }
    }
    toRoom(*room, call, id);
}

void Service::sync(ConnectionId id, Connection& c, up::Sync& m) {
    RoomState* room = roomOf(c);
    if (!room || !room->viewExists(m.viewId)) return;
    bool owner;
    auto it = room->objectOf(m.viewId);
    if (it != room->objects.end() && !it->second.roomObject) {
        owner = it->second.creator == c.actor;
    } else {
        owner = room->master == c.actor;
    }
    if (!owner) return;  // a stale sync after a change of master; nothing to log each time
    down::Sync s{m.viewId,   m.position, m.rotation,           std::move(m.params),
                 m.sequence, m.flags,    std::move(m.triggers)};
    auto keep = [&](std::map<ViewId, RoomState::KeptSync>& kept) {
        auto it = kept.find(m.viewId);
        if (it != kept.end() && it->second.sender == c.actor &&
            !isNewerSequence(m.sequence, it->second.sync.sequence)) {
            return;  // an older pose that arrived late
        }
        // A joiner gets the pose as state: reliably, after the object, and without the
        // triggers, which were events of their moment.
        RoomState::KeptSync entry{c.actor, s};
        entry.sync.flags |= sync_flags::kReliable;
        entry.sync.triggers.clear();
        kept[m.viewId] = std::move(entry);
    };
    if (!isSceneViewId(m.viewId)) {
        keep(room->lastSync);  // bounded by the room's objects
    } else if (room->lastSceneSync.size() < limits::kSceneViewsPerRoom ||
               room->lastSceneSync.count(m.viewId)) {
        keep(room->lastSceneSync);
    }  // past the bound it still reaches the room, but is not kept for later joiners
    toRoom(*room, s, id);
}

size_t Service::bufferedCount(const std::string& region, const std::string& name) const {
    auto it = rooms_.find(roomKey(region, name));
    return it == rooms_.end() ? 0 : it->second->buffered.size();
}

}  // namespace plat::net
