/*
 * Switches status effects on and off and applies their consequences over time. Consumed items,
 * infection hits, broken bones, low infection and loaded profiles all lead to SetEffect, which
 * updates the HUD, applies the kind's own rule and then starts or removes its timer. The flags for
 * nausea, fever and virus decide both which drains run and what is saved. Each frame checks for a
 * fever, applies the drains when a second has built up, and then counts the timers down, switching
 * off those that run out.
 */
#include "game/player/EffectManager.h"

#include "game/items/ItemsManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SpeedMultipliers.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerNotifications.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace {

const char* const kFever = "fever";
const char* const kBrokenBone = "broken_bone";
const char* const kSpeedBoost = "speed_boost";

// The fever starts when infection falls this low and ends once it is back up here.
constexpr float kFeverOnset = 20.0f;
constexpr float kFeverEnd = 50.0f;

// An inclusive range test on the enum's numeric values, so it depends on the saved kinds lying
// between nausea and speed_boost in EffectType.
bool savedKind(int kind) {
    return kind >= static_cast<int>(EffectType::nausea) &&
           kind <= static_cast<int>(EffectType::speed_boost);
}

}  // namespace

// ---- creation and start ----

void EffectManager::awake() {
    playerController = getComponent<PlayerController>();
    speedMultipliers = getComponentInChildren<SpeedMultipliers>(true);
    // Only logs: the handlers below are still subscribed where possible, and later code tests both
    // references before using them.
    if (!playerController || !speedMultipliers) {
        plat::logError(describe() + ": variable not assigned! (player controller or speeds)");
    }
    timers.clear();
    if (auto* items = getComponent<ItemsManager>()) {
        items->OnConsumed.subscribe(this, &EffectManager::HandleConsumed);
    }
    if (PlayerController* player = playerController.get()) {
        player->OnInfection.subscribe(this, &EffectManager::HandleInfection);
    }
}

void EffectManager::start() {
    // The death handler is subscribed by the body itself, so that it keeps its place in the
    // fixed death order.
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) {
        saves->onDataSave.subscribe(this, &EffectManager::SaveData);
    }
}

// ---- switching ----

const PlayerCanvas::effect* EffectManager::GetEffect(EffectType kind) const {
    PlayerCanvas* hud = PlayerCanvas::instance->get();
    if (!hud) return nullptr;
    for (const PlayerCanvas::effect& record : hud->allEffects) {
        if (record.type == kind) return &record;
    }
    return nullptr;
}

void EffectManager::SetEffect(EffectType kind, bool on) {
    const PlayerCanvas::effect* record = GetEffect(kind);
    if (!record) {
        plat::logWarning(describe() + ": no effect record of kind " +
                         std::to_string(static_cast<int>(kind)));
        return;
    }
    // A copy: the timers and the HUD must not see the record change under them.
    SetEffect(PlayerCanvas::effect(*record), on);
}

// Works without the HUD, since the record is passed in; a running timer can therefore still end
// its effect when the HUD is gone.
void EffectManager::SetEffect(const PlayerCanvas::effect& record, bool on) {
    if (PlayerCanvas* hud = PlayerCanvas::instance->get()) hud->SetEffect(record.type, on);
    SpeedMultipliers* speeds = speedMultipliers.get();
    switch (record.type) {
        case EffectType::nausea:
            hasNausea = on;
            if (on) Notify(nauseaMessage);
            break;
        case EffectType::fever:
            hasFever = on;
            // The multiplier is added and removed under the same key, so ending the fever leaves
            // those of a broken bone or a speed boost alone.
            if (speeds)
                on ? speeds->AddMultiplier(kFever, -2.0f) : speeds->RemoveMultiplier(kFever);
            break;
        case EffectType::virus:
            hasVirus = on;
            if (on) Notify(virusMessage);
            break;
        case EffectType::broken_bone:
            if (speeds) {
                on ? speeds->AddMultiplier(kBrokenBone, -2.0f)
                   : speeds->RemoveMultiplier(kBrokenBone);
                // A broken bone also takes sprinting away, and switching it off gives it back. It
                // sets no flag here, which is why SerializeData cannot report it.
                speeds->SetSprintAbility(!on);
            }
            break;
        case EffectType::speed_boost:
            if (speeds) {
                on ? speeds->AddMultiplier(kSpeedBoost, 1.5f)
                   : speeds->RemoveMultiplier(kSpeedBoost);
            }
            break;
        case EffectType::hunger:
        case EffectType::thirst:
        case EffectType::infection:
            break;
    }
    // Switching on a record without a duration takes the other branch, so a timer left from an
    // earlier timed record of that kind cannot end the new effect.
    if (on && record.hasDuration) {
        AddTimer(record);
    } else {
        RemoveTimer(record);
    }
}

// A repeated effect restarts its time instead of adding to it: with 5 seconds left of a 30 second
// effect, a second dose gives 30, not 35. The existing entry keeps its old record copy.
void EffectManager::AddTimer(const PlayerCanvas::effect& record) {
    for (EffectTimer& timer : timers) {
        if (timer.effect.type == record.type) {
            timer.timeLeft = static_cast<float>(record.duration);
            return;
        }
    }
    timers.emplace_back(record, this);
}

void EffectManager::RemoveTimer(const PlayerCanvas::effect& record) {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->effect.type == record.type) {
            timers.erase(it);
            // Leaves at once, because the erase has invalidated the iterator.
            return;
        }
    }
}

void EffectManager::Notify(const std::string& text) {
    if (PlayerNotifications* notes = PlayerNotifications::instance->get()) {
        notes->AddNotification(text);
    }
}

