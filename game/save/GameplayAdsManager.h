#pragma once
// The single-player revive and the start kit. When the player dies in a single-player world
// the current profile is saved as it was at the moment of death, then kept as a revive
// snapshot with health 50, the other vitals full and nothing carried or worn (what the
// player had lies where it died). A granted rewarded ad brings the player back there after
// the zombies around the place are killed; a failed ad, or the respawn button, spawns the
// player normally. The authored start kit is what a new single-player world made with that
// option gives at its first spawn.
//
// Limits: a reward or failure counts only while a revive is pending (from the death to the
// next spawn), so a late or second answer does nothing. Online worlds never offer a revive.

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "game/items/Item.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"

class GameplayAdsManager : public plat::Component {
  public:
    inline static plat::DeviceLocal<plat::Ref<GameplayAdsManager>> instance;
    static constexpr float kClearRadius = 15.0f;

    std::vector<std::shared_ptr<Item>> starterKit;   // authored, given in list order
    plat::Ref<plat::GameObject> reviveAd;            // activated to show the rewarded ad
    std::shared_ptr<plat::ValueArray> savedProfile;  // the revive snapshot (network form)

    // The revive hook of the death sequence: in a single-player world it saves the player as
    // it died and takes the snapshot; elsewhere it does nothing.
    void OnPlayerDeath();
    // The revive button: shows the rewarded ad.
    void PlayReviveAd();
    // The ad's reward: back at the place of death with the snapshot's state.
    void RestorePlayerData();
    // The ad's failure, and the respawn button: the normal spawn.
    void AdWatchFailed();
    // Kills the living zombies within kClearRadius of p.
    void ClearZombies(glm::vec3 p);

    // Whether a death waits for its revive or respawn; any spawn ends it.
    bool revivePending() const { return revivePending_; }
    void playerSpawned() { revivePending_ = false; }

    void awake() override;
    void onDestroy() override;

  private:
    bool revivePending_ = false;
};
