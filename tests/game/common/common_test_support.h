#pragma once
// Shared by the tests of the common components: a registry of the types they place in scenes,
// and a device set up with the small authored tree under tests/fixtures/game/common.

#include <memory>

#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/types/platform_types.h"
#include "tests/support/harness.h"

inline void registerCommonTestTypes(plat::Registry& r) {
    plat::registerPlatformTypes(r);
    PLAT_REGISTER(r, LayerMasks);
    PLAT_REGISTER(r, CustomEventsHandler);
    PLAT_REGISTER(r, SpawnPoints);
    PLAT_REGISTER(r, DevConsole);
    PLAT_REGISTER(r, ErrorLogger);
    PLAT_REGISTER(r, InstanceIdsManager);
    PLAT_REGISTER(r, PlayerInstancesManager);
}

inline std::shared_ptr<const plat::Registry> commonTestRegistry() {
    return plat::Registry::build(registerCommonTestTypes);
}

inline void useCommonFixtures(plat::Device& device) {
    plat::useAuthoredData(device, commonTestRegistry(), ZSURV_COMMON_FIXTURES);
}

// One device on the fixture tree.
class CommonFixture : public test::DeviceFixture {
  public:
    CommonFixture() { useCommonFixtures(device()); }
};
