/*
 * Runs the held item through one chain: update reads the input flags, UseInput lets the item's
 * definition call back into attackMelee or consumeItem, and these start timed routines that end in
 * checkForEnemies or in the consumable's effects. The isBusy flag holds back a new use meanwhile,
 * and itemDequipRequest resets that flag, the held item, the model and the routines together. The
 * owner's copy works on currentItem and the other copies on shownItem_, kept in step by the equip
 * and put-away calls. The awake lookups must come before start subscribes the handlers, and the
 * saved item is equipped only after that.
 */
#include "game/items/ItemsManager.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/common/LayerMasks.h"
#include "game/hosting/ServerManager.h"
#include "game/items/ClothingManager.h"
#include "game/items/DestructibleProp.h"
#include "game/items/GunsManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemZonesManager.h"
#include "game/items/SurfacesManager.h"
#include "game/items/itemScript.h"
#include "game/items/itemsDatabase.h"
#include "game/player/AnimationManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/MobileInput.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/world/GameplaySoundsManager.h"
#include "game/world/ParticleManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/media/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace {

// The turn that takes the up axis onto a unit vector.
glm::quat upTo(const glm::vec3& direction) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    float d = glm::dot(up, direction);
    // Near the two poles the cross product below is almost zero and has no direction to normalize,
    // so both cases are answered directly: no turn, or a half turn about x.
    if (d > 0.99999f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (d < -0.99999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    // For direction (1, 0, 0) the dot product is 0, so the angle is 90 degrees, and the axis is up
    // x direction = (0, 0, -1).
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(up, direction)));
}

// The room's pvp option, held by the in-room controller for the stay; the one place the hit
// check asks.
bool pvpOn() {
    return ServerManager::pvp;
}

// Damage travels as a byte: an authored amount outside 0..255 is clamped, not wrapped.
uint8_t damageByte(int damage) {
    // 300 becomes 255, where a plain cast would give 44; -5 becomes 0, where a cast would give
    // 251.
    return static_cast<uint8_t>(std::clamp(damage, 0, 255));
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A wait that authored timings may leave negative waits no time at all.
plat::WaitForSeconds waitSeconds(float seconds) {
    // A NaN or infinite time also counts as zero, so a bad authored value cannot hold a routine,
    // and with it isBusy, forever.
    return plat::WaitForSeconds{std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f};
}

}  // namespace

// ---- use by kind ----

void MeleeItem::use(ItemsManager* user) const {
    if (user) user->attackMelee();
}

void ClockItem::use(ItemsManager* user) const {
    MeleeItem::use(user);
    if (user) user->attackMelee();
}

// The definition passes the work back to the user because the timing and the busy flag belong to
// the player's component, not to the item's description.
void ConsumableItem::use(ItemsManager* user) const {
    if (user) user->consumeItem();
}

// ---- creation and start ----

bool ItemsManager::isMine() const {
    // Also false without a network view; update then does nothing and start stops after restoring
    // the shown item's animations.
    return pv && pv->isMine();
}

// Only lookups happen here, nothing is subscribed or equipped. The camera is taken from the player
// component and may still be unset at this point; start tries once more.
void ItemsManager::awake() {
    pv = getComponent<plat::net::NetworkView>();
    animator = getComponent<AnimationManager>();
    ownerPlayer = getComponent<PlayerController>();
    if (PlayerController* player = ownerPlayer.get()) cameraTransform = player->fpsCamera;
    playerCanvas = engine().findObjectOfType<PlayerCanvas>();
    clothingComp = getComponent<ClothingManager>();
    gunsManager = getComponent<GunsManager>();
}

