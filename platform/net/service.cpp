/*
 * Keeps the server's side of lobbies and rooms: it takes decoded messages from connections, checks
 * them against the state it holds, and passes the results to the output as encoded packets. A
 * connection enters through connected, must greet before anything else, and then moves between the
 * lobby and at most one room until disconnected or refuse removes it. received picks the handler
 * by message type; room handlers find their room through the connection's roomKey and relay to the
 * other players. Rooms also keep objects, poses and buffered calls, which replayTo gives to later
 * joiners. Lobby changes only mark a room dirty, and flush sends them in batches and ends overdue
 * handshakes.
 */
#include "platform/net/service.h"

#include <algorithm>
#include <cmath>

namespace plat::net {

// One client's state from connected to disconnected. While it is in a room, roomKey finds the room
// in rooms_ and actor is its player number there; removeFromRoom resets both together.
struct Service::Connection {
    explicit Connection(const ServiceLimits& l)
        : budget(l.messagesPerSecond, l.messageBurst, l.bytesPerSecond, l.byteBurst) {}
    bool greeted = false;
    std::string region;
    std::string nickname;  // fixed while in a room: the stamp of its calls
    bool inLobby = false;
    std::string roomKey;  // empty: not in a room
    int actor = 0;

    SendBudget budget;
    // What it sent past its budget, draining at the budget's rate: past a burst's worth of
    // refused sends it is flooding, and is disconnected.
    double refusedMessages = 0, refusedBytes = 0, refusedAt = 0;
    std::map<Refusal, double> toldAt;  // when the sender was last told of each refusal
    bool bufferFullNoted = false;      // in its current room
    // Its share of the log: lines in the current minute, and those left out.
    mutable double logMinute = -1;
    mutable size_t logLines = 0, logSkipped = 0;
};

// One room, held in rooms_ under its region and name for as long as it has a player. The master is
// one of the actors, and handlers compare it with the sender's actor number to decide who may
// change the room.
struct Service::RoomState {
    // A block of consecutive view ids that starts at the object's key in the map: key 2001 with
    // viewCount 3 covers 2001, 2002 and 2003.
    struct Object {
        uint8_t viewCount = 1;
        std::string prefab;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        int creator = 0;
        bool roomObject = false;
        // Creation order across the whole service. The map is sorted by view id, so replayTo needs
        // this to spawn objects in the order they were made.
        uint64_t sequence = 0;
    };
    struct Buffered {
        uint64_t sequence = 0;
        ViewId viewId = 0;
        int sender = 0;
        // The same amount is added by keep and taken off by dropBuffered, so it must not change
        // while the call is kept.
        size_t cost = 0;  // its bytes plus the bookkeeping around it
        Packet packet;    // the call as every joiner gets it, encoded once
    };

    std::string region;
    std::string name;
    RoomOptions options;  // custom properties live in `properties`
    Properties properties;
    std::map<int, ConnectionId> actors;
    int master = 0;
    // Only ever goes up, so the number of a player who left is not given to another in the same
    // room.
    int nextActor = 1;
    std::map<ViewId, Object> objects;  // by first view id
    // The service has no list of the scene's views: a scene id counts as existing until it is put
    // here. Joiners are sent these ids so that they remove the same objects.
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
    size_t bufferedBytes = 0;
    size_t* serviceBytes = nullptr;  // the service's total, kept with the room's
    // What each player holds of the room's shares, so that no player can fill them.
    std::map<int, size_t> bufferedBy;  // bytes
    // Objects by creator, room objects included; destroyObject removes an entry that reaches zero.
    std::map<int, size_t> objectsBy;

    // Checks no limit itself: the caller must have compared the cost with the room's and the
    // player's share first. The room, player and service totals rise together here.
    void keep(Buffered b) {
        bufferedBy[b.sender] += b.cost;
        bufferedBytes += b.cost;
        *serviceBytes += b.cost;
        buffered.push_back(std::move(b));
    }
    template <class Pred>
    void dropBuffered(Pred pred) {
        // The totals are adjusted inside the predicate, which erase_if runs once for each element,
        // so every dropped call is given back exactly once.
        std::erase_if(buffered, [&](const Buffered& b) {
            if (!pred(b)) return false;
            // Cannot go below zero, since keep added this same cost under the same sender. The
            // entry goes at zero so that the map holds only players with calls in the buffer.
            if ((bufferedBy[b.sender] -= b.cost) == 0) bufferedBy.erase(b.sender);
            bufferedBytes -= b.cost;
            *serviceBytes -= b.cost;
            return true;
        });
    }
    ~RoomState() {
        // Gives back whatever the room still holds, so erasing it from rooms_ is enough to keep
        // the service's total right. The counter must outlive the room.
        if (serviceBytes) *serviceBytes -= bufferedBytes;
    }
    // Set once flush has announced the room, so that a removal is sent only for a room it has
    // listed.
    bool listed = false;
    // Starts true so that the next flush announces a new room.
    bool dirty = true;

