#pragma once
// A slider: a value between a minimum and a maximum, whole numbers optionally. Any value
// set is clamped (and rounded, half to even); onValueChanged is raised when the value held
// changes, also when a new range moves it. A press or drag sets it from the pointer's place
// along the slider.

#include "platform/ui/pointer.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public PointerDownHandler, public DragHandler {
  public:
    WidgetSignal<float> onValueChanged{plat::WidgetEvent::ValueChanged};
    SliderDirection direction = SliderDirection::LeftToRight;

    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float t);

    float minValue() const { return min_; }
    void setMinValue(float v);
    float maxValue() const { return max_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool whole);

    // Authored values, taken as read and clamped quietly when the slider wakes, so their
    // order in a file does not matter.
    void loadMinValue(float v) { min_ = v; }
    void loadMaxValue(float v) { max_ = v; }
    void loadWholeNumbers(bool whole) { whole_ = whole; }
    void loadValue(float v) { value_ = v; }

    void awake() override;

    void onPointerDown(PointerEventData& e) override { follow(e); }
    void onDrag(PointerEventData& e) override { follow(e); }

  private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void follow(const PointerEventData& e);

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
};

}  // namespace plat::ui
