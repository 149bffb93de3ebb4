/*
 * Hands out item ids from a per-device counter and copies that counter into the world save.
 * Handing out ids needs no component; the component only ties the counter to the save manager's
 * save event.
 */
#include "game/common/InstanceIdsManager.h"

#include <memory>

#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"

plat::DeviceLocal<int32_t> InstanceIdsManager::instance_id{0};

int32_t InstanceIdsManager::getId() {
    int32_t& id = instance_id.get();
    // Adding as unsigned avoids signed overflow, which is undefined: after 2147483647 comes
    // -2147483648.
    id = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

void InstanceIdsManager::updateSave() {
    std::shared_ptr<SaveData> save = SaveData::current.get();
    if (!save->serverData) save->serverData = std::make_shared<ServerSaveData>();
    save->serverData->itemInstanceId = instance_id.get();
}

void InstanceIdsManager::awake() {
    auto& client = engine().device().subsystem<plat::net::Client>();
    if (!client.isMasterClient() && !client.offlineMode()) engine().destroy(this);
}

// Without a save manager at this moment nothing is subscribed, and saving does not call
// updateSave.
void InstanceIdsManager::start() {
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) {
        saves->onDataSave.subscribe(this, &InstanceIdsManager::updateSave);
    }
}

PLAT_COMPONENT(InstanceIdsManager) {}