    // The object owning a view id, if any.
    std::map<ViewId, Object>::iterator objectOf(ViewId id) {
        // The first object that starts after the id; only the one before it can contain the id.
        // With objects at 1001 (3 views) and 1010, id 1003 finds 1010, steps back to 1001 and
        // matches, as 1003 < 1004; id 1005 steps back to 1001 too and fails.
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
// The region is part of the key, so two regions can each have a room of the same name.
std::string roomKey(const std::string& region, const std::string& name) {
    return region + '\n' + name;
}
// Whole units, rounded toward zero: 2621440 bytes is 2.5 of them and reads "2 MB".
std::string mebibytes(double bytes) {
    return std::to_string(static_cast<long long>(bytes / (1024 * 1024))) + " MB";
}
}  // namespace

// The bytes are shared and constant, so copies of the packet, whether sent to many connections or
// kept in a room's buffer, use one encoding.
Packet packetOf(const DownMessage& message) {
    return Packet{std::make_shared<const Bytes>(encode(message)), !isUnreliable(message), false};
}

// An empty region list makes hello accept any region that has a name, and an empty log function
// turns logging off.
Service::Service(ServiceOutput& output, std::vector<std::string> regions, LogFn log,
                 ServiceLimits limits)
    : out_(output),
      regions_(regions.begin(), regions.end()),
      log_(std::move(log)),
      limits_(limits) {}

Service::~Service() = default;

// Starts the handshake clock. Entries are appended in order of time, which lets flush look only at
// the front of the queue.
void Service::connected(ConnectionId id) {
    connections_.try_emplace(id, limits_);
    ungreeted_.emplace_back(out_.now(), id);
}

void Service::send(ConnectionId id, const DownMessage& m) {
    out_.send(id, packetOf(m));
}

// Charges one incoming message to the sender's budget; true means it is within it. After false the
// connection may already have been removed, so a caller must not count on it still being there.
bool Service::admit(ConnectionId id, size_t bytes, bool reliable) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return false;
    Connection& c = it->second;
    double now = out_.now();
    if (c.budget.take(bytes, now)) return true;
    // Past its budget: what it keeps sending drains at the budget's own rate, so only a
    // sender that goes on regardless piles up a burst's worth and is cut off.
    double elapsed = std::max(0.0, now - c.refusedAt);
    // Moved forward only after the elapsed time is taken, so each refused message drains the tally
    // for the time since the one before it.
    c.refusedAt = now;
    // Drains first, then adds this message. At 50 messages a second, a tally of 40 followed by a
    // refusal half a second later becomes 40 - 25 + 1 = 16.
    c.refusedMessages = std::max(0.0, c.refusedMessages - elapsed * limits_.messagesPerSecond) + 1;
    c.refusedBytes = std::max(0.0, c.refusedBytes - elapsed * limits_.bytesPerSecond) +
                     static_cast<double>(bytes);
    // Either tally is enough to disconnect; one that exactly equals the burst is still tolerated.
    if (c.refusedMessages > limits_.messageBurst || c.refusedBytes > limits_.byteBurst) {
        // Logged before refuse, which erases the connection and leaves c dangling.
        note(c, "kept sending past its budget: disconnected");
        refuse(id, DisconnectCause::Refused,
               "Disconnected for sending too fast (more than " +
                   std::to_string(static_cast<long long>(limits_.messagesPerSecond)) +
                   " messages or " + mebibytes(limits_.bytesPerSecond) + " a second)");
        return false;
    }
    // Refused unreliable messages are dropped without a notice, though they count toward the tally
    // above like any other.
    if (reliable) {
        refusal(id, c, Refusal::TooFast,
                "Sending too fast: messages past " +
                    std::to_string(static_cast<long long>(limits_.messagesPerSecond)) + " or " +
                    mebibytes(limits_.bytesPerSecond) + " a second are refused");
    }
    return false;
}

// Tells the sender why and logs it, at most once a second for each code. A suppressed notice does
// not move the time, so a steady run of refusals still gets one about every second.
void Service::refusal(ConnectionId id, Connection& c, Refusal code, const std::string& why) {
    double now = out_.now();
    auto told = c.toldAt.find(code);
    if (told != c.toldAt.end() && now - told->second < 1.0) return;
    c.toldAt[code] = now;
    note(c, "refused: " + why);
    send(id, down::Refused{code, why});
}

// Asks whether the calls kept in all rooms, the output's queues and the given addition together
// exceed the limit. A limit of zero turns the check off, and adding zero asks whether the service
// is already past it.
bool Service::overMemory(size_t adding) const {
    return limits_.memoryBytes &&
           bufferedTotal_ + out_.queuedBytes() + adding > limits_.memoryBytes;
}

void Service::logFor(ConnectionId id, const std::string& line) {
    auto it = connections_.find(id);
    if (it == connections_.end()) {
        // With no connection there are no line counters to charge, so the line is written without
        // a limit.
        if (log_) log_(line);
        return;
    }
    note(it->second, line);
}

void Service::disconnected(ConnectionId id) {
    auto it = connections_.find(id);
    // An unknown id is ignored, so a report that comes after refuse has removed the connection
    // does nothing.
    if (it == connections_.end()) return;
    // Must come before the erase: the room still maps its actor to this id, and joinedPacket looks
    // up every actor's connection with at(), which throws if it is missing.
    removeFromRoom(id, it->second);
    connections_.erase(id);
}

// Sends the reason, closes the connection and drops its state at once. Any Connection reference
// for this id dangles afterwards, so callers return or leave it alone. The id is taken by value
// because closeConnection passes one stored in the room's actor map, whose entry is erased on the
// way.
void Service::refuse(ConnectionId id, DisconnectCause cause, const std::string& why) {
    send(id, down::Disconnected{cause, why});
    out_.close(id);
    disconnected(id);
}

void Service::note(const Connection& c, const std::string& what) {
    if (!log_) return;
    // A connection gets a few lines a minute: a client sending garbage in a loop must not
    // be able to fill the log.
    double minute = std::floor(out_.now() / 60.0);
    std::string who = c.actor ? "actor " + std::to_string(c.actor) : "a client";
    if (!c.nickname.empty()) who += " (" + c.nickname + ")";
    // The window is the minute of the clock, not the last sixty seconds: lines at 59.9 and 60.1
    // seconds fall in different ones. The count of skipped lines comes out only when the
    // connection next logs something in a later minute.
    if (minute != c.logMinute) {
        if (c.logSkipped) {
            log_(who + ": " + std::to_string(c.logSkipped) + " more lines left out");
        }
        c.logMinute = minute;
        c.logLines = 0;
        c.logSkipped = 0;
    }
    if (c.logLines >= limits_.logLinesPerMinute) {
        ++c.logSkipped;
        return;
    }
    if (++c.logLines == limits_.logLinesPerMinute) {
        log_(who + ": " + what + " (further lines this minute left out)");
        return;
    }
    log_(who + ": " + what);
}

void Service::received(ConnectionId id, UpMessage message) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    // Everything after this may rely on the region and nickname that hello stored.
    if (!c.greeted && !std::holds_alternative<up::Hello>(message)) {
        refuse(id, DisconnectCause::Refused, "The first message must be the handshake");
        return;
    }
    // Exactly one branch is compiled in for each message type. Nothing may use c after the visit,
    // since hello can refuse the connection and erase it.
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, up::Hello>) hello(id, c, m);
            if constexpr (std::is_same_v<M, up::JoinLobby>) joinLobby(id, c);
            if constexpr (std::is_same_v<M, up::LeaveLobby>) {
                if (!c.inLobby) return;
                c.inLobby = false;
                send(id, down::LobbyLeft{});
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
    // The region is therefore fixed by the first handshake, which matters because room keys are
    // built from it.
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
    // An empty list of served regions accepts any region, but a region must still be named.
    if (m.region.empty() || (!regions_.empty() && !regions_.count(m.region))) {
        refuse(id, DisconnectCause::Refused,
               "This server does not serve the region '" + m.region + "'");
        return;
    }
    // Set only after every check has passed; flush uses it to tell a finished handshake from an
    // overdue one.
    c.greeted = true;
    c.region = m.region;
    c.nickname = m.nickname;
    send(id, down::Welcome{kProtocolVersion, m.region});
}

