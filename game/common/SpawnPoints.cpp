/*
 * Gathers marker positions once in awake and serves random picks from that static list. Markers
 * moved later do not change the picks.
 */
#include "game/common/SpawnPoints.h"

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"

plat::DeviceLocal<std::vector<glm::vec3>> SpawnPoints::spawnPoints;

glm::vec3 SpawnPoints::GetSpawnPoint() {
    const std::vector<glm::vec3>& points = spawnPoints.get();
    if (points.empty()) return glm::vec3(0.0f);
    // The index is used unchecked, which relies on Range leaving out its upper bound: three points
    // need 0 to 2.
    int i = plat::Random::Range(0, static_cast<int>(points.size()));
    return points[static_cast<size_t>(i)];
}

void SpawnPoints::awake() {
    std::vector<glm::vec3> points;
    for (plat::GameObject* child : gameObject().children())
        points.push_back(child->transform().position());
    if (points.empty()) points.push_back(glm::vec3(0.0f));
    spawnPoints = std::move(points);
}

PLAT_COMPONENT(SpawnPoints) {}