// ---- every frame ----

void EffectManager::update() {
    PlayerController* player = playerController.get();
    if (!player) return;
    // The flag test keeps the fever from being switched on again every frame while infection is
    // still low.
    if (!hasFever && player->infection <= kFeverOnset) SetEffect(EffectType::fever, true);
    if (hasVirus || hasFever || hasNausea) {
        tickTimer += plat::Time::deltaTime();
        if (tickTimer >= 1.0f) {
            // Subtracting keeps the remainder, so the rate does not drift: 0.95 plus a frame of
            // 0.1 gives 1.05, one drain, and 0.05 carried over. At most one drain runs per frame;
            // after a long frame the surplus is worked off in the following ones.
            tickTimer -= 1.0f;
            ApplyDrains();
        }
    }
    RunTimers(plat::Time::deltaTime());
}

// The drains add up: virus and nausea together cost 0.5 hunger a tick, virus and fever together
// 0.3 thirst. Values are read from the player again for each change, so the second one builds on
// the first.
void EffectManager::ApplyDrains() {
    PlayerController* player = playerController.get();
    if (!player) return;
    if (hasVirus) {
        player->SetHunger(player->hunger - 0.2f);
        player->SetThirst(player->thirst - 0.2f);
    }
    if (hasNausea) player->SetHunger(player->hunger - 0.3f);
    if (hasFever) {
        player->SetInfection(player->infection + 0.5f);
        player->SetThirst(player->thirst - 0.1f);
        // Tested after the rise, in the same tick. From 20 to 50 at 0.5 a tick takes 60 ticks if
        // nothing else changes infection. The wide gap between the two limits keeps the fever from
        // flickering on and off.
        if (player->infection >= kFeverEnd) {
            if (hasVirus) SetEffect(EffectType::virus, false);
            SetEffect(EffectType::fever, false);
        }
    }
}

void EffectManager::RunTimers(float dt) {
    // Runs backwards because ending an effect erases its entry: the entries that shift down have
    // already been handled. The test happens before the decrement, so an empty list ends the loop
    // without the unsigned index wrapping.
    for (size_t i = timers.size(); i-- > 0;) {
        if (i >= timers.size()) continue;  // an earlier switch took more than its own timer
        timers[i].timeLeft -= dt;
        if (timers[i].timeLeft <= 0.0f) {
            // Copied because SetEffect erases the timer that holds the original while it is still
            // using the record.
            PlayerCanvas::effect record = timers[i].effect;
            SetEffect(record, false);  // removes this timer
        }
    }
}

// ---- causes ----

void EffectManager::BreakBone() {
    SetEffect(EffectType::broken_bone, true);
}

void EffectManager::HandleInfection() {
    int r = plat::Random::Range(0, 100);
    // With virusChance at 30, rolls of 0 to 29 start the virus; at 0 no roll does.
    if (static_cast<float>(r) < virusChance) SetEffect(EffectType::virus, true);
}

void EffectManager::HandleConsumed(const ConsumableItem* item) {
    if (!item) return;
    if (item->food > 0) {
        int r = plat::Random::Range(0, 100);
        if (r < item->nauseaChance) SetEffect(EffectType::nausea, true);
    } else if (auto* medicine = dynamic_cast<const MedicineItem*>(item);
               medicine && medicine->cures) {
        SetEffect(medicine->effectCured, false);
    }
    // Comes after the cure, so an item that cures a kind and also carries it leaves that effect
    // on.
    if (item->hasEffect) SetEffect(item->effect, true);
}

void EffectManager::ClearAllEffects() {
    PlayerCanvas* hud = PlayerCanvas::instance->get();
    if (!hud) return;
    // A copy: switching reads the records while it runs.
    std::vector<PlayerCanvas::effect> records = hud->allEffects;
    // Records of inactive effects are switched off as well, so each rule in SetEffect has to cope
    // with an off that had no on before it.
    for (const PlayerCanvas::effect& record : records)
        SetEffect(record, false);
}

// ---- saving ----

void EffectManager::DeserializeData(const std::shared_ptr<plat::IntArray>& kinds) {
    if (!kinds) return;
    for (int32_t kind : *kinds) {
        // The range is checked before the cast below, so a damaged profile cannot produce an enum
        // value that does not exist.
        if (kind < 0 || kind >= kEffectTypeCount) {
            plat::logWarning(describe() + ": saved effect kind " + std::to_string(kind) +
                             " ignored");
            continue;
        }
        // The vital kinds are panels of the body's own, and a new profile holds [0].
        if (!savedKind(kind)) continue;
        // Uses the normal switch, so loading also posts the messages for nausea and virus, and a
        // timed effect starts again with its full duration.
        SetEffect(static_cast<EffectType>(kind), true);
    }
}

// Built from the flags alone; the time left on a timer is not part of the result.
plat::IntArray EffectManager::SerializeData() const {
    plat::IntArray kinds;
    if (hasNausea) kinds.push_back(static_cast<int32_t>(EffectType::nausea));
    if (hasFever) kinds.push_back(static_cast<int32_t>(EffectType::fever));
    if (hasVirus) kinds.push_back(static_cast<int32_t>(EffectType::virus));
    return kinds;
}

void EffectManager::SaveData() {
    PlayerProfile& profile = *PlayerProfile::current;
    // Each save makes a new array, so one handed out earlier is not changed.
    profile.effects = std::make_shared<plat::IntArray>(SerializeData());
}

PLAT_COMPONENT(EffectManager) {
    type.field("virusChance", &EffectManager::virusChance);
}
