// What authored data may set on the interface components, and what widgets may call on them.
// Values a widget raises events for are authored quietly: a scene file sets state, it does
// not play a change.
#include "platform/ui/types.h"

#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/linear_layout_group.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"

namespace plat::ui {

// Describes the interface components to the type registry: the fields data may fill in, the
// operations that can be called by name, and the names data uses for enum values. An enumNames
// overload pairs an enum's names with numbers; its unnamed parameter only selects the overload. A
// PLAT_COMPONENT block fills in the builder called type for one component, and registerUiTypes
// then hands the components to the registry one by one. A field is bound either to a member or to
// a setter, the setter being used where storing a value takes more than a plain write.
inline plat::EnumNames enumNames(RenderMode) {
    return {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}};
}
inline plat::EnumNames enumNames(ScaleMode) {
    return {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
}
// The first two values run along the horizontal axis and the last two along the vertical one. In
// each pair the odd number is the reverse of the even one before it.
inline plat::EnumNames enumNames(SliderDirection) {
    return {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
}
inline plat::EnumNames enumNames(ContentType) {
    return {{"Standard", 0},     {"IntegerNumber", 1}, {"DecimalNumber", 2},
            {"Alphanumeric", 3}, {"Pin", 4},           {"Password", 5}};
}
inline plat::EnumNames enumNames(LineType) {
    return {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}};
}
inline plat::EnumNames enumNames(MovementType) {
    return {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}};
}
// Numbered row by row, so a value is row * 3 + column: LowerCenter is row 2, column 1, giving 2 *
// 3 + 1 = 7. Value / 3 gives the row back and value % 3 the column, which holds only while this
// order is kept.
inline plat::EnumNames enumNames(TextAnchor) {
    return {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
            {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
            {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
}
// The numbers work as two bits: 1 stands for right and 2 for lower, so LowerRight is 1 + 2 = 3.
inline plat::EnumNames enumNames(GridCorner) {
    return {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}};
}
inline plat::EnumNames enumNames(GridAxis) {
    return {{"Horizontal", 0}, {"Vertical", 1}};
}
inline plat::EnumNames enumNames(GridConstraint) {
    return {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}};
}
inline plat::EnumNames enumNames(FitMode) {
    return {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}};
}

PLAT_COMPONENT(RectTransform) {
    type.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

PLAT_COMPONENT(Canvas) {
    type.field("renderMode", &Canvas::renderMode)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting);
}

