#pragma once
// A button of one selectable server tag: pressing it switches the tag for the next room and
// shows the tag's colour when on and a darker shade when off. Every tag starts off.

#include "game/hosting/Tag.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class TagButton : public plat::Component {
  public:
    plat::Ref<plat::ui::Text> title;
    plat::Ref<plat::ui::Image> buttonImage;
    plat::Color onColor{1.0f, 1.0f, 1.0f, 1.0f};
    plat::Color offColor{0.3f, 0.3f, 0.3f, 1.0f};
    int tagId = 0;
    bool isSelected = false;

    void Initialize(const Tag& tag);
    void OnPress();
};
