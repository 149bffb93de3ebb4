#pragma once
// The small scene of the navigation tests: a 20 m square floor (in 1 m cells, so it spans
// several 8 m tiles) with a 2 m high block across the middle that agents must walk around.

#include "platform/navigation/nav_geometry.h"

namespace test {

struct NavScene {
    // The block: x in [-1, 1], z in [-blockHalfLength, blockHalfLength], 2 m high.
    static constexpr float kBlockHalfLength = 6.0f;

    static plat::nav::NavGeometry geometry(float blockShift = 0.0f) {
        plat::nav::NavGeometry g;
        std::vector<float> flat(21 * 21, 0.0f);
        g.addHeightGrid({-10.0f, 0.0f, -10.0f}, 20, 20, 1.0f, flat);
        g.addBox({-1.0f + blockShift, 0.0f, -kBlockHalfLength},
                 {1.0f + blockShift, 2.0f, kBlockHalfLength});
        return g;
    }

    static plat::nav::NavBuildSettings settings() {
        plat::nav::NavBuildSettings s;
        s.tileSize = 32;  // 8 m tiles: the floor needs 3 x 3
        return s;
    }
};

}  // namespace test
