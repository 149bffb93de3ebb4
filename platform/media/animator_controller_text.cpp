// The one-line text forms of a controller's parts, as asset files write them (see
// animator_controller.h). Every entry is checked on its own: one that does not read is logged
// with its file and left out, and the rest of the part is kept.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/core/log.h"
#include "platform/media/animator_controller.h"

namespace plat::media {

namespace {

// Splits on whitespace of any kind; runs of it count as one break, so no empty words come out and
// a blank text gives an empty list.
std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(std::move(w));
    return out;
}

// Strips spaces and tabs at both ends: "  Walking " has b = 2 and e = 8, so 7 characters remain. A
// blank text gives an empty string, returned early because npos must not enter the arithmetic.
std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

std::optional<float> number(const std::string& w) {
    if (w.empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(w.c_str(), &end);
    // The whole word has to be read, so "1.5s" is refused. An overflow comes back from strtof as
    // infinity and is refused here along with "inf" and "nan".
    if (end != w.c_str() + w.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> integer(const std::string& w) {
    if (w.empty()) return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    // Parsing "2.5" stops at the point, short of the word's end, so it is refused. The range is
    // tested on the long, before the value is narrowed to int.
    if (end != w.c_str() + w.size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

// Where an asset's messages point: its file when it came from one.
std::string where(const RuntimeAnimatorController& c, const char* part) {
    std::string file = c.assetName().empty() ? "controller \"" + c.name() + "\""
                                             : c.folder() + "/" + c.assetName() + ".json";
    return file + ": " + part;
}

void refuse(const RuntimeAnimatorController& c, const char* part, const std::string& text,
            const std::string& why) {
    plat::logError(where(c, part) + ": \"" + text + "\": " + why + "; left out");
}

// "Clip 1.5 loop ..." from words[first]: the clip's name, its length, then "loop"; the words
// it did not take are left in `rest`.
std::optional<AnimationClip> clip(const std::vector<std::string>& w, size_t first,
                                  std::vector<std::string>& rest, std::string& why) {
    // On failure the result is empty and `why` is filled; callers test `why`. `rest` is written
    // only when words are left over, so it must arrive empty.
    if (first >= w.size()) {
        why = "expected a clip name";
        return std::nullopt;
    }
    AnimationClip c;
    c.name = w[first];
    size_t i = first + 1;
    // The length is optional: a second word that is not a number leaves the default of 1 second
    // and is read as an option below. "BodyWalk 1 loop speed 1.2" gives length 1, loop set, and
    // "speed", "1.2" in `rest`.
    if (i < w.size()) {
        if (auto len = number(w[i])) {
            if (*len < 0.0f) {
                why = "a clip cannot last less than 0 seconds";
                return std::nullopt;
            }
            c.length = *len;
            ++i;
        }
    }
    for (; i < w.size(); ++i) {
        if (w[i] == "loop") {
            c.loop = true;
        } else {
            // "loop" counts only before the first other word. In "default loop" both words go to
            // `rest`, where setStateTexts() refuses the "loop".
            rest.assign(w.begin() + static_cast<long>(i), w.end());
            break;
        }
    }
    return c;
}

AnimatorLayer* findLayer(std::vector<AnimatorLayer>& layers, std::string_view name) {
    for (auto& l : layers) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

// One condition: "Name", "!Name", or "Name <op> number".
std::optional<AnimatorCondition> condition(const AnimatorController& c, const std::string& text,
                                           std::string& why) {
    // The count of words picks the form, so an operator needs spaces around it: "Pose==0" is one
    // word and is looked up as a parameter of that name.
    std::vector<std::string> w = words(text);
    AnimatorCondition out;
    if (w.size() == 1) {
        bool negated = w[0].size() > 1 && w[0][0] == '!';
        out.parameter = negated ? w[0].substr(1) : w[0];
        out.mode = negated ? AnimatorConditionMode::IfNot : AnimatorConditionMode::If;
    } else if (w.size() == 3) {
        out.parameter = w[0];
        static const std::pair<const char*, AnimatorConditionMode> ops[] = {
            {">", AnimatorConditionMode::Greater},
            {"<", AnimatorConditionMode::Less},
            {"==", AnimatorConditionMode::Equals},
            {"!=", AnimatorConditionMode::NotEqual}};
        bool found = false;
        for (auto& [op, mode] : ops) {
            if (w[1] == op) {
                out.mode = mode;
                found = true;
            }
        }
        auto threshold = number(w[2]);
        if (!found || !threshold) {
            why = "condition \"" + text + "\" is not Name, !Name or Name >|<|==|!= number";
            return std::nullopt;
        }
        out.threshold = *threshold;
    } else {
        why = "condition \"" + text + "\" is not Name, !Name or Name >|<|==|!= number";
        return std::nullopt;
    }
    // Parameters must be loaded before transitions, since both the name and its type are checked
    // here.
    int index = c.parameterIndex(out.parameter);
    if (index < 0) {
        why = "no parameter \"" + out.parameter + "\"";
        return std::nullopt;
    }
    AnimatorParameterType type = c.parameters[index].type;
    bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    bool test = out.mode == AnimatorConditionMode::If || out.mode == AnimatorConditionMode::IfNot;
    // Flags go with Name or !Name, numbers with a comparison. "Pose" alone on an int has flag
    // false and test true, and "Grounded == 1" on a bool has the reverse; both are refused.
    if (flag != test) {
        why = "\"" + out.parameter + "\" is " +
              (flag ? "a bool or trigger: test it as Name or !Name" : "a number: compare it");
        return std::nullopt;
    }
    if (type == AnimatorParameterType::Trigger && out.mode == AnimatorConditionMode::IfNot) {
        why = "a trigger cannot be tested for being unset";
        return std::nullopt;
    }
    return out;
}

}  // namespace

// Entries are built in `p` and kept only if `why` is still empty at the end. Positions in
// `parameters` are the indices an Animator uses for its values, so one already running this
// controller must be given it again after a reload.
void AnimatorController::setParameterTexts(const std::vector<std::string>& texts) {
    parameters.clear();
    for (const std::string& text : texts) {
        // "type Name" or "type Name = default"
        std::vector<std::string> w = words(text);
        AnimatorParameter p;
        std::string why;
        static const std::pair<const char*, AnimatorParameterType> types[] = {
            {"float", AnimatorParameterType::Float},
            {"int", AnimatorParameterType::Int},
            {"bool", AnimatorParameterType::Bool},
            {"trigger", AnimatorParameterType::Trigger}};
        bool typed = false;
        if (!w.empty()) {
            for (auto& [name, type] : types) {
                if (w[0] == name) {
                    p.type = type;
                    typed = true;
                }
            }
        }
        // Tested first, because the later branches read w[1] and w[3]: "float ReloadSpeed = 1" is
        // four words with "=" third.
        if (!typed || (w.size() != 2 && w.size() != 4) || (w.size() == 4 && w[2] != "=")) {
            why = "expected \"float|int|bool|trigger Name\", optionally \"= default\"";
        } else if (parameterIndex(w[1]) >= 0) {
            // The earlier entry stays. Only kept entries count, so a name whose first entry was
            // refused may still be used.
            why = "a second parameter \"" + w[1] + "\"";
        } else if (w.size() == 4) {
            const std::string& v = w[3];
            switch (p.type) {
                case AnimatorParameterType::Float:
                    if (auto f = number(v))
                        p.defaultFloat = *f;
                    else
                        why = "the default of a float is a number";
                    break;
                case AnimatorParameterType::Int:
                    if (auto i = integer(v))
                        p.defaultInt = *i;
                    else
                        why = "the default of an int is a whole number";
                    break;
                case AnimatorParameterType::Bool:
                    if (v == "true" || v == "false")
                        p.defaultBool = v == "true";
                    else
                        why = "the default of a bool is true or false";
                    break;
                case AnimatorParameterType::Trigger:
                    why = "a trigger has no default";
                    break;
            }
        }
        if (!why.empty()) {
            refuse(*this, "parameters", text, why);
            continue;
        }
        p.name = w[1];
        parameters.push_back(std::move(p));
    }
}

// States and transitions live inside their layer, so they go too and have to be set again
// afterwards. The first entry kept becomes layer 0, the base layer, even if an earlier line was
// refused.
void AnimatorController::setLayerTexts(const std::vector<std::string>& texts) {
    layers.clear();
    for (const std::string& text : texts) {
        // "Name" or "Name weight w"
        std::vector<std::string> w = words(text);
        std::string why;
        AnimatorLayer layer;
        if (w.size() != 1 && !(w.size() == 3 && w[1] == "weight")) {
            why = "expected \"Name\" or \"Name weight 0..1\"";
        } else if (layerIndex(w[0]) >= 0) {
            why = "a second layer \"" + w[0] + "\"";
        } else if (w.size() == 3) {
            auto weight = number(w[2]);
            if (!weight || *weight < 0.0f || *weight > 1.0f)
                why = "a weight is from 0 to 1";
            else
                layer.defaultWeight = *weight;
        }
        if (!why.empty()) {
            refuse(*this, "layers", text, why);
            continue;
        }
        layer.name = w[0];
        layers.push_back(std::move(layer));
    }
}

// Needs the layers in place. The old states are destroyed, so an Animator still pointing at them
// must be given the controller again.
void AnimatorController::setStateTexts(const std::vector<std::string>& texts) {
    for (auto& l : layers) {
        l.states.clear();
        l.defaultState.clear();
    }
    for (const std::string& text : texts) {
        // "Layer/State: clip length [loop] [speed s] [default]"
        std::string why;
        size_t colon = text.find(':');
        // "UpperBody/Equip: HandsEquip 0.4" gives head "UpperBody/Equip" and slash 9, so layer
        // "UpperBody" and state "Equip". Without a colon substr takes the whole text, which the
        // test below refuses.
        std::string head = trim(text.substr(0, colon));
        size_t slash = head.find('/');
        AnimatorLayer* layer = nullptr;
        std::string stateName;
        if (colon == std::string::npos || slash == std::string::npos) {
            why = "expected \"Layer/State: clip length [loop] [speed s] [default]\"";
        } else {
            layer = findLayer(layers, head.substr(0, slash));
            stateName = head.substr(slash + 1);
            if (!layer)
                why = "no layer \"" + head.substr(0, slash) + "\"";
            else if (stateName.empty() || stateName.find_first_of(" \t") != std::string::npos)
                why = "a state's name is one word";
            else if (layer->findState(stateName))
                why = "a second state \"" + stateName + "\"";
        }
        AnimatorState state;
        bool isDefault = false;
        if (why.empty()) {
            std::vector<std::string> rest;
            // clip() reads the name, length and loop; the loop below reads the rest. A failure in
            // clip() sets `why`, which also keeps that loop from running.
            if (auto c = clip(words(text.substr(colon + 1)), 0, rest, why)) state.clip = *c;
            for (size_t i = 0; why.empty() && i < rest.size(); ++i) {
                if (rest[i] == "default") {
                    isDefault = true;
                } else if (rest[i] == "speed" && i + 1 < rest.size() && number(rest[i + 1])) {
                    // The number is known to parse here; ++i steps over it so that it is not read
                    // as an option. A "speed" without one falls through to the error.
                    state.speed = *number(rest[++i]);
                } else {
                    why = "unexpected \"" + rest[i] + "\" (loop, speed s or default)";
                }
            }
        }
        if (!why.empty()) {
            refuse(*this, "states", text, why);
            continue;
        }
        state.name = stateName;
        layer->states.push_back(std::move(state));
        // If several states of a layer say "default", the last one wins.
        if (isDefault) layer->defaultState = stateName;
    }
}

void AnimatorController::setTransitionTexts(const std::vector<std::string>& texts) {
    for (auto& l : layers)
        l.transitions.clear();
    for (const std::string& text : texts) {
        // "Layer: From|any -> To [when cond, cond...] [after t]"
        std::string why;
        size_t colon = text.find(':');
        size_t arrow = text.find("->");
        AnimatorLayer* layer = nullptr;
        AnimatorTransition t;
        if (colon == std::string::npos || arrow == std::string::npos || arrow < colon) {
            why = "expected \"Layer: From|any -> To [when conditions] [after t]\"";
        } else {
            std::string layerName = trim(text.substr(0, colon));
            layer = findLayer(layers, layerName);
            // In "UpperBody: Equip -> IdleHands after 1" colon is 9 and arrow 17, so 7 characters
            // from 10 are taken, " Equip ", and trimmed.
            std::string from = trim(text.substr(colon + 1, arrow - colon - 1));
            std::string rest = text.substr(arrow + 2);
            // " after " is cut off before " when " is sought, so it has to come last: "after 1
            // when Equip" leaves "1 when Equip" as the exit time, which is no number. The 7 and 6
            // added below are the lengths of the two markers with their spaces.
            size_t after = rest.find(" after ");
            std::string afterText;
            if (after != std::string::npos) {
                afterText = trim(rest.substr(after + 7));
                rest = rest.substr(0, after);
            }
            size_t when = rest.find(" when ");
            std::string whenText;
            if (when != std::string::npos) {
                whenText = rest.substr(when + 6);
                rest = rest.substr(0, when);
            }
            t.to = trim(rest);
            t.from = from == "any" ? std::string() : from;
            if (!layer) {
                why = "no layer \"" + layerName + "\"";
            } else if (!t.from.empty() && !layer->findState(t.from)) {
                why = "no state \"" + t.from + "\" on " + layerName;
            } else if (!layer->findState(t.to)) {
                why = "no state \"" + t.to + "\" on " + layerName;
            }
            if (why.empty() && after != std::string::npos) {
                auto exit = number(afterText);
                if (!exit || *exit < 0.0f) why = "\"after\" takes an exit time of 0 or more";
                t.hasExitTime = true;
                t.exitTime = exit.value_or(1.0f);
            }
            if (why.empty() && when != std::string::npos) {
                std::stringstream list(whenText);
                // One bad condition refuses the whole transition, rather than letting it fire on
                // fewer conditions. An empty item between two commas is refused by condition() as
                // well.
                for (std::string item; why.empty() && std::getline(list, item, ',');) {
                    if (auto c = condition(*this, trim(item), why)) t.conditions.push_back(*c);
                }
            }
            // Animator::evaluateTransitions() would never fire such a transition.
            if (why.empty() && t.conditions.empty() && !t.hasExitTime) {
                why = "a transition needs a condition or an exit time";
            }
        }
        if (!why.empty()) {
            refuse(*this, "transitions", text, why);
            continue;
        }
        // Order is kept, and the Animator takes the first transition that can fire, any-state ones
        // ahead.
        layer->transitions.push_back(std::move(t));
    }
}

void AnimatorOverrideController::setOverrideTexts(const std::vector<std::string>& texts) {
    overrides_.clear();
    for (const std::string& text : texts) {
        // "OriginalClip -> Clip length [loop]"
        std::string why;
        size_t arrow = text.find("->");
        // An empty name covers a missing arrow as well, so `arrow` is valid wherever it is used
        // below.
        std::string original = arrow == std::string::npos ? "" : trim(text.substr(0, arrow));
        std::optional<AnimationClip> replacement;
        if (original.empty() || original.find_first_of(" \t") != std::string::npos) {
            why = "expected \"OriginalClip -> Clip length [loop]\"";
        } else {
            std::vector<std::string> rest;
            replacement = clip(words(text.substr(arrow + 2)), 0, rest, why);
            if (why.empty() && !rest.empty()) why = "unexpected \"" + rest[0] + "\"";
        }
        if (!why.empty()) {
            refuse(*this, "overrides", text, why);
            continue;
        }
        // A repeated original is no error: the later line replaces the earlier. The name is not
        // checked against the base, so an unknown one simply matches no clip.
        setOverride(original, *replacement);
    }
}

}  // namespace plat::media
