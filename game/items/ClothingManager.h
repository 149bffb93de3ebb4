#pragma once
// Worn clothing in six slots, one per ClothingType, on every copy of a player body. The owner
// decides what is worn: worn items leave the inventory, add their armour to the body and their
// storage to the inventory, and every change is sent to the other copies as "Sync" (the
// definition ids, buffered), which mirror the look only. The top and bottom slots change the
// body's materials; the others attach the item's model (shoes on both feet; a hat hides the
// hair).

#include <memory>
#include <string>
#include <vector>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/media/audio_source.h"
#include "platform/media/material.h"
#include "platform/media/skinned_mesh_renderer.h"
#include "platform/net/network_view.h"

class PlayerController;

struct clothParent {
    ClothingType type = ClothingType::head;
    plat::Ref<plat::GameObject> parent;
    bool symmetricalCloth = false;  // not read
    plat::Ref<plat::GameObject> secondParent;
};

inline plat::RecordFields<clothParent> recordFields(clothParent*) {
    return plat::RecordFields<clothParent>()
        .field("type", &clothParent::type)
        .field("parent", &clothParent::parent)
        .field("symmetricalCloth", &clothParent::symmetricalCloth)
        .field("secondParent", &clothParent::secondParent);
}

class ClothingManager : public plat::Component {
  public:
    int rendererStartIndex = 0;
    std::vector<clothParent> goParents;  // head, vest, backpack, shoes
    plat::media::MaterialPtr emptyMat;
    plat::Ref<plat::media::SkinnedMeshRenderer> rend;
    plat::Ref<plat::media::AudioSource> audioSrc;
    plat::Ref<PlayerController> plr;
    plat::Ref<plat::GameObject> hairParent;
    std::vector<ItemInstancePtr> wornItems;  // by ClothingType value, null where empty
    std::vector<plat::media::MaterialPtr> bodyMaterials;
    std::shared_ptr<plat::StringArray> syncIds;

    void awake() override;
    void start() override;

    void AddClothing(const ItemInstancePtr& item);
    // Wears a picked-up item only when its slot is empty.
    void OnClothingPickup(const ItemInstancePtr& item);
    void RemoveClothing(ClothingType slot);
    void RemoveAllClothing();
    // The definition ids worn, slot by slot ("" where empty).
    std::shared_ptr<plat::StringArray> SerializeIDData() const;
    // Remote: mirrors the owner's look.
    void Sync(std::shared_ptr<plat::StringArray> ids);
    void SaveData();
    void DeserializeData(const std::shared_ptr<plat::ValueArray>& records);
    // The worn items as item records, slot by slot (null where empty).
    std::shared_ptr<plat::ValueArray> SerializeClothing() const;

    bool isMine() const;

  private:
    void AllocateSlots();
    void ReturnToInventory(const ItemInstancePtr& item);
    void RefreshSlot(int slot);
    void UpdateBodyMaterials();
    void AttachClothingModel(int slot);
    const clothParent* findParent(int slot) const;
    void UpdateArmor();
    void SendSync();
    void afterChange(int slot);

    plat::Ref<plat::net::NetworkView> pv;
};
