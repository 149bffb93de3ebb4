/*
 * Registers the interface types and Target, whose four operations bindings can call by name, in
 * one registry that is built on first use and shared by later callers.
 */
#include "tests/platform/ui/test_types.h"

#include "platform/ui/types.h"

namespace uitest {

PLAT_COMPONENT(Target) {
    type.operation("Ping", &Target::ping)
        .operation("Level", &Target::level)
        .operation("Pick", &Target::pick)
        .operation("Name", &Target::name);
}

static void registerTestTypes(plat::Registry& r) {
    plat::ui::registerUiTypes(r);
    PLAT_REGISTER(r, Target);
}

std::shared_ptr<const plat::Registry> registry() {
    static const auto shared = plat::Registry::build(registerTestTypes);
    return shared;
}

}  // namespace uitest