RoomInfo Service::lobbyEntry(const RoomState& room) const {
    RoomInfo info;
    info.name = room.name;
    info.playerCount = static_cast<int>(room.actors.size());
    info.maxPlayers = room.options.maxPlayers;
    info.open = room.options.open;
    // Only properties the room names as lobby properties are shown; a named key with no value at
    // the moment is skipped.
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
    // A repeated request is ignored, so the full list is not sent twice.
    if (c.inLobby) return;
    c.inLobby = true;
    send(id, down::LobbyJoined{});
    // The list as it stands now; later changes come through flush. A room still marked dirty
    // appears here and again in the next flush.
    std::vector<RoomInfo> rooms;
    for (auto& [key, room] : rooms_) {
        if (room->region == c.region && room->options.visible) rooms.push_back(lobbyEntry(*room));
    }
    for (const Packet& page : pagesOf(std::move(rooms)))
        out_.send(id, page);
}

// A room list in pages that each fit in a message (an entry's properties are bounded, so
// every entry fits in one); the last page says so. An empty list is one empty page.
std::vector<Packet> Service::pagesOf(std::vector<RoomInfo> rooms) const {
    const size_t empty = encode(DownMessage(down::RoomList{{}, false})).size();
    // The page's array header grows to at most five bytes.
    const size_t room = limits::kMessageBytes - empty - 5;
    std::vector<Packet> pages;
    down::RoomList page;
    size_t used = 0;
    for (RoomInfo& info : rooms) {
        // The entry's own bytes, found by encoding a page that holds only it and taking off the
        // size of an empty page.
        size_t size = encode(DownMessage(down::RoomList{{info}, false})).size() - empty;
        // With space for 1000 bytes, entries of 600 and 300 share a page, and one of 200 would
        // make 1100 and so starts the next. The check for an empty page keeps a large first entry
        // from sending a blank page ahead of itself.
        if (!page.rooms.empty() && used + size > room) {
            page.last = false;
            pages.push_back(packetOf(page));
            page.rooms.clear();
            used = 0;
        }
        page.rooms.push_back(std::move(info));
        used += size;
    }
    // The loop always leaves one page unsent, so there is a final page even when the list is
    // empty.
    page.last = true;
    pages.push_back(packetOf(page));
    return pages;
}

