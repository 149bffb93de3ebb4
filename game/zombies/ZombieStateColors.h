#pragma once
// The colours the zombie's state label takes on entering a state.

#include "game/zombies/ZombieController.h"
#include "platform/media/color.h"

inline const plat::Color kIdleColor{0.5f, 0.5f, 0.5f, 1.0f};
inline const plat::Color kChaseColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline const plat::Color kAttackColor{1.0f, 0.0f, 0.0f, 1.0f};

inline void showStateColor(ZombieController& z, const plat::Color& color) {
    if (plat::media::TextMesh3D* label = z.stateDisplay.get()) label->color = color;
}
