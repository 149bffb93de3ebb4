#include "platform/net/relay.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/core/log.h"
#include "platform/net/wire.h"

namespace plat::net {

namespace {

constexpr enet_uint8 kReliable = 0;
constexpr enet_uint8 kUnreliable = 1;
constexpr size_t kChannels = 2;
// Free peer slots ENet is shown beyond the highest one in use, at the least (see fitPeerSlots).
constexpr size_t kSparePeerSlots = 64;

// ENet's global set-up, done once per process and kept.
bool enetReady() {
    static bool ok = enet_initialize() == 0;
    return ok;
}

ENetPacket* packetOf(const Bytes& bytes, bool reliable) {
    return enet_packet_create(bytes.data(), bytes.size(),
                              reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

// Messages handed to ENet and not yet released by it (acknowledged, or sent when
// unreliable): kept apart from the peer, since ENet may release them after the peer is gone.
struct RelayServer::InFlight {
    size_t messages = 0;
    size_t bytes = 0;
};

struct RelayServer::Peer {
    ENetPeer* peer = nullptr;
    uint32_t address = 0;
    std::deque<Packet> waiting;              // in front of ENet, in order
    size_t liveMessages = 0, liveBytes = 0;  // of `waiting`, replays apart
    std::shared_ptr<InFlight> inFlight = std::make_shared<InFlight>();
};

namespace {

// What an ENet packet made from a shared message holds until ENet releases it: the bytes
// (ENet reads them in place, one copy for every recipient) and the counters to settle.
struct Held {
    std::shared_ptr<const Bytes> bytes;
    std::shared_ptr<RelayServer::InFlight> peer;
    std::shared_ptr<RelayServer::InFlight> total;
};

void released(ENetPacket* packet) {
    auto* held = static_cast<Held*>(packet->userData);
    if (!held) return;
    size_t size = held->bytes->size();
    --held->peer->messages;
    held->peer->bytes -= size;
    --held->total->messages;
    held->total->bytes -= size;
    delete held;
    packet->userData = nullptr;
}

}  // namespace

RelayServer::RelayServer(RelayOptions options)
    : options_(std::move(options)),
      service_(
          *this, options_.regions, [this](const std::string& line) { note(line); },
          [&] {
              ServiceLimits l = options_.limits;
              l.memoryBytes = options_.maxMemoryMb * 1024 * 1024;
              l.handshakeSeconds = options_.handshakeMs / 1000.0;
              return l;
          }()),
      inFlight_(std::make_shared<InFlight>()),
      start_(steadySeconds()) {}

RelayServer::~RelayServer() {
    if (!host_) return;
    for (auto& [id, p] : peers_)
        enet_peer_disconnect_now(p->peer, 0);
    host_->peerCount = options_.maxClients;  // every slot it allocated is released
    enet_host_destroy(host_);
}

void RelayServer::note(const std::string& line) {
    if (log_.size() >= 1000) log_.erase(log_.begin(), log_.begin() + 500);
    log_.push_back(line);
    if (onLog) onLog(line);
}

double RelayServer::now() const {
    return steadySeconds() - start_;
}

size_t RelayServer::queuedBytes() const {
    return waitingBytes_ + inFlight_->bytes;
}

size_t RelayServer::queuedMessages(ConnectionId id) const {
    auto it = peers_.find(id);
    if (it == peers_.end()) return 0;
    return it->second->waiting.size() + it->second->inFlight->messages;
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
    fitPeerSlots();
    return true;
}

// ENet walks every peer slot of its host on each service and flush, several times per
// message, whether a slot is in use or not: with a thousand slots allowed and a few in
// use, that walk cost more than relaying the message. So ENet is shown only the slots up
// to the highest one in use and as many again free (at least kSparePeerSlots), out of the
// `maxClients` it allocated. A new connection takes the lowest free slot shown; one that
// arrives while every slot shown is taken is sent again by its client and finds the grown
// range. Only free slots are ever hidden, so nothing in use goes unserviced.
void RelayServer::fitPeerSlots() {
    size_t used = host_->peerCount;
    while (used > 0 && host_->peers[used - 1].state == ENET_PEER_STATE_DISCONNECTED)
        --used;
    host_->peerCount = std::min(options_.maxClients, std::max(kSparePeerSlots, 2 * used));
}

void RelayServer::poll(uint32_t timeoutMs) {
    if (!host_) return;
    // A backlog goes out as acknowledgements make room, and those come with no event of their
    // own: while one waits, the wait is short.
    if (backlogged_) timeoutMs = std::min<uint32_t>(timeoutMs, 1);
    ENetEvent event;
    int got = enet_host_service(host_, &event, timeoutMs);
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                uint32_t address = event.peer->address.host;
                if (perAddress_[address] >= options_.maxPerAddress) {
                    // Refused at the door: the code in the disconnect is the reason.
                    event.peer->data = nullptr;
                    enet_peer_disconnect_now(event.peer,
                                             static_cast<uint32_t>(RelayDrop::TooManyFromAddress));
                    break;
                }
                ++perAddress_[address];
                ConnectionId id = nextId_++;
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                enet_peer_timeout(event.peer, 0, options_.timeoutMs, options_.timeoutMs);
                auto peer = std::make_unique<Peer>();
                peer->peer = event.peer;
                peer->address = address;
                peers_[id] = std::move(peer);
                service_.connected(id);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
                // Charged before it is read, so garbage costs its sender too.
                if (peers_.count(id) &&
                    service_.admit(id, bytes.size(), event.channelID == kReliable)) {
                    std::string error;
                    auto message = decodeUp(bytes, &error);
                    if (message) {
                        service_.received(id, std::move(*message));
                    } else {
                        service_.logFor(id, "malformed message from connection " +
                                                std::to_string(id) + " dropped: " + error);
                    }
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                auto it = peers_.find(id);
                if (id && it != peers_.end()) {
                    if (--perAddress_[it->second->address] == 0)
                        perAddress_.erase(it->second->address);
                    waitingBytes_ -= it->second->liveBytes;
                    peers_.erase(it);
                    service_.disconnected(id);
                }
                event.peer->data = nullptr;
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
            if (!peers_.count(id)) continue;
            note("connection " + std::to_string(id) + " fell too far behind: dropped");
            dropPeer(id, static_cast<uint32_t>(RelayDrop::FellBehind),
                     "this connection fell too far behind");
        }
    }
    service_.flush();
    backlogged_ = false;
    for (auto& [id, peer] : peers_) {
        if (!peer->waiting.empty()) pump(*peer);
        backlogged_ |= !peer->waiting.empty();
    }
    enet_host_flush(host_);
    fitPeerSlots();
}

void RelayServer::send(ConnectionId id, const Packet& packet) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    if (!packet.replay) {
        if (peer.liveMessages >= service_.limits().queuedMessages ||
            peer.liveBytes + packet.size() > service_.limits().queuedBytes) {
            // Dropped once the service is done with the message at hand.
            if (std::find(overflowed_.begin(), overflowed_.end(), id) == overflowed_.end()) {
                overflowed_.push_back(id);
            }
            return;
        }
        ++peer.liveMessages;
        peer.liveBytes += packet.size();
        waitingBytes_ += packet.size();
    }
    peer.waiting.push_back(packet);
}

// Hands the peer's queue to ENet while its window has room: no more than ENet may have in
// transit to the peer, so that ENet sends at once what it is handed, here. What it holds past
// that it would send inside its next service, before anything that service receives is
// read: another room's calls would wait behind this peer's backlog.
void RelayServer::pump(Peer& p, bool all) {
    size_t transit = static_cast<size_t>(p.peer->packetThrottle) * p.peer->windowSize /
                     ENET_PEER_PACKET_THROTTLE_SCALE;
    size_t windowBytes = std::min(options_.windowBytes, std::max<size_t>(transit, p.peer->mtu));
    while (!p.waiting.empty() && (all || (p.inFlight->messages < options_.windowMessages &&
                                          p.inFlight->bytes < windowBytes))) {
        Packet packet = std::move(p.waiting.front());
        p.waiting.pop_front();
        if (!packet.replay) {
            --p.liveMessages;
            p.liveBytes -= packet.size();
            waitingBytes_ -= packet.size();
        }
        enet_uint32 flags =
            ENET_PACKET_FLAG_NO_ALLOCATE |
            (packet.reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        ENetPacket* e = enet_packet_create(packet.bytes->data(), packet.size(), flags);
        if (!e) continue;
        e->userData = new Held{packet.bytes, p.inFlight, inFlight_};
        e->freeCallback = released;
        ++p.inFlight->messages;
        p.inFlight->bytes += packet.size();
        ++inFlight_->messages;
        inFlight_->bytes += packet.size();
        if (enet_peer_send(p.peer, packet.reliable ? kReliable : kUnreliable, e) != 0 &&
            e->referenceCount == 0) {
            enet_packet_destroy(e);
        }
    }
}

void RelayServer::dropPeer(ConnectionId id, uint32_t reason, const std::string& why) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    finish(
        *it->second,
        packetOf(DownMessage(down::Disconnected{DisconnectCause::Timeout, "Disconnected: " + why})),
        reason);
    peers_.erase(it);
    service_.disconnected(id);
}

void RelayServer::close(ConnectionId id) {
    auto it = peers_.find(id);
    if (it == peers_.end() || it->second->waiting.empty()) {
        if (it != peers_.end()) {
            finish(*it->second, std::nullopt, 0);
            peers_.erase(it);
        }
        return;
    }
    // The service queued the reason last; that goes, the rest of the queue no longer matters.
    Packet reason = it->second->waiting.back();
    finish(*it->second, reason, 0);
    peers_.erase(it);
}

// Ends a peer: its queue is dropped, the reason (if any) goes out at once, then the
// disconnect, once ENet has sent what it holds.
void RelayServer::finish(Peer& p, std::optional<Packet> reason, uint32_t code) {
    waitingBytes_ -= p.liveBytes;
    p.waiting.clear();
    p.liveMessages = p.liveBytes = 0;
    if (reason) {
        reason->replay = true;  // not counted: it leaves now
        p.waiting.push_back(*reason);
        pump(p, true);
    }
    enet_peer_disconnect_later(p.peer, code);
    p.peer->data = nullptr;
    if (--perAddress_[p.address] == 0) perAddress_.erase(p.address);
}

// ---- client link ----

namespace {

// What a link has handed to ENet of its reliable messages and ENet has not yet released
// (they are released once acknowledged).
struct LinkInFlight {
    size_t messages = 0;
    size_t bytes = 0;
};

void linkReleased(ENetPacket* packet) {
    auto* inFlight = static_cast<LinkInFlight*>(packet->userData);
    if (!inFlight) return;
    --inFlight->messages;
    inFlight->bytes -= packet->dataLength;
    packet->userData = nullptr;
}

class EnetLink final : public Link {
  public:
    // ENet walks the whole of a peer's outgoing list on every service and flush: a client
    // that sends faster than the relay acknowledges keeps its backlog here and hands it to
    // ENet a window at a time, so each frame's service costs the window, not the backlog.
    static constexpr size_t kWindowMessages = 256;
    static constexpr size_t kWindowBytes = 256 * 1024;

