/*
 * Ties a networked object to its device's client: the view registers itself on waking, then asks
 * the client about players and ownership and hands it remote calls.
 */
#include "platform/net/network_view.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/net/client.h"

namespace plat::net {

Client& NetworkView::client() const {
    return engine().device().subsystem<Client>();
}

void NetworkView::awake() {
    client().registerView(*this);
}

// An id that was set wins over the object's own; 0 means neither gives one.
ViewId NetworkView::viewId() const {
    if (viewId_) return viewId_;
    uint64_t objectId = gameObject().id();
    // Authored object ids are below 2^32; fresh ids of objects made in code are not.
    return objectId < static_cast<uint64_t>(kActorViewBlock) ? static_cast<ViewId>(objectId) : 0;
}

// Looked up on each call, so unowned views follow a master switch.
int NetworkView::ownerActor() const {
    return owner_ ? owner_ : client().masterActor();
}

std::optional<Player> NetworkView::owner() const {
    return client().player(ownerActor());
}

bool NetworkView::isMine() const {
    return client().isMine(*this);
}

bool NetworkView::rpc(const std::string& method, RpcTarget target, ValueArray args) {
    return client().rpc(*this, method, target, std::move(args));
}

}  // namespace plat::net
