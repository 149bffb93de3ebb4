#pragma once
// A coloured server-tag chip of a server list row: the tag's text on the tag's colour.

#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class DisplayTag : public plat::Component {
  public:
    plat::Ref<plat::ui::Text> title;
    plat::Ref<plat::ui::Image> buttonImage;

    void Initialize(const std::string& text, const plat::Color& color);
};
