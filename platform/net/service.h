#pragma once
// The service logic behind both backends: handshake, lobby and room list, rooms and their
// players, master client, objects, remote-call routing and buffering, object sync. A backend
// feeds it decoded messages per connection and carries what it sends. It stamps every call
// with its sender and refuses master-only operations from anyone else.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/budget.h"
#include "platform/net/protocol.h"
#include "platform/net/wire.h"

namespace plat::net {

using ConnectionId = uint64_t;

// An encoded message, one copy shared by all its recipients.
struct Packet {
    std::shared_ptr<const Bytes> bytes;
    bool reliable = true;
    // Part of a joiner's replay: the room holds these bytes anyway, so they do not count
    // against the joiner's queue or the memory budget a second time.
    bool replay = false;
    size_t size() const { return bytes->size(); }
};
Packet packetOf(const DownMessage& message);

// Where the service's messages go (the backend's transport).
class ServiceOutput {
  public:
    virtual ~ServiceOutput() = default;
    virtual void send(ConnectionId connection, const Packet& packet) = 0;
    // Ends a connection after the messages already sent to it.
    virtual void close(ConnectionId connection) = 0;
    // Seconds on a steady clock: the send budgets refill by it and handshakes time out by it.
    virtual double now() const = 0;
    // Bytes waiting in the backend's queues, counted against the memory budget.
    virtual size_t queuedBytes() const { return 0; }
};

// The budgets the service enforces (the defaults are the game's; tests widen or narrow them).
struct ServiceLimits {
    double messagesPerSecond = limits::kMessagesPerSecond;
    double messageBurst = 2 * limits::kMessageBurst;
    double bytesPerSecond = limits::kBytesPerSecond;
    double byteBurst = 2 * limits::kByteBurst;
    size_t bufferedBytesPerRoom = limits::kBufferedBytesPerRoom;
    size_t bufferedBytesPerPlayer = limits::kBufferedBytesPerPlayer;  // other than the master
    size_t memoryBytes = 0;  // buffered calls plus queued messages; 0: no budget
    // A connection with this much queued and not taken (replays apart) is gone.
    size_t queuedMessages = limits::kQueuedMessages;
    size_t queuedBytes = limits::kQueuedBytes;
    double handshakeSeconds = 5;    // a connection that sends no greeting in time is closed
    size_t logLinesPerMinute = 20;  // per connection; the rest are counted, not printed
};

class Service {
  public:
    using LogFn = std::function<void(const std::string&)>;

    // `regions`: the region codes served; empty serves any.
    Service(ServiceOutput& output, std::vector<std::string> regions, LogFn log,
            ServiceLimits limits = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void connected(ConnectionId connection);
    // Charges a packet of `bytes` from the connection to its send budget before it is read.
    // False: refused (the sender is told, and a sender that keeps flooding is disconnected).
    bool admit(ConnectionId connection, size_t bytes, bool reliable);
    void received(ConnectionId connection, UpMessage message);
    // The connection is gone (closed by the client, timed out, dropped).
    void disconnected(ConnectionId connection);
    // Sends the lobby's room-list changes and closes connections whose handshake is overdue;
    // backends call it after each batch of messages and now and then when idle.
    void flush();
    // A log line about a connection, within its share of the log.
    void logFor(ConnectionId connection, const std::string& line);
    const ServiceLimits& limits() const { return limits_; }

    size_t connectionCount() const { return connections_.size(); }
    size_t roomCount() const { return rooms_.size(); }
    // Buffered calls a room holds, and their bytes (for tests and the relay's status line).
    size_t bufferedCount(const std::string& region, const std::string& room) const;
    size_t bufferedBytes(const std::string& region, const std::string& room) const;
    // Every room's buffered bytes together.
    size_t bufferedBytes() const { return bufferedTotal_; }

  private:
    struct Connection;
    struct RoomState;

    void hello(ConnectionId id, Connection& c, up::Hello& m);
    void joinLobby(ConnectionId id, Connection& c);
    void createRoom(ConnectionId id, Connection& c, up::CreateRoom& m);
    void joinRoom(ConnectionId id, Connection& c, up::JoinRoom& m);
    Packet joinedPacket(const Connection& c, const RoomState& room) const;
    void enterRoom(ConnectionId id, Connection& c, RoomState& room, const Packet& joined);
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
    void toRoom(RoomState& room, const Packet& p, ConnectionId except);
    void toRoom(RoomState& room, const DownMessage& m, ConnectionId except);
    void send(ConnectionId id, const DownMessage& m);
    void refuse(ConnectionId id, DisconnectCause cause, const std::string& why);
    // Tells the sender what was refused; each kind at most once a second per connection.
    void refusal(ConnectionId id, Connection& c, Refusal code, const std::string& why);
    bool overMemory(size_t adding) const;
    void sendRoomList(ConnectionId id, std::vector<RoomInfo> rooms);
    std::vector<Packet> pagesOf(std::vector<RoomInfo> rooms) const;
    void note(const Connection& c, const std::string& what);
    void markListed(RoomState& room);
    RoomInfo lobbyEntry(const RoomState& room) const;

    ServiceOutput& out_;
    std::set<std::string> regions_;
    LogFn log_;
    ServiceLimits limits_;
    std::deque<std::pair<double, ConnectionId>> ungreeted_;  // by connection time
    size_t bufferedTotal_ = 0;
    std::map<ConnectionId, Connection> connections_;
    std::map<std::string, std::unique_ptr<RoomState>> rooms_;          // key: region + '\n' + name
    std::map<std::string, std::vector<std::string>> removedListings_;  // per region
    uint64_t sequence_ = 0;
};

}  // namespace plat::net
