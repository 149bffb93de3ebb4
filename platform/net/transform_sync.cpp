/*
 * Carries an object's transform and its listed animator parameters from the owner to the copies on
 * other devices. Each update takes one of two paths by ownership: the owner compares the current
 * state with the last one sent and hands a numbered pose to the client, while a copy glides
 * towards the last pose it accepted. An incoming pose sets the ends of that glide, or jumps, and
 * applies its parameters at once; later updates move the transform. Both sides use the same
 * parameter list, so a name must be listed on the copy too before its value is applied there.
 */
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

static_assert(limits::kSyncTriggers <= limits::kLobbyKeys,
              "the decoder bounds a list of names by the lobby-key limit");

namespace {
// Local states of a body that each device decides for itself.
bool neverTravels(const std::string& name) {
    return name == "Pose" || name == "Swimming" || name == "Emoting";
}

// A frame-time sum of one interval can fall short of it by rounding.
constexpr float kSlack = 1e-4f;

const media::AnimatorParameter* parameterNamed(const media::Animator& a, const std::string& name) {
    for (const auto& p : a.parameters()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The length test also rejects a rotation too close to zero to normalize, which receive does next.
// A rotation that is merely not of unit length passes.
bool finitePose(const glm::vec3& p, const glm::quat& r) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::isfinite(glm::length(r)) && glm::length(r) >= 1e-6f;
}
}  // namespace

void TransformSync::awake() {
    view();
    if (media::Animator* a = animator()) a->onTriggerSet.subscribe(this, &TransformSync::triggered);
}

NetworkView* TransformSync::view() {
    // Looked up again on each call until a view is found, so a view added after awake still works.
    if (!view_) view_ = Ref<NetworkView>(gameObject().getComponent<NetworkView>());
    return view_.get();
}

// The object's own animator, else the first one below it (a body's model).
media::Animator* TransformSync::animator() {
    // The search runs once and a failed one is remembered too: an animator added later is not
    // picked up.
    if (!animatorLooked_) {
        animatorLooked_ = true;
        media::Animator* a = gameObject().getComponent<media::Animator>();
        if (!a) a = gameObject().getComponentInChildren<media::Animator>(true);
        animator_ = Ref<media::Animator>(a);
    }
    return animator_.get();
}

void TransformSync::setSyncedParameters(std::vector<std::string> names) {
    parameters_.clear();
    for (auto& n : names) {
        if (neverTravels(n)) {
            logWarning("the animator parameter '" + n + "' never travels over the network");
            continue;
        }
        if (listed(n)) continue;
        // Names past the first 32 accepted are dropped without a warning. Duplicates and refused
        // names take up no place.
        if (parameters_.size() < limits::kAnimatorParams) parameters_.push_back(std::move(n));
    }
}

bool TransformSync::listed(const std::string& name) const {
    return std::find(parameters_.begin(), parameters_.end(), name) != parameters_.end();
}

void TransformSync::warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second)
        logWarning("TransformSync on '" + gameObject().name() + "': " + text);
}

void TransformSync::update() {
    NetworkView* v = view();
    if (!v) return;
    if (v->isMine()) {
        send(*v);
    } else {
        // Triggers still queued when ownership passes elsewhere must not go out if it returns
        // later.
        pendingTriggers_.clear();
        follow();
    }
}

// ---- the owner ----

void TransformSync::triggered(const std::string& name) {
    NetworkView* v = view();
    // The ownership test keeps triggers set on a copy, as writeParameters does, from being queued
    // for sending.
    if (!v || !v->isMine() || !listed(name)) return;
    // Room for four full poses, 4 * 16 = 64 triggers; further ones are dropped until a send makes
    // room.
    if (pendingTriggers_.size() >= 4 * limits::kSyncTriggers) {
        warnOnce("triggers", "more triggers set than the sync can carry; some are not sent");
        return;
    }
    pendingTriggers_.push_back(name);
}

