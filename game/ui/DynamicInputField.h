#pragma once
// The look of a text input while it is typed in: its background shows and its text takes
// the writing colour; otherwise the idle colour.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class DynamicInputField : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> inputBg;
    plat::Ref<plat::ui::Text> inputText;
    plat::Color writingColor{1.0f, 1.0f, 1.0f, 1.0f};
    plat::Color idleColor{0.7f, 0.7f, 0.7f, 1.0f};

    void SetWriting(bool on);

    void start() override;
};
