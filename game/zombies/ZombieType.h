#pragma once
// The two kinds of zombie; travels as a byte in the death event and the kill call.

#include <cstdint>

enum class ZombieType : uint8_t { regular = 0, tall = 1 };

#include "platform/core/field.h"

inline plat::EnumNames enumNames(ZombieType) {
    return {{"regular", 0}, {"tall", 1}};
}
