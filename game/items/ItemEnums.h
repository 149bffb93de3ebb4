#pragma once
// The enumerations of item definitions. Their value names are shown as text by the info
// panel, spelled as here.

#include <string>

#include "platform/core/field.h"

enum class ClothingType { top = 0, bottom = 1, head = 2, vest = 3, backpack = 4, shoes = 5 };
enum class FireMode { single = 0, semi = 1, auto_ = 2 };
enum class MagType { pistol = 0, rifle = 1, sniper = 2, shotgun = 3 };
enum class MeleeType { blunt = 0, sharp = 1, weak = 2 };

inline constexpr int kClothingSlotCount = 6;

inline plat::EnumNames enumNames(ClothingType) {
    return {{"top", 0}, {"bottom", 1}, {"head", 2}, {"vest", 3}, {"backpack", 4}, {"shoes", 5}};
}
inline plat::EnumNames enumNames(FireMode) {
    return {{"single", 0}, {"semi", 1}, {"auto", 2}};
}
inline plat::EnumNames enumNames(MagType) {
    return {{"pistol", 0}, {"rifle", 1}, {"sniper", 2}, {"shotgun", 3}};
}
inline plat::EnumNames enumNames(MeleeType) {
    return {{"blunt", 0}, {"sharp", 1}, {"weak", 2}};
}

// The value's name as the info panel shows it ("" for a value outside the enumeration).
template <class E>
std::string enumText(E value) {
    for (const auto& [name, v] : enumNames(value))
        if (v == static_cast<int64_t>(value)) return name;
    return {};
}
