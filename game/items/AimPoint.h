#pragma once
// Marks the point of a gun model that aiming brings in front of the camera (the rear sight);
// aimed shots leave from it. It has no behaviour of its own.

#include "platform/core/component.h"

class AimPoint : public plat::Component {};