// Sends nothing itself: several changes between two flushes become one lobby entry with the latest
// state.
void Service::markListed(RoomState& room) {
    room.dirty = true;
}

// Handshake timeouts and lobby updates both wait for this call, so it has to be made regularly.
void Service::flush() {
    double now = out_.now();
    // The oldest connection is in front, so the loop stops at the first one still within its time.
    // With 10 seconds allowed and now at 14, an entry from 3 is handled and one from 8 ends the
    // loop.
    while (!ungreeted_.empty() && now - ungreeted_.front().first >= limits_.handshakeSeconds) {
        ConnectionId id = ungreeted_.front().second;
        ungreeted_.pop_front();
        auto it = connections_.find(id);
        // Greeted connections stay in the queue until their time is up and are simply discarded
        // here.
        if (it == connections_.end() || it->second.greeted) continue;
        note(it->second, "no handshake in time: disconnected");
        refuse(id, DisconnectCause::Timeout, "No handshake within the time allowed");
    }
    std::map<std::string, down::RoomList> changes;
    // Removals go in before the rooms below. If a room closed and another of the same name opened
    // since the last flush, the lobby sees the removal first and ends with the new room listed.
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
            // The whole entry is sent each time, not just what changed.
            changes[room->region].rooms.push_back(lobbyEntry(*room));
        } else if (room->listed) {
            // A room hidden after being announced is reported as removed, once; one that was
            // hidden from the start is never mentioned.
            room->listed = false;
            RoomInfo gone;
            gone.name = room->name;
            gone.removed = true;
            changes[room->region].rooms.push_back(std::move(gone));
        }
    }
    if (changes.empty()) return;
    // Each region's pages are encoded once for all its lobby members.
    std::map<std::string, std::vector<Packet>> pages;
    for (auto& [region, list] : changes)
        pages[region] = pagesOf(std::move(list.rooms));
    for (auto& [id, c] : connections_) {
        if (!c.inLobby) continue;
        auto it = pages.find(c.region);
        if (it == pages.end()) continue;
        for (const Packet& page : it->second)
            out_.send(id, page);
    }
}

