#pragma once
// The map's spawn markers: the children of the object this sits on. When created it takes
// their world positions (the origin alone when it has none); a spawn or respawn picks one at
// random. Before any map has set them, the pick is the origin.

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/device.h"

class SpawnPoints : public plat::Component {
  public:
    static plat::DeviceLocal<std::vector<glm::vec3>> spawnPoints;

    // A uniformly random element of `spawnPoints`.
    static glm::vec3 GetSpawnPoint();

    void awake() override;
};