    EnetLink(ENetHost* host, ENetPeer* peer, uint32_t timeoutMs)
        : host_(host),
          peer_(peer),
          timeoutMs_(timeoutMs),
          deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}
    ~EnetLink() override {
        if (peer_ && connected_) {
            // The goodbye goes out now; the relay sees the leave at once (or, should it be
            // lost, after its time-out), and nothing here waits for it.
            feed(true);
            enet_peer_disconnect(peer_, 0);
            enet_host_flush(host_);
        }
        for (ENetPacket* packet : arrived_)
            enet_packet_destroy(packet);
        enet_host_destroy(host_);  // releases what ENet still holds, while inFlight_ lives
    }

    bool sendBytes(Bytes bytes, bool reliable) override {
        if (closed_) return false;
        if (bytes.size() > limits::kMessageBytes) {
            logError("a message of " + std::to_string(bytes.size()) +
                     " bytes is too large to send");
            return false;
        }
        if (!reliable) {
            // Unreliable sync travels apart from the reliable calls and waits for none.
            if (!connected_) return false;
            ENetPacket* packet = packetOf(bytes, false);
            if (enet_peer_send(peer_, kUnreliable, packet) != 0) enet_packet_destroy(packet);
            return true;
        }
        waiting_.push_back(std::move(bytes));
        if (connected_) feed();
        return true;
    }
    double now() const override { return steadySeconds(); }