// Only the owner's copy gets past the first check, so the inventory, save, death and water
// handlers are connected on that copy alone.
void ItemsManager::start() {
    if (!isMine()) {
        AnimationManager* anim = animator.get();
        if (anim && shownItem_) anim->setControllerOverride(shownItem_->animations);
        return;
    }
    if (!cameraTransform && ownerPlayer) cameraTransform = ownerPlayer->fpsCamera;
    InventoryManager* inventory = InventoryManager::instance.get().get();
    if (inventory) {
        // equipItem has two overloads, and the cast picks the one that takes an instance; without
        // it the member pointer would be ambiguous.
        inventory->onItemEquip.subscribe(
            this, static_cast<void (ItemsManager::*)(ItemInstancePtr)>(&ItemsManager::equipItem));
        inventory->OnItemDropped.subscribe(this, &ItemsManager::dropItem);
    }
    if (SaveLoadManager* saves = SaveLoadManager::instance.get().get()) {
        saves->onDataSave.subscribe(this, &ItemsManager::saveEquippedItem);
    }
    if (PlayerController* player = ownerPlayer.get()) {
        player->OnDeath.subscribe(this, &ItemsManager::HandleDeath);
    }
    // These subscriptions have to stand before the equip at the end of start, or the guns
    // component would miss the onEquip of a restored gun.
    if (GunsManager* guns = gunsManager.get()) {
        onEquip.subscribe(guns, &GunsManager::onItemEquip);
        onDequip.subscribe(guns, &GunsManager::OnItemDequip);
    }
    if (ClothingManager* clothing = clothingComp.get()) {
        OnWear.subscribe(clothing,
                         [clothing](ItemInstancePtr item) { clothing->AddClothing(item); });
    }
    if (!fpsController) fpsController = getComponentInChildren<FirstPersonController>();
    if (FirstPersonController* movement = fpsController.get()) {
        movement->OnBodyUnderwater.subscribe(this, &ItemsManager::SetSwimming);
    }
    // The last step, so that every listener above hears this equip. A negative index means nothing
    // was held, and equipItem returns at once.
    if (inventory) equipItem(inventory->restoredIndex(PlayerProfile::current->equippedItem));
}

void ItemsManager::update() {
    if (!isMine()) return;
    if (MobileInput::inventoryInput.get()) {
        if (InventoryManager* inventory = InventoryManager::instance.get().get()) {
            inventory->toggleInventory();
        }
        // Cleared after the toggle so that one press switches the inventory once and not again on
        // each following frame.
        MobileInput::inventoryInput = false;
    }
    UseInput();
    if (PlayerCanvas::uiMode()) return;
    // An authored interval of 0 would make the modulo below divide by zero, so the least is 1, a
    // check on every frame. With the default 5 the check runs on frames 5, 10, 15 and so on.
    int interval = std::max(1, itemCheckInterval);
    if (plat::Time::frameCount() % static_cast<uint64_t>(interval) == 0) ItemCheck();
}

// ---- using ----

void ItemsManager::UseInput() {
    // isBusy is tested here and not in attackMelee or consumeItem, so any other caller of those
    // two has to test it first.
    if (!MobileInput::primaryActionInput.get() || isSwimming || PlayerCanvas::uiMode() || isBusy)
        return;
    // The press is not cleared after a punch, so a button held down punches again as soon as
    // isBusy drops.
    if (!currentItem) {
        startRoutine(PunchRoutine());
        return;
    }
    // A shared pointer of its own keeps the definition alive through use(), even if the item
    // leaves the hands during the call.
    ItemPtr definition = currentItem->item;
    if (!definition) return;
    definition->use(this);
    // Weapons read the held button (fire modes, swinging on); everything else is one use a
    // press.
    if (!dynamic_cast<const WeaponItem*>(definition.get())) MobileInput::primaryActionInput = false;
}

// The cast gives null for empty hands and for items that are not melee weapons, and then nothing
// starts. The flag is raised before the routine starts, and the routine lowers it after the swing.
void ItemsManager::attackMelee() {
    auto weapon =
        currentItem ? std::dynamic_pointer_cast<const MeleeItem>(currentItem->item) : nullptr;
    if (!weapon) return;
    isBusy = true;
    startRoutine(MeleeAttackRoutine(weapon));
}

