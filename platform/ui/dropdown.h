#pragma once
// A dropdown: a list of options and the index of the chosen one, shown in a caption text.
// Setting the index clamps it to the list (and does nothing while the list is empty);
// onValueChanged is raised when the index changes. Replacing the options keeps the index,
// which the caption shows clamped; clearing them puts it back to 0 quietly.

#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

struct DropdownOption {
    std::string text;
    std::string image;  // a sprite name, may be empty
};

class Dropdown : public Selectable, public PointerClickHandler {
  public:
    WidgetSignal<int> onValueChanged{plat::WidgetEvent::ValueChanged};
    plat::Ref<Text> captionText;

    const std::vector<DropdownOption>& options() const { return options_; }
    void setOptions(std::vector<DropdownOption> options);
    void addOptions(const std::vector<std::string>& texts);
    void clearOptions();
    // Authored: the options' texts, and the index as given (shown clamped).
    void setOptionTexts(std::vector<std::string> texts);
    void loadValue(int index) { value_ = index; }

    int value() const { return value_; }
    void setValue(int index) { set(index, true); }
    void setValueWithoutNotify(int index) { set(index, false); }
    // The caption shows the chosen option's text.
    void refreshShownValue();

    // The open list: a click opens or closes it; choosing an option closes it.
    bool isExpanded() const { return expanded_; }
    void show();
    void hide() { expanded_ = false; }
    // A player picking an option from the open list.
    void choose(int index);

    void onPointerClick(PointerEventData&) override;
    void awake() override { refreshShownValue(); }
    void onDisable() override { hide(); }

  private:
    void set(int index, bool notify);

    std::vector<DropdownOption> options_;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace plat::ui
