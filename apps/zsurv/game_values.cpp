/*
 * Translates between the game's components and the names, numbers and texts that scripts use.
 * readGameValue finds the component that holds a named value and returns the value or an error
 * saying what is missing; writeGameValue changes a player's values through the body's setters or
 * turns the view. watchState collects a snapshot from whatever components an object carries, using
 * the same readers and text builders, for comparison with an earlier one. Swimming, perspective,
 * the inventory, the hotbar and the HUD are read from static members, not from the object asked.
 */
#include "apps/zsurv/game_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/hosting/PlayersListManager.h"
#include "game/hosting/ServerNotificationsManager.h"
#include "game/items/ClothingManager.h"
#include "game/items/CompassScript.h"
#include "game/items/DestructibleProp.h"
#include "game/items/DigitalClockScript.h"
#include "game/items/DummyScript.h"
#include "game/items/GunsManager.h"
#include "game/items/HotbarManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemSpawnZone.h"
#include "game/items/ItemsManager.h"
#include "game/items/MapScript.h"
#include "game/items/RadioPlayer.h"
#include "game/items/WatchScript.h"
#include "game/items/itemScript.h"
#include "game/player/FirstPersonController.h"
#include "game/player/OxygenHandler.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PoseManager.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieRagdoll.h"
#include "game/zombies/ZombieState.h"
#include "game/zombies/zombieSpawnZone.h"
#include "platform/media/animation.h"
#include "platform/media/animator.h"
#include "platform/physics/collider.h"