void ItemsManager::consumeItem() {
    auto consumable =
        currentItem ? std::dynamic_pointer_cast<const ConsumableItem>(currentItem->item) : nullptr;
    if (consumable) startRoutine(ConsumeRoutine(consumable));
}

// Plays one punch in two waits around the hit check, with fallback timings for a body without an
// animation component. If the item put-away stops it halfway, the lines after the wait never run,
// so itemDequipRequest clears isBusy in its place.
plat::Routine ItemsManager::PunchRoutine() {
    isBusy = true;
    float damagePoint = 0.25f;
    float duration = 0.6f;
    if (AnimationManager* anim = animator.get()) {
        damagePoint = anim->punchAnimDamagePoint;
        duration = anim->punchAnimDuration;
        anim->setAnimation("Punching", "UpperBody");
        anim->setInt(punchIndexParam, punchIndex);
    }
    // Advanced after the animator got the current value, so the first punch uses variant 0 and the
    // following ones 1, 2 and 0 again.
    punchIndex = (punchIndex + 1) % 3;
    co_await waitSeconds(damagePoint);
    checkForEnemies(punchDamage, punchRange, false);
    // With the fallback timings the hit lands at 0.25 s and this waits 0.6 - 0.25 - 0.05 = 0.3 s
    // more, so the idle hands return at 0.55 s, just before the punch would end.
    co_await waitSeconds(duration - damagePoint - 0.05f);
    if (AnimationManager* anim = animator.get()) anim->setIdleHands();
    isBusy = false;
}

// The weapon is taken by value, so the routine's own frame keeps the definition alive across the
// waits, whatever happens to currentItem.
plat::Routine ItemsManager::MeleeAttackRoutine(std::shared_ptr<const MeleeItem> weapon) {
    // A weapon that borrows another's swing plays it at its own pace.
    float speed = 1.0f;
    if (weapon->sharesAnimations) {
        float f = weapon->defaultAnimTime / weapon->useAnimTime;
        // A useAnimTime of 0 gives infinity or NaN and a negative one a negative speed. Those are
        // refused and the speed stays 1, because the first wait divides by it.
        if (std::isfinite(f) && f > 0.0f) {
            speed = f;
        } else {
            plat::logWarning("Melee item " + weapon->id + ": useAnimTime must be above 0");
        }
    }
    if (AnimationManager* anim = animator.get()) {
        anim->setFloat(useSpeedParam, speed);
        anim->setAnimation("Use", "UpperBody");
    }
    // The hit moment stretches with the playback speed: with defaultAnimTime 1 and useAnimTime 2
    // the speed is 0.5, and a hitAnimTime of 0.4 is reached after 0.8 s.
    co_await waitSeconds(weapon->hitAnimTime / speed);
    // Only blunt weapons ask for a stun, and it reaches only targets tagged NPC; the other
    // branches of the hit check pass false.
    checkForEnemies(weapon->damage, punchRange, weapon->type == MeleeType::blunt);
    co_await waitSeconds(weapon->useAnimTime - weapon->hitAnimTime - 0.01f);
    isBusy = false;
    if (AnimationManager* anim = animator.get()) anim->setIdleHands();
}

