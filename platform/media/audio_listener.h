#pragma once
// Marks the object whose position the sound is heard from (one per device in play).

#include "platform/core/component.h"

namespace plat::media {

class AudioListener : public plat::Component {};

}  // namespace plat::media
