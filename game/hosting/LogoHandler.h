#pragma once
// The menu's logo: the phone build shows its logo sprite; the other sprite is kept unused.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

class LogoHandler : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> logoImage;  // defaults to the image on this object
    std::string androidLogo;
    std::string iphoneLogo;

    void awake() override;
};