// Nothing is removed or gained until the single wait is over, so an interrupted consumption leaves
// both the item and the player's values as they were. The parameter keeps the definition alive
// after currentItem is reset below.
plat::Routine ItemsManager::ConsumeRoutine(std::shared_ptr<const ConsumableItem> consumable) {
    isBusy = true;
    if (AnimationManager* anim = animator.get()) anim->setAnimation("Use", "UpperBody");
    playOnce(consumable->useSound);
    co_await waitSeconds(consumable->useDuration - 0.05f);
    // Putting the item away stops this routine, which runs on to its end: nothing below waits.
    if (InventoryManager* inventory = InventoryManager::instance.get().get()) {
        if (currentItem) inventory->removeItem(currentItem);
    }
    // Must follow the removal, since putting the item away clears currentItem and the inventory
    // could no longer be told which instance to remove.
    dequipCurrentItem();
    if (PlayerController* player = ownerPlayer.get()) {
        player->setHealth(player->health + consumable->health);
        player->SetHunger(player->hunger + static_cast<float>(consumable->food));
        player->SetThirst(player->thirst + static_cast<float>(consumable->water));
        player->SetInfection(player->infection + static_cast<float>(consumable->infection));
    }
    OnConsumed.invoke(consumable.get());
    isBusy = false;
}

// ---- equipping and putting away ----

void ItemsManager::equipItem(int inventoryIndex) {
    if (inventoryIndex < 0 || isSwimming) return;
    InventoryManager* inventory = InventoryManager::instance.get().get();
    if (!inventory) return;
    if (ItemInstancePtr item = inventory->getItemByIndex(inventoryIndex)) equipItem(item);
}

// The parameter is a copy of the pointer, so the instance outlives the put-away even when it is
// the very item now held. Every call that gets past the swimming check empties the hands first,
// also one that then meets a null, unequippable or clothing item.
void ItemsManager::equipItem(ItemInstancePtr item) {
    if (isSwimming) return;
    dequipCurrentItem();
    if (!item || !item->item) {
        plat::logError("Cannot equip item: item reference has been lost on the way");
        return;
    }
    const Item& definition = *item->item;
    if (definition.unequippable) return;
    // Clothing never becomes currentItem: it is handed to the OnWear listeners, and neither a
    // model nor an equip call follows.
    if (dynamic_cast<const ClothingItem*>(&definition)) {
        OnWear.invoke(item);
        return;
    }
    currentItem = item;
    if (AnimationManager* anim = animator.get()) anim->setControllerOverride(definition.animations);
    showItemModel(definition);
    if (AnimationManager* anim = animator.get(); anim && anim->playerAnimator) {
        anim->playerAnimator->setTrigger("Equip");
    }
    // showItemModel has just emptied the hand and added the new model, so the last child is that
    // model. It is null when the hand object is unset or no model could be made, and listeners
    // must allow for that.
    plat::GameObject* model =
        itemParent && !itemParent->children().empty() ? itemParent->children().back() : nullptr;
    onEquip.invoke(item, model);
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get()) {
        playOnce(sounds->GetEquipAudio(&definition));
    }
    setAnimatorBool("HasItem", true);
    if (pv) {
        // Goes to the others only, because this copy has already done its part above. It follows
        // the put-away call sent at the start of the equip, so a replay runs put-away, then equip,
        // and ends on this item. Only the id travels; each copy looks the definition up itself.
        pv->rpc("itemEquipRequest", plat::net::RpcTarget::OthersBuffered,
                {plat::Value(definition.id)});
    }
}

// Does not ask whether anything is held: with empty hands the call still goes out and onDequip
// still fires, so listeners must accept a put-away without an equip before it.
void ItemsManager::dequipCurrentItem() {
    setAnimatorBool("HasItem", false);
    // Sent to all: this copy puts the item away inside the send.
    if (pv) {
        pv->rpc("itemDequipRequest", plat::net::RpcTarget::AllBuffered, {});
    } else {
        itemDequipRequest();
    }
}

// Runs on every copy. The flag is reset by hand because a stopped routine never reaches its own
// reset, and currentItem is cleared before onDequip so that listeners already find the hands
// empty.
void ItemsManager::itemDequipRequest() {
    isBusy = false;
    stopHeldRoutines();
    currentItem.reset();
    shownItem_.reset();
    onDequip.invoke();
    clearItemParent();
    if (AnimationManager* anim = animator.get()) {
        anim->setDefaultAnimations();
        anim->setIdleHands();
    }
}

