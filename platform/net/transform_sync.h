#pragma once
// TransformSync: keeps the copies of a networked object where its owner has it. The owner
// (the master for room and scene objects) sends position and rotation at a fixed rate while
// they change, unreliable and numbered; a full pose every keyframe interval even at rest;
// and the pose it came to rest at reliably. Copies take only poses newer than the last one
// they took and glide from where they are to each over one send interval.
//
// The animator parameters the prefab lists travel with the pose, read from and written to
// the object's Animator: floats, ints and bools as values, triggers as events (each set on
// the owner is set once on every copy). "Pose", "Swimming" and "Emoting" never travel.

#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/value.h"
#include "platform/media/animator.h"
#include "platform/net/protocol.h"

namespace plat::net {

class NetworkView;

class TransformSync : public Component {
  public:
    std::string typeName() const override { return "TransformSync"; }
    void awake() override;
    void update() override;

    float sendRate = 10.0f;         // sends per second at most
    float keyframeInterval = 1.0f;  // seconds between full poses; 0: none
    float snapDistance = 10.0f;     // copies jump rather than glide over larger gaps

    // The animator parameters that travel.
    void setSyncedParameters(std::vector<std::string> names);
    const std::vector<std::string>& syncedParameters() const { return parameters_; }

    // A pose from the owner (the client calls this).
    void receive(const down::Sync& pose);
    bool hasTarget() const { return hasTarget_; }

  private:
    NetworkView* view();
    media::Animator* animator();
    void send(NetworkView& view);
    void follow();
    SyncParams readParameters();
    void writeParameters(const SyncParams& params, const std::vector<std::string>& triggers);
    void triggered(const std::string& name);
    bool listed(const std::string& name) const;
    void warnOnce(const std::string& key, const std::string& text);

    Ref<NetworkView> view_;
    Ref<media::Animator> animator_;
    bool animatorLooked_ = false;
    std::vector<std::string> parameters_;
    std::set<std::string> warned_;

    // The owner's side.
    int32_t sequence_ = 0;
    float sinceSend_ = 0.0f;
    float sinceKeyframe_ = 0.0f;
    bool sentOnce_ = false;
    bool moving_ = false;  // the last pose sent was a change: a rest pose follows
    glm::vec3 lastPosition_{0.0f};
    glm::quat lastRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    SyncParams lastParams_;
    std::vector<std::string> pendingTriggers_;

    // A copy's side.
    bool hasTarget_ = false;
    bool arrived_ = true;
    int32_t lastSequence_ = 0;
    int lastOwner_ = 0;
    float elapsed_ = 0.0f;
    glm::vec3 fromPosition_{0.0f};
    glm::quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 targetPosition_{0.0f};
    glm::quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace plat::net
