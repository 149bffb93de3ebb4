#pragma once
// The item in a player's hands, on every copy of the player body. The owner's copy equips and
// puts away items from the inventory, turns the primary action into the held item's use,
// punches with empty hands, times melee swings and consuming, looks for world items in front
// of the camera and picks them up, drops items ahead of the body, and runs the one hit check
// that punches, melee weapons and guns share. The other copies only show what the owner holds
// and the hit effects it sends.
//
// Limits: every way of putting the item away (the put-away call, equipping another item,
// entering water, death, consuming) stops the running punch, swing or consumption, so an
// interrupted one has no effect. Another player is damaged only while the room has pvp on;
// otherwise the hit shows only on the attacker's screen. The equip and put-away calls are
// buffered for the room's life, so a late joiner replays them all and ends on what is held.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/items/IDamageable.h"
#include "game/items/Item.h"
#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/net/network_view.h"
#include "platform/net/rpc.h"
#include "platform/physics/query.h"

class AnimationManager;
class ClothingManager;
class FirstPersonController;
class GunsManager;
class PlayerCanvas;
class PlayerController;
class itemScript;

using EquipHandler = plat::Event<ItemInstancePtr, plat::GameObject*>;
using DequipHandler = plat::Event<>;
using WearHandler = plat::Event<ItemInstancePtr>;
using ConsumedHandler = plat::Event<const ConsumableItem*>;

class ItemsManager : public plat::Component {
  public:
    // Looked up at creation.
    plat::Ref<plat::net::NetworkView> pv;
    plat::Ref<AnimationManager> animator;
    plat::Ref<PlayerController> ownerPlayer;
    plat::Ref<plat::GameObject> cameraTransform;  // the owner's first-person camera
    plat::Ref<PlayerCanvas> playerCanvas;
    plat::Ref<ClothingManager> clothingComp;
    plat::Ref<GunsManager> gunsManager;

    // Authored.
    plat::Ref<FirstPersonController> fpsController;  // searched among the children when unset
    int punchDamage = 15;
    int punchRange = 3;  // also the reach of melee weapons
    plat::Ref<plat::GameObject> itemParent;
    float itemCheckDistance = 3.0f;
    int itemCheckInterval = 5;  // frames between look-at checks
    plat::Ref<plat::media::AudioSource> meleeAudioSource;
    std::vector<plat::media::AudioClipPtr> punchSfx;  // played in turn
    plat::media::AudioClipPtr airHitSfx;
    std::string punchIndexParam = "PunchIndex";
    std::string useSpeedParam = "UseSpeed";

    bool isBusy = false;  // a punch, swing or consumption is running
    bool isSwimming = false;
    ItemInstancePtr currentItem;  // null: empty hands
    std::string lookedAtTitle;
    int punchSfxIndex = 0;
    int punchIndex = 0;  // the next punch variant: 0, 1, 2

    EquipHandler onEquip;        // after a local equip, with the shown model
    DequipHandler onDequip;      // after a local put-away
    WearHandler OnWear;          // equipping met a clothing item
    ConsumedHandler OnConsumed;  // a consumable took effect

    // Equips an inventory instance on every copy (the inventory's onItemEquip).
    void equipItem(ItemInstancePtr item);
    // Equips the inventory entry at that index; nothing for a negative or empty index.
    void equipItem(int inventoryIndex);
    // Puts the held item away on every copy.
    void dequipCurrentItem();
    // One swing of the held melee weapon (its use; the use input checks isBusy).
    void attackMelee();
    // Consumes the held consumable over its duration.
    void consumeItem();
    // The hit check along the first-person camera's forward direction.
    void checkForEnemies(int damage, int range, bool stun);
    // The hit check along a given ray (third person replaces it with the camera's).
    void checkForEnemies(int damage, int range, bool stun, glm::vec3 origin, glm::vec3 direction);
    void hitEnemy(PlayerController* target, const plat::phys::RaycastHit& hit, int damage);
    void hitEnemy(IDamageable* target, const plat::phys::RaycastHit& hit, int damage, bool stun);
    // The inventory's OnItemDropped: the instance leaves the hands and goes into the world.
    void dropItem(ItemInstancePtr item);
    void dropAllItems();
    // The movement's OnBodyUnderwater: entering water puts the item away and blocks equipping.
    void SetSwimming(bool swimming);
    // The death handler: routines stopped, item put away, clothes off, everything dropped.
    void HandleDeath();
    // The data-save handler: the held item's inventory index (-1 none) into the profile.
    void saveEquippedItem();
    // Picks up a world item (the look-at check with the interact press).
    void pickUpItem(itemScript* item);

    // Remote-call handlers.
    void itemEquipRequest(const std::string& id);
    void itemDequipRequest();
    void hitEnemyEffects(glm::vec3 point);

    bool isMine() const;

    void awake() override;
    void start() override;
    void update() override;

  private:
    void UseInput();
    void ItemCheck();
    void showItemModel(const Item& definition);
    void clearItemParent();
    void stopHeldRoutines();
    void playOnce(const plat::media::AudioClipPtr& clip);
    void setAnimatorBool(const std::string& name, bool value);
    void surfaceEffect(const plat::phys::RaycastHit& hit);
    // What a hit on a player or a zombie shows: the camera shake and hit marker here, the
    // sound and blood on every copy.
    void hitFeedback(const plat::phys::RaycastHit& hit);
    // The third-person ray: from 2 units ahead of the third-person camera, along its forward.
    bool thirdPersonRay(glm::vec3& origin, glm::vec3& direction) const;

    // What this copy shows; the facade's start puts its default animations back, so a copy
    // that replayed an equip before it started takes the item's animations again then.
    ItemPtr shownItem_;

    plat::Routine PunchRoutine();
    plat::Routine MeleeAttackRoutine(std::shared_ptr<const MeleeItem> weapon);
    plat::Routine ConsumeRoutine(std::shared_ptr<const ConsumableItem> consumable);
};
