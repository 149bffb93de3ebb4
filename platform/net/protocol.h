#pragma once
// The message table: every message between a client and the service, in one place. The
// wire format (wire.h) encodes each as [type, fields...] with the type being the index in
// its variant; appending a message keeps older indexes.

#include <cstdint>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/types.h"

namespace plat::net {

// Bumped whenever a message changes shape; checked in the handshake.
constexpr uint8_t kProtocolVersion = 2;

// Animator parameters that travel with an object's transform (bool, int or float values).
using SyncParams = std::vector<std::pair<std::string, Value>>;

// Object sync: each pose carries its view's sequence number, rising with every send of the
// owner, so that a receiver never lets an older pose overwrite a newer one (the unreliable
// ones may arrive in any order, and apart from the reliable ones).
namespace sync_flags {
constexpr uint8_t kKeyframe = 1;  // a periodic full pose, sent even while the object rests
constexpr uint8_t kReliable = 2;  // the pose an object came to rest at, or one with triggers
}  // namespace sync_flags
// Serial-number order of two sequence numbers, so the count may wrap.
inline bool isNewerSequence(int32_t candidate, int32_t last) {
    return static_cast<int32_t>(static_cast<uint32_t>(candidate) - static_cast<uint32_t>(last)) > 0;
}

namespace up {  // client to service

struct Hello {
    uint8_t protocol = kProtocolVersion;
    std::string appId;
    std::string gameVersion;  // informative: the game checks versions itself
    std::string region;
    std::string nickname;
    auto fields() { return std::tie(protocol, appId, gameVersion, region, nickname); }
};
struct JoinLobby {
    auto fields() { return std::tie(); }
};
struct LeaveLobby {
    auto fields() { return std::tie(); }
};
struct CreateRoom {
    std::string name;
    RoomOptions options;
    auto fields() { return std::tie(name, options); }
};
struct JoinRoom {
    std::string name;
    auto fields() { return std::tie(name); }
};
struct LeaveRoom {
    auto fields() { return std::tie(); }
};
struct SetNickname {
    std::string nickname;
    auto fields() { return std::tie(nickname); }
};
struct SetProperties {  // master only; a null value removes the key
    Properties changed;
    auto fields() { return std::tie(changed); }
};
struct SetRoomFlags {  // master only
    bool open = true;
    bool visible = true;
    auto fields() { return std::tie(open, visible); }
};
struct CloseConnection {  // master only
    int32_t actor = 0;
    auto fields() { return std::tie(actor); }
};
struct Instantiate {    // room objects: master only
    ViewId viewId = 0;  // the first of viewCount consecutive ids
    uint8_t viewCount = 1;
    std::string prefab;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool roomObject = false;
    auto fields() { return std::tie(viewId, viewCount, prefab, position, rotation, roomObject); }
};
struct Destroy {
    ViewId viewId = 0;
    auto fields() { return std::tie(viewId); }
};
struct Rpc {
    ViewId viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::All;
    ValueArray args;
    auto fields() { return std::tie(viewId, method, target, args); }
};
struct Sync {  // unreliable unless flagged reliable
    ViewId viewId = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    SyncParams params;
    int32_t sequence = 0;
    uint8_t flags = 0;                    // sync_flags
    std::vector<std::string> triggers{};  // animator triggers set since the last send: events
    auto fields() {
        return std::tie(viewId, position, rotation, params, sequence, flags, triggers);
    }
};

}  // namespace up

using UpMessage =
    std::variant<up::Hello, up::JoinLobby, up::LeaveLobby, up::CreateRoom, up::JoinRoom,
                 up::LeaveRoom, up::SetNickname, up::SetProperties, up::SetRoomFlags,
                 up::CloseConnection, up::Instantiate, up::Destroy, up::Rpc, up::Sync>;

namespace down {  // service to client

struct Welcome {
    uint8_t protocol = kProtocolVersion;
    std::string region;
    auto fields() { return std::tie(protocol, region); }
};
struct Disconnected {  // the service ends the connection after this
    DisconnectCause cause = DisconnectCause::Refused;
    std::string message;
    auto fields() { return std::tie(cause, message); }
};
struct LobbyJoined {
    auto fields() { return std::tie(); }
};
struct LobbyLeft {
    auto fields() { return std::tie(); }
};
struct RoomList {  // the full list on joining the lobby, then changed rooms only
    std::vector<RoomInfo> rooms;
    bool last = true;  // a list too large for one message comes in pages; this ends it
    auto fields() { return std::tie(rooms, last); }
};
struct RoomCreated {
    auto fields() { return std::tie(); }
};
struct CreateFailed {
    int32_t code = 0;
    std::string message;
    auto fields() { return std::tie(code, message); }
};
struct JoinFailed {
    int32_t code = 0;
    std::string message;
    auto fields() { return std::tie(code, message); }
};
struct Joined {
    Room room;
    int32_t actor = 0;
    int32_t master = 0;
    std::vector<Player> players;  // ascending actor number, this client included
    auto fields() { return std::tie(room, actor, master, players); }
};
struct Left {
    auto fields() { return std::tie(); }
};
struct PlayerEntered {
    int32_t actor = 0;
    std::string nickname;
    auto fields() { return std::tie(actor, nickname); }
};
struct PlayerLeft {
    int32_t actor = 0;
    auto fields() { return std::tie(actor); }
};
struct MasterSwitched {
    int32_t actor = 0;
    auto fields() { return std::tie(actor); }
};
struct NicknameChanged {
    int32_t actor = 0;
    std::string nickname;
    auto fields() { return std::tie(actor, nickname); }
};
struct PropertiesChanged {
    Properties changed;  // null values: removed keys
    auto fields() { return std::tie(changed); }
};
struct FlagsChanged {
    bool open = true;
    bool visible = true;
    auto fields() { return std::tie(open, visible); }
};
struct Spawned {
    ViewId viewId = 0;
    uint8_t viewCount = 1;
    std::string prefab;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool roomObject = false;
    auto fields() { return std::tie(viewId, viewCount, prefab, position, rotation, roomObject); }
};
struct Destroyed {
    ViewId viewId = 0;
    auto fields() { return std::tie(viewId); }
};
struct Rpc {
    ViewId viewId = 0;
    std::string method;
    ValueArray args;
    int32_t sender = 0;
    std::string senderNickname;
    bool senderIsMaster = false;
    auto fields() { return std::tie(viewId, method, args, sender, senderNickname, senderIsMaster); }
};
struct Sync {  // as up::Sync
    ViewId viewId = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    SyncParams params;
    int32_t sequence = 0;
    uint8_t flags = 0;
    std::vector<std::string> triggers{};
    auto fields() {
        return std::tie(viewId, position, rotation, params, sequence, flags, triggers);
    }
};
struct Refused {  // something this client sent was over a budget or a limit
    Refusal code = Refusal::TooFast;
    std::string message;
    auto fields() { return std::tie(code, message); }
};

}  // namespace down

using DownMessage =
    std::variant<down::Welcome, down::Disconnected, down::LobbyJoined, down::LobbyLeft,
                 down::RoomList, down::RoomCreated, down::CreateFailed, down::JoinFailed,
                 down::Joined, down::Left, down::PlayerEntered, down::PlayerLeft,
                 down::MasterSwitched, down::NicknameChanged, down::PropertiesChanged,
                 down::FlagsChanged, down::Spawned, down::Destroyed, down::Rpc, down::Sync,
                 down::Refused>;

// Messages held back from a joining client until its map scene has loaded.
inline bool isRoomTraffic(const DownMessage& m) {
    return std::holds_alternative<down::Spawned>(m) || std::holds_alternative<down::Destroyed>(m) ||
           std::holds_alternative<down::Rpc>(m) || std::holds_alternative<down::Sync>(m);
}
// Messages sent without delivery guarantee: object sync but its reliable poses.
inline bool isUnreliable(const UpMessage& m) {
    auto* sync = std::get_if<up::Sync>(&m);
    return sync && !(sync->flags & sync_flags::kReliable);
}
inline bool isUnreliable(const DownMessage& m) {
    auto* sync = std::get_if<down::Sync>(&m);
    return sync && !(sync->flags & sync_flags::kReliable);
}

}  // namespace plat::net
