#pragma once
// A kind of zombie zone (authored, folder "ZombieZones"): the zombie template its zones make
// and the clothing materials its zombies are dressed in.

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/prefab_ref.h"
#include "platform/media/material.h"

class ZombieZone : public plat::Asset {
  public:
    std::string name;              // the id zones refer to it by
    plat::PrefabRef zombiePrefab;  // instantiated over the network under its name
    std::vector<plat::media::MaterialPtr> zombieAttires;
};
