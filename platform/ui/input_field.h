#pragma once
// An input field: a line (or lines) of text typed by the player.
//  - Text set from code or typed is cut to the character limit (in code points, 0: none)
//    and filtered by the content type; onValueChanged is raised when the text changes
//    (once per character typed), never by the without-notify setter.
//  - Selecting it (a press on it) focuses it and raises onSelect; losing the selection (a
//    press elsewhere), or Return on a single line, ends the edit: onEndEdit with the text,
//    then onDeselect.

#include <string>

#include "platform/core/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Pin, Password };
enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

class InputField : public Selectable,
                   public PointerDownHandler,
                   public SelectHandler,
                   public DeselectHandler {
  public:
    WidgetSignal<std::string> onValueChanged{plat::WidgetEvent::ValueChanged};
    WidgetSignal<std::string> onEndEdit{plat::WidgetEvent::EndEdit};
    WidgetSignal<std::string> onSelect{plat::WidgetEvent::Select};
    WidgetSignal<std::string> onDeselect{plat::WidgetEvent::Deselect};

    plat::Ref<Text> textComponent;   // shows the text (masked for passwords)
    plat::Ref<Graphic> placeholder;  // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { set(text, true); }
    void setTextWithoutNotify(const std::string& text) { set(text, false); }

    int characterLimit() const { return limit_; }
    // Applies to text set or typed from now on; the text held is not cut.
    void setCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    // Focus through the event system's selection (as a press on it would).
    void activateInputField();
    void deactivateInputField();

    // Keystrokes while focused: each character that fits is appended; a line break ends a
    // single-line edit. Nothing happens unless focused.
    void typeText(const std::string& typed);
    // Return: ends a single-line edit (or a submit-on-return one).
    void submit();

    void onPointerDown(PointerEventData&) override { activateInputField(); }
    void selected() override;
    void deselected() override;
    void onDisable() override;

  private:
    void set(const std::string& text, bool notify);
    std::string filtered(const std::string& text) const;
    bool accepts(const std::string& current, std::string_view ch) const;
    void refreshShown();
    void endEdit();

    std::string text_;
    int limit_ = 0;
    bool focused_ = false;
};

}  // namespace plat::ui
