/*
 * Lets tests compare the order of notifications as plain strings: recorders append to one journal,
 * and a filter then picks out a single label's entries.
 */
#pragma once
// A component that writes every notification it receives into a shared journal.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace test {

using Journal = std::vector<std::string>;

class Recorder : public plat::Component {
  public:
    // The journal is held by reference and must outlive the recorder, which may still write to it
    // in onDestroy.
    Recorder(Journal& journal, std::string label, int priority = 0)
        : journal_(journal), label_(std::move(label)), priority_(priority) {}

    int creationPriority() const override { return priority_; }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        ++updates;
    }
    void lateUpdate() override { note("lateUpdate"); }
    void fixedUpdate() override {
        // Fixed steps are left out unless asked for, so they do not mix into journals that compare
        // frame notifications.
        if (recordFixed) note("fixedUpdate");
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void onApplicationFocus(bool focused) override { note(focused ? "focus" : "unfocus"); }

    int updates = 0;
    bool recordFixed = false;

  private:
    void note(const char* what) { journal_.push_back(label_ + "." + what); }
    Journal& journal_;
    std::string label_;
    int priority_;
};

// Only the entries for one label, without the label.
inline Journal only(const Journal& j, const std::string& label) {
    Journal out;
    for (auto& e : j) {
        // The match is tested at position 0 alone, and the dot keeps label "a" from taking
        // "ab.update"; "a.update" becomes "update".
        if (e.rfind(label + ".", 0) == 0) out.push_back(e.substr(label.size() + 1));
    }
    return out;
}

}  // namespace test
