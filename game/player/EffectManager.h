#pragma once
// The local player's status effects: nausea, fever and virus drain the vitals once a second,
// fever, a broken bone and a speed boost change the walking and sprinting speeds, and timed
// effects end on their own. It lives on the owner's body only (copies on other clients remove
// it), so effects never travel except inside the saved profile, which keeps nausea, fever and
// virus; a broken bone and a speed boost are gone after a reload.
//
// Infection counts down toward 0 as the player gets sicker: a fever starts when infection
// falls to 20, pushes it back up by 0.5 a second and ends (taking a virus with it) at 50.
//
// Limits: the records are the HUD's; without the HUD, or for a kind with no record, nothing
// is switched. Kinds outside nausea..speed_boost in a saved profile are skipped.

#include <memory>
#include <string>
#include <vector>

#include "game/items/Item.h"
#include "game/player/EffectType.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"

class PlayerController;
class SpeedMultipliers;
class EffectManager;

// One running timed effect; at most one per kind.
class EffectTimer {
  public:
    EffectTimer(const PlayerCanvas::effect& record, EffectManager* owner)
        : effect(record), timeLeft(static_cast<float>(record.duration)), owner(owner) {}

    PlayerCanvas::effect effect;  // a copy of the record
    float timeLeft = 0.0f;        // seconds
    EffectManager* owner = nullptr;
};

class EffectManager : public plat::Component {
  public:
    plat::Ref<PlayerController> playerController;
    plat::Ref<SpeedMultipliers> speedMultipliers;
    float virusChance = 30.0f;  // percent of infection hits that start the virus, authored

    bool hasFever = false;
    bool hasVirus = false;
    bool hasNausea = false;
    float tickTimer = 0.0f;
    std::vector<EffectTimer> timers;

    std::string nauseaMessage = "You've got nausea!";
    std::string virusMessage = "You got infected!";

    // Switches the HUD's record of this kind; nothing when the kind has no record.
    void SetEffect(EffectType kind, bool on);
    // The core switch: panels, the kind's own rule, then its timer.
    void SetEffect(const PlayerCanvas::effect& record, bool on);
    // The HUD's first record of this kind, or null.
    const PlayerCanvas::effect* GetEffect(EffectType kind) const;

    // Switches on every listed kind that a profile may hold (nausea..speed_boost), in order.
    void DeserializeData(const std::shared_ptr<plat::IntArray>& kinds);
    // The active kinds among nausea, fever and virus, ascending.
    plat::IntArray SerializeData() const;
    // The data-save handler: the active kinds into the current profile.
    void SaveData();

    // A fall at or above the bone-break height.
    void BreakBone();
    // An infection hit: the virus starts with probability virusChance percent.
    void HandleInfection();
    // A consumable was finished.
    void HandleConsumed(const ConsumableItem* item);
    // Death: every record switched off, in the HUD's order.
    void ClearAllEffects();

    void AddTimer(const PlayerCanvas::effect& record);
    void RemoveTimer(const PlayerCanvas::effect& record);

    void awake() override;
    void start() override;
    void update() override;

  private:
    void Notify(const std::string& text);
    void ApplyDrains();
    void RunTimers(float dt);
};
