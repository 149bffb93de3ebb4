/*
 * Keeps the options, the chosen index and the caption in step: the methods here that change
 * options or index finish by refreshing the caption. The open state is separate, and opening or
 * choosing needs an interactable widget while hiding does not.
 */
#include "platform/ui/dropdown.h"

namespace plat::ui {

void Dropdown::setOptions(std::vector<DropdownOption> options) {
    options_ = std::move(options);
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts)
        options_.push_back({t, {}});
    refreshShownValue();
}

void Dropdown::setOptionTexts(std::vector<std::string> texts) {
    options_.clear();
    addOptions(texts);
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    Text* caption = captionText.get();
    if (!caption) return;
    if (options_.empty()) {
        caption->text.clear();
        return;
    }
    int last = static_cast<int>(options_.size()) - 1;
    // With three options and a stored index of 5, the caption shows option 2 and value_ stays 5.
    caption->text = options_[value_ < 0 ? 0 : (value_ > last ? last : value_)].text;
}

void Dropdown::set(int index, bool notify) {
    if (options_.empty()) return;
    int last = static_cast<int>(options_.size()) - 1;
    index = index < 0 ? 0 : (index > last ? last : index);
    // Compared after clamping: at index 2 of three options, set(7) becomes 2 and raises nothing.
    if (index == value_) return;
    value_ = index;
    refreshShownValue();
    if (notify) onValueChanged.raise(bindings, value_);
}

void Dropdown::show() {
    if (isInteractable()) expanded_ = true;
}

void Dropdown::choose(int index) {
    if (!isInteractable()) return;
    // Listeners run while the list is still open.
    setValue(index);
    hide();
}

void Dropdown::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    if (expanded_) {
        hide();
    } else {
        show();
    }
}

}  // namespace plat::ui
