#pragma once
// Event<Args...>: the multicast delegate behind every On... callback.
// - A subscription made with an owner is tied to it: never invoked once the owner is
//   destroyed (or asked to be), and dropped then.
// - Raising invokes a snapshot taken at the raise, in subscription order; subscribing or
//   unsubscribing inside a handler changes the next raise.
// - Every handler runs inside the device's exception guard, so one throwing handler does not
//   stop the others.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/ref.h"

namespace plat {

template <class... Args>
class Event {
  public:
    using Token = uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // A free handler (no owner); remove it with the returned token.
    Token subscribe(std::function<void(Args...)> fn) { return add(nullptr, std::move(fn), {}); }

    // A handler tied to its owner's lifetime.
    Token subscribe(Object* owner, std::function<void(Args...)> fn) {
        return add(owner, std::move(fn), {});
    }

    // A member of the owner; unsubscribe(owner, member) removes it again.
    template <class T>
    Token subscribe(T* owner, void (T::*member)(Args...)) {
        return add(
            owner, [owner, member](Args... args) { (owner->*member)(args...); },
            [member](const std::type_info& type, const void* other) {
                using M = void (T::*)(Args...);
                return type == typeid(M) && *static_cast<const M*>(other) == member;
            });
    }

    template <class T>
    void unsubscribe(T* owner, void (T::*member)(Args...)) {
        using M = void (T::*)(Args...);
        const Object* key = owner;
        std::erase_if(subs_, [&](const std::shared_ptr<Sub>& s) {
            return s->ownerKey == key && s->matches && s->matches(typeid(M), &member);
        });
    }
    void unsubscribe(Token token) {
        std::erase_if(subs_, [token](const std::shared_ptr<Sub>& s) { return s->token == token; });
    }
    void unsubscribeOwner(const Object* owner) {
        std::erase_if(subs_,
                      [owner](const std::shared_ptr<Sub>& s) { return s->ownerKey == owner; });
    }
    void clear() { subs_.clear(); }

    size_t size() const { return subs_.size(); }
    bool empty() const { return subs_.empty(); }

    void operator()(Args... args) { invoke(args...); }
    void invoke(Args... args) {
        if (subs_.empty()) return;
        auto snapshot = subs_;
        bool sawDead = false;
        for (auto& s : snapshot) {
            Object* owner = nullptr;
            if (s->hasOwner) {
                owner = s->owner.get();
                if (!owner || owner->destroyPending()) {
                    sawDead = true;
                    continue;
                }
            }
            Device* device = Device::current();
            if (device) {
                device->guarded(owner, "event", [&] { s->fn(args...); });
            } else {
                s->fn(args...);
            }
        }
        if (sawDead) {
            std::erase_if(subs_, [](const std::shared_ptr<Sub>& s) {
                return s->hasOwner && (!s->owner || s->owner->destroyPending());
            });
        }
    }

  private:
    struct Sub {
        Token token = 0;
        bool hasOwner = false;
        Ref<Object> owner;
        const Object* ownerKey = nullptr;
        std::function<void(Args...)> fn;
        std::function<bool(const std::type_info&, const void*)> matches;
    };

    Token add(Object* owner, std::function<void(Args...)> fn,
              std::function<bool(const std::type_info&, const void*)> matches) {
        auto s = std::make_shared<Sub>();
        s->token = nextToken_++;
        s->hasOwner = owner != nullptr;
        s->owner = Ref<Object>(owner);
        s->ownerKey = owner;
        s->fn = std::move(fn);
        s->matches = std::move(matches);
        subs_.push_back(std::move(s));
        return subs_.back()->token;
    }

    std::vector<std::shared_ptr<Sub>> subs_;
    Token nextToken_ = 1;
};

}  // namespace plat
