#pragma once
// The small enumerations the movement controller shares with the rest of the body: how the
// local player is moving (sent to the other copies as an int and driving the footsteps) and
// the stance the poses keep.

#include "platform/core/field.h"

enum class WalkingState { standing = 0, walking = 1, running = 2 };

enum class PlayerPose { stand = 0, crouch = 1 };

inline plat::EnumNames enumNames(WalkingState) {
    return {{"standing", 0}, {"walking", 1}, {"running", 2}};
}
inline plat::EnumNames enumNames(PlayerPose) {
    return {{"stand", 0}, {"crouch", 1}};
}
