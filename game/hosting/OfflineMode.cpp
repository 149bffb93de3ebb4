/*
 * Holds the single-player flag, false until set elsewhere, and on awake logs a line if the network
 * client is both offline and connected.
 */
#include "game/hosting/OfflineMode.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"

plat::DeviceLocal<bool> OfflineMode::offline{false};

void OfflineMode::awake() {
    auto& client = engine().device().subsystem<plat::net::Client>();
    if (client.offlineMode() && client.isConnected())
        plat::logInfo("successfully switched to offline");
}

PLAT_COMPONENT(OfflineMode) {}