// Shows the owner's item on another copy. An empty or unknown id is dropped before anything
// changes, so the copy goes on showing what it had. currentItem is left alone, as it belongs to
// the owner's side.
void ItemsManager::itemEquipRequest(const std::string& id) {
    if (id.empty()) {
        plat::logWarning("itemEquipRequest: an empty item id; dropped");
        return;
    }
    ItemPtr definition = itemsDatabase::getItemById(id);
    if (!definition) {
        plat::logWarning("itemEquipRequest: no item \"" + id + "\" in the catalogue; dropped");
        return;
    }
    shownItem_ = definition;
    if (AnimationManager* anim = animator.get())
        anim->setControllerOverride(definition->animations);
    showItemModel(*definition);
    // The guns component remembers a gun, so this copy can replay its shots.
    if (auto gun = std::dynamic_pointer_cast<const GunItem>(definition)) {
        if (GunsManager* guns = gunsManager.get()) guns->SetCurrentGunItem(gun);
    }
}

// Replaces whatever the hand shows. Without a hand object, or when no model can be made, the hand
// stays empty and the equip itself goes on.
void ItemsManager::showItemModel(const Item& definition) {
    clearItemParent();
    plat::GameObject* parent = itemParent.get();
    if (!parent) return;
    plat::Transform& at = parent->transform();
    plat::GameObject* model = engine().instantiate(definition.go, at.position(), at.rotation());
    if (!model) return;
    model->setParent(parent, false);
    // The local pose is reset after parenting, so the model sits exactly on the hand object
    // whatever position, rotation or scale it was created with.
    model->transform().setLocalPosition(glm::vec3(0.0f));
    model->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    model->transform().setLocalScale(glm::vec3(1.0f));
}

void ItemsManager::clearItemParent() {
    plat::GameObject* parent = itemParent.get();
    if (!parent) return;
    // A destroyed child stays listed until the end of the frame: take it out of the hand now,
    // so a model shown in the same frame is the only child.
    std::vector<plat::GameObject*> children = parent->children();
    // The loop walks a copy of the list, since detaching a child changes the parent's own list.
    // Each model is also switched off, so it does not stay visible, loose in the world, until it
    // is destroyed.
    for (plat::GameObject* child : children) {
        child->setParent(nullptr, false);
        child->setActive(false);
        engine().destroy(child);
    }
}

// The gun's routines run on another component, which this component's stopAllRoutines does not
// reach, so they are stopped separately.
void ItemsManager::stopHeldRoutines() {
    stopAllRoutines();
    if (GunsManager* guns = gunsManager.get()) guns->stopAllRoutines();
}

// Leaving the water only lifts the block; the item put away on entering is not taken back into the
// hands.
void ItemsManager::SetSwimming(bool swimming) {
    if (swimming) {
        stopHeldRoutines();
        dequipCurrentItem();
    }
    isSwimming = swimming;
}

// The held item is put away before everything is dropped, so dropItem finds currentItem already
// null and sends no second put-away call.
void ItemsManager::HandleDeath() {
    stopHeldRoutines();
    isBusy = false;
    dequipCurrentItem();
    if (ClothingManager* clothing = clothingComp.get()) clothing->RemoveAllClothing();
    dropAllItems();
}

void ItemsManager::saveEquippedItem() {
    InventoryManager* inventory = InventoryManager::instance.get().get();
    // Empty hands or a missing inventory are saved as -1, which the equip by index ignores at the
    // next start.
    int index = currentItem && inventory ? inventory->indexOf(currentItem.get()) : -1;
    PlayerProfile::current->equippedItem = index;
}

// ---- world items: looking at, picking up, dropping ----

