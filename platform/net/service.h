#pragma once
// The service logic behind both backends: handshake, lobby and room list, rooms and their
// players, master client, objects, remote-call routing and buffering, object sync. A backend
// feeds it decoded messages per connection and carries what it sends. It stamps every call
// with its sender and refuses master-only operations from anyone else.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/protocol.h"

namespace plat::net {

using ConnectionId = uint64_t;

// Where the service's messages go (the backend's transport).
class ServiceOutput {
  public:
    virtual ~ServiceOutput() = default;
    virtual void send(ConnectionId connection, const DownMessage& message) = 0;
    // Ends a connection after the messages already sent to it.
    virtual void close(ConnectionId connection) = 0;
};

class Service {
  public:
    using LogFn = std::function<void(const std::string&)>;

    // `regions`: the region codes served; empty serves any.
    Service(ServiceOutput& output, std::vector<std::string> regions, LogFn log);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void connected(ConnectionId connection);
    void received(ConnectionId connection, UpMessage message);
    // The connection is gone (closed by the client, timed out, dropped).
    void disconnected(ConnectionId connection);
    // Sends the lobby's room-list changes; backends call it after each batch of messages.
    void flush();

    size_t connectionCount() const { return connections_.size(); }
    size_t roomCount() const { return rooms_.size(); }
    // Buffered calls a room holds (for tests and the relay's status line).
    size_t bufferedCount(const std::string& region, const std::string& room) const;

  private:
    struct Connection;
    struct RoomState;

    void hello(ConnectionId id, Connection& c, up::Hello& m);
    void joinLobby(ConnectionId id, Connection& c);
    void createRoom(ConnectionId id, Connection& c, up::CreateRoom& m);
    void joinRoom(ConnectionId id, Connection& c, up::JoinRoom& m);
    void enterRoom(ConnectionId id, Connection& c, RoomState& room);
    void leaveRoom(ConnectionId id, Connection& c);
    void setNickname(ConnectionId id, Connection& c, up::SetNickname& m);
    void setProperties(ConnectionId id, Connection& c, up::SetProperties& m);
    void setFlags(ConnectionId id, Connection& c, up::SetRoomFlags& m);
    void closeConnection(ConnectionId id, Connection& c, up::CloseConnection& m);
    void instantiate(ConnectionId id, Connection& c, up::Instantiate& m);
    void destroy(ConnectionId id, Connection& c, up::Destroy& m);
    void rpc(ConnectionId id, Connection& c, up::Rpc& m);
    void sync(ConnectionId id, Connection& c, up::Sync& m);

    RoomState* roomOf(const Connection& c);
    bool isMaster(const Connection& c);
    void removeFromRoom(ConnectionId id, Connection& c);
    void destroyObject(RoomState& room, ViewId base);
    void replayTo(ConnectionId id, RoomState& room);
    void toRoom(RoomState& room, const DownMessage& m, ConnectionId except);
    void refuse(ConnectionId id, DisconnectCause cause, const std::string& why);
    void note(const Connection& c, const std::string& what);
    void markListed(RoomState& room);
    RoomInfo lobbyEntry(const RoomState& room) const;

    ServiceOutput& out_;
    std::set<std::string> regions_;
    LogFn log_;
    std::map<ConnectionId, Connection> connections_;
    std::map<std::string, std::unique_ptr<RoomState>> rooms_;          // key: region + '\n' + name
    std::map<std::string, std::vector<std::string>> removedListings_;  // per region
    uint64_t sequence_ = 0;
};

}  // namespace plat::net
