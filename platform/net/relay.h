#pragma once
// The relay backend over ENet (UDP): the server that runs the service logic for clients in
// other processes, and the connector a client uses to reach it. Channel 0 carries reliable,
// ordered messages; channel 1 the unreliable object sync. Every packet is one encoded
// message, bounded in size. Each connection has a queue of its own in front of ENet, fed to
// it a window at a time, so a joiner's long replay goes out paced and the queue's size is a
// counter; peers that stop answering time out, and only a peer whose queue grows past what
// any live client can fall behind by is dropped.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/link.h"
#include "platform/net/service.h"

struct _ENetHost;
struct _ENetPeer;

namespace plat::net {

struct RelayOptions {
    uint16_t port = 0;  // 0: any free port (see RelayServer::port)
    std::string bindAddress = "0.0.0.0";
    std::vector<std::string> regions = {"eu"};
    size_t maxClients = 1024;
    uint32_t timeoutMs = 10000;    // a silent peer is dropped after this
    uint32_t handshakeMs = 5000;   // a peer that sends no greeting in this time is dropped
    size_t maxPerAddress = 64;     // connections from one IP address at once
    size_t maxMemoryMb = 1024;     // buffered calls and queued messages; 0: no budget
    size_t windowMessages = 1024;  // per peer, handed to ENet and not yet acknowledged
    size_t windowBytes = 1024 * 1024;
    // The send budgets (the memory and handshake fields are set from the options above).
    ServiceLimits limits;
};

class RelayServer final : public ServiceOutput {
  public:
    explicit RelayServer(RelayOptions options);
    ~RelayServer() override;
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds the socket; false with a reason when it cannot.
    bool start(std::string& error);
    uint16_t port() const { return port_; }
    // Handles what arrived, waiting up to `timeoutMs` for the first event.
    void poll(uint32_t timeoutMs);

    Service& service() { return service_; }
    const std::vector<std::string>& log() const { return log_; }
    // Called with each log line as well (the relay program prints them).
    std::function<void(const std::string&)> onLog;

    void send(ConnectionId connection, const Packet& packet) override;
    void close(ConnectionId connection) override;
    double now() const override;
    size_t queuedBytes() const override;

    // Messages queued for a connection in front of ENet, and handed to it unacknowledged.
    size_t queuedMessages(ConnectionId connection) const;
    size_t connectionCount() const { return peers_.size(); }

    struct InFlight;
    struct Peer;

  private:
    void note(const std::string& line);
    void pump(Peer& peer, bool all = false);
    void finish(Peer& peer, std::optional<Packet> reason, uint32_t code);
    void dropPeer(ConnectionId id, uint32_t reason, const std::string& why);
    void fitPeerSlots();

    RelayOptions options_;
    Service service_;
    _ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::map<ConnectionId, std::unique_ptr<Peer>> peers_;
    std::map<uint32_t, size_t> perAddress_;
    std::shared_ptr<InFlight> inFlight_;  // every peer's together
    size_t waitingBytes_ = 0;
    std::vector<ConnectionId> overflowed_;
    bool backlogged_ = false;  // a peer's queue waits for room in ENet
    ConnectionId nextId_ = 1;
    std::vector<std::string> log_;
    double start_ = 0;
};

// Codes a relay puts in the disconnect of a peer it cannot send a message to (refused at
// the door, or whose queue it had to drop).
enum class RelayDrop : uint32_t { None, TooManyFromAddress = 1, FellBehind = 2 };

// Reaches relays: each region names an address "HOST:PORT"; `everyRegion` (when set) serves
// every region, as `zsurv run --relay HOST:PORT` asks.
class RelayConnector final : public Connector {
  public:
    explicit RelayConnector(std::string everyRegion = {},
                            std::map<std::string, std::string> regions = {},
                            uint32_t timeoutMs = 10000);
    std::unique_ptr<Link> open(const std::string& region, std::string& error) override;

  private:
    std::string everyRegion_;
    std::map<std::string, std::string> regions_;
    uint32_t timeoutMs_;
};

// "HOST:PORT" split; false when malformed.
bool parseAddress(const std::string& text, std::string& host, uint16_t& port);

}  // namespace plat::net
