/*
 * Carries out script actions on a device by finding the object a path names and handing it to the
 * event system, the game's components or the value helpers. Actions return an empty string on
 * success and a reason otherwise; those that reach into the scene first make the device current
 * with a DeviceScope. Game time moves on in stepFrame, which steps the device, advances gameTime_
 * and then compares the watched objects with the state kept in their Watch entries. What changed
 * goes out through say, and a successful load empties the watches.
 */
#include "apps/zsurv/game_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/common/SpawnPoints.h"
#include "game/items/IDamageable.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "platform/ads/ads.h"
#include "platform/ads/test_provider.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/media/text_mesh_3d.h"
#include "platform/net/client.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace zsurv {

namespace {

// The object at a path; "ZONE#N" names the Nth zombie still standing in the zombie zone at
// ZONE.
plat::GameObject* findObject(plat::Device& device, const std::string& path) {
    // The last '#' splits the path, so "Zone#2" asks the object "Zone" for number 2. A path
    // without '#' goes straight to the engine's lookup.
    const size_t hash = path.rfind('#');
    if (hash == std::string::npos) return device.engine().find(path);
    plat::GameObject* zone = device.engine().find(path.substr(0, hash));
    const std::string number = path.substr(hash + 1);
    // One to three digits and nothing else, so std::stoi can neither throw nor meet a sign:
    // "Zone#", "Zone#-1" and "Zone#1000" all count as not found.
    if (!zone || number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
    // The number counts from zero: "Zone#0" is the first zombie standing.
    return zoneZombie(*zone, std::stoi(number));
}

// Runs a driver action with the device current, turning a missing object into a reason.
template <class F>
std::string onObject(plat::Device& device, const std::string& path, F&& action) {
    plat::DeviceScope scope(device);
    plat::GameObject* object = findObject(device, path);
    if (!object) return "no active object at " + path;
    plat::ui::DriveResult r = action(plat::ui::EventSystem::of(device), *object);
    // Success is reported as an empty string whatever the result's reason holds, so callers need
    // to test only for emptiness.
    return r.ok ? std::string() : r.reason;
}

}  // namespace

std::string GameDriver::click(const std::string& path) {
    return onObject(device_, path, [](auto& events, auto& o) { return events.click(o); });
}

std::string GameDriver::type(const std::string& path, const std::string& text) {
    return onObject(device_, path, [&](auto& events, auto& o) { return events.type(o, text); });
}

std::string GameDriver::press(const std::string& path) {
    return onObject(device_, path, [](auto& events, auto& o) { return events.pointerDown(o); });
}

std::string GameDriver::release(const std::string& path) {
    return onObject(device_, path, [](auto& events, auto& o) { return events.pointerUp(o); });
}

std::string GameDriver::touchDown(float x, float y) {
    plat::DeviceScope scope(device_);
    // The three touch actions use the same finger id, so a script has one finger, and a move or an
    // up belongs to the down before it. No path is looked up here; the coordinates go directly to
    // the input.
    plat::ui::Input::of(device_).touchDown(kScriptFinger, {x, y});
    return {};
}

std::string GameDriver::touchMove(float x, float y) {
    plat::DeviceScope scope(device_);
    plat::ui::Input::of(device_).touchMove(kScriptFinger, {x, y});
    return {};
}

std::string GameDriver::touchUp() {
    plat::DeviceScope scope(device_);
    plat::ui::Input::of(device_).touchUp(kScriptFinger);
    return {};
}

// Puts the two counts into one sentence and leaves out a count of zero: no errors and one
// exception give "1 exception was logged".
std::string RunTally::failure() const {
    auto some = [](size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::string out;
    if (errors) out = some(errors, "error");
    if (exceptions) out += (out.empty() ? "" : " and ") + some(exceptions, "exception");
    if (out.empty()) return out;
    // The verb follows the sum and not the single counts: one error and one exception make two,
    // hence "were".
    return out + (errors + exceptions == 1 ? " was logged" : " were logged");
}

RunTally tallyRun(const plat::Log& log) {
    return {log.total(plat::LogKind::Error), log.total(plat::LogKind::Exception)};
}

std::string GameDriver::nextRewardedAd(bool grant) {
    plat::ads::TestProvider* provider = plat::ads::Ads::of(device_).testProvider();
    // The outcome can be chosen only on the test provider, so with other ads the script gets a
    // reason instead of an action without effect.
    if (!provider) return "the device's ads do not come from the test provider";
    using Outcome = plat::ads::TestProvider::Outcome;
    provider->setNextRewarded(grant ? Outcome::Reward : Outcome::Fail);
    return {};
}

std::string GameDriver::load(const std::string& scene) {
    plat::DeviceScope scope(device_);
    plat::Engine& engine = device_.engine();
    // Asked first so that a misspelt name gets a reason of its own, apart from a known scene that
    // failed to load.
    if (!engine.hasScene(scene)) return "no scene " + scene;
    if (!engine.loadScene(scene)) return "cannot load scene " + scene + " (see the log)";
    // Reached only after a load that succeeded; a refused or failed load leaves the watches in
    // place.
    watches_.clear();  // the watched objects went with the old scene
    return {};
}

void GameDriver::setFocus(bool focused) {
    device_.setApplicationFocus(focused);
}

// The order of the tests decides which text is read: the object's own input field first, then the
// first Text on it or below it, then a label in the world. No value means that the object or a
// text is missing, which differs from a text that is present but empty.
std::optional<std::string> GameDriver::textOf(const std::string& path) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return std::nullopt;
    if (auto* field = object->getComponent<plat::ui::InputField>()) return field->text();
    if (auto* text = object->getComponentInChildren<plat::ui::Text>()) return text->text;
    // A label in the world, such as the name over another player's body.
    if (auto* label = object->getComponent<plat::media::TextMesh3D>()) return label->text;
    return std::nullopt;
}

bool GameDriver::logContains(const std::string& text) {
    return device_.log().contains(text);
}

bool GameDriver::exists(const std::string& path) {
    plat::DeviceScope scope(device_);
    return findObject(device_, path) != nullptr;
}

// Takes a null pointer or three floats, X, Y and Z; null means the game's own choice of spawn
// point. The object is created through the network client with no rotation, which is why being in
// a room is asked first.
std::string GameDriver::spawn(const std::string& prefab, const float* at) {
    plat::DeviceScope scope(device_);
    auto& client = device_.subsystem<plat::net::Client>();
    if (!client.inRoom()) return "cannot spawn " + prefab + ": not in a room";
    glm::vec3 position = at ? glm::vec3(at[0], at[1], at[2]) : SpawnPoints::GetSpawnPoint();
    plat::GameObject* object = client.instantiate(prefab, position, glm::quat(1, 0, 0, 0));
    if (!object) return "cannot spawn " + prefab + " (see the log)";
    return {};
}

// Takes a first snapshot for checkWatches to compare with. Loot, zombies and the HUD are told at
// once; other values stay silent until they change. Watching the same path twice adds a second
// entry, so a change is then told twice.
std::string GameDriver::watch(const std::string& path) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    Watch w;
    w.path = path;
    // From here on the watch follows this object and not the path, which serves only as the label
    // of its lines. An object that later appears under the same path is not picked up.
    w.object = object;
    w.last = watchState(*object);
    if (w.last.loot) say(path + ": " + *w.last.loot);
    if (w.last.zombies) say(path + ": " + *w.last.zombies);
    if (w.last.zombie) say(path + ": " + *w.last.zombie);
    if (w.last.hud) {
        // The HUD's whole state once; afterwards only what changes.
        std::string all;
        for (const auto& [label, text] : *w.last.hud) {
            if (!text.empty()) all += (all.empty() ? "" : ", ") + label + " " + text;
        }
        say(path + ": " + all);
    }
    watches_.push_back(std::move(w));
    return {};
}

