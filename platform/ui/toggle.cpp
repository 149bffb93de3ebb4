/*
 * Keeps toggles and their group in step, so that switching one on switches the others off.
 * Toggle::set decides whether a change is allowed and records it, then calls toggleOn on the
 * group, which clears the rest.
 */
#include "platform/ui/toggle.h"

#include "platform/ui/toggle_group.h"

namespace plat::ui {

void Toggle::setGroup(plat::Ref<ToggleGroup> group) {
    // Leaving the old group first means that joining the same group again does not list the toggle
    // twice.
    if (ToggleGroup* old = group_.get()) old->remove(this);
    group_ = group;
    if (ToggleGroup* g = group.get()) {
        g->add(this);
        if (isOn_) g->toggleOn(this, true);
    }
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.get();
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (!on && grouped && !g->allowSwitchOff) {
        bool other = false;
        for (Toggle* t : g->toggles())
            other = other || (t != this && t->isOn_);
        if (!other) return;  // the last one on stays on
    }
    isOn_ = on;
    if (graphic) graphic->setEnabled(on);
    // The others are switched off and signalled before this toggle raises its own change.
    if (on && grouped) g->toggleOn(this, notify);
    if (notify) onValueChanged.raise(bindings, isOn_);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : toggles_) {
        if (t && !t->destroyPending()) out.push_back(t.get());
    }
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    for (Toggle* t : toggles()) {
        if (t->isOn()) return true;
    }
    return false;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Without this, set would refuse to switch off the last toggle that is on in an active group.
    allowSwitchOff = true;
    for (Toggle* t : toggles())
        t->set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::add(Toggle* t) {
    toggles_.emplace_back(t);
}

void ToggleGroup::remove(Toggle* t) {
    // Also drops references that have become empty.
    std::erase_if(toggles_, [t](const plat::Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::toggleOn(Toggle* on, bool notify) {
    // toggles() returns a new vector, so a handler that joins or leaves the group does not alter
    // the one being walked.
    for (Toggle* t : toggles()) {
        if (t != on && t->isOn_) {
            t->isOn_ = false;
            if (t->graphic) t->graphic->setEnabled(false);
            if (notify) t->onValueChanged.raise(t->bindings, false);
        }
    }
}

}  // namespace plat::ui
