#pragma once
// Animator controllers as shared assets: parameters, layers of states, and transitions with
// conditions on the parameters. An override set keeps a controller's states and parameters
// and swaps some of its clips (a held item's own arm animations, say).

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
    explicit RuntimeAnimatorController(std::string name) : name_(std::move(name)) {}
    virtual ~RuntimeAnimatorController() = default;

    const std::string& name() const { return name_; }
    // The controller whose parameters, layers and transitions apply.
    virtual const AnimatorController& definition() const = 0;
    // The clip a state plays under this controller.
    virtual const AnimationClip& clipFor(const AnimatorState& state) const { return state.clip; }

  private:
    std::string name_;
};

class AnimatorController final : public RuntimeAnimatorController {
  public:
    explicit AnimatorController(std::string name) : RuntimeAnimatorController(std::move(name)) {}

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimatorController& definition() const override { return *this; }
    int parameterIndex(std::string_view name) const;
    int layerIndex(std::string_view name) const;
};

class AnimatorOverrideController final : public RuntimeAnimatorController {
  public:
    AnimatorOverrideController(std::string name, std::shared_ptr<const AnimatorController> base)
        : RuntimeAnimatorController(std::move(name)), base_(std::move(base)) {}

    const std::shared_ptr<const AnimatorController>& base() const { return base_; }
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