// ---- rooms ----

Service::RoomState* Service::roomOf(const Connection& c) {
    // The pointer stays good only until the room's last player leaves, when removeFromRoom erases
    // it.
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
        send(id, down::CreateFailed{static_cast<int32_t>(code), std::move(why)});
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
    if (overMemory(0)) {
        return failed(RoomError::TooManyRooms, "The server is out of memory for another room");
    }
    // In a later change a null means "remove this key", so at creation, with nothing to remove,
    // nulls are dropped instead of stored.
    std::erase_if(m.options.customProperties,
                  [](const auto& kv) { return kv.second.kind() == Value::Kind::Null; });
    // Measured as an encoded message, the same way setProperties measures the merged result, so
    // both apply one limit.
    if (encode(DownMessage(down::PropertiesChanged{m.options.customProperties})).size() >
        limits::kRoomPropertyBytes) {
        return failed(RoomError::InvalidRequest,
                      "The room's properties are over " +
                          std::to_string(limits::kRoomPropertyBytes / 1024) + " kB");
    }
    auto room = std::make_unique<RoomState>();
    // Tied to the service's total before the room can keep any call.
    room->serviceBytes = &bufferedTotal_;
    room->region = c.region;
    room->name = m.name;
    // Moved out before the rest of the options, so that the room has one copy of its properties.
    // The clear below is needed because a moved-from map is not guaranteed to be empty.
    room->properties = std::move(m.options.customProperties);
    room->options = std::move(m.options);
    room->options.customProperties.clear();
    // The creator is always actor 1, and the master.
    int actor = room->nextActor++;
    room->actors[actor] = id;
    room->master = actor;
    rooms_[key] = std::move(room);
    c.roomKey = key;
    c.actor = actor;
    c.inLobby = false;
    send(id, down::RoomCreated{});
    // The pointer was moved into the map, so the room is looked up again.
    RoomState& created = *rooms_[key];
    enterRoom(id, c, created, joinedPacket(c, created));
}

// Lists every actor in the room, the new one included, so the caller must already have added it to
// room.actors and set c.actor.
Packet Service::joinedPacket(const Connection& c, const RoomState& room) const {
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
        joined.players.push_back(Player{actor, connections_.at(conn).nickname});
    }
    return packetOf(joined);
}

// Expects the connection's actor and roomKey to be set. The joiner gets its Joined message before
// the room's contents, and the packet is passed in because joinRoom has to measure it before
// committing.
void Service::enterRoom(ConnectionId id, Connection& c, RoomState& room, const Packet& joined) {
    c.bufferFullNoted = false;
    out_.send(id, joined);
    toRoom(room, down::PlayerEntered{c.actor, c.nickname}, id);
    replayTo(id, room);
    markListed(room);
}

// Objects come first, then destroyed scene views, then poses and last the buffered calls, so that
// a pose or call for a spawned object follows that object.
void Service::replayTo(ConnectionId id, RoomState& room) {
    std::vector<std::pair<uint64_t, const std::pair<const ViewId, RoomState::Object>*>> order;
    for (auto& entry : room.objects)
        order.emplace_back(entry.second.sequence, &entry);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [seq, entry] : order) {
        const auto& o = entry->second;
        send(id, down::Spawned{entry->first, o.viewCount, o.prefab, o.position, o.rotation,
                               o.roomObject});
    }
    for (ViewId gone : room.destroyedSceneViews)
        send(id, down::Destroyed{gone});
    for (const auto* syncs : {&room.lastSceneSync, &room.lastSync}) {
        for (auto& [view, kept] : *syncs)
            send(id, kept.sync);
    }
    // The buffered calls go as the room keeps them, encoded once for every joiner; the
    // backend paces them out behind what it already queued for this connection.
    for (auto& b : room.buffered) {
        // A copy, so the replay mark does not reach the packet the room keeps; the encoded bytes
        // are still shared.
        Packet p = b.packet;
        p.replay = true;
        out_.send(id, p);
    }
}

