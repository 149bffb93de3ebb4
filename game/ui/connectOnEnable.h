#pragma once
// A placeholder of the interface without behaviour.

#include "platform/core/component.h"

class connectOnEnable : public plat::Component {};