namespace zsurv {

namespace {

// Shown in the error for an unknown name. The list is kept by hand, so a name added to
// readGameValue has to be added here too.
const char* const kNames =
    "x, y, z, speed, health, hunger, thirst, infection, armor, alive, walking, swimming, "
    "grounded, pose, oxygen, perspective, held, items, space, animation, broken, ragdolls, "
    "ammo, aiming, reloading, radio, needle, clock, hand, pointerx, pointery, effects, time, "
    "sun, ambience, line, commands, rows, state, target, zombies";

const char* walkingName(WalkingState s) {
    switch (s) {
        case WalkingState::standing:
            return "standing";
        case WalkingState::walking:
            return "walking";
        case WalkingState::running:
            return "running";
    }
    // Reached only by a value outside the three named states.
    return "unknown";
}

// An empty error marks success; this and the next two helpers fill only the value, while missing
// fills only the error.
ValueRead number(double n) {
    return {{}, ScriptValue::of(n)};
}
ValueRead flag(bool b) {
    return {{}, ScriptValue::of(b)};
}
ValueRead word(std::string w) {
    return {{}, ScriptValue::of(std::move(w))};
}
ValueRead missing(plat::GameObject& o, const char* what) {
    return {o.name() + " has no " + what, {}};
}

// Gives a text only while it can be seen. A null, disabled or hidden one reads as empty, which the
// HUD lines leave out.
std::string shownText(const plat::Ref<plat::ui::Text>& text) {
    return text && text->isActiveAndEnabled() ? text->text : std::string();
}

bool shown(const plat::Ref<plat::GameObject>& object) {
    return object && object->activeInHierarchy();
}

// The names of what is shown, joined, or "none".
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// Adds the same labels in the same order on every call, with an empty text where nothing shows.
// checkWatches compares two states by index, so a piece added only under a condition would shift
// those after it.
HudState hudState(const PlayerCanvas& hud) {
    HudState s;
    s.emplace_back("health", shownText(hud.healthPercentage));
    s.emplace_back("hunger", shownText(hud.hungerPercentage));
    s.emplace_back("thirst", shownText(hud.thirstPercentage));
    s.emplace_back("infection", shownText(hud.infectionPercentage));
    s.emplace_back("armor", shownText(hud.armorPercentage));
    s.emplace_back("oxygen", shownText(hud.oxygenPercentage));
    std::vector<std::string> effects;
    for (const PlayerCanvas::effect& e : hud.allEffects) {
        if (shown(e.panel)) effects.push_back(e.title);
    }
    s.emplace_back("effects", listed(effects));
    std::string note;
    if (PlayerNotifications* notes = PlayerNotifications::instance.get().get()) {
        // The message counts only while the animator is in its "Show" state; a text left in the
        // label afterwards is not reported.
        if (notes->notificationAnim && notes->notificationAnim->currentState() == "Show")
            note = "\"" + shownText(notes->notificationText) + "\"";
    }
    s.emplace_back("notification", note);
    std::vector<std::string> screens;
    if (shown(hud.startScreen)) screens.push_back("start screen");
    if (shown(hud.reviveScreen)) screens.push_back("revive screen");
    if (shown(hud.deathCam)) screens.push_back("death camera");
    s.emplace_back("screens", listed(screens));
    s.emplace_back("prompt", shownText(hud.interactableText));
    // Depends on the gun panel as well as on the text, so no rounds are reported while that panel
    // is hidden.
    s.emplace_back("rounds", shown(hud.gunsHUD) ? shownText(hud.ammoText) : std::string());
    // The marker reads as empty when it is not playing, so its end is not told. The minimap and
    // the view have a word for either state, so both directions of their change are.
    const bool marked = hud.hitMarker && hud.hitMarker->isPlaying("HitmarkerHit");
    s.emplace_back("hit marker", marked ? "shown" : "");
    MinimapScript* map = hud.minimap.get();
    s.emplace_back("minimap", map && map->active ? "shown" : "hidden");
    UnderwaterEffect* water = hud.underwater.get();
    s.emplace_back("view", water && shown(water->screenOverlay) ? "under water" : "above water");
    return s;
}

// Looks up or down by `degrees` (positive down) within the body's pitch limits, as the look
// area would: the whole body tilts while swimming, the camera on land.
std::string writePitch(plat::GameObject& o, float degrees) {
    auto* movement = o.getComponentInChildren<FirstPersonController>();
    if (!movement) return o.name() + " has no movement";
    // Both limits are negated, so the range runs from -lookLimitUp to -lookLimitDown and needs
    // lookLimitDown to be no greater than lookLimitUp. With limits of 80 up and -70 down, a
    // request for 90 becomes 70 and one for -90 becomes -80.
    movement->rotationX = std::clamp(degrees, -movement->lookLimitUp, -movement->lookLimitDown);
    if (FirstPersonController::swimming.get()) {
        // Only the X angle is replaced; the heading and the roll are kept.
        glm::vec3 e = o.transform().localEulerAngles();
        o.transform().setLocalEulerAngles(glm::vec3(movement->rotationX, e.y, e.z));
    } else if (plat::GameObject* camera = movement->_mainCamera.get()) {
        camera->transform().setLocalEulerAngles(glm::vec3(movement->rotationX, 0.0f, 0.0f));
    }
    return {};
}

bool broken(const DestructibleProp& prop) {
    // Either sign is enough: a running timer, or graphics that have been switched off. A prop
    // without graphics is judged by the timer alone.
    return prop.timer > 0.0f || (prop.gfx && !prop.gfx->activeSelf());
}

// Ragdolls of every kind still simulating.
int fallingRagdolls(ParticleManager& particles) {
    int n = 0;
    for (ParticleManager::pool* p : {&particles.zombieRagdollPool, &particles.humanRagdollPool,
                                     &particles.tallZombieRagdollPool}) {
        // A pool whose list does not exist yet adds nothing to the count.
        if (!p->particlePool) continue;
        for (const auto& o : *p->particlePool) {
            auto* ragdoll = o ? o->getComponent<ZombieRagdoll>() : nullptr;
            // The object must be active and the ragdoll's own flag set, so one that is still in
            // view with its flag off does not count.
            if (ragdoll && o->activeInHierarchy() && ragdoll->active) ++n;
        }
    }
    return n;
}

// The state a zombie's host copy is in ("none" on a copy that runs no states).
std::string stateOf(const ZombieController& zombie) {
    const ZombieState* state = zombie.currentState.get();
    return state ? state->stateName : "none";
}

std::string zombieLine(const ZombieController& zombie) {
    // Health is rounded up, so a zombie with 0.4 left reads as 1 and not as 0.
    std::string line =
        stateOf(zombie) + ", health " + std::to_string(static_cast<int>(std::ceil(zombie.health)));
    if (!zombie.alive) return line + ", dead";
    return line + (zombie._hasTarget ? ", has a target" : ", no target");
}

// A zombie zone's live zombies place by place, with their states and health.
std::string zoneZombies(const zombieSpawnZone& zone) {
    std::string places;
    int count = 0;
    for (size_t i = 0; i < zone.allZombies.size(); ++i) {
        plat::GameObject* object = zone.allZombies[i].get();
        auto* zombie = object ? object->getComponent<ZombieController>() : nullptr;
        if (!zombie || !object->activeInHierarchy()) continue;
        ++count;
        // The place is the index in allZombies, with empty and inactive entries counted in. It is
        // not the N of "ZONE#N": if place 0 is empty and places 1 and 2 hold standing zombies,
        // "#0" is the one at place 1.
        places += (places.empty() ? ": " : ", ") + std::string("place ") + std::to_string(i) + " " +
                  stateOf(*zombie) + " (" +
                  std::to_string(static_cast<int>(std::ceil(zombie->health))) + ")";
    }
    return std::to_string(count) + " of " + std::to_string(zone.targetCount) + " zombies" + places;
}

}  // namespace

// Finds a zombie by its position among those standing, counted from zero. The number shifts down
// when an earlier zombie goes, so the same n can name another zombie later.
plat::GameObject* zoneZombie(plat::GameObject& object, int n) {
    auto* zone = object.getComponent<zombieSpawnZone>();
    if (!zone || n < 0) return nullptr;
    for (const auto& place : zone->allZombies) {
        plat::GameObject* zombie = place.get();
        if (!zombie || !zombie->activeInHierarchy()) continue;
        // Compares before it counts down: with n at 1 the first standing zombie lowers it to 0 and
        // the second is returned. Running out of zombies ends in null.
        if (n-- == 0) return zombie;
    }
    return nullptr;
}

// Moves a player to X and Z at a height taken from SaveLoadManager::groundPoint. The move goes
// through the body's SetPosition and not through the transform, so objects without a player body
// are refused.
std::string placeOnGround(plat::GameObject& o, float x, float z) {
    auto* body = o.getComponent<PlayerController>();
    if (!body) return o.name() + " has no player body";
    // Keeps NaN and infinity out of both the ground lookup and the position.
    if (!std::isfinite(x) || !std::isfinite(z)) return "place takes finite X and Z";
    body->SetPosition(SaveLoadManager::groundPoint({x, 0.0f, z}));
    return {};
}

// Turns a player towards a target in two parts: the heading is set on the body, and the pitch goes
// through writePitch, so the look limits hold here too.
std::string faceObject(plat::GameObject& o, plat::GameObject& target) {
    if (!o.getComponent<PlayerController>()) return o.name() + " has no player body";
    auto* movement = o.getComponentInChildren<FirstPersonController>();
    plat::GameObject* camera = movement ? movement->_mainCamera.get() : nullptr;
    // The middle of the target's collider, else a unit above its feet.
    glm::vec3 aim = target.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
    if (auto* collider = target.getComponent<plat::phys::Collider>()) {
        glm::vec3 lo, hi;
        // The two corners are read only when worldBounds reports that it filled them; otherwise
        // the point above the feet stays.
        if (collider->worldBounds(lo, hi)) aim = (lo + hi) * 0.5f;
    }
    // The look starts at the camera when there is one, else at the object's own position.
    glm::vec3 eye = camera ? camera->transform().position() : o.transform().position();
    glm::vec3 d = aim - eye;
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // With no distance in any direction there is nothing to aim along, so this is refused before
    // anything turns.
    if (flat < 1e-4f && std::fabs(d.y) < 1e-4f) return "the target stands where the look starts";
    glm::vec3 e = o.transform().localEulerAngles();
    // A target straight above or below gives no usable heading, so the present one is kept.
    // Otherwise the angle is measured from the Z axis towards X: a target along +Z gives 0 degrees
    // and one along +X gives 90.
    if (flat >= 1e-4f)
        o.transform().setLocalEulerAngles(glm::vec3(e.x, glm::degrees(std::atan2(d.x, d.z)), e.z));
    // Negated because positive pitch looks down: a target 3 units away and 3 units higher gives 45
    // degrees, passed on as -45.
    return writePitch(o, -glm::degrees(std::atan2(d.y, flat)));
}

// Tries the names in order, and the order matters where kinds of objects share a name. Zones and
// zombies answer first, then the player's components; a name that matches nothing ends in the
// error that lists the known ones.
ValueRead readGameValue(plat::GameObject& o, const std::string& name) {
    glm::vec3 p = o.transform().position();
    if (name == "x") return number(p.x);
    if (name == "y") return number(p.y);
    if (name == "z") return number(p.z);
    // A loot zone's count of items.
    if (auto* zone = o.getComponent<ItemSpawnZone>(); zone && name == "items")
        return number(zone->spawnedCount);
    if (auto* zone = o.getComponent<zombieSpawnZone>(); zone && name == "zombies")
        return number(zone->liveCount);
    // Must come before the player's values, whose test for a body would call a zombie's "health"
    // and "alive" missing. Other names fall through, so a zombie can still be asked for its
    // "animation".
    if (auto* zombie = o.getComponent<ZombieController>()) {
        if (name == "health") return number(zombie->health);
        if (name == "alive") return flag(zombie->alive);
        if (name == "state") return word(stateOf(*zombie));
        if (name == "target") return flag(zombie->_hasTarget);
    }
    auto* body = o.getComponent<PlayerController>();
    // Searched for in the children as well, unlike the body, which has to be on the object itself.
    auto* movement = o.getComponentInChildren<FirstPersonController>();
    if (name == "health" || name == "hunger" || name == "thirst" || name == "infection" ||
        name == "armor" || name == "alive") {
        if (!body) return missing(o, "player body");
        if (name == "health") return number(body->health);
        if (name == "hunger") return number(body->hunger);
        if (name == "thirst") return number(body->thirst);
        if (name == "infection") return number(body->infection);
        if (name == "armor") return number(body->armor);
        return flag(body->alive);
    }
    if (name == "walking") {
        // The movement's own state is preferred; a body without movement answers with the walking
        // state applied to it.
        if (movement) return word(walkingName(movement->walkingState));
        if (body) return word(walkingName(body->appliedWalkingState));
        return missing(o, "player body");
    }
    if (name == "speed" || name == "swimming" || name == "grounded") {
        if (!movement) return missing(o, "movement");
        if (name == "speed") return number(movement->currentSpeed);
        // One flag shared by all controllers; the test above only makes sure that the object asked
        // has one.
        if (name == "swimming") return flag(FirstPersonController::swimming.get());
        return flag(movement->Grounded);
    }
    if (name == "pose") {
        auto* poses = o.getComponent<PoseManager>();
        if (!poses) return missing(o, "poses");
        // A pose other than crouch reads as "stand".
        return word(poses->currentPose == PlayerPose::crouch ? "crouch" : "stand");
    }
    if (name == "oxygen") {
        auto* oxygen = o.getComponent<OxygenHandler>();
        if (!oxygen) return missing(o, "oxygen meter");
        return number(oxygen->oxygen);
    }
    if (name == "perspective") {
        if (!o.getComponent<PerspectiveManager>()) return missing(o, "perspective switch");
        // Only the value 3 means third person; other values read as first.
        return word(PerspectiveManager::perspective.get() == 3 ? "third" : "first");
    }
    if (name == "held") {
        auto* hands = o.getComponent<ItemsManager>();
        if (!hands) return missing(o, "hands");
        const ItemInstancePtr& held = hands->currentItem;
        // An empty hand and an item without a definition both read as "nothing".
        return word(held && held->item ? held->item->id : "nothing");
    }
    if (name == "ammo" || name == "aiming" || name == "reloading") {
        auto* guns = o.getComponent<GunsManager>();
        if (!guns) return missing(o, "guns");
        if (name == "aiming") return flag(guns->isAiming);
        if (name == "reloading") return flag(guns->isReloading);
        // Aiming and reloading are answered above without a gun in hand; only the ammunition needs
        // one.
        if (!guns->currentGun) return {o.name() + " holds no gun", {}};
        return number(guns->currentGun->ammo);
    }
    if (name == "items" || name == "space") {
        // The inventory belongs to the scene; the body is asked for only so that the value is read
        // from a player and not from some other object.
        if (!body) return missing(o, "player body");
        InventoryManager* inventory = InventoryManager::instance->get();
        if (!inventory) return {"the scene has no inventory", {}};
        return number(name == "items" ? inventory->inventoryItems.size()
                                      : inventory->inventorySpace);
    }
    if (name == "animation") {
        auto* animator = o.getComponent<plat::media::Animator>();
        if (!animator) return missing(o, "animator");
        return word(animator->currentState());
    }
    if (name == "broken") {
        auto* prop = o.getComponent<DestructibleProp>();
        if (!prop) return missing(o, "breakable prop");
        return flag(broken(*prop));
    }
    if (name == "ragdolls") {
        auto* particles = o.getComponent<ParticleManager>();
        if (!particles) return missing(o, "particle manager");
        return number(fallingRagdolls(*particles));
    }
    if (name == "radio") {
        auto* radio = o.getComponent<RadioPlayer>();
        if (!radio) return missing(o, "radio");
        plat::media::AudioSource* source = radio->audioSource.get();
        // "off" covers a radio switched off, a missing or silent source and a source without a
        // clip. The last test also protects the read of the clip's name below.
        if (!radio->isOn || !source || !source->isPlaying() || !source->clip()) return word("off");
        return word(source->clip()->name);
    }
    // The held model's own faces: the compass needle's and the watch hand's turn in degrees,
    // the clock's text, the map pointer's place on the map.
    if (name == "needle") {
        auto* compass = o.getComponentInChildren<CompassScript>();
        // A missing instrument and one without its arrow give the same error, so a script cannot
        // tell the two apart.
        if (!compass || !compass->arrowTransform) return missing(o, "compass in hand");
        return number(compass->arrowTransform->transform().localEulerAngles().z);
    }
    if (name == "hand") {
        auto* watch = o.getComponentInChildren<WatchScript>();
        if (!watch || !watch->arrowTransform) return missing(o, "watch in hand");
        return number(watch->arrowTransform->transform().localEulerAngles().z);
    }
    if (name == "clock") {
        auto* clock = o.getComponentInChildren<DigitalClockScript>();
        if (!clock || !clock->timeText) return missing(o, "clock in hand");
        return word(clock->timeText->text);
    }
    if (name == "pointerx" || name == "pointery") {
        auto* map = o.getComponentInChildren<MapScript>();
        if (!map || !map->pointer) return missing(o, "map in hand");
        glm::vec3 at = map->pointer->transform().localPosition();
        return number(name == "pointerx" ? at.x : at.y);
    }
    if (name == "effects") {
        if (!body) return missing(o, "player body");
        PlayerCanvas* hud = PlayerCanvas::instance->get();
        if (!hud) return {"the scene has no HUD", {}};
        std::vector<std::string> titles;
        // Looks at the panel's own switch, while hudState asks whether it is active in the
        // hierarchy. An effect is therefore named here even when the HUD above its panel is
        // hidden.
        for (const PlayerCanvas::effect& e : hud->allEffects)
            if (e.panel && e.panel->activeSelf()) titles.push_back(e.title);
        return word(titles.empty() ? "none" : listed(titles));
    }
    // The day cycle: the clock in hours, the sun's angle, the ambience loop.
    if (name == "time" || name == "sun" || name == "ambience") {
        auto* environment = o.getComponent<EnvironmentManager>();
        if (!environment) return missing(o, "day cycle");
        if (name == "time") return number(environment->currentTime);
        if (name == "sun") return number(environment->sunAngle);
        const plat::media::AudioSource* source = environment->ambienceSource.get();
        // Names the clip that is set, whether or not the source is playing; "none" means no source
        // or no clip.
        return word(source && source->clip() ? source->clip()->name : "none");
    }
    if (name == "line" || name == "commands") {
        auto* chat = o.getComponent<ServerNotificationsManager>();
        if (!chat) return missing(o, "chat");
        if (name == "commands") return flag(chat->commandsAllowed);
        return word(chat->lines[0]);
    }
    // The player list's rows shown, as "name (host)" or "name (kick)".
    if (name == "rows") {
        auto* list = o.getComponent<PlayersListManager>();
        if (!list) return missing(o, "player list");
        std::vector<std::string> rows;
        for (const auto& ref : list->slots) {
            const PlayerSlot* slot = ref.get();
            // Rows switched off or without a name text are left out, so the list holds only rows
            // in use, in slot order.
            if (!slot || !slot->gameObject().activeSelf() || !slot->nameText) continue;
            // The host is recognised by the colour of the name, compared exactly with kHostColor.
            // Colouring the host's row in another way would make the "(host)" mark disappear here.
            const bool host = slot->nameText->color == PlayerSlot::kHostColor;
            const bool kick = slot->hostMenu && slot->hostMenu->activeSelf();
            rows.push_back(slot->nameText->text + (host ? " (host)" : "") +
                           (kick ? " (kick)" : ""));
        }
        return word(rows.empty() ? "none" : listed(rows));
    }
    return {"unknown value '" + name + "' (known: " + kNames + ")", {}};
}

namespace {
std::string titleOf(const ItemInstancePtr& item) {
    if (!item || !item->item) return "-";
    std::string title = item->item->title;
    // Gives null for an item without a count text, which then shows its title alone; one with a
    // count reads as the title followed by the count in brackets.
    if (auto* count = dynamic_cast<const ICountText*>(item.get()))
        title += " (" + count->getCountText() + ")";
    return title;
}
}  // namespace

// Builds one line from four parts: the bag with its used and total slots, what is worn, the hotbar
// and what is held. The bag and the hotbar come from the scene's managers, the other two from the
// object asked.
ValueRead inventoryOf(plat::GameObject& o) {
    if (!o.getComponent<PlayerController>()) return missing(o, "player body");
    InventoryManager* inventory = InventoryManager::instance->get();
    if (!inventory) return {"the scene has no inventory", {}};
    const auto& items = inventory->inventoryItems;
    std::string out = "inventory " + std::to_string(items.size()) + "/" +
                      std::to_string(inventory->inventorySpace) + ":";
    // Runs of the same plain item read as one entry: "Wood x9".
    for (size_t i = 0; i < items.size();) {
        size_t run = 1;
        // Items with a count text are not merged, since each shows a count of its own.
        const bool plain = !dynamic_cast<const ICountText*>(items[i].get());
        // Only neighbours that share one definition are merged: Wood, Wood, Stone, Wood reads as
        // "Wood x2, Stone, Wood".
        while (plain && i + run < items.size() && items[i + run]->item == items[i]->item)
            ++run;
        out += (i ? ", " : " ") + titleOf(items[i]) + (run > 1 ? " x" + std::to_string(run) : "");
        // Skips the whole run; run is at least 1, so the loop always moves on.
        i += run;
    }
    std::string worn;
    if (auto* clothing = o.getComponent<ClothingManager>()) {
        // Empty places are left out of the worn list, so a position in it does not tell which
        // place an item occupies.
        for (const ItemInstancePtr& item : clothing->wornItems)
            if (item) worn += (worn.empty() ? "" : ", ") + titleOf(item);
    }
    out += "; worn " + (worn.empty() ? std::string("nothing") : worn) + "; hotbar";
    if (HotbarManager* bar = HotbarManager::instance->get()) {
        // The hotbar is written place by place with "-" for an empty one, so here the position in
        // the list is the slot.
        for (size_t i = 0; i < bar->hotbars.size(); ++i)
            out += (i ? ", " : " ") + (bar->hotbars[i] ? titleOf(bar->hotbars[i]->item) : "-");
    }
    auto* hands = o.getComponent<ItemsManager>();
    out += "; held " + (hands && hands->currentItem ? titleOf(hands->currentItem) : "nothing");
    return {{}, ScriptValue::of(out)};
}

// Sets one of a player's values or turns the view. The object and the number are checked before
// the name, so a bad number is reported first even when the name is unknown as well.
std::string writeGameValue(plat::GameObject& o, const std::string& name, const ScriptValue& value) {
    auto* body = o.getComponent<PlayerController>();
    if (!body) return o.name() + " has no player body";
    // Beyond asking for a finite number, the limit of a million keeps the casts to float and int
    // below within range.
    if (value.kind != ScriptValue::Kind::Number || !std::isfinite(value.number) ||
        std::fabs(value.number) > 1e6) {
        return "set " + name + " takes a number";
    }
    auto v = static_cast<float>(value.number);
    // Goes through the look limits, so the angle reached can be smaller than the one asked for;
    // the yaw below is set as given.
    if (name == "pitch") return writePitch(o, v);
    if (name == "yaw") {
        glm::vec3 e = o.transform().localEulerAngles();
        // X and Z are kept, so a body tilted by swimming stays tilted while it turns.
        o.transform().setLocalEulerAngles(glm::vec3(e.x, v, e.z));
        return {};
    }
    if (name == "health") {
        // The cast cuts towards zero, so 49.9 sets 49. No range is applied here: the number
        // reaches the setter as the script gave it.
        body->setHealth(static_cast<int>(v));
    } else if (name == "hunger") {
        body->SetHunger(v);
    } else if (name == "thirst") {
        body->SetThirst(v);
    } else if (name == "infection") {
        body->SetInfection(v);
    } else if (name == "armor") {
        body->SetArmor(static_cast<int>(v));
    } else {
        return "cannot set '" + name +
               "' (settable: health, hunger, thirst, infection, armor, pitch, yaw)";
    }
    return {};
}

namespace {
// What lies in a loot zone, in slot order, with where each item lies.
std::string zoneContents(const ItemSpawnZone& zone) {
    std::string titles;
    int count = 0;
    for (const auto& slot : zone.allItems) {
        plat::GameObject* object = slot.get();
        auto* item = object ? object->getComponent<itemScript>() : nullptr;
        // A slot whose object is gone, or carries no itemScript, is neither counted nor named.
        if (!item) continue;
        ++count;
        char at[64];
        glm::vec3 p = object->transform().position();
        // Rounded to a tenth, so a smaller movement usually leaves the text as it was.
        std::snprintf(at, sizeof at, " at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
        titles += (titles.empty() ? ": " : ", ") + titleOf(item->item) + at;
    }
    return std::to_string(count) + (count == 1 ? " item" : " items") + titles;
}
}  // namespace

// Fills a field only when the object carries the component behind it. The others keep their
// defaults, which lets checkWatches pass over what this object does not have.
WatchedState watchState(plat::GameObject& o) {
    WatchedState s;
    s.position = o.transform().position();
    // Loot and zombies are kept as finished lines, so a difference anywhere in the text counts as
    // a change, even one item lying a tenth of a unit further on.
    if (auto* zone = o.getComponent<ItemSpawnZone>()) s.loot = zoneContents(*zone);
    if (auto* zone = o.getComponent<zombieSpawnZone>()) s.zombies = zoneZombies(*zone);
    if (auto* zombie = o.getComponent<ZombieController>()) s.zombie = zombieLine(*zombie);
    if (auto* hud = o.getComponent<PlayerCanvas>()) s.hud = hudState(*hud);
    if (auto* movement = o.getComponentInChildren<FirstPersonController>()) {
        // The flag is static, so it is copied only for an object with a movement controller;
        // others would report somebody else's swimming.
        s.swimming = FirstPersonController::swimming.get();
        s.grounded = movement->Grounded;
    }
    if (auto* body = o.getComponent<PlayerController>()) {
        s.body = true;
        s.alive = body->alive;
        s.health = body->health;
        // Rounded down to whole numbers, as checkWatches compares and prints them: 49.7 is kept as
        // 49.
        s.hunger = static_cast<int>(std::floor(body->hunger));
        s.thirst = static_cast<int>(std::floor(body->thirst));
        s.infection = static_cast<int>(std::floor(body->infection));
    }
    // Read by name so that the choice between movement and body is made in one place. An error
    // only means that the object has no such value, and the field stays unset.
    ValueRead walking = readGameValue(o, "walking");
    if (walking.error.empty()) s.walking = walking.value.text;
    ValueRead pose = readGameValue(o, "pose");
    if (pose.error.empty()) s.pose = pose.value.text;
    if (auto* oxygen = o.getComponent<OxygenHandler>())
        s.oxygen = static_cast<int>(std::floor(oxygen->oxygen));
    ValueRead perspective = readGameValue(o, "perspective");
    if (perspective.error.empty()) s.perspective = perspective.value.text;
    // Animation is followed only on objects with a DummyScript; an animator elsewhere can still be
    // read through readGameValue.
    if (o.getComponent<DummyScript>()) {
        if (auto* animator = o.getComponent<plat::media::Animator>())
            s.animation = animator->currentState();
    }
    // Uses the same test as the "broken" value, so a watch and a script's check agree.
    if (auto* prop = o.getComponent<DestructibleProp>()) s.broken = broken(*prop);
    if (auto* particles = o.getComponent<ParticleManager>())
        s.ragdolls = fallingRagdolls(*particles);
    return s;
}

}  // namespace zsurv
