#pragma once
// TransformSync: keeps the copies of a networked object where its owner has it. The owner
// (the master for room and scene objects) sends position and rotation at a fixed rate when
// they changed, unreliable; copies move smoothly toward the last received pose. Animator
// parameters travel only when the prefab lists them, through the two accessors the prefab
// wires to its animator; "Pose", "Swimming" and "Emoting" never travel.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/value.h"

namespace plat::net {

class NetworkView;

class TransformSync : public Component {
  public:
    std::string typeName() const override { return "TransformSync"; }
    void awake() override;
    void update() override;

    float sendRate = 10.0f;      // sends per second at most
    float snapDistance = 10.0f;  // copies jump rather than glide over larger gaps
    // The animator parameters that travel (bool, int or float values).
    void setSyncedParameters(std::vector<std::string> names);
    const std::vector<std::string>& syncedParameters() const { return parameters_; }
    std::function<std::optional<Value>(const std::string& name)> readParameter;
    std::function<void(const std::string& name, const Value& value)> writeParameter;

    // A pose from the owner (the client calls this).
    void receive(const glm::vec3& position, const glm::quat& rotation,
                 const std::vector<std::pair<std::string, Value>>& params);
    bool hasTarget() const { return hasTarget_; }

  private:
    NetworkView* view();
    Ref<NetworkView> view_;
    std::vector<std::string> parameters_;
    float sinceSend_ = 0.0f;
    bool sentOnce_ = false;
    glm::vec3 lastPosition_{0.0f};
    glm::quat lastRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::pair<std::string, Value>> lastParams_;
    bool hasTarget_ = false;
    glm::vec3 targetPosition_{0.0f};
    glm::quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace plat::net