SyncParams TransformSync::readParameters() {
    SyncParams params;
    if (parameters_.empty()) return params;
    media::Animator* a = animator();
    if (!a) {
        warnOnce("", "no Animator for the synced parameters");
        return params;
    }
    for (const std::string& name : parameters_) {
        const media::AnimatorParameter* p = parameterNamed(*a, name);
        if (!p) {
            warnOnce(name, "the animator has no parameter '" + name + "' to sync");
            continue;
        }
        switch (p->type) {
            case media::AnimatorParameterType::Float:
                params.emplace_back(name, Value(a->getFloat(name)));
                break;
            case media::AnimatorParameterType::Int:
                params.emplace_back(name, Value(static_cast<int32_t>(a->getInteger(name))));
                break;
            case media::AnimatorParameterType::Bool:
                params.emplace_back(name, Value(a->getBool(name)));
                break;
            case media::AnimatorParameterType::Trigger:
                break;  // sent as events when set
        }
    }
    return params;
}

void TransformSync::send(NetworkView& v) {
    Client& client = v.client();
    // The comparison is negated so that a NaN rate fails it as well. The queue is emptied so that
    // triggers set while nothing can be sent do not fire late on the copies.
    if (!client.inRoom() || client.offlineMode() || !(sendRate > 0.0f) ||
        !std::isfinite(sendRate)) {
        pendingTriggers_.clear();
        return;
    }
    float dt = Time::unscaledDeltaTime();
    sinceSend_ += dt;
    sinceKeyframe_ += dt;
    float interval = 1.0f / sendRate;
    // At 10 sends a second and frames of 0.03 s, the fourth frame passes with 0.12 and carries
    // 0.02 over, so the next send comes three frames later. A stall of two intervals or more
    // carries nothing over.
    if (sinceSend_ + kSlack < interval) return;
    // Keep the cadence of the sends, not of the frames that happen to reach it.
    sinceSend_ = sinceSend_ >= 2.0f * interval ? 0.0f : std::max(0.0f, sinceSend_ - interval);

    Transform& t = transform();
    glm::vec3 p = t.position();
    glm::quat r = t.rotation();
    SyncParams params = readParameters();
    // Compared with the last pose sent, not the last frame, so movement between two sends is not
    // missed. Parameters are read in list order, which keeps the comparison stable.
    bool changed = !sentOnce_ || p != lastPosition_ || r != lastRotation_ || params != lastParams_;
    bool keyframe = keyframeInterval > 0.0f && sinceKeyframe_ + kSlack >= keyframeInterval;
    // The first unchanged slot after a changed pose sends once more, and that send clears moving_.
    // An object that never moves still sends twice this way, because its first pose counts as a
    // change.
    bool cameToRest = !changed && moving_;
    if (!changed && !keyframe && !cameToRest && pendingTriggers_.empty()) return;

    up::Sync pose;
    pose.position = p;
    pose.rotation = r;
    pose.params = params;
    // Added as unsigned because signed overflow is undefined: 2147483647 is followed by
    // -2147483648.
    sequence_ = static_cast<int32_t>(static_cast<uint32_t>(sequence_) + 1u);  // wraps
    pose.sequence = sequence_;
    // A pose that goes out for another reason when a keyframe is due serves as the keyframe too.
    if (keyframe) {
        pose.flags |= sync_flags::kKeyframe;
        sinceKeyframe_ = 0.0f;
    }
    // Where an object stops must arrive: no later pose would mend a lost one until the next
    // keyframe. So must a trigger, which no later pose repeats.
    if (cameToRest || !pendingTriggers_.empty()) pose.flags |= sync_flags::kReliable;
    // What does not fit stays queued, and a queue that is not empty makes the next slot send: 40
    // triggers go out as 16, 16 and 8.
    size_t n = std::min(pendingTriggers_.size(), limits::kSyncTriggers);
    pose.triggers.assign(pendingTriggers_.begin(), pendingTriggers_.begin() + n);
    pendingTriggers_.erase(pendingTriggers_.begin(), pendingTriggers_.begin() + n);

    sentOnce_ = true;
    moving_ = changed;
    lastPosition_ = p;
    lastRotation_ = r;
    lastParams_ = std::move(params);
    client.sendSync(v, std::move(pose));
}

// ---- a copy ----

