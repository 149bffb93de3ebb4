#pragma once
// Shows the game's version on its label: two spaces, the version, " !".

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

class versionFetcher : public plat::Component {
  public:
    plat::Ref<plat::ui::Text> label;  // defaults to the text on this object

    void awake() override;
};
