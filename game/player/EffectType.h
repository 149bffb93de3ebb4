#pragma once
// The kinds of status effect a player can carry. The numbers are what travels and what a
// profile stores (its `effects` array), so they never change.

#include "platform/core/field.h"

enum class EffectType {
    hunger = 0,
    thirst = 1,
    infection = 2,
    nausea = 3,
    fever = 4,
    virus = 5,
    broken_bone = 6,
    speed_boost = 7,
};
inline constexpr int kEffectTypeCount = 8;

inline plat::EnumNames enumNames(EffectType) {
    return {{"hunger", 0}, {"thirst", 1}, {"infection", 2},   {"nausea", 3},
            {"fever", 4},  {"virus", 5},  {"broken_bone", 6}, {"speed_boost", 7}};
}