ValueRead GameDriver::valueOf(const std::string& path, const std::string& name) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    // The first member is the error and the second the value, here left at its default.
    if (!object) return {"no active object at " + path, {}};
    return readGameValue(*object, name);
}

std::string GameDriver::set(const std::string& path, const std::string& name,
                            const ScriptValue& value) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    return writeGameValue(*object, name, value);
}

// Finds a component by its registered type name and runs one of that type's named operations on
// it. The argument is checked against the kind the operation declares before the call, so a wrong
// one is answered with a reason and nothing is run.
std::string GameDriver::call(const std::string& path, const std::string& component,
                             const std::string& operation, const ScriptValue& arg) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    const plat::Registry& registry = device_.registry();
    // A name that several objects share (a button named like a panel) means the first of
    // them that carries the component.
    auto carries = [&](const plat::GameObject& o) {
        for (const auto& c : o.components()) {
            const plat::Component& held = *c;
            // The lookup goes by the component's runtime type; a type the registry does not know
            // gives null and is passed over.
            const plat::ComponentType* type = registry.component(std::type_index(typeid(held)));
            if (type && type->is(component)) return true;
        }
        return false;
    };
    // The wider search is for bare names only. A path with a '/' keeps the object it found, and so
    // does a bare name whose first match already carries the component.
    if (!carries(*object) && path.find('/') == std::string::npos) {
        // The lambda receives itself as its first argument so that it can recurse. It goes depth
        // first, a parent before its children, and an inactive object ends the search of its whole
        // branch.
        auto search = [&](auto&& self, plat::GameObject* o) -> plat::GameObject* {
            if (!o->activeInHierarchy()) return nullptr;
            if (o->name() == path && carries(*o)) return o;
            for (plat::GameObject* child : o->children())
                if (plat::GameObject* hit = self(self, child)) return hit;
            return nullptr;
        };
        // When no namesake carries the component, object stays the first one found, and the loop
        // below runs through to the "no component" reason.
        for (plat::GameObject* root : device_.engine().roots()) {
            if (plat::GameObject* hit = search(search, root)) {
                object = hit;
                break;
            }
        }
    }
    for (const auto& c : object->components()) {
        const plat::Component& held = *c;  // typeid of a named object: nothing evaluated twice
        const plat::ComponentType* type = registry.component(std::type_index(typeid(held)));
        if (!type || !type->is(component)) continue;
        const plat::Operation* op = type->operation(operation);
        // The first component of the asked type decides: without the operation the search ends
        // here, and later components are not tried.
        if (!op) return component + " has no operation " + operation;
        plat::OperationArg value;
        using VK = ScriptValue::Kind;
        switch (op->arg) {
            case plat::ArgKind::None:
                if (arg.kind != VK::None) return operation + " takes no argument";
                break;
            case plat::ArgKind::Bool:
                if (arg.kind != VK::Bool) return operation + " takes true or false";
                value = arg.flag;
                break;
            case plat::ArgKind::Int:
                // The limit lies below the largest int32_t, 2147483647, so the cast below cannot
                // overflow. 3.5 fails the floor comparison and 2500000000 the limit; NaN differs
                // even from its own floor, and infinity exceeds the limit.
                if (arg.kind != VK::Number || arg.number != std::floor(arg.number) ||
                    std::fabs(arg.number) > 2e9) {
                    return operation + " takes a whole number";
                }
                value = static_cast<int32_t>(arg.number);
                break;
            case plat::ArgKind::Float:
                if (arg.kind != VK::Number) return operation + " takes a number";
                value = static_cast<float>(arg.number);
                break;
            case plat::ArgKind::String:
                if (arg.kind != VK::Text) return operation + " takes a quoted text";
                value = arg.text;
                break;
            case plat::ArgKind::Object:
                return operation + " takes an object, which scripts cannot give";
        }
        // The result of the operation is not passed on: an empty string says that it was found and
        // called, not what it achieved.
        device_.guarded(c.get(), operation.c_str(), [&] { op->call(*c, value); });
        return {};
    }
    return "no " + component + " on " + path;
}