void TransformSync::follow() {
    // After arrival the transform is left alone until a new pose clears arrived_.
    if (!hasTarget_ || arrived_) return;
    elapsed_ += Time::unscaledDeltaTime();
    // The glide time comes from this copy's own sendRate, so it matches the arrival of poses only
    // if the owner uses the same rate. At 10 a second, k is 0.4 when 0.04 s have passed; without a
    // usable rate the copy goes straight to the target.
    float duration = sendRate > 0.0f && std::isfinite(sendRate) ? 1.0f / sendRate : 0.0f;
    float k = duration > 0.0f ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
    Transform& t = transform();
    t.setPosition(glm::mix(fromPosition_, targetPosition_, k));
    t.setRotation(glm::slerp(fromRotation_, targetRotation_, k));
    arrived_ = k >= 1.0f;
}

void TransformSync::receive(const down::Sync& pose) {
    if (!finitePose(pose.position, pose.rotation)) {
        logWarning("TransformSync: dropped a pose that is not finite or not a rotation");
        return;
    }
    // Sequence numbers are the owner's own: a new owner (a new master) starts its own.
    NetworkView* v = view();
    int owner = v ? v->ownerActor() : 0;
    // Without the owner test, a new owner counting from 1 could be ignored until it passed the old
    // owner's last number.
    bool newer =
        !hasTarget_ || owner != lastOwner_ || isNewerSequence(pose.sequence, lastSequence_);
    if (!newer) {
        // An older pose changes nothing, but the triggers it carries still happened.
        writeParameters({}, pose.triggers);
        return;
    }
    lastSequence_ = pose.sequence;
    lastOwner_ = owner;
    // slerp in follow expects unit rotations.
    glm::quat unit = glm::normalize(pose.rotation);
    Transform& t = transform();
    // The first pose places the object at once, as there is no earlier one to glide from.
    if (!hasTarget_ || glm::distance(t.position(), pose.position) > snapDistance) {
        t.setPosition(pose.position);
        t.setRotation(unit);
        arrived_ = true;
    } else {
        // The glide starts where the copy stands now, even partway through the previous glide, so
        // a new pose causes no jump.
        fromPosition_ = t.position();
        fromRotation_ = t.rotation();
        elapsed_ = 0.0f;
        arrived_ = false;
    }
    hasTarget_ = true;
    targetPosition_ = pose.position;
    targetRotation_ = unit;
    writeParameters(pose.params, pose.triggers);
}

void TransformSync::writeParameters(const SyncParams& params,
                                    const std::vector<std::string>& triggers) {
    if (params.empty() && triggers.empty()) return;
    media::Animator* a = animator();
    if (!a) return;
    // Only what this prefab lists is applied, and only as the kind the animator has.
    for (const auto& entry : params) {
        const std::string& name = entry.first;
        const Value& value = entry.second;
        if (!listed(name)) continue;
        const media::AnimatorParameter* p = parameterNamed(*a, name);
        if (!p) continue;
        using K = media::AnimatorParameterType;
        // Values are set when they differ, so a copy's journal shows changes, not sends.
        if (p->type == K::Float && value.asFloat()) {
            if (a->getFloat(name) != *value.asFloat()) a->setFloat(name, *value.asFloat());
        } else if (p->type == K::Int && value.asInt()) {
            if (a->getInteger(name) != *value.asInt()) a->setInteger(name, *value.asInt());
        } else if (p->type == K::Bool && value.asBool()) {
            if (a->getBool(name) != *value.asBool()) a->setBool(name, *value.asBool());
        } else {
            // Reached when the value's kind differs from the parameter's, and for a Trigger
            // parameter, which takes no value.
            warnOnce(name, "a synced value of '" + name + "' does not suit its parameter");
        }
    }
    for (const std::string& name : triggers) {
        if (!listed(name)) continue;
        const media::AnimatorParameter* p = parameterNamed(*a, name);
        // A name that is not a trigger in this animator is skipped without a warning.
        if (p && p->type == media::AnimatorParameterType::Trigger) a->setTrigger(name);
    }
}

}  // namespace plat::net
