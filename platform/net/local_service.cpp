/*
 * Runs the multiplayer service inside the process and joins clients to it through in-memory
 * channels. A link gathers encoded messages until flush, which takes them through the service's
 * admission check and decoder; replies land in the receiving channel's inbox and are decoded when
 * that link polls. Service and link share the channel, but the link holds the service only weakly,
 * so either may go first. Flushing, advancing the clock and dropping a link end in settle, which
 * closes clients whose queue overflowed.
 */
#include "platform/net/local_service.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>

#include "platform/core/log.h"

namespace plat::net {

struct LocalLink::Channel {
    std::deque<Packet> inbox;
    size_t queuedMessages = 0, queuedBytes = 0;  // replays apart (the room holds those)
    bool closed = false;
    DisconnectCause cause = DisconnectCause::None;
    int ping = 0;
};

struct LocalService::Impl final : ServiceOutput {
    Impl(std::vector<std::string> regions, ServiceLimits limits)
        : service(
              *this, std::move(regions), [this](const std::string& line) { log.push_back(line); },
              limits),
          start(std::chrono::steady_clock::now()) {}

    double now() const override {
        if (manual) return time;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    size_t queuedBytes() const override { return queued; }

    // A packet for an unknown id is ignored. With a limit of 3 messages, the fourth unread one is
    // refused and marks the connection; a byte total exactly at the limit still fits.
    void send(ConnectionId id, const Packet& packet) override {
        auto it = channels.find(id);
        if (it == channels.end()) return;
        LocalLink::Channel& ch = *it->second;
        if (!packet.replay && (ch.queuedMessages >= service.limits().queuedMessages ||
                               ch.queuedBytes + packet.size() > service.limits().queuedBytes)) {
            // A client that takes nothing for this long is gone; it must not grow without
            // end. Dropped once the service is done with the message at hand.
            if (std::find(overflowed.begin(), overflowed.end(), id) == overflowed.end()) {
                overflowed.push_back(id);
            }
            return;
        }
        if (!packet.replay) {
            ++ch.queuedMessages;
            ch.queuedBytes += packet.size();
            queued += packet.size();
        }
        ch.inbox.push_back(packet);
    }
    // A closed channel's queue no longer counts (what is in it is the client's to read).
    void forget(LocalLink::Channel& ch) {
        // The total is the sum over open channels: with 900 bytes in all and 300 here, 600 remain.
        // Zeroing the channel's share makes a second call subtract nothing.
        queued -= ch.queuedBytes;
        ch.queuedMessages = ch.queuedBytes = 0;
    }
    void taken(LocalLink::Channel& ch, const Packet& packet) {
        if (packet.replay) return;
        --ch.queuedMessages;
        ch.queuedBytes -= packet.size();
        queued -= packet.size();
    }
    void settle() {
        while (!overflowed.empty()) {
            // Disconnecting one client can make the service send to others and overflow them, so
            // each round takes the list away and the loop runs until no new ids appear.
            std::vector<ConnectionId> list;
            list.swap(overflowed);
            for (ConnectionId id : list) {
                auto it = channels.find(id);
                if (it == channels.end()) continue;
                log.push_back("connection " + std::to_string(id) +
                              " stopped taking messages: closed");
                LocalLink::Channel& ch = *it->second;
                forget(ch);
                ch.inbox.clear();
                // The reason goes first, should the client look again.
                ch.inbox.push_back(packetOf(
                    down::Disconnected{DisconnectCause::Timeout,
                                       "Disconnected: this client stopped taking messages"}));
                // Once closed is set, poll takes the notice above without touching the counters,
                // which never included it.
                ch.closed = true;
                ch.cause = DisconnectCause::Timeout;
                // Out of the map before the service hears of it, so anything it still sends to
                // this id is ignored.
                channels.erase(it);
                service.disconnected(id);
            }
        }
        service.flush();
    }
    // The inbox and the cause stay as they are, so the client can still poll what was queued.
    void close(ConnectionId id) override {
        auto it = channels.find(id);
        if (it == channels.end()) return;
        forget(*it->second);
        it->second->closed = true;
        channels.erase(it);
    }
    void deliver(ConnectionId id, const Bytes& bytes, bool reliable) {
        if (!channels.count(id)) return;
        // Admission goes by size and reliability, before decoding, so a refused message is never
        // parsed.
        if (!service.admit(id, bytes.size(), reliable)) return;
        std::string error;
        auto message = decodeUp(bytes, &error);
        if (!message) {
            service.logFor(id, "malformed message from connection " + std::to_string(id) +
                                   " dropped: " + error);
            return;
        }
        service.received(id, std::move(*message));
    }

    Service service;
    std::vector<std::string> log;
    std::map<ConnectionId, std::shared_ptr<LocalLink::Channel>> channels;
    std::vector<ConnectionId> overflowed;
    ConnectionId nextId = 1;
    size_t queued = 0;
    std::chrono::steady_clock::time_point start;
    bool manual = false;
    double time = 0;
};

LocalService::LocalService(std::vector<std::string> regions, ServiceLimits limits)
    : impl_(std::make_shared<Impl>(std::move(regions), limits)) {}

LocalService::~LocalService() {
    // Links outlive the service only as closed links.
    for (auto& [id, channel] : impl_->channels) {
        channel->closed = true;
        channel->cause = DisconnectCause::ServiceShutdown;
    }
}

std::unique_ptr<Link> LocalService::open(const std::string&, std::string&) {
    ConnectionId id = impl_->nextId++;
    auto channel = std::make_shared<LocalLink::Channel>();
    // Registered before the service hears of the connection, since send ignores an id it cannot
    // find.
    impl_->channels[id] = channel;
    impl_->service.connected(id);
    return std::make_unique<LocalLink>(impl_, id, channel);
}

Service& LocalService::service() {
    return impl_->service;
}
void LocalService::advance(double seconds) {
    if (!impl_->manual) {
        // The clock is read before switching, because with manual set now returns time, still 0
        // here. After 5 seconds of running, a first advance of 0.5 gives 5.5.
        impl_->time = impl_->now();
        impl_->manual = true;
    }
    impl_->time += seconds;
    impl_->settle();
}
double LocalService::now() const {
    return impl_->now();
}
size_t LocalService::queuedMessages(ConnectionId id) const {
    auto it = impl_->channels.find(id);
    return it == impl_->channels.end() ? 0 : it->second->inbox.size();
}
const std::vector<std::string>& LocalService::log() const {
    return impl_->log;
}
bool LocalService::logContains(const std::string& text) const {
    for (auto& line : impl_->log) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

LocalLink::LocalLink(std::weak_ptr<LocalService::Impl> service, ConnectionId id,
                     std::shared_ptr<Channel> channel)
    : service_(std::move(service)), id_(id), channel_(std::move(channel)) {}

LocalLink::~LocalLink() {
    drop();
}

bool LocalLink::sendBytes(Bytes bytes, bool reliable) {
    if (channel_->closed) return false;
    if (lose_) {
        // Lost on the way: the sender cannot tell.
        auto message = decodeUp(bytes);
        // Reports success even for a message over the size limit, which is checked later; bytes
        // that do not decode are not lost this way.
        if (message && lose_(*message)) return true;
    }
    if (bytes.size() > limits::kMessageBytes) {
        logError("a message of " + std::to_string(bytes.size()) + " bytes is too large to send");
        return false;
    }
    outgoing_.emplace_back(std::move(bytes), reliable);
    return true;
}

void LocalLink::injectUp(Bytes bytes) {
    outgoing_.emplace_back(std::move(bytes), true);
}
void LocalLink::injectDown(Bytes bytes) {
    channel_->inbox.push_back(Packet{std::make_shared<const Bytes>(std::move(bytes)), true, true});
}

void LocalLink::flush() {
    auto service = service_.lock();
    if (!service || channel_->closed) {
        outgoing_.clear();
        return;
    }
    std::vector<std::pair<Bytes, bool>> batch;
    // Emptied before delivery, so a message queued meanwhile waits for the next flush. If the
    // service closes the connection midway, deliver ignores the rest of the batch.
    batch.swap(outgoing_);
    for (const auto& [bytes, reliable] : batch)
        service->deliver(id_, bytes, reliable);
    service->settle();
}

void LocalLink::poll(std::vector<DownMessage>& out) {
    auto service = service_.lock();
    while (!channel_->inbox.empty()) {
        Packet packet = std::move(channel_->inbox.front());
        channel_->inbox.pop_front();
        // A closed channel has had its share removed by forget; subtracting again would wrap the
        // unsigned counters.
        if (service && !channel_->closed) service->taken(*channel_, packet);
        std::string error;
        auto message = decodeDown(*packet.bytes, &error);
        if (message) {
            out.push_back(std::move(*message));
        } else {
            logWarning("malformed message from the multiplayer service dropped: " + error);
        }
    }
}

// Stays false while unread packets remain, so a caller that polls until closed still gets the last
// ones, such as the disconnect notice.
bool LocalLink::closed() const {
    return (channel_->closed || service_.expired()) && channel_->inbox.empty();
}

DisconnectCause LocalLink::closeCause() const {
    // A channel closed earlier without a cause is no longer in the map when the service's
    // destructor marks the rest, so its shutdown is reported from here.
    if (service_.expired() && channel_->cause == DisconnectCause::None) {
        return DisconnectCause::ServiceShutdown;
    }
    return channel_->cause;
}

int LocalLink::pingMs() const {
    return channel_->ping;
}
double LocalLink::now() const {
    auto service = service_.lock();
    return service ? service->now() : 0.0;
}
void LocalLink::setPing(int ms) {
    channel_->ping = ms;
}

// Closing the channel first makes a second call, such as the destructor's, do nothing. Unread
// packets can still be polled, but messages not yet flushed never reach the service.
void LocalLink::drop() {
    if (channel_->closed) return;
    channel_->closed = true;
    if (channel_->cause == DisconnectCause::None) channel_->cause = DisconnectCause::Timeout;
    if (auto service = service_.lock()) {
        service->forget(*channel_);
        service->channels.erase(id_);
        service->service.disconnected(id_);
        service->settle();
    }
}

}  // namespace plat::net
