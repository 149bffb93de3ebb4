#include "platform/net/local_service.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/core/log.h"

namespace plat::net {

struct LocalLink::Channel {
    std::deque<Bytes> inbox;
    bool closed = false;
    DisconnectCause cause = DisconnectCause::None;
    int ping = 0;
};

struct LocalService::Impl final : ServiceOutput {
    explicit Impl(std::vector<std::string> regions)
        : service(*this, std::move(regions),
                  [this](const std::string& line) { log.push_back(line); }) {}

    void send(ConnectionId id, const DownMessage& message) override {
        auto it = channels.find(id);
        if (it == channels.end()) return;
        if (it->second->inbox.size() >= limits::kQueuedMessages) {
            // A client that takes nothing for this long is gone; it must not grow without
            // end. Dropped once the service is done with the message at hand.
            if (std::find(overflowed.begin(), overflowed.end(), id) == overflowed.end()) {
                overflowed.push_back(id);
            }
            return;
        }
        it->second->inbox.push_back(encode(message));
    }
    void settle() {
        while (!overflowed.empty()) {
            std::vector<ConnectionId> list;
            list.swap(overflowed);
            for (ConnectionId id : list) {
                auto it = channels.find(id);
                if (it == channels.end()) continue;
                log.push_back("connection " + std::to_string(id) +
                              " stopped taking messages: closed");
                it->second->closed = true;
                it->second->cause = DisconnectCause::Timeout;
                it->second->inbox.clear();
                channels.erase(it);
                service.disconnected(id);
            }
        }
        service.flush();
    }
    void close(ConnectionId id) override {
        auto it = channels.find(id);
        if (it == channels.end()) return;
        it->second->closed = true;
        channels.erase(it);
    }
    void deliver(ConnectionId id, const Bytes& bytes) {
        if (!channels.count(id)) return;
        std::string error;
        auto message = decodeUp(bytes, &error);
        if (!message) {
            log.push_back("malformed message from connection " + std::to_string(id) +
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
};

LocalService::LocalService(std::vector<std::string> regions)
    : impl_(std::make_shared<Impl>(std::move(regions))) {}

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
    impl_->channels[id] = channel;
    impl_->service.connected(id);
    return std::make_unique<LocalLink>(impl_, id, channel);
}

Service& LocalService::service() {
    return impl_->service;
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

void LocalLink::send(const UpMessage& message) {
    if (channel_->closed || (lose_ && lose_(message))) return;
    Bytes bytes = encode(message);
    if (bytes.size() > limits::kMessageBytes) {
        logError("a message of " + std::to_string(bytes.size()) + " bytes is too large to send");
        return;
    }
    outgoing_.push_back(std::move(bytes));
}

void LocalLink::injectUp(Bytes bytes) {
    outgoing_.push_back(std::move(bytes));
}
void LocalLink::injectDown(Bytes bytes) {
    channel_->inbox.push_back(std::move(bytes));
}

void LocalLink::flush() {
    auto service = service_.lock();
    if (!service || channel_->closed) {
        outgoing_.clear();
        return;
    }
    std::vector<Bytes> batch;
    batch.swap(outgoing_);
    for (const Bytes& bytes : batch)
        service->deliver(id_, bytes);
    service->settle();
}

void LocalLink::poll(std::vector<DownMessage>& out) {
    while (!channel_->inbox.empty()) {
        Bytes bytes = std::move(channel_->inbox.front());
        channel_->inbox.pop_front();
        std::string error;
        auto message = decodeDown(bytes, &error);
        if (message) {
            out.push_back(std::move(*message));
        } else {
            logWarning("malformed message from the multiplayer service dropped: " + error);
        }
    }
}

bool LocalLink::closed() const {
    return (channel_->closed || service_.expired()) && channel_->inbox.empty();
}

DisconnectCause LocalLink::closeCause() const {
    if (service_.expired() && channel_->cause == DisconnectCause::None) {
        return DisconnectCause::ServiceShutdown;
    }
    return channel_->cause;
}

int LocalLink::pingMs() const {
    return channel_->ping;
}
void LocalLink::setPing(int ms) {
    channel_->ping = ms;
}

void LocalLink::drop() {
    if (channel_->closed) return;
    channel_->closed = true;
    if (channel_->cause == DisconnectCause::None) channel_->cause = DisconnectCause::Timeout;
    if (auto service = service_.lock()) {
        service->channels.erase(id_);
        service->service.disconnected(id_);
        service->settle();
    }
}

}  // namespace plat::net
