/*
 * Runs one state machine per layer over a shared controller. setController() builds values_ and
 * layers_ in step with the definition's parameters and layers, so one index serves both sides. The
 * setters write values_ through lookup(); advance() then adds time to a layer's state and lets
 * evaluateTransitions() test the conditions, clear the triggers used and enter() the target. The
 * state pointers in layers_ point into the controller's own data, which controller_ keeps alive,
 * so they are rebuilt when the controller changes. Accepted parameter writes, plays and
 * transitions go to journal_.
 */
#include "platform/media/animator.h"

#include <cmath>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace plat::media {

namespace {

const char* typeWord(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "a float";
        case AnimatorParameterType::Int:
            return "an integer";
        case AnimatorParameterType::Bool:
            return "a bool";
        case AnimatorParameterType::Trigger:
            return "a trigger";
    }
    return "?";
}

const std::vector<AnimatorParameter>& noParameters() {
    static const std::vector<AnimatorParameter> none;
    return none;
}

}  // namespace

// Null only without a controller. An override set without a base yields an empty definition
// instead: non-null, with no parameters and no layers.
const AnimatorController* Animator::definition() const {
    return controller_ ? &controller_->definition() : nullptr;
}

void Animator::setController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    layers_.clear();
    journal_.add(
        {AnimatorRecord::Kind::Controller, controller_ ? controller_->name() : "", -1, {}});
    const AnimatorController* def = definition();
    if (!def) return;
    for (const auto& p : def->parameters) {
        ParameterValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.push_back(v);
    }
    for (const auto& l : def->layers) {
        LayerState s;
        // The entry state is set directly rather than through enter(), so statesEntered() does not
        // list it. A layer without states gets a null state, which advance() and the readers check
        // for.
        s.state = l.entryState();
        s.weight = l.defaultWeight;
        layers_.push_back(s);
    }
}

const std::vector<AnimatorParameter>& Animator::parameters() const {
    const AnimatorController* def = definition();
    return def ? def->parameters : noParameters();
}

bool Animator::hasParameter(const std::string& name) const {
    const AnimatorController* def = definition();
    return def && def->parameterIndex(name) >= 0;
}

// Gate for access to values_ by name: returns an index that is valid there, or -1 after a warning
// when the parameter is missing or of another type. Without a controller every name counts as
// missing, so def is not dereferenced.
int Animator::lookup(const std::string& name, AnimatorParameterType type,
                     const char* operation) const {
    const AnimatorController* def = definition();
    int index = def ? def->parameterIndex(name) : -1;
    std::string who = gameObject().name();
    if (index < 0) {
        plat::logWarning("Animator on \"" + who + "\": " + operation + ": parameter \"" +
                         std::string(name) + "\" does not exist");
        return -1;
    }
    AnimatorParameterType actual = def->parameters[index].type;
    // A trigger reads like a bool; everything else must match.
    bool readsAsBool = type == AnimatorParameterType::Bool &&
                       actual == AnimatorParameterType::Trigger &&
                       std::string_view(operation) == "getBool";
    if (actual != type && !readsAsBool) {
        plat::logWarning("Animator on \"" + who + "\": " + operation + ": parameter \"" +
                         std::string(name) + "\" is not " + typeWord(type));
        return -1;
    }
    return index;
}

void Animator::setFloat(const std::string& name, float value) {
    int i = lookup(name, AnimatorParameterType::Float, "setFloat");
    // A NaN or infinite value is dropped without a warning or a journal entry, so it cannot reach
    // the comparisons in conditionsHold().
    if (i < 0 || !std::isfinite(value)) return;
    values_[i].f = value;
    journal_.add({AnimatorRecord::Kind::SetFloat, std::string(name), -1, value});
}

void Animator::setInteger(const std::string& name, int value) {
    int i = lookup(name, AnimatorParameterType::Int, "setInteger");
    if (i < 0) return;
    values_[i].i = value;
    journal_.add({AnimatorRecord::Kind::SetInt, std::string(name), -1, value});
}

