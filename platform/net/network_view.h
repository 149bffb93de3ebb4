#pragma once
// NetworkView: the component that makes an object networked. Scene views keep a fixed id,
// the same on every device (the authored `viewId`, else the object's authored id); views
// made by network instantiation get ids from their creator's actor number. A view knows its
// owner (room objects and scene views: the current master), its creator and whether it is
// this device's own.

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/net/types.h"

namespace plat::net {

class Client;

class NetworkView : public Component {
  public:
    NetworkView() = default;
    explicit NetworkView(ViewId sceneViewId) : viewId_(sceneViewId) {}

    std::string typeName() const override { return "NetworkView"; }
    void awake() override;

    // The id; 0 when the view has none (an object made in code without an id).
    ViewId viewId() const;
    // An authored scene view id (1 .. 2^32-1).
    void setViewId(ViewId id) { viewId_ = id; }

    bool isSceneView() const { return !instantiated_; }
    bool isRoomObject() const { return roomObject_ || !instantiated_; }
    // The owner's actor number: the creator for player objects, the master otherwise.
    int ownerActor() const;
    std::optional<Player> owner() const;
    int creatorActor() const { return creator_; }
    bool isMine() const;
    const std::string& prefabName() const { return prefab_; }

    // A remote call on this view by method name (see Client::rpc).
    bool rpc(const std::string& method, RpcTarget target, ValueArray args = {});

    Client& client() const;

  private:
    friend class Client;
    ViewId viewId_ = 0;
    int creator_ = 0;
    int owner_ = 0;  // 0: the room (master)
    bool instantiated_ = false;
    bool roomObject_ = false;
    std::string prefab_;
};

}  // namespace plat::net