PLAT_COMPONENT(CanvasScaler) {
    type.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

PLAT_COMPONENT(Graphic) {
    type.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

// The base is given as a string, so the compiler does not catch a misspelt name. Color and
// raycastTarget are listed under Graphic and not again here. The fill amount goes through its
// setter, while the other two fields are bound directly.
PLAT_COMPONENT(Image) {
    type.base("Graphic")
        .field("sprite", &Image::sprite)
        .field("preserveAspect", &Image::preserveAspect)
        .field("fillAmount", &Image::setFillAmount);
}

PLAT_COMPONENT(Text) {
    type.base("Graphic")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("supportRichText", &Text::supportRichText)
        .operation("SetText", &Text::setText);
}

// There is nothing to set, but the empty block is still needed: it gives the type a description
// for its PLAT_REGISTER line.
PLAT_COMPONENT(RectMask2D) {}

// One bindings field serves all the events of a widget: WidgetSignal::raise passes its own event
// kind along with the bindings, and the kind picks out the entries to run.
PLAT_COMPONENT(Selectable) {
    type.field("interactable", &Selectable::interactable)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("bindings", &Selectable::bindings);
}

// Adds nothing of its own; what data can set on a button is listed under Selectable.
PLAT_COMPONENT(Button) {
    type.base("Selectable");
}

// The field isOn ends in set(on, false) and the operation SetIsOn in set(on, true), the same call
// a click makes, so only the operation can raise onValueChanged. Swapping the two setters would
// make loading a scene fire its bindings. The group goes through setGroup because a ToggleGroup
// keeps its own list of toggles, and writing the reference alone would leave that list out of
// step.
PLAT_COMPONENT(Toggle) {
    type.base("Selectable")
        .field("isOn", &Toggle::setIsOnWithoutNotify)
        .field("graphic", &Toggle::graphic)
        .field("group", &Toggle::setGroup)
        .operation("SetIsOn", &Toggle::setIsOn);
}

PLAT_COMPONENT(ToggleGroup) {
    type.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

// The range, the rounding flag and the value use load functions, kept apart from the setValue that
// the operation calls. Binding the value field to setValue would drop that separation.
PLAT_COMPONENT(Slider) {
    type.base("Selectable")
        .field("minValue", &Slider::loadMinValue)
        .field("maxValue", &Slider::loadMaxValue)
        .field("wholeNumbers", &Slider::loadWholeNumbers)
        .field("value", &Slider::loadValue)
        .field("direction", &Slider::direction)
        .operation("SetValue", &Slider::setValue);
}

PLAT_COMPONENT(Dropdown) {
    type.base("Selectable")
        .field("options", &Dropdown::setOptionTexts)
        .field("value", &Dropdown::loadValue)
        .field("captionText", &Dropdown::captionText)
        .operation("SetValue", &Dropdown::setValue)
        .operation("Show", &Dropdown::show)
        .operation("Hide", &Dropdown::hide);
}

// Text has two ways in: the field uses the setter that does not notify, the operation uses
// setText. The character limit also has a setter, whereas the content and line types are bound
// directly.
PLAT_COMPONENT(InputField) {
    type.base("Selectable")
        .field("text", &InputField::setTextWithoutNotify)
        .field("characterLimit", &InputField::setCharacterLimit)
        .field("contentType", &InputField::contentType)
        .field("lineType", &InputField::lineType)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .operation("SetText", &InputField::setText)
        .operation("ActivateInputField", &InputField::activateInputField)
        .operation("DeactivateInputField", &InputField::deactivateInputField);
}

// No base is named here, so bindings has to be listed again instead of coming from Selectable. The
// scroll position is offered only as operations, one per axis, and is not a field that data can
// fill in.
PLAT_COMPONENT(ScrollRect) {
    type.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("bindings", &ScrollRect::bindings)
        .operation("SetHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
        .operation("SetVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
}

PLAT_COMPONENT(EventTrigger) {
    type.field("bindings", &EventTrigger::bindings);
}

PLAT_COMPONENT(LayoutElement) {
    type.field("ignoreLayout", &LayoutElement::ignoreLayout)
        .field("minWidth", &LayoutElement::minWidth)
        .field("minHeight", &LayoutElement::minHeight)
        .field("preferredWidth", &LayoutElement::preferredWidth)
        .field("preferredHeight", &LayoutElement::preferredHeight)
        .field("flexibleWidth", &LayoutElement::flexibleWidth)
        .field("flexibleHeight", &LayoutElement::flexibleHeight);
}

PLAT_COMPONENT(LayoutGroup) {
    type.field("padding", &LayoutGroup::setPadding)
        .field("childAlignment", &LayoutGroup::childAlignment);
}

// Rows and columns share their fields.
template <class T>
void describeLinear(plat::ComponentBuilder<T>& type) {
    // Each &T:: name is looked up when the template is used with a concrete type, so both layout
    // groups must have all five members under these exact names; renaming one in a single class
    // stops the build.
    type.base("LayoutGroup")
        .field("spacing", &T::spacing)
        .field("childControlWidth", &T::childControlWidth)
        .field("childControlHeight", &T::childControlHeight)
        .field("childForceExpandWidth", &T::childForceExpandWidth)
        .field("childForceExpandHeight", &T::childForceExpandHeight);
}

// T is deduced from the builder passed in, here as VerticalLayoutGroup, so the shared list binds
// to this class's members.
PLAT_COMPONENT(VerticalLayoutGroup) {
    describeLinear(type);
}

PLAT_COMPONENT(HorizontalLayoutGroup) {
    describeLinear(type);
}

// Does not use describeLinear: a grid sets a cell size and has no child control or expand fields
// here. Its spacing is therefore listed separately.
PLAT_COMPONENT(GridLayoutGroup) {
    type.base("LayoutGroup")
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("startCorner", &GridLayoutGroup::startCorner)
        .field("startAxis", &GridLayoutGroup::startAxis)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount);
}

PLAT_COMPONENT(ContentSizeFitter) {
    type.field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .field("verticalFit", &ContentSizeFitter::verticalFit);
}

// A new component needs both a block above and a line here. Graphic, Selectable and LayoutGroup
// are registered before the types that name them as base; keep that order when adding one.
void registerUiTypes(plat::Registry& r) {
    PLAT_REGISTER(r, RectTransform);
    PLAT_REGISTER(r, Canvas);
    PLAT_REGISTER(r, CanvasScaler);
    PLAT_REGISTER(r, Graphic);
    PLAT_REGISTER(r, Image);
    PLAT_REGISTER(r, Text);
    PLAT_REGISTER(r, RectMask2D);
    PLAT_REGISTER(r, Selectable);
    PLAT_REGISTER(r, Button);
    PLAT_REGISTER(r, Toggle);
    PLAT_REGISTER(r, ToggleGroup);
    PLAT_REGISTER(r, Slider);
    PLAT_REGISTER(r, Dropdown);
    PLAT_REGISTER(r, InputField);
    PLAT_REGISTER(r, ScrollRect);
    PLAT_REGISTER(r, EventTrigger);
    PLAT_REGISTER(r, LayoutElement);
    PLAT_REGISTER(r, LayoutGroup);
    PLAT_REGISTER(r, VerticalLayoutGroup);
    PLAT_REGISTER(r, HorizontalLayoutGroup);
    PLAT_REGISTER(r, GridLayoutGroup);
    PLAT_REGISTER(r, ContentSizeFitter);
}

}  // namespace plat::ui
