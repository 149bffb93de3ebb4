#pragma once
// The detailed description box of one status effect: its icon, title and description, filled
// once by the HUD when it builds its effect panels.

#include "game/ui/PlayerCanvas.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class EffectBox : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> icon;
    plat::Ref<plat::ui::Text> title;
    plat::Ref<plat::ui::Text> description;

    void UpdateContent(const PlayerCanvas::effect& record);
};