void Service::joinRoom(ConnectionId id, Connection& c, up::JoinRoom& m) {
    auto failed = [&](RoomError code, std::string why) {
        send(id, down::JoinFailed{static_cast<int32_t>(code), std::move(why)});
    };
    if (!c.roomKey.empty()) return failed(RoomError::InvalidRequest, "Already in a room");
    auto it = rooms_.find(roomKey(c.region, m.name));
    if (it == rooms_.end())
        return failed(RoomError::RoomNotFound, "No room named '" + m.name + "'");
    RoomState& room = *it->second;
    if (!room.options.open)
        return failed(RoomError::RoomClosed, "The room '" + m.name + "' is closed");
    // A maximum of zero means no limit; with 4, the fifth player is refused.
    if (room.options.maxPlayers && room.actors.size() >= room.options.maxPlayers) {
        return failed(RoomError::RoomFull, "The room '" + m.name + "' is full");
    }
    // Numbers are not reused, so a room with many comings and goings can reach this limit with few
    // players in it.
    if (room.nextActor > limits::kMaxActor) {
        return failed(RoomError::RoomFull, "The room '" + m.name + "' takes no more players");
    }
    // Read but not yet spent. The player is added provisionally, because the Joined message has to
    // list it before its size can be checked; if it is too large, both changes are undone and the
    // number stays free for the next one.
    int actor = room.nextActor;
    room.actors[actor] = id;
    c.actor = actor;
    Packet joined = joinedPacket(c, room);
    if (joined.size() > limits::kMessageBytes) {
        room.actors.erase(actor);
        c.actor = 0;
        return failed(RoomError::RoomFull,
                      "The room '" + m.name + "' has no room for another player's name");
    }
    ++room.nextActor;
    c.roomKey = it->first;
    c.inLobby = false;
    enterRoom(id, c, room, joined);
}

void Service::leaveRoom(ConnectionId id, Connection& c) {
    if (c.roomKey.empty()) return;
    removeFromRoom(id, c);
    send(id, down::Left{});
}

// Takes the player out of its room and tells those who remain; the leaver itself is told nothing
// here. Does nothing for a connection that is not in a room.
void Service::removeFromRoom(ConnectionId id, Connection& c) {
    RoomState* room = roomOf(c);
    int actor = c.actor;
    c.roomKey.clear();
    c.actor = 0;
    if (!room) return;
    room->actors.erase(actor);
    if (room->actors.empty()) {
        // Must come before the erase, which destroys the room and the name it holds.
        if (room->listed) removedListings_[room->region].push_back(room->name);
        rooms_.erase(roomKey(room->region, room->name));
        return;
    }
    if (room->options.cleanupOnLeave) {
        // Collected first, because destroyObject erases from the map being walked. Room objects
        // stay, whoever created them.
        std::vector<ViewId> owned;
        for (auto& [view, o] : room->objects) {
            if (o.creator == actor && !o.roomObject) owned.push_back(view);
        }
        for (ViewId view : owned) {
            destroyObject(*room, view);
            toRoom(*room, down::Destroyed{view}, id);
        }
        // Also drops the calls it buffered on other views, which destroying its own objects did
        // not touch.
        room->dropBuffered([&](const RoomState::Buffered& b) { return b.sender == actor; });
    }
    toRoom(*room, down::PlayerLeft{actor}, id);
    if (room->master == actor) {
        // The lowest number left, which belongs to the player who has been there longest: with 2,
        // 5 and 7 remaining, 2 takes over. This follows PlayerLeft, so players hear of the
        // departure before the switch.
        room->master = room->actors.begin()->first;
        toRoom(*room, down::MasterSwitched{room->master}, id);
    }
    markListed(*room);
}

// Sends to every player but the excepted connection; setProperties and setFlags pass 0 so that the
// sender hears the change too.
void Service::toRoom(RoomState& room, const Packet& p, ConnectionId except) {
    for (auto& [actor, conn] : room.actors) {
        if (conn != except) out_.send(conn, p);
    }
}

void Service::toRoom(RoomState& room, const DownMessage& m, ConnectionId except) {
    // Avoids encoding a message that nobody would get, when the only player is the one left out.
    if (room.actors.size() == 1 && room.actors.begin()->second == except) return;
    toRoom(room, packetOf(m), except);
}

void Service::setNickname(ConnectionId id, Connection& c, up::SetNickname& m) {
    // A player's calls are stamped with the nickname it joined with; a change inside the
    // room would let it pass for another player.
    if (!c.roomKey.empty()) {
        return refusal(id, c, Refusal::NotAllowed,
                       "The nickname cannot change inside a room: leave the room first");
    }
    c.nickname = m.nickname;
}

