#pragma once
// The relay backend over ENet (UDP): the server that runs the service logic for clients in
// other processes, and the connector a client uses to reach it. Channel 0 carries reliable,
// ordered messages; channel 1 the unreliable object sync. Every packet is one encoded
// message, bounded in size; peers that stop answering time out; a peer whose queue of
// unsent messages grows past its bound is dropped rather than slowing the others.

#include <cstdint>
#include <map>
#include <memory>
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
    uint32_t timeoutMs = 10000;      // a silent peer is dropped after this
    size_t maxQueuedPackets = 4096;  // per peer, not yet sent or acknowledged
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

    void send(ConnectionId connection, const DownMessage& message) override;
    void close(ConnectionId connection) override;

  private:
    void note(const std::string& line);

    RelayOptions options_;
    Service service_;
    _ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::map<ConnectionId, _ENetPeer*> peers_;
    std::vector<ConnectionId> overflowed_;
    ConnectionId nextId_ = 1;
    std::vector<std::string> log_;
};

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