    void flush() override {
        enet_host_flush(host_);
        // A backlog waits for acknowledgements to make room: they are read now and what they
        // let through goes too. Otherwise the socket waits for the next poll, which reads it
        // first thing, so an ordinary frame reads it once, not twice.
        if (backlogged()) {
            pump();
            enet_host_flush(host_);
        }
    }

    void poll(std::vector<DownMessage>& out) override {
        pump();
        // Read where ENet received them, with no copy of the bytes first.
        for (ENetPacket* packet : arrived_) {
            std::string error;
            if (auto m = decodeDown(std::span<const uint8_t>(packet->data, packet->dataLength),
                                    &error)) {
                out.push_back(std::move(*m));
            } else {
                logWarning("malformed message from the relay dropped: " + error);
            }
            enet_packet_destroy(packet);
        }
        arrived_.clear();
        for (auto& m : said_)
            out.push_back(std::move(m));
        said_.clear();
    }

    bool closed() const override { return closed_ && arrived_.empty() && said_.empty(); }
    DisconnectCause closeCause() const override { return cause_; }
    int pingMs() const override { return connected_ ? static_cast<int>(peer_->roundTripTime) : 0; }

  private:
    // Messages wait in the link, or in ENet past what it may have unacknowledged.
    bool backlogged() const {
        return !waiting_.empty() ||
               (peer_ && connected_ && !enet_list_empty(&peer_->outgoingCommands));
    }