void Service::setProperties(ConnectionId id, Connection& c, up::SetProperties& m) {
    RoomState* room = roomOf(c);
    if (!room) return note(c, "room properties changed outside a room: dropped");
    if (room->master != c.actor)
        return note(c, "refused: only the master may change room properties");
    // Worked out on a copy, so a refused change leaves the room untouched. With map and mode set,
    // a change of mode to null and round to 2 leaves map and round.
    Properties merged = room->properties;
    for (auto& [key, value] : m.changed) {
        if (value.kind() == Value::Kind::Null) {
            merged.erase(key);
        } else {
            merged[key] = value;
        }
    }
    if (merged.size() > limits::kProperties) return note(c, "refused: too many room properties");
    // Carries only the changes, nulls included, so receivers learn which keys went. The loop above
    // has finished with m.changed, so it can be moved.
    Packet changed = packetOf(down::PropertiesChanged{std::move(m.changed)});
    if (encode(DownMessage(down::PropertiesChanged{merged})).size() > limits::kRoomPropertyBytes) {
        return refusal(id, c, Refusal::TooLarge,
                       "The room's properties would be over " +
                           std::to_string(limits::kRoomPropertyBytes / 1024) + " kB");
    }
    room->properties = std::move(merged);
    toRoom(*room, changed, 0);
    markListed(*room);
}

void Service::setFlags(ConnectionId, Connection& c, up::SetRoomFlags& m) {
    RoomState* room = roomOf(c);
    if (!room) return note(c, "room flags changed outside a room: dropped");
    if (room->master != c.actor)
        return note(c, "refused: only the master may open, close or hide the room");
    room->options.open = m.open;
    // Hiding or showing takes effect in lobbies at the next flush, while a closed room turns
    // joiners away at once.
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
    // The master cannot close itself, so the connection refuse erases below is never the one c
    // refers to.
    if (it == room->actors.end() || m.actor == c.actor) {
        return note(c, "close connection: no other player " + std::to_string(m.actor));
    }
    refuse(it->second, DisconnectCause::ClosedByMaster, "The host closed your connection");
}

// ---- objects, calls and sync ----

