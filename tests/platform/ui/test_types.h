#pragma once
// The interface types plus a target for bindings, registered for tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace uitest {

// Notes each call of its operations in a shared journal.
class Target : public plat::Component {
  public:
    std::vector<std::string>* journal = nullptr;
    void note(const std::string& s) {
        if (journal) journal->push_back(s);
    }
    void ping() { note("ping"); }
    void level(float v) { note("level:" + std::to_string(v)); }
    void pick(int i) { note("pick:" + std::to_string(i)); }
    void name(const std::string& s) { note("name:" + s); }
};

std::shared_ptr<const plat::Registry> registry();

}  // namespace uitest
