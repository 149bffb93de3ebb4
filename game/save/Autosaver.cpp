/*
 * Start decides once whether this copy stays and turns the authored minutes into seconds. Update
 * then adds up frame time against that limit and calls Autosave, which leaves the work to the save
 * manager.
 */
#include "game/save/Autosaver.h"

#include "game/save/SaveLoadManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/net/client.h"

void Autosaver::start() {
    plat::net::Client& client = plat::Device::require().subsystem<plat::net::Client>();
    if (!client.offlineMode() && !client.isMasterClient()) {
        engine().destroy(this);
        return;
    }
    // The default of 5 minutes gives 300 seconds.
    intervalSeconds_ = static_cast<float>(autosaveInterval) * 60.0f;
}

void Autosaver::update() {
    timer += plat::Time::deltaTime();
    if (timer >= intervalSeconds_) {
        Autosave();
        // Restarts from zero even when no save manager was found, so a missed save waits a whole
        // interval.
        timer = 0.0f;
    }
}

void Autosaver::Autosave() {
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) {
        saves->requestDataFromPlayers();
    } else {
        plat::logWarning(describe() + ": no save manager to ask");
    }
}

PLAT_COMPONENT(Autosaver) {
    type.field("autosaveInterval", &Autosaver::autosaveInterval);
}
