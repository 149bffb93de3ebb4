#pragma once
// Puts a transform back to its parent's origin: no offset, no turn, unit scale.

#include "platform/core/transform.h"

class TransformExtensions {
  public:
    // Local position zero and local rotation identity, then local scale (1, 1, 1).
    static void ResetLocal(plat::Transform& transform);
};