void Service::destroyObject(RoomState& room, ViewId base) {
    // Removes the object with its buffered calls and kept poses, but tells no one: the callers
    // send Destroyed.
    auto it = room.objects.find(base);
    if (it == room.objects.end()) return;
    // One past the last id: base 2001 with 3 views gives 2004. Both this and the creator are read
    // before the erase makes the iterator invalid.
    ViewId end = base + it->second.viewCount;
    int creator = it->second.creator;
    if (--room.objectsBy[creator] == 0) room.objectsBy.erase(creator);
    room.objects.erase(it);
    room.dropBuffered(
        [&](const RoomState::Buffered& b) { return b.viewId >= base && b.viewId < end; });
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
    // The first and last id must both belong to the sender, and the first id of a block is not
    // usable. If blocks were 1000 wide, three views from 2998 would end on 3000, in the next
    // block, and be dropped. This holds for the master's room objects as well.
    if (viewCreator(first) != c.actor || first % kActorViewBlock == 0 || m.viewCount == 0 ||
        m.viewCount > limits::kViewsPerObject || viewCreator(first + m.viewCount - 1) != c.actor) {
        return note(c, "instantiation with view ids outside its own range: dropped");
    }
    ViewId end = first + m.viewCount;
    // Two checks cover every overlap: objectOf finds an object that already contains the first id,
    // and next finds one that starts inside the new range. With a view in use at 1005, three views
    // from 1003 have end 1006; the first check passes and the second catches it.
    auto next = room->objects.lower_bound(first);
    if (room->objectOf(first) != room->objects.end() ||
        (next != room->objects.end() && next->first < end)) {
        return note(c, "instantiation over views in use: dropped");
    }
    if (m.prefab.empty()) return note(c, "instantiation without a prefab name: dropped");
    if (overMemory(0)) {
        return refusal(id, c, Refusal::OutOfMemory,
                       "The server is out of memory: instantiation of '" + m.prefab + "' refused");
    }
    size_t& mine = room->objectsBy[c.actor];
    // The master is exempt from the share of a single player but not from the room's limit.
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
        // At the limit, an id already in the set passes this check and is ignored by the insert
        // below.
        if (room->destroyedSceneViews.size() >= limits::kSceneViewsPerRoom &&
            !room->destroyedSceneViews.count(m.viewId)) {
            return note(c, "refused: too many destroyed scene objects");
        }
        // A repeat ends here, so players are told of each destroyed scene view once.
        if (!room->destroyedSceneViews.insert(m.viewId).second) return;
        room->dropBuffered([&](const RoomState::Buffered& b) { return b.viewId == m.viewId; });
        room->lastSceneSync.erase(m.viewId);
        toRoom(*room, down::Destroyed{m.viewId}, id);
        return;
    }
    // Any of the object's ids will do: the whole object goes, and players are told its first id.
    auto it = room->objectOf(m.viewId);
    if (it == room->objects.end()) return;  // already gone
    // A room object belongs to whoever is master now, so its creator loses the right to destroy it
    // along with that role.
    bool allowed = it->second.roomObject ? master : (master || it->second.creator == c.actor);
    if (!allowed) return note(c, "refused: destroying an object it does not own");
    // Copied because destroyObject invalidates the iterator.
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
    // Kept for the messages below, since the name is moved into the packet.
    std::string method = m.method;
    // Encoded once, with the sender's stamp, for every receiver and later joiner.
    Packet call = packetOf(
        down::Rpc{m.viewId, std::move(m.method), std::move(m.args), c.actor, c.nickname, master});
    // Checked after stamping: the sender's number and nickname add bytes, so a call that was small
    // enough on arrival may not be on the way out.
    if (call.size() > limits::kMessageBytes) {
        return refusal(id, c, Refusal::TooLarge,
                       "The call '" + method + "' is too large to deliver (" +
                           std::to_string(call.size()) + " bytes with its sender)");
    }
    size_t cost = call.size() + limits::kBufferedCallOverhead;
    // A buffered call is weighed with its bookkeeping, any other with its bytes alone.
    if (overMemory(isBuffered(m.target) ? cost : call.size())) {
        return refusal(id, c, Refusal::OutOfMemory,
                       "The server is out of memory: the call '" + method + "' was refused");
    }
    if (m.target == RpcTarget::Host) {
        // The host ran its own call inside the send.
        if (!master) out_.send(room->actors[room->master], call);
        return;
    }
    if (isBuffered(m.target)) {
        // Looked up with count first, so that asking does not leave a zero entry for a player with
        // nothing buffered.
        size_t mine = room->bufferedBy.count(c.actor) ? room->bufferedBy[c.actor] : 0;
        // With a share of 100 kB and 90 held, a call costing 12 is not kept. The master has no
        // share of its own but is still held to the room's limit on the next line.
        bool withinShare = master || mine + cost <= limits_.bufferedBytesPerPlayer;
        if (room->bufferedBytes + cost <= limits_.bufferedBytesPerRoom && withinShare) {
            room->keep(RoomState::Buffered{++sequence_, m.viewId, c.actor, cost, call});
        } else if (!c.bufferFullNoted) {
            // Still delivered to the players here; only later joiners miss it. Said once
            // per sender and room, since every later call meets the same full buffer.
            c.bufferFullNoted = true;
            refusal(id, c, Refusal::BufferFull,
                    "The room's call buffer is full: '" + method +
                        "' and later buffered calls reach only the players present");
        }
    }
    toRoom(*room, call, id);
}

void Service::sync(ConnectionId id, Connection& c, up::Sync& m) {
    RoomState* room = roomOf(c);
    if (!room || !room->viewExists(m.viewId)) return;
    // A player's object takes poses only from its creator; scene views and room objects take them
    // only from the current master.
    bool owner;
    auto it = room->objectOf(m.viewId);
    if (it != room->objects.end() && !it->second.roomObject) {
        owner = it->second.creator == c.actor;
    } else {
        owner = room->master == c.actor;
    }
    if (!owner) return;         // a stale sync after a change of master; nothing to log each time
    if (overMemory(0)) return;  // the next pose may pass
    down::Sync s{m.viewId,   m.position, m.rotation,           std::move(m.params),
                 m.sequence, m.flags,    std::move(m.triggers)};
    // Keeps the newest pose of the view for later joiners. Its early return skips only the
    // keeping: the pose is still relayed to the room below.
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

// Zero can mean either an empty buffer or no such room; the lookup creates nothing.
size_t Service::bufferedCount(const std::string& region, const std::string& name) const {
    auto it = rooms_.find(roomKey(region, name));
    return it == rooms_.end() ? 0 : it->second->buffered.size();
}

size_t Service::bufferedBytes(const std::string& region, const std::string& name) const {
    auto it = rooms_.find(roomKey(region, name));
    return it == rooms_.end() ? 0 : it->second->bufferedBytes;
}

}  // namespace plat::net
