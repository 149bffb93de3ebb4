#include "platform/net/transform_sync.h"

#include <cmath>

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"

namespace plat::net {

namespace {
// Local states of a body that each device decides for itself.
bool neverTravels(const std::string& name) {
    return name == "Pose" || name == "Swimming" || name == "Emoting";
}
}  // namespace

void TransformSync::awake() {
    view();
}

NetworkView* TransformSync::view() {
    if (!view_) view_ = Ref<NetworkView>(gameObject().getComponent<NetworkView>());
    return view_.get();
}

void TransformSync::setSyncedParameters(std::vector<std::string> names) {
    parameters_.clear();
    for (auto& n : names) {
        if (neverTravels(n)) {
            logWarning("the animator parameter '" + n + "' never travels over the network");
            continue;
        }
        if (parameters_.size() < limits::kAnimatorParams) parameters_.push_back(std::move(n));
    }
}

void TransformSync::update() {
    NetworkView* v = view();
    if (!v) return;
    Transform& t = transform();
    if (v->isMine()) {
        Client& client = v->client();
        if (!client.inRoom() || client.offlineMode()) return;
        sinceSend_ += Time::unscaledDeltaTime();
        if (sendRate <= 0.0f || sinceSend_ < 1.0f / sendRate) return;
        std::vector<std::pair<std::string, Value>> params;
        if (readParameter) {
            for (auto& name : parameters_) {
                std::optional<Value> value = readParameter(name);
                if (value) params.emplace_back(name, *value);
            }
        }
        glm::vec3 p = t.position();
        glm::quat r = t.rotation();
        if (sentOnce_ && p == lastPosition_ && r == lastRotation_ && params == lastParams_) return;
        sinceSend_ = 0.0f;
        sentOnce_ = true;
        lastPosition_ = p;
        lastRotation_ = r;
        lastParams_ = params;
        client.sendSync(*v, p, r, std::move(params));
        return;
    }
    if (!hasTarget_) return;
    float k = std::clamp(Time::deltaTime() * sendRate, 0.0f, 1.0f);
    t.setPosition(glm::mix(t.position(), targetPosition_, k));
    t.setRotation(glm::slerp(t.rotation(), targetRotation_, k));
}

void TransformSync::receive(const glm::vec3& position, const glm::quat& rotation,
                            const std::vector<std::pair<std::string, Value>>& params) {
    float length = glm::length(rotation);
    if (!std::isfinite(length) || length < 1e-6f || !std::isfinite(position.x) ||
        !std::isfinite(position.y) || !std::isfinite(position.z)) {
        logWarning("TransformSync: dropped a pose that is not finite or not a rotation");
        return;
    }
    glm::quat unit = rotation / length;
    Transform& t = transform();
    if (!hasTarget_ || glm::distance(t.position(), position) > snapDistance) {
        t.setPosition(position);
        t.setRotation(unit);
    }
    hasTarget_ = true;
    targetPosition_ = position;
    targetRotation_ = unit;
    if (!writeParameter) return;
    for (auto& [name, value] : params) {
        // Only what this prefab lists is applied, whatever arrives.
        if (std::find(parameters_.begin(), parameters_.end(), name) != parameters_.end()) {
            Device::require().guarded(this, "syncParameter", [&] { writeParameter(name, value); });
        }
    }
}

}  // namespace plat::net
