#pragma once
// A placeholder of the menu scene without behaviour.

#include "platform/core/component.h"

class Example : public plat::Component {};
