#include "platform/net/relay.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/core/log.h"
#include "platform/net/wire.h"

namespace plat::net {

namespace {

constexpr enet_uint8 kReliable = 0;
constexpr enet_uint8 kUnreliable = 1;
constexpr size_t kChannels = 2;

// ENet's global set-up, done once per process and kept.
bool enetReady() {
    static bool ok = enet_initialize() == 0;
    return ok;
}

ENetPacket* packetOf(const Bytes& bytes, bool reliable) {
    return enet_packet_create(bytes.data(), bytes.size(),
                              reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
}

size_t queued(ENetPeer* peer) {
    return enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands);
}

}  // namespace

bool parseAddress(const std::string& text, std::string& host, uint16_t& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    unsigned long value = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

// ---- server ----

RelayServer::RelayServer(RelayOptions options)
    : options_(std::move(options)),
      service_(*this, options_.regions, [this](const std::string& line) { note(line); }) {}

RelayServer::~RelayServer() {
    if (!host_) return;
    for (auto& [id, peer] : peers_)
        enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host_);
}

void RelayServer::note(const std::string& line) {
    if (log_.size() >= 1000) log_.erase(log_.begin(), log_.begin() + 500);
    log_.push_back(line);
    if (onLog) onLog(line);
}

bool RelayServer::start(std::string& error) {
    if (!enetReady()) {
        error = "the network library could not start";
        return false;
    }
    ENetAddress address;
    if (enet_address_set_host_ip(&address, options_.bindAddress.c_str()) != 0) {
        error = "bad bind address " + options_.bindAddress;
        return false;
    }
    address.port = options_.port;
    host_ = enet_host_create(&address, options_.maxClients, kChannels, 0, 0);
    if (!host_) {
        error = "cannot listen on UDP port " + std::to_string(options_.port) + " (in use?)";
        return false;
    }
    host_->maximumPacketSize = limits::kMessageBytes;
    host_->maximumWaitingData = limits::kMessageBytes * 8;
    ENetAddress bound;
    if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
    return true;
}

void RelayServer::poll(uint32_t timeoutMs) {
    if (!host_) return;
    ENetEvent event;
    int got = enet_host_service(host_, &event, timeoutMs);
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                ConnectionId id = nextId_++;
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                enet_peer_timeout(event.peer, 0, options_.timeoutMs, options_.timeoutMs);
                peers_[id] = event.peer;
                service_.connected(id);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                std::string error;
                auto message = decodeUp(
                    std::span<const uint8_t>(event.packet->data, event.packet->dataLength), &error);
                enet_packet_destroy(event.packet);
                if (!peers_.count(id)) break;
                if (message) {
                    service_.received(id, std::move(*message));
                } else {
                    note("malformed message from connection " + std::to_string(id) +
                         " dropped: " + error);
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                if (peers_.erase(id)) service_.disconnected(id);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        got = enet_host_check_events(host_, &event);
    }
    while (!overflowed_.empty()) {
        std::vector<ConnectionId> list;
        list.swap(overflowed_);
        for (ConnectionId id : list) {
            auto it = peers_.find(id);
            if (it == peers_.end()) continue;
            note("connection " + std::to_string(id) + " is not keeping up: dropped");
            enet_peer_disconnect_now(it->second, 0);
            peers_.erase(it);
            service_.disconnected(id);
        }
    }
    service_.flush();
    enet_host_flush(host_);
}

void RelayServer::send(ConnectionId id, const DownMessage& message) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    ENetPeer* peer = it->second;
    if (queued(peer) >= options_.maxQueuedPackets) {
        // Dropped once the service is done with the message at hand.
        if (std::find(overflowed_.begin(), overflowed_.end(), id) == overflowed_.end()) {
            overflowed_.push_back(id);
        }
        return;
    }
    bool reliable = !isUnreliable(message);
    enet_peer_send(peer, reliable ? kReliable : kUnreliable, packetOf(encode(message), reliable));
}

void RelayServer::close(ConnectionId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    // After what was queued for it (the reason it is closed).
    enet_peer_disconnect_later(it->second, 0);
    peers_.erase(it);
}

// ---- client link ----