bool ItemsManager::thirdPersonRay(glm::vec3& origin, glm::vec3& direction) const {
    // Without a third-person camera both outputs stay untouched. ItemCheck then casts no ray at
    // all, while checkForEnemies goes on with the ray it was given.
    PlayerController* player = ownerPlayer.get();
    plat::GameObject* camera = player ? player->tpsCamera.get() : nullptr;
    if (!camera) return false;
    direction = camera->transform().forward();
    // A camera at z = -4 looking along +z starts its ray at z = -2, and the range is counted from
    // there, not from the camera or the body.
    origin = camera->transform().position() + direction * 2.0f;
    return true;
}

// lookedAtTitle remembers what the display shows, so the canvas is called only when the title
// changes or the item leaves the view. The tag and the script are read from the root, so a hit on
// any child collider of an item counts.
void ItemsManager::ItemCheck() {
    glm::vec3 origin(0.0f), direction(0.0f, 0.0f, 1.0f);
    bool ray = false;
    if (PerspectiveManager::perspective.get() == 3) {
        ray = thirdPersonRay(origin, direction);
    } else if (plat::GameObject* camera = cameraTransform.get()) {
        origin = camera->transform().position();
        direction = camera->transform().forward();
        ray = true;
    }
    plat::phys::RaycastHit hit;
    plat::GameObject* root = nullptr;
    if (ray && plat::phys::World::current().raycast(origin, direction, hit, itemCheckDistance,
                                                    LayerMasks::shootLayerMask.get().bits)) {
        plat::GameObject* object = hit.gameObject();
        root = object ? object->root() : nullptr;
    }
    itemScript* seen =
        root && root->compareTag("Item") ? root->getComponent<itemScript>() : nullptr;
    if (seen) {
        if (seen->title != lookedAtTitle) {
            lookedAtTitle = seen->title;
            if (PlayerCanvas* canvas = playerCanvas.get())
                canvas->updateInteractDisplay(lookedAtTitle);
        }
        if (MobileInput::interactInput.get()) pickUpItem(seen);
    } else if (!lookedAtTitle.empty()) {
        lookedAtTitle.clear();
        if (PlayerCanvas* canvas = playerCanvas.get()) canvas->hideInteractDisplay();
    }
    // Cleared whether or not an item was seen, so a press aimed at nothing does not pick up an
    // item looked at later. Between checks this class leaves the flag set, so a press on frame 6
    // still counts on frame 10.
    MobileInput::interactInput = false;
}

// The inventory has to accept the item before the world object is told to go; when it refuses, the
// object stays where it is and no sound plays.
void ItemsManager::pickUpItem(itemScript* world) {
    if (!world || !world->item) return;
    InventoryManager* inventory = InventoryManager::instance.get().get();
    ItemInstancePtr item = world->item;
    if (!inventory || !inventory->addItem(item)) return;
    world->pickUp();
    // A pickup never replaces what is held. With empty hands clothing goes to the clothing
    // component and anything else straight into the hands.
    if (!currentItem) {
        if (dynamic_cast<const ClothingItem*>(item->item.get())) {
            if (ClothingManager* clothing = clothingComp.get()) clothing->OnClothingPickup(item);
        } else {
            equipItem(item);
        }
    }
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get()) {
        playOnce(sounds->GetPickupAudio(item->item.get()));
    }
}

void ItemsManager::dropItem(ItemInstancePtr item) {
    // The null test matters with empty hands: a null item would otherwise equal the null
    // currentItem and send a put-away.
    if (item && item == currentItem) dequipCurrentItem();
    // 2 units ahead of the body at camera height; with no holding zone the item is lost.
    plat::GameObject* camera = cameraTransform.get();
    // Height comes from the camera but direction from the body, so looking down does not pull the
    // drop closer. A camera at (0, 1.7, 0) on a body facing +z gives (0, 1.7, 2).
    glm::vec3 at = (camera ? camera->transform().position() : transform().position()) +
                   transform().forward() * 2.0f;
    if (ItemZonesManager* zones = ItemZonesManager::instance.get().get()) {
        zones->addItemToHolding(item, at);
    }
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get()) {
        playOnce(sounds->dropSound);
    }
}