void Animator::setBool(const std::string& name, bool value) {
    int i = lookup(name, AnimatorParameterType::Bool, "setBool");
    if (i < 0) return;
    values_[i].b = value;
    journal_.add({AnimatorRecord::Kind::SetBool, std::string(name), -1, value});
}

void Animator::setTrigger(const std::string& name) {
    int i = lookup(name, AnimatorParameterType::Trigger, "setTrigger");
    if (i < 0) return;
    values_[i].b = true;
    journal_.add({AnimatorRecord::Kind::SetTrigger, std::string(name), -1, true});
    // Raised last, so a listener already sees the trigger set and journaled; a name that lookup()
    // refused raises nothing.
    onTriggerSet(name);
}

void Animator::resetTrigger(const std::string& name) {
    int i = lookup(name, AnimatorParameterType::Trigger, "resetTrigger");
    if (i < 0) return;
    values_[i].b = false;
    journal_.add({AnimatorRecord::Kind::ResetTrigger, std::string(name), -1, false});
}

float Animator::getFloat(const std::string& name) const {
    int i = lookup(name, AnimatorParameterType::Float, "getFloat");
    return i < 0 ? 0.0f : values_[i].f;
}

int Animator::getInteger(const std::string& name) const {
    int i = lookup(name, AnimatorParameterType::Int, "getInteger");
    return i < 0 ? 0 : values_[i].i;
}

bool Animator::getBool(const std::string& name) const {
    int i = lookup(name, AnimatorParameterType::Bool, "getBool");
    return i < 0 ? false : values_[i].b;
}

void Animator::enter(int layer, const AnimatorState& state, float time, AnimatorRecord::Kind kind) {
    layers_[layer].state = &state;
    layers_[layer].time = time;
    journal_.add({kind, state.name, layer, {}});
}

void Animator::play(const std::string& state, int layer, std::optional<float> normalizedTime) {
    const AnimatorController* def = definition();
    std::string who = gameObject().name();
    if (!def) {
        plat::logWarning("Animator on \"" + who + "\": play \"" + std::string(state) +
                         "\": no controller");
        return;
    }
    // A negative layer searches from the first layer upward and stops at the first match;
    // otherwise the range is that one layer. An index past the end skips the loop and ends in the
    // warning below.
    int first = layer < 0 ? 0 : layer;
    int last = layer < 0 ? static_cast<int>(def->layers.size()) - 1 : layer;
    for (int l = first; l <= last && l < static_cast<int>(def->layers.size()); ++l) {
        const AnimatorState* s = def->layers[l].findState(state);
        if (!s) continue;
        LayerState& current = layers_[l];
        // Asking for the state already playing is journaled, yet its time runs on. Passing a time,
        // even 0, restarts it.
        if (current.state == s && !normalizedTime) {
            journal_.add({AnimatorRecord::Kind::Play, s->name, l, {}});
            return;
        }
        // The fraction is scaled by the clip after overrides: 0.5 of a 2 second clip starts at 1
        // second. A non-finite time starts at 0.
        float length = controller_->clipFor(*s).length;
        float t =
            normalizedTime && std::isfinite(*normalizedTime) ? *normalizedTime * length : 0.0f;
        enter(l, *s, t, AnimatorRecord::Kind::Play);
        return;
    }
    plat::logWarning("Animator on \"" + who + "\": play: state \"" + std::string(state) +
                     "\" not found on layer " + std::to_string(layer));
}

int Animator::layerCount() const {
    return static_cast<int>(layers_.size());
}

std::string Animator::layerName(int layer) const {
    const AnimatorController* def = definition();
    if (!def || layer < 0 || layer >= static_cast<int>(def->layers.size())) return {};
    return def->layers[layer].name;
}

int Animator::layerIndex(const std::string& name) const {
    const AnimatorController* def = definition();
    return def ? def->layerIndex(name) : -1;
}

float Animator::layerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    // The base layer ignores its stored weight, so a default of 0.8 in the controller still reads
    // as 1 here.
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount() || !std::isfinite(weight)) return;
    layers_[layer].weight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
}

std::string Animator::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].state) return {};
    return layers_[layer].state->name;
}

