#pragma once
// Animator controllers as shared assets: parameters, layers of states, and transitions with
// conditions on the parameters. An override set keeps a controller's states and parameters
// and swaps some of its clips (a held item's own arm animations, say).
//
// As asset files (kinds "AnimatorController" in the folder "AnimatorControllers" and
// "AnimatorOverrideController" in "AnimatorOverrides", both found by their "name"), each part
// is a list of one-line texts:
//   "parameters":  "bool Grounded = true", "int Pose", "float ReloadSpeed = 1", "trigger Equip"
//   "layers":      "LowerBody", "UpperBody weight 0.8"      (the first is the base layer)
//   "states":      "UpperBody/Equip: HandsEquip 0.4", "LowerBody/Walking: BodyWalk 1 loop
//                   speed 1.2", "UpperBody/IdleHands: HandsIdle 2 loop default"
//                  (clip name, length in seconds; a layer starts in its "default" state, else
//                   in its first)
//   "transitions": "LowerBody: any -> Walking when Walking, !Swimming, Pose == 0",
//                  "UpperBody: Equip -> IdleHands after 1"
//                  (conditions: Name, !Name, Name > x, Name < x, Name == x, Name != x;
//                   "after" is the exit time as a fraction of the clip)
//   "controller":  the base controller's name; "overrides": "HandsIdle -> RifleIdle 2 loop"
// An entry that does not read (an unknown layer, state or parameter, a condition that does
// not suit its parameter, a malformed number) is logged with the file and left out. The parts
// are applied in key order (layers, parameters, states, transitions), which is the order in
// which they refer to each other.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/asset.h"
#include "platform/media/animation_clip.h"

namespace plat::media {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;  // also a trigger's initial state
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

// A transition from one state (or from any state when `from` is empty) to another. It fires
// when every condition holds and, with an exit time, once the state has played that far
// (normalised time). A transition without conditions always waits for its exit time.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1.0f;
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* findState(std::string_view state) const;
    const AnimatorState* entryState() const;
};

class AnimatorController;

// What an animator runs: a controller, or an override set over one.
class RuntimeAnimatorController : public plat::Asset {
  public:
    RuntimeAnimatorController() = default;
    explicit RuntimeAnimatorController(std::string name) : name_(std::move(name)) {}
    virtual ~RuntimeAnimatorController() = default;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The controller whose parameters, layers and transitions apply.
    virtual const AnimatorController& definition() const = 0;
    // The clip a state plays under this controller.
    virtual const AnimationClip& clipFor(const AnimatorState& state) const { return state.clip; }

  private:
    std::string name_;
};

class AnimatorController final : public RuntimeAnimatorController {
  public:
    AnimatorController() = default;
    explicit AnimatorController(std::string name) : RuntimeAnimatorController(std::move(name)) {}

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // The asset file's text forms (above); each replaces its part.
    void setParameterTexts(const std::vector<std::string>& texts);
    void setLayerTexts(const std::vector<std::string>& texts);  // drops every state
    void setStateTexts(const std::vector<std::string>& texts);
    void setTransitionTexts(const std::vector<std::string>& texts);

    const AnimatorController& definition() const override { return *this; }
    int parameterIndex(std::string_view name) const;
    int layerIndex(std::string_view name) const;
};

class AnimatorOverrideController final : public RuntimeAnimatorController {
  public:
    AnimatorOverrideController() = default;
    AnimatorOverrideController(std::string name, std::shared_ptr<const AnimatorController> base)
        : RuntimeAnimatorController(std::move(name)), base_(std::move(base)) {}

    const std::shared_ptr<const AnimatorController>& base() const { return base_; }
    void setBase(std::shared_ptr<const AnimatorController> base) { base_ = std::move(base); }
    // The asset file's text form (above); replaces every override.
    void setOverrideTexts(const std::vector<std::string>& texts);
    // Replaces every use of the clip named `original`.
    void setOverride(const std::string& original, AnimationClip replacement);
    const std::vector<std::pair<std::string, AnimationClip>>& overrides() const {
        return overrides_;
    }

    const AnimatorController& definition() const override;
    const AnimationClip& clipFor(const AnimatorState& state) const override;

  private:
    std::shared_ptr<const AnimatorController> base_;
    std::vector<std::pair<std::string, AnimationClip>> overrides_;
};

}  // namespace plat::media