void GameDriver::say(const std::string& line) {
    // With no receiver set the line is dropped before anything is formatted.
    if (!report) return;
    char stamp[32];
    // Seven characters with two decimals keep the lines aligned up to 9999.99 seconds.
    std::snprintf(stamp, sizeof stamp, "[t %7.2f s] ", gameTime_);
    report(stamp + line);
}

// Compares each watched object with its state at the last check and says what differs. It runs
// under the DeviceScope that stepFrame opens, and it does not open one itself.
void GameDriver::checkWatches() {
    for (auto it = watches_.begin(); it != watches_.end();) {
        Watch& w = *it;
        plat::GameObject* object = w.object.get();
        // The object has been destroyed since the last check. That is said once, and erase
        // supplies the next iterator, so this branch must not reach the increment at the end of
        // the loop.
        if (!object) {
            say(w.path + ": gone");
            it = watches_.erase(it);
            continue;
        }
        WatchedState now = watchState(*object);
        const WatchedState& was = w.last;
        const std::string& who = w.path;
        // The tests of this form deal with values that may be absent. One that appears counts as a
        // change and is said; one that goes away is passed over, which also keeps the dereference
        // from reading an absent value.
        if (now.walking != was.walking && now.walking) say(who + ": " + *now.walking);
        if (now.grounded != was.grounded && now.grounded)
            say(who + (*now.grounded ? ": landed" : ": airborne"));
        if (now.swimming != was.swimming && now.swimming)
            say(who + (*now.swimming ? ": swimming" : ": out of the water"));
        if (now.pose != was.pose && now.pose)
            say(who + (*now.pose == "crouch" ? ": crouching" : ": standing up"));
        // Any change of health is told, the other three only when they enter another step of five.
        // Hunger going from 49 to 45 stays at 9 after the division and is silent; going from 45 to
        // 44 changes 9 to 8 and is told.
        if (now.body &&
            (now.health != was.health || now.hunger / 5 != was.hunger / 5 ||
             now.thirst / 5 != was.thirst / 5 || now.infection / 5 != was.infection / 5)) {
            say(who + ": health " + std::to_string(now.health) + ", hunger " +
                std::to_string(now.hunger) + ", thirst " + std::to_string(now.thirst) +
                ", infection " + std::to_string(now.infection));
        }
        if (now.alive != was.alive && now.alive) say(who + (*now.alive ? ": alive" : ": died"));
        // The pieces are compared index by index, which rests on hudState giving the same labels
        // in the same order. Equal sizes keep the index within both lists.
        if (now.hud && was.hud && now.hud->size() == was.hud->size()) {
            // One line for what changed this frame; a piece that went away is not named.
            std::string changed;
            for (size_t i = 0; i < now.hud->size(); ++i) {
                const auto& [label, text] = (*now.hud)[i];
                if (text == (*was.hud)[i].second || text.empty()) continue;
                changed += (changed.empty() ? "" : ", ") + label + " " + text;
            }
            if (!changed.empty()) say(who + ": " + changed);
        }
        // The breath in steps of ten, and when it is full again.
        if (now.oxygen && was.oxygen && *now.oxygen != *was.oxygen &&
            (*now.oxygen / 10 != *was.oxygen / 10 || *now.oxygen == 100)) {
            // From 41 to 39 the tens go from 4 to 3 and this is said; from 39 to 35 they stay at 3
            // and it is not.
            say(who + ": oxygen " + std::to_string(*now.oxygen));
        }
        if (now.loot != was.loot && now.loot) say(who + ": " + *now.loot);
        if (now.zombies != was.zombies && now.zombies) say(who + ": " + *now.zombies);
        if (now.zombie != was.zombie && now.zombie) say(who + ": " + *now.zombie);
        if (now.perspective != was.perspective && now.perspective)
            say(who + ": " + *now.perspective + " person");
        if (now.animation != was.animation && now.animation) say(who + ": plays " + *now.animation);
        // Only turning broken is told; a prop that is whole again changes the state without a
        // line.
        if (now.broken != was.broken && now.broken && *now.broken) say(who + ": broken");
        if (now.ragdolls != was.ragdolls && now.ragdolls)
            say(who + ": " + std::to_string(*now.ragdolls) + " ragdoll(s) falling");
        // Where the object is gets told at most once per game second, and only half a unit or more
        // from the last place told. The small allowance absorbs rounding: fifty float steps of
        // 0.02 add up to slightly less than 1. A new watch starts with a time far in the past and
        // a place at the origin, so its first line can come at the first check.
        if (!now.hud && !now.loot && !now.zombies && gameTime_ - w.printedTime >= 1.0 - 1e-6 &&
            glm::distance(now.position, w.printedAt) >= 0.5f) {
            char at[96];
            std::snprintf(at, sizeof at, " at (%.1f, %.1f, %.1f)", now.position.x, now.position.y,
                          now.position.z);
            say(who + at);
            // Both marks move only when a line is said, so slow movement adds up until it reaches
            // half a unit.
            w.printedAt = now.position;
            w.printedTime = gameTime_;
        }
        // Must come after the comparisons, because was refers to w.last and would otherwise show
        // the new state.
        w.last = now;
        ++it;
    }
}