void ItemsManager::dropAllItems() {
    if (InventoryManager* inventory = InventoryManager::instance.get().get()) {
        inventory->DropAllItems();
    }
}

// ---- the hit check ----

void ItemsManager::checkForEnemies(int damage, int range, bool stun) {
    plat::GameObject* camera = cameraTransform.get();
    if (!camera) {
        plat::logError("variable not assigned!");
        return;
    }
    checkForEnemies(damage, range, stun, camera->transform().position(),
                    camera->transform().forward());
}

// Sorts the first thing hit by tag: player, zombie, destructible, then everything else. Player and
// NPC are read from the root, so any limb counts, while Destructible is read from the struck
// object itself. The order decides, as each of the first three branches returns.
void ItemsManager::checkForEnemies(int damage, int range, bool stun, glm::vec3 origin,
                                   glm::vec3 direction) {
    if (PerspectiveManager::perspective.get() == 3) thirdPersonRay(origin, direction);
    plat::phys::RaycastHit hit;
    if (!plat::phys::World::current().raycast(origin, direction, hit, static_cast<float>(range),
                                              LayerMasks::shootLayerMask.get().bits)) {
        playOnce(airHitSfx);
        return;
    }
    plat::GameObject* object = hit.gameObject();
    if (!object) return;
    plat::GameObject* root = object->root();
    if (root->compareTag("Player")) {
        if (pvpOn()) {
            hitEnemy(root->getComponent<PlayerController>(), hit, damage);
        } else {
            // Without pvp the hit shows only here: no damage, no hit marker, nothing sent.
            hitEnemyEffects(hit.point);
        }
        return;
    }
    if (root->compareTag("NPC")) {
        hitEnemy(root->getComponent<IDamageable>(), hit, damage, stun);
        return;
    }
    if (object->compareTag("Destructible")) {
        if (auto* prop = root->getComponent<DestructibleProp>()) {
            prop->Destroy();
        } else {
            plat::logWarning(root->name() + ": \"Destructible\" without a DestructibleProp");
        }
        return;
    }
    // An untagged target can still take damage, without a stun or a hit marker, and the surface
    // effect is shown for it as well.
    if (auto* target = object->getComponent<IDamageable>())
        target->takeDamage(damageByte(damage), false);
    surfaceEffect(hit);
}

void ItemsManager::hitEnemy(PlayerController* target, const plat::phys::RaycastHit& hit,
                            int damage) {
    // A root with the tag but without the component gives null here: no damage and no feedback.
    if (!target) return;
    target->takeDamage(damageByte(damage), false);
    hitFeedback(hit);
}

void ItemsManager::hitEnemy(IDamageable* target, const plat::phys::RaycastHit& hit, int damage,
                            bool stun) {
    if (!target) return;
    target->takeDamage(damageByte(damage), stun);
    hitFeedback(hit);
}

void ItemsManager::hitFeedback(const plat::phys::RaycastHit& hit) {
    if (AnimationManager* anim = animator.get()) anim->playCameraEffect("HitEffect");
    if (PlayerCanvas* canvas = playerCanvas.get()) canvas->showHitMarker();
    // Sent to all: the sound and blood show here inside the send, then on every other copy.
    if (pv) {
        // Not buffered, unlike the equip calls, so a late joiner does not replay old hits.
        pv->rpc("hitEnemyEffects", plat::net::RpcTarget::All, {plat::Value(hit.point)});
    } else {
        hitEnemyEffects(hit.point);
    }
}

