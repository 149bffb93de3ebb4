#pragma once
// A client's connection to a service, whatever carries it (in-process queues, ENet), and
// the connector that opens one for a region.

#include <memory>
#include <string>
#include <vector>

#include "platform/net/protocol.h"
#include "platform/net/wire.h"

namespace plat::net {

class Link {
  public:
    virtual ~Link() = default;
    // Queues an encoded message; flush hands the queue to the transport. False when it
    // cannot go (the link is closed, or the message is over the size limit).
    virtual bool sendBytes(Bytes bytes, bool reliable) = 0;
    bool send(const UpMessage& message) {
        return sendBytes(encode(message), !isUnreliable(message));
    }
    virtual void flush() = 0;
    // Appends the messages that arrived since the last poll (malformed ones are logged and
    // dropped here).
    virtual void poll(std::vector<DownMessage>& out) = 0;
    // The connection is gone and nothing more will arrive.
    virtual bool closed() const = 0;
    virtual DisconnectCause closeCause() const = 0;
    // Round trip to the service, in milliseconds.
    virtual int pingMs() const = 0;
    // Seconds on the clock the service's send budgets run by.
    virtual double now() const = 0;
};

class Connector {
  public:
    virtual ~Connector() = default;
    // A link to the service of `region`, or null (with a reason) when there is none.
    virtual std::unique_ptr<Link> open(const std::string& region, std::string& error) = 0;
};

}  // namespace plat::net
