#pragma once
// Animator: runs a controller headless. It keeps parameter values, the current state and its
// time on every layer, follows the controller's transitions after the frame's updates, and
// journals every play, transition and parameter write so tests can assert on them.
//
// Rules the game relies on:
//  - assigning a controller resets every parameter to that controller's defaults and every
//    layer to its entry state (callers that must keep values save and restore them);
//  - an unknown parameter name, or one of another kind, logs a warning and changes nothing;
//  - a trigger stays set until a transition that tests it fires, or until it is reset;
//  - play() of the state already playing does not restart it unless a time is given.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/value.h"
#include "platform/media/animator_controller.h"
#include "platform/media/journal.h"

namespace plat::media {

struct AnimatorRecord {
    enum class Kind {
        Controller,
        Play,
        Transition,
        SetFloat,
        SetInt,
        SetBool,
        SetTrigger,
        ResetTrigger
    };
    Kind kind;
    std::string name;  // state, parameter or controller name
    int layer = -1;    // for plays and transitions
    plat::Value value;
};

class Animator : public plat::Component {
  public:
    void setController(std::shared_ptr<const RuntimeAnimatorController> controller);
    const std::shared_ptr<const RuntimeAnimatorController>& controller() const {
        return controller_;
    }

    // Parameters, in the controller's order.
    const std::vector<AnimatorParameter>& parameters() const;
    int parameterCount() const { return static_cast<int>(parameters().size()); }
    bool hasParameter(const std::string& name) const;

    void setFloat(const std::string& name, float value);
    void setInteger(const std::string& name, int value);
    void setBool(const std::string& name, bool value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    // Raised by every setTrigger of an existing trigger: a trigger is an event, which a
    // reader of the values alone could miss (a transition may consume it in the same frame).
    plat::Event<const std::string&> onTriggerSet;
    float getFloat(const std::string& name) const;
    int getInteger(const std::string& name) const;
    bool getBool(const std::string& name) const;  // also reads a trigger's state

    // Plays a state on a layer (-1: the first layer that has it). Unknown: warning, no change.
    // For bindings: play() on the first layer that has the state.
    void playState(const std::string& state) { play(state); }
    void play(const std::string& state, int layer = -1,
              std::optional<float> normalizedTime = std::nullopt);

    int layerCount() const;
    std::string layerName(int layer) const;
    int layerIndex(const std::string& name) const;
    // The base layer always weighs 1.
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);

    // Empty when the layer does not exist or has no states.
    std::string currentState(int layer = 0) const;
    bool isInState(const std::string& state, int layer = 0) const;
    // The clip the current state plays (after overrides); null when none.
    const AnimationClip* currentClip(int layer = 0) const;
    // Time in the current state as a fraction of its clip (may exceed 1).
    float normalizedTime(int layer = 0) const;

    float speed() const { return speed_; }
    void setSpeed(float speed);

    const Journal<AnimatorRecord>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }
    // States entered on a layer (plays and transitions), oldest first: a test shortcut.
    std::vector<std::string> statesEntered(int layer = 0) const;

    // Advances state time and follows transitions; lateUpdate calls it with the frame time.
    void advance(float dt);

    void lateUpdate() override;

  private:
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        const AnimatorState* state = nullptr;
        float time = 0.0f;  // seconds in the state
        float weight = 1.0f;
    };

    const AnimatorController* definition() const;
    int lookup(const std::string& name, AnimatorParameterType type, const char* operation) const;
    void enter(int layer, const AnimatorState& state, float time, AnimatorRecord::Kind kind);
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    bool evaluateTransitions(int layer);

    std::shared_ptr<const RuntimeAnimatorController> controller_;
    std::vector<ParameterValue> values_;
    std::vector<LayerState> layers_;
    float speed_ = 1.0f;
    Journal<AnimatorRecord> journal_{512};
};

}  // namespace plat::media