void ItemsManager::hitEnemyEffects(glm::vec3 point) {
    if (!finite(point)) {
        plat::logWarning("hitEnemyEffects: the hit point is not a finite position; dropped");
        return;
    }
    if (!punchSfx.empty()) {
        // Brings a stored index back into the list before it is used: with three clips an index of
        // 4 becomes 1. After that the clips play 0, 1, 2, 0. Each copy counts for itself, so
        // copies may play different clips for the same hit.
        punchSfxIndex %= static_cast<int>(punchSfx.size());
        playOnce(punchSfx[punchSfxIndex]);
        punchSfxIndex = (punchSfxIndex + 1) % static_cast<int>(punchSfx.size());
    }
    ParticleManager* particles = ParticleManager::instance.get().get();
    plat::GameObject* blood = particles ? particles->requestBloodEffect() : nullptr;
    if (!blood) return;  // no blood to show; the hit itself stands
    blood->transform().setPosition(point);
    // The effect is turned towards this player's body, the one that struck, and switched on only
    // once it is in place.
    blood->transform().lookAt(transform().position());
    blood->setActive(true);
}

void ItemsManager::surfaceEffect(const plat::phys::RaycastHit& hit) {
    SurfacesManager* surfaces = SurfacesManager::instance.get().get();
    plat::GameObject* object = hit.gameObject();
    if (!surfaces || !object) return;
    plat::media::AudioClipPtr clip;
    // The clip is filled in by the call and played before the effect is checked, so a surface can
    // have a sound without a visible effect.
    plat::GameObject* effect = surfaces->GetTagEffects(*object, clip);
    playOnce(clip);
    if (!effect) return;
    // Up along the surface's normal, lifted off it a little.
    glm::vec3 normal =
        glm::length(hit.normal) > 1e-6f ? glm::normalize(hit.normal) : glm::vec3(0.0f, 1.0f, 0.0f);
    // upTo needs a unit vector, which the fallback to straight up guarantees for a zero normal. A
    // hit at z = 5 with normal (0, 0, -1) puts the effect at z = 4.99, just clear of the surface.
    effect->transform().setRotation(upTo(normal));
    effect->transform().setPosition(hit.point + normal * 0.01f);
    effect->setActive(true);
}

// ---- helpers ----

void ItemsManager::playOnce(const plat::media::AudioClipPtr& clip) {
    // A body hidden at death drops its items without a sound.
    plat::media::AudioSource* source = meleeAudioSource.get();
    // A null clip is accepted, so callers can pass unset sounds without a check of their own.
    if (source && clip && source->isActiveAndEnabled()) source->playOneShot(clip);
}

void ItemsManager::setAnimatorBool(const std::string& name, bool value) {
    if (AnimationManager* anim = animator.get(); anim && anim->playerAnimator) {
        anim->playerAnimator->setBool(name, value);
    }
}

PLAT_COMPONENT(ItemsManager) {
    type.field("fpsController", &ItemsManager::fpsController)
        .field("punchDamage", &ItemsManager::punchDamage)
        .field("punchRange", &ItemsManager::punchRange)
        .field("itemParent", &ItemsManager::itemParent)
        .field("itemCheckDistance", &ItemsManager::itemCheckDistance)
        .field("itemCheckInterval", &ItemsManager::itemCheckInterval)
        .field("meleeAudioSource", &ItemsManager::meleeAudioSource)
        .field("punchSfx", &ItemsManager::punchSfx)
        .field("airHitSfx", &ItemsManager::airHitSfx)
        .field("punchIndexParam", &ItemsManager::punchIndexParam)
        .field("useSpeedParam", &ItemsManager::useSpeedParam);
    // These names must match the strings given to pv->rpc above; renaming a handler means changing
    // both places.
    plat::net::rpcHandlers(type)
        .on("itemEquipRequest", &ItemsManager::itemEquipRequest, plat::net::RpcRule::owner())
        .on("itemDequipRequest", &ItemsManager::itemDequipRequest, plat::net::RpcRule::owner())
        .on("hitEnemyEffects", &ItemsManager::hitEnemyEffects, plat::net::RpcRule::owner());
}