bool Animator::isInState(const std::string& state, int layer) const {
    return !state.empty() && currentState(layer) == state;
}

const AnimationClip* Animator::currentClip(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].state) return nullptr;
    return &controller_->clipFor(*layers_[layer].state);
}

float Animator::normalizedTime(int layer) const {
    const AnimationClip* clip = currentClip(layer);
    if (!clip) return 0.0f;
    // Not wrapped for looping clips: 3 seconds into a 2 second clip gives 1.5. A clip of zero
    // length reads as finished, which also avoids dividing by zero.
    return clip->length > 0.0f ? layers_[layer].time / clip->length : 1.0f;
}

void Animator::setSpeed(float speed) {
    if (std::isfinite(speed)) speed_ = speed;
}

std::vector<std::string> Animator::statesEntered(int layer) const {
    std::vector<std::string> out;
    for (const auto& r : journal_.entries()) {
        if ((r.kind == AnimatorRecord::Kind::Play || r.kind == AnimatorRecord::Kind::Transition) &&
            r.layer == layer) {
            out.push_back(r.name);
        }
    }
    return out;
}

// All conditions must hold; the first that fails ends the check, and an empty list holds. Needs a
// controller, as definition() is not tested here.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    const AnimatorController* def = definition();
    for (const auto& c : t.conditions) {
        int i = def->parameterIndex(c.parameter);
        if (i < 0) return false;
        const AnimatorParameter& p = def->parameters[i];
        const ParameterValue& v = values_[i];
        float number = p.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = number == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears just the triggers this transition tests; others stay set for later transitions. Layers
// run in order and share values_, so a trigger used up on layer 0 already reads as unset when
// layer 1 is evaluated in the same advance().
void Animator::consumeTriggers(const AnimatorTransition& t) {
    const AnimatorController* def = definition();
    for (const auto& c : t.conditions) {
        int i = def->parameterIndex(c.parameter);
        if (i >= 0 && def->parameters[i].type == AnimatorParameterType::Trigger)
            values_[i].b = false;
    }
}

bool Animator::evaluateTransitions(int layer) {
    const AnimatorLayer& def = definition()->layers[layer];
    const AnimatorState* current = layers_[layer].state;
    auto tryFire = [&](const AnimatorTransition& t) {
        if (t.conditions.empty() && !t.hasExitTime) return false;  // needs an exit time
        if (t.hasExitTime || t.conditions.empty()) {
            // With an exit time of 1 and a 2 second clip, nothing fires until 2 seconds have
            // passed in the state.
            if (normalizedTime(layer) < t.exitTime) return false;
        }
        if (!conditionsHold(t)) return false;
        const AnimatorState* target = def.findState(t.to);
        if (!target) return false;
        // Triggers are cleared only once the conditions hold and the target exists, so a
        // transition that cannot fire leaves them set. The new state starts at 0: time played
        // beyond the exit point is not carried over.
        consumeTriggers(t);
        enter(layer, *target, 0.0f, AnimatorRecord::Kind::Transition);
        return true;
    };
    // Any-state transitions come first; they never re-enter the state already playing.
    for (const auto& t : def.transitions) {
        if (!t.from.empty()) continue;
        if (current && current->name == t.to) continue;
        if (tryFire(t)) return true;
    }
    if (!current) return false;
    for (const auto& t : def.transitions) {
        // Listed order decides between transitions that could fire together. A state may lead to
        // itself here, which restarts it at 0.
        if (t.from == current->name && tryFire(t)) return true;
    }
    return false;
}

void Animator::advance(float dt) {
    if (!definition()) return;
    for (int l = 0; l < layerCount(); ++l) {
        LayerState& s = layers_[l];
        // Time moves before the transitions are tested, so an exit point reached this frame fires
        // this frame. The two speeds multiply: 0.1 s at 2 and 1.5 adds 0.3 s. At speed 0 the time
        // stands still, but transitions on conditions alone can still fire.
        if (s.state) s.time += dt * speed_ * s.state->speed;
        evaluateTransitions(l);
    }
}

void Animator::lateUpdate() {
    advance(engine().device().time().deltaTime);
}

}  // namespace plat::media
