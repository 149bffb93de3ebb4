#pragma once
// Plain types of the multiplayer service shared by the client, the service logic and the
// wire format: players, rooms, options, targets, causes, view ids and the limits every
// reader enforces.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace plat::net {

// Custom properties of a room, ordered by key so every device sees the same order.
using Properties = std::map<std::string, Value>;

// Network view ids: scene views keep an id below 2^32 (the same on every device); views made
// by instantiation take (creator's actor number << 32) + a counter of that creator.
using ViewId = int64_t;
constexpr ViewId kActorViewBlock = ViewId(1) << 32;
inline int viewCreator(ViewId id) {
    return static_cast<int>(id / kActorViewBlock);
}
inline bool isSceneViewId(ViewId id) {
    return id > 0 && id < kActorViewBlock;
}

// Who a remote call goes to. The buffered forms are replayed to players who join later.
enum class RpcTarget : uint8_t { All, Others, Host, AllBuffered, OthersBuffered };
inline bool isBuffered(RpcTarget t) {
    return t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered;
}

enum class DisconnectCause : uint8_t {
    None,
    ClientRequest,    // this client asked for it
    Timeout,          // the other side stopped answering
    ClosedByMaster,   // the room's master closed this connection
    CannotConnect,    // no service at the address, or none configured
    Refused,          // the service refused the handshake (version, region, bad request)
    ServiceShutdown,  // the service went away
};
const char* causeName(DisconnectCause cause);

// Failure codes of room creation and joining (shown to the player with their message).
enum class RoomError : int32_t {
    RoomNotFound = 1,
    RoomClosed = 2,
    RoomFull = 3,
    RoomExists = 4,
    InvalidRequest = 5,
    NotReady = 6,
    TooManyRooms = 7,
};

// Why the service refused something a client sent (its message says what).
enum class Refusal : int32_t {
    TooFast = 1,      // over the connection's messages or bytes per second
    BufferFull = 2,   // delivered, but not kept for later joiners
    OutOfMemory = 3,  // the server's memory budget is spent
    TooLarge = 4,     // its delivered form would be over the message limit
    NotAllowed = 5,   // e.g. a nickname change inside a room
};

struct Player {
    int actor = 0;
    std::string nickname;
    bool isLocal = false;
    bool isMaster = false;
};

struct RoomOptions {
    uint8_t maxPlayers = 0;  // 0: no limit
    bool open = true;
    bool visible = true;
    Properties customProperties;
    std::vector<std::string> lobbyProperties;  // keys shown in the lobby's room list
    bool cleanupOnLeave = true;  // a leaving player's objects and buffered calls go with it
};

// One room as the lobby lists it: only lobby-visible properties.
struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool open = true;
    bool removed = false;  // gone from the list (emptied, hidden)
    Properties properties;
};

// The room the client is in.
struct Room {
    std::string name;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool cleanupOnLeave = true;
    Properties properties;
    std::vector<std::string> lobbyProperties;
    int playerCount = 0;
};

// Who sent a remote call, stamped by the service (a client cannot forge it).
struct RpcInfo {
    int senderActor = 0;
    std::string senderNickname;
    bool senderIsMaster = false;
    bool local = false;  // run on the sender's own copy, inside the send
};

// Limits of everything that comes from outside.
namespace limits {
constexpr size_t kTextCodePoints = 1024;  // names, keys, string values
constexpr size_t kMessageBytes = 256 * 1024;
constexpr size_t kArrayElements = 8192;
constexpr size_t kDepth = 8;  // nested value arrays
constexpr size_t kRpcArguments = 32;
constexpr size_t kProperties = 64;  // per room, and per change
constexpr size_t kLobbyKeys = 16;
constexpr size_t kViewsPerObject = 64;
constexpr size_t kAnimatorParams = 32;
constexpr size_t kSyncTriggers = 16;  // per pose (the wire bound of a list of names)
constexpr size_t kRoomsPerRegion = 1000;
constexpr size_t kObjectsPerRoom = 20000;
constexpr size_t kBufferedPerRoom = 20000;
constexpr size_t kObjectsPerPlayer = 1000;    // a player other than the master
constexpr size_t kSceneViewsPerRoom = 20000;  // destroyed or synced scene views remembered
// A room's custom properties, encoded: small enough that the room's join message and its
// lobby entry always fit in one message.
constexpr size_t kRoomPropertyBytes = 64 * 1024;
// Each buffered call costs its encoded size plus this, for the bookkeeping around it.
constexpr size_t kBufferedCallOverhead = 64;
// Buffered bytes a room keeps for later joiners, and the share of each player other than
// the master (the sizing is in the service's notes).
constexpr size_t kBufferedBytesPerRoom = 64 * 1024 * 1024;
constexpr size_t kBufferedBytesPerPlayer = 8 * 1024 * 1024;
// What a connection may send: a token bucket of messages and of bytes. A client keeps to
// these itself; the service allows twice the burst, for messages that arrive bunched.
constexpr double kMessagesPerSecond = 1000;
constexpr double kMessageBurst = 2000;
constexpr double kBytesPerSecond = 1024 * 1024;
constexpr double kByteBurst = 2 * 1024 * 1024;
// Messages queued for one connection and not yet taken (replays of a room's buffer apart,
// whose bytes the room already holds): a client this far behind is gone.
constexpr size_t kQueuedMessages = 200000;
constexpr size_t kQueuedBytes = 128 * 1024 * 1024;
constexpr int kMaxActor = 1000000;
constexpr ViewId kMaxViewId = (ViewId(kMaxActor) + 1) * kActorViewBlock - 1;
}  // namespace limits

// UTF-8 that is well formed and at most `maxCodePoints` long.
bool isValidText(const std::string& text, size_t maxCodePoints = limits::kTextCodePoints);

}  // namespace plat::net
