/*
 * Name lookups for a controller's parts, and the override set that swaps clips over a base
 * controller. The searches are linear, take the first match, and report a miss as null or -1. An
 * override set hands out its base's definition, so states and transitions stay the base's and only
 * clipFor() answers differently.
 */
#include "platform/media/animator_controller.h"

namespace plat::media {

const AnimatorState* AnimatorLayer::findState(std::string_view state) const {
    for (const auto& s : states) {
        if (s.name == state) return &s;
    }
    return nullptr;
}

const AnimatorState* AnimatorLayer::entryState() const {
    if (!defaultState.empty()) {
        // A default name that matches no state falls back to the first state.
        if (const AnimatorState* s = findState(defaultState)) return s;
    }
    return states.empty() ? nullptr : &states.front();
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::layerIndex(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void AnimatorOverrideController::setOverride(const std::string& original,
                                             AnimationClip replacement) {
    for (auto& [name, clip] : overrides_) {
        if (name == original) {
            clip = std::move(replacement);
            return;
        }
    }
    overrides_.emplace_back(original, std::move(replacement));
}

const AnimatorController& AnimatorOverrideController::definition() const {
    // An override set without a base behaves as an empty controller.
    static const AnimatorController empty("");
    return base_ ? *base_ : empty;
}

const AnimationClip& AnimatorOverrideController::clipFor(const AnimatorState& state) const {
    for (const auto& [name, clip] : overrides_) {
        // Matched by the clip's name, not the state's, so states sharing a clip are all swapped.
        if (name == state.clip.name) return clip;
    }
    return state.clip;
}

}  // namespace plat::media
