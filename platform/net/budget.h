#pragma once
// Send budgets: a token bucket of messages and one of bytes, refilled by a steady clock. The
// service keeps one per connection; a client keeps its own, so that what the service would
// refuse is refused at the send, where the game sees it.

#include <algorithm>
#include <cstddef>

namespace plat::net {

class TokenBucket {
  public:
    TokenBucket(double perSecond, double burst) : rate_(perSecond), burst_(burst), tokens_(burst) {}
    // Takes `amount` at time `now` (seconds); false, taking nothing, when there is not enough.
    bool take(double amount, double now) {
        refill(now);
        if (tokens_ < amount) return false;
        tokens_ -= amount;
        return true;
    }
    double available(double now) {
        refill(now);
        return tokens_;
    }

  private:
    void refill(double now) {
        if (now > last_) tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
        last_ = std::max(last_, now);
    }
    double rate_, burst_, tokens_;
    double last_ = 0;
};

// Messages and bytes together: a message passes only when both buckets have room for it.
class SendBudget {
  public:
    SendBudget(double messagesPerSecond, double messageBurst, double bytesPerSecond,
               double byteBurst)
        : messages_(messagesPerSecond, messageBurst), bytes_(bytesPerSecond, byteBurst) {}
    bool take(size_t bytes, double now) {
        if (messages_.available(now) < 1 || bytes_.available(now) < static_cast<double>(bytes)) {
            return false;
        }
        messages_.take(1, now);
        bytes_.take(static_cast<double>(bytes), now);
        return true;
    }

  private:
    TokenBucket messages_, bytes_;
};

}  // namespace plat::net
