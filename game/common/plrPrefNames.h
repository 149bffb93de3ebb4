#pragma once
// An empty holder kept for the player-preference names; it has no members yet.

namespace staticValues {

class plrPrefNames {};

}  // namespace staticValues