void GameDriver::stepFrame() {
    // The device steps first, then the clock, then the watches, so a line carries the time at the
    // end of the frame in which the change happened.
    device_.step(frameTime_);
    gameTime_ += frameTime_;
    if (!watches_.empty()) {
        plat::DeviceScope scope(device_);
        checkWatches();
    }
}

std::string GameDriver::give(const std::string& path, const std::string& itemId, int count) {
    plat::DeviceScope scope(device_);
    // The path only has to name an active object. The items go to the scene's one
    // InventoryManager, whichever object was named.
    if (!findObject(device_, path)) return "no active object at " + path;
    InventoryManager* inventory = InventoryManager::instance->get();
    if (!inventory) return "the scene has no inventory";
    ItemPtr definition = itemsDatabase::getItemById(itemId);
    if (!definition) return "no item \"" + itemId + "\" in the catalogue";
    int added = 0;
    // A new instance is built for each piece, and refused pieces are not counted. The action still
    // succeeds when fewer fit, with a line such as "2 of 5 added"; a count of zero or less adds
    // nothing.
    for (int i = 0; i < count; ++i)
        if (inventory->addItem(itemsDatabase::ConstructItemInstance(definition))) ++added;
    const std::string line = "give " + itemId + ": " + std::to_string(added) + " of " +
                             std::to_string(count) + " added, " +
                             std::to_string(inventory->inventoryItems.size()) + "/" +
                             std::to_string(inventory->inventorySpace) + " slots used";
    // Written to the log as well, so the line exists even when no receiver is set for the driver's
    // reports.
    plat::logInfo(line);
    say(line);
    return {};
}

