#pragma once
// Clips its descendants to its rectangle: outside it they are neither drawn nor hit (the
// viewport of a scroll view).

#include "platform/core/component.h"

namespace plat::ui {

class RectMask2D : public plat::Component {};

}  // namespace plat::ui
