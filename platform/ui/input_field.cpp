/*
 * Holds the text of an input field, filters what enters it and tracks one edit from focus to end.
 * Text set from code is filtered as a whole, while typed text passes the same character rules one
 * code point at a time. Focus follows the event system's selection: activating asks for the
 * selection, and the resulting callbacks open and close the edit.
 */
#include "platform/ui/input_field.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/utf8.h"

namespace plat::ui {

namespace {
// The argument is one whole code point, so the size test rules out multi-byte characters.
bool isDigit(std::string_view c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}
bool isAsciiLetter(std::string_view c) {
    return c.size() == 1 && ((c[0] >= 'a' && c[0] <= 'z') || (c[0] >= 'A' && c[0] <= 'Z'));
}
}  // namespace

void InputField::setCharacterLimit(int limit) {
    limit_ = limit < 0 ? 0 : limit;
}

// The text accepted so far decides position rules: a minus only at the start, one decimal point.
// So "1-2" as an integer becomes "12".
bool InputField::accepts(const std::string& current, std::string_view c) const {
    if (c == "\0" || c.empty()) return false;
    if (lineType == LineType::SingleLine && (c == "\n" || c == "\r" || c == "\t")) return false;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Pin:
            return isDigit(c);
        case ContentType::Alphanumeric:
            return isDigit(c) || isAsciiLetter(c);
        case ContentType::IntegerNumber:
            return isDigit(c) || (c == "-" && current.empty());
        case ContentType::DecimalNumber:
            return isDigit(c) || (c == "-" && current.empty()) ||
                   (c == "." && current.find('.') == std::string::npos);
    }
    return true;
}

// Rules and limit apply to the characters kept, not those read: with a limit of 3, a Pin given
// "1a2b34" becomes "123".
std::string InputField::filtered(const std::string& text) const {
    std::string out;
    size_t count = 0;
    for (std::string_view c : utf8::split(text)) {
        if (limit_ > 0 && count >= static_cast<size_t>(limit_)) break;
        if (c.size() == 1 && c[0] == '\0') continue;
        if (!accepts(out, c)) continue;
        out += c;
        ++count;
    }
    return out;
}

void InputField::refreshShown() {
    if (Text* t = textComponent.get()) {
        t->text =
            contentType == ContentType::Password ? std::string(utf8::length(text_), '*') : text_;
    }
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::set(const std::string& text, bool notify) {
    std::string v = filtered(text);
    // Compared after filtering, so setting "12a" on a Pin field holding "12" raises nothing.
    if (v == text_) return;
    text_ = std::move(v);
    // Refreshed before the event, so listeners find the display up to date.
    refreshShown();
    if (notify) onValueChanged.raise(bindings, text_);
}

void InputField::typeText(const std::string& typed) {
    if (!focused_) return;
    for (std::string_view c : utf8::split(typed)) {
        if (c == "\n" || c == "\r") {
            if (lineType != LineType::MultiLineNewline) {
                // A line break ends the edit and drops whatever follows it in the typed string.
                submit();
                return;
            }
        }
        // Skips rather than stops, so a line break after surplus characters still submits.
        if (limit_ > 0 && utf8::length(text_) >= static_cast<size_t>(limit_)) continue;
        if (!accepts(text_, c)) continue;
        text_ += c;
        refreshShown();
        onValueChanged.raise(bindings, text_);
    }
}

void InputField::activateInputField() {
    if (!isInteractable()) return;
    EventSystem::of(engine().device()).setSelected(&gameObject());
}

void InputField::deactivateInputField() {
    EventSystem* events = engine().device().findSubsystem<EventSystem>();
    // Clearing the selection normally ends the edit through deselected(); the call below then
    // finds focused_ false and does nothing.
    if (events && events->selected() == &gameObject()) events->setSelected(nullptr);
    endEdit();  // also when the field is being disabled and hears no deselection
}

void InputField::submit() {
    if (focused_ && lineType != LineType::MultiLineNewline) deactivateInputField();
}

void InputField::endEdit() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again cannot raise
    // onEndEdit twice.
    focused_ = false;
    onEndEdit.raise(bindings, text_);
}

void InputField::selected() {
    if (!isInteractable() || focused_) return;
    focused_ = true;
    onSelect.raise(bindings, text_);
}

void InputField::deselected() {
    // Read first because endEdit() clears the flag; an edit that already ended raises neither
    // event again.
    bool wasFocused = focused_;
    endEdit();
    if (wasFocused) onDeselect.raise(bindings, text_);
}

void InputField::onDisable() {
    deactivateInputField();
}

}  // namespace plat::ui