    // Hands the waiting reliable messages to ENet while its window has room (or all of them).
    void feed(bool all = false) {
        while (!waiting_.empty() &&
               (all || (inFlight_.messages < kWindowMessages && inFlight_.bytes < kWindowBytes))) {
            const Bytes& bytes = waiting_.front();
            ENetPacket* packet = packetOf(bytes, true);
            if (packet) {
                packet->userData = &inFlight_;
                packet->freeCallback = linkReleased;
                ++inFlight_.messages;
                inFlight_.bytes += bytes.size();
                if (enet_peer_send(peer_, kReliable, packet) != 0) enet_packet_destroy(packet);
            }
            waiting_.pop_front();
        }
    }

    void pump() {
        if (closed_) return;
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    connected_ = true;
                    enet_peer_timeout(peer_, 0, timeoutMs_, timeoutMs_);
                    feed();
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    arrived_.push_back(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    closed_ = true;
                    cause_ = connected_ ? DisconnectCause::Timeout : DisconnectCause::CannotConnect;
                    // A relay that could not send its reason as a message puts it here.
                    if (event.data == static_cast<uint32_t>(RelayDrop::TooManyFromAddress)) {
                        cause_ = DisconnectCause::Refused;
                        said_.push_back(down::Disconnected{
                            cause_, "The server takes no more connections from this address"});
                    }
                    peer_ = nullptr;
                    return;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        if (connected_ && peer_) feed();  // what the acknowledgements made room for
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
    std::deque<Bytes> waiting_;  // reliable, not yet handed to ENet
    LinkInFlight inFlight_;
    std::vector<ENetPacket*> arrived_;  // received, read at the next poll
    std::vector<DownMessage> said_;     // what the relay said in a disconnect's code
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
