#pragma once
// One row of a world list: the world's name and markers of its granted options; pressing it
// picks the world, its delete button removes the world's file.

#include <memory>
#include <string>

#include "game/save/SaveData.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

class worldPanel : public plat::Component {
  public:
    plat::Ref<plat::ui::Text> nameText;
    plat::Ref<plat::GameObject> creativePerk;
    plat::Ref<plat::GameObject> commandsPerk;
    plat::Ref<plat::GameObject> minimapPerk;

    std::shared_ptr<SaveData> data;
    std::string worldName;

    void updateData(const std::shared_ptr<SaveData>& world);
    void selectWorld();
    // The row goes only once the file is gone; a failed delete keeps it and is logged.
    void deleteWorld();
};
