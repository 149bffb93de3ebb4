#pragma once
// The in-process backend: one service shared by several devices of a process (tests, the
// single-process runner). Messages travel encoded, through the same decoder as the relay's,
// so what reaches a device is a copy and malformed input is dropped the same way. A client's
// messages reach the service when its frame flushes; the replies arrive in the receivers'
// next network delivery, so the result depends only on the order the devices are stepped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/link.h"
#include "platform/net/service.h"
#include "platform/net/wire.h"

namespace plat::net {

class LocalService final : public Connector {
  public:
    // `regions`: the region codes served; empty serves any.
    explicit LocalService(std::vector<std::string> regions = {}, ServiceLimits limits = {});
    ~LocalService() override;
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    std::unique_ptr<Link> open(const std::string& region, std::string& error) override;

    Service& service();
    // The service's clock runs with the steady clock until a test first advances it; from
    // then on it moves only when advanced (the harness does so by each frame's time).
    void advance(double seconds);
    double now() const;
    // Messages queued for a connection and not yet taken by its client.
    size_t queuedMessages(ConnectionId connection) const;
    // What the service logged (refusals, dropped messages).
    const std::vector<std::string>& log() const;
    bool logContains(const std::string& text) const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

// The link of a client to a LocalService, with the knobs tests turn.
class LocalLink final : public Link {
  public:
    struct Channel;
    LocalLink(std::weak_ptr<LocalService::Impl> service, ConnectionId id,
              std::shared_ptr<Channel> channel);
    ~LocalLink() override;

    bool sendBytes(Bytes bytes, bool reliable) override;
    void flush() override;
    void poll(std::vector<DownMessage>& out) override;
    bool closed() const override;
    DisconnectCause closeCause() const override;
    int pingMs() const override;
    double now() const override;

    void setPing(int ms);
    // Raw bytes as if this client (or the service) had sent them.
    void injectUp(Bytes bytes);
    void injectDown(Bytes bytes);
    // The connection is lost without a goodbye (the service sees it go at once).
    void drop();
    // A lossy network under this client's sends: a message `lose` is true for never arrives.
    void setLoss(std::function<bool(const UpMessage&)> lose) { lose_ = std::move(lose); }

  private:
    std::weak_ptr<LocalService::Impl> service_;
    ConnectionId id_;
    std::shared_ptr<Channel> channel_;
    std::vector<std::pair<Bytes, bool>> outgoing_;  // with whether it is reliable
    std::function<bool(const UpMessage&)> lose_;
};

}  // namespace plat::net