std::string GameDriver::equip(const std::string& path, const std::string& itemId) {
    plat::DeviceScope scope(device_);
    if (!findObject(device_, path)) return "no active object at " + path;
    InventoryManager* inventory = InventoryManager::instance->get();
    if (!inventory) return "the scene has no inventory";
    for (const ItemInstancePtr& item : inventory->inventoryItems) {
        // An entry may be null or lack its definition, so both are tested before the id. The first
        // match in inventory order is the one equipped.
        if (item && item->item && item->item->id == itemId) {
            inventory->equipItem(item);
            return {};
        }
    }
    return "the inventory holds no \"" + itemId + "\"";
}

std::string GameDriver::inventory(const std::string& path) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    // Gives either an error or one line of text; the line goes out as a report, so the caller sees
    // only whether it worked.
    ValueRead line = inventoryOf(*object);
    if (!line.error.empty()) return line.error;
    say(path + ": " + line.value.text);
    return {};
}

std::string GameDriver::hit(const std::string& path, int amount) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    auto* target = object->getComponent<IDamageable>();
    if (!target) return path + " takes no damage";
    // Clamped before the cast, which would otherwise wrap round: 300 would arrive as 44 and -1 as
    // 255, where now they arrive as 255 and 0.
    target->takeDamage(static_cast<uint8_t>(std::clamp(amount, 0, 255)), false);
    return {};
}

std::string GameDriver::place(const std::string& path, float x, float z) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    return placeOnGround(*object, x, z);
}

std::string GameDriver::placeNear(const std::string& path, const std::string& target,
                                  float distance) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    plat::GameObject* other = findObject(device_, target);
    if (!other) return "no active object at " + target;
    // Due north of the target.
    glm::vec3 at = other->transform().position();
    // The target's height is dropped, since placeOnGround finds the height itself. A target at
    // (10, 3, 20) with a distance of 4 gives X 10 and Z 24; a negative distance lands on the other
    // side.
    return placeOnGround(*object, at.x, at.z + distance);
}

std::string GameDriver::face(const std::string& path, const std::string& target) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = findObject(device_, path);
    if (!object) return "no active object at " + path;
    // Looked up before anything turns, so a missing target leaves the object as it was.
    plat::GameObject* other = findObject(device_, target);
    if (!other) return "no active object at " + target;
    return faceObject(*object, *other);
}

}  // namespace zsurv