namespace {

class EnetLink final : public Link {
  public:
    EnetLink(ENetHost* host, ENetPeer* peer, uint32_t timeoutMs)
        : host_(host),
          peer_(peer),
          timeoutMs_(timeoutMs),
          deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}
    ~EnetLink() override {
        if (peer_ && connected_) {
            // The goodbye goes out now; the relay sees the leave at once (or, should it be
            // lost, after its time-out), and nothing here waits for it.
            enet_peer_disconnect(peer_, 0);
            enet_host_flush(host_);
        }
        enet_host_destroy(host_);
    }

    void send(const UpMessage& message) override {
        if (closed_) return;
        bool reliable = !isUnreliable(message);
        Bytes bytes = encode(message);
        if (bytes.size() > limits::kMessageBytes) {
            logError("a message of " + std::to_string(bytes.size()) +
                     " bytes is too large to send");
            return;
        }
        if (!connected_) {
            if (reliable) waiting_.push_back(std::move(bytes));
            return;
        }
        enet_peer_send(peer_, reliable ? kReliable : kUnreliable, packetOf(bytes, reliable));
    }

    void flush() override {
        pump();
        enet_host_flush(host_);
    }

    void poll(std::vector<DownMessage>& out) override {
        pump();
        for (auto& bytes : received_) {
            std::string error;
            if (auto m = decodeDown(bytes, &error)) {
                out.push_back(std::move(*m));
            } else {
                logWarning("malformed message from the relay dropped: " + error);
            }
        }
        received_.clear();
    }

    bool closed() const override { return closed_ && received_.empty(); }
    DisconnectCause closeCause() const override { return cause_; }
    int pingMs() const override { return connected_ ? static_cast<int>(peer_->roundTripTime) : 0; }

  private:
    void pump() {
        if (closed_) return;
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    connected_ = true;
                    enet_peer_timeout(peer_, 0, timeoutMs_, timeoutMs_);
                    for (auto& bytes : waiting_)
                        enet_peer_send(peer_, kReliable, packetOf(bytes, true));
                    waiting_.clear();
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    received_.emplace_back(event.packet->data,
                                           event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    closed_ = true;
                    cause_ = connected_ ? DisconnectCause::Timeout : DisconnectCause::CannotConnect;
                    peer_ = nullptr;
                    return;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        if (!connected_ && std::chrono::steady_clock::now() > deadline_) {
            enet_peer_reset(peer_);
            peer_ = nullptr;
            closed_ = true;
            cause_ = DisconnectCause::CannotConnect;
        }
    }

    ENetHost* host_;
    ENetPeer* peer_;
    uint32_t timeoutMs_;
    std::chrono::steady_clock::time_point deadline_;
    bool connected_ = false;
    bool closed_ = false;
    DisconnectCause cause_ = DisconnectCause::None;
    std::vector<Bytes> waiting_;
    std::vector<Bytes> received_;
};

}  // namespace

RelayConnector::RelayConnector(std::string everyRegion, std::map<std::string, std::string> regions,
                               uint32_t timeoutMs)
    : everyRegion_(std::move(everyRegion)), regions_(std::move(regions)), timeoutMs_(timeoutMs) {}

std::unique_ptr<Link> RelayConnector::open(const std::string& region, std::string& error) {
    std::string text = everyRegion_;
    if (text.empty()) {
        auto it = regions_.find(region);
        if (it == regions_.end()) {
            error = "no relay address for the region '" + region + "'";
            return nullptr;
        }
        text = it->second;
    }
    std::string hostName;
    uint16_t port = 0;
    if (!parseAddress(text, hostName, port)) {
        error = "bad relay address '" + text + "' (expected HOST:PORT)";
        return nullptr;
    }
    if (!enetReady()) {
        error = "the network library could not start";
        return nullptr;
    }
    ENetAddress address;
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        error = "cannot resolve the relay host '" + hostName + "'";
        return nullptr;
    }
    address.port = port;
    ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host) {
        error = "cannot open a UDP socket";
        return nullptr;
    }
    host->maximumPacketSize = limits::kMessageBytes;
    ENetPeer* peer = enet_host_connect(host, &address, kChannels, 0);
    if (!peer) {
        enet_host_destroy(host);
        error = "cannot start a connection to " + text;
        return nullptr;
    }
    return std::make_unique<EnetLink>(host, peer, timeoutMs_);
}

}  // namespace plat::net
