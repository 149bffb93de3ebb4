#pragma once
// A placeholder of the interface without behaviour.

#include "platform/core/component.h"

class ChildrenSpacing : public plat::Component {};
