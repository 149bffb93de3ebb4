/*
 * Keeps a slider's value within its range and translates between pointer place, fraction and
 * value. Pointer events go through follow to setNormalizedValue and then set, which is also where
 * range changes end up, so clamping and change notification happen in one place. Values from the
 * load methods bypass set and are brought into range by awake, without a signal.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/ui/rect_transform.h"

namespace plat::ui {

float Slider::clampValue(float v) const {
    // Below the minimum takes the minimum, else above the maximum takes the maximum.
    if (v < min_) {
        v = min_;
    } else if (v > max_) {
        v = max_;
    }
    // With the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
    return whole_ ? std::nearbyint(v) : v;
}

void Slider::set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    v = clampValue(v);
    if (v == value_) return;
    // Stored before the signal, so a handler that reads value() gets the new one.
    value_ = v;
    if (notify) onValueChanged.raise(bindings, value_);
}

void Slider::awake() {
    value_ = std::isfinite(value_) ? clampValue(value_) : clampValue(min_);
}

float Slider::normalizedValue() const {
    // A range this narrow would make the division below blow up or hit zero.
    if (std::fabs(max_ - min_) < 1e-6f) return 0.0f;
    float t = (value_ - min_) / (max_ - min_);
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void Slider::setNormalizedValue(float t) {
    if (std::isfinite(t)) setValue(min_ + (max_ - min_) * t);
}

void Slider::setMinValue(float v) {
    if (!std::isfinite(v) || v == min_) return;
    min_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    if (!std::isfinite(v) || v == max_) return;
    max_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    if (whole == whole_) return;
    whole_ = whole;
    set(value_, true);
}

void Slider::follow(const PointerEventData& e) {
    if (!isInteractable()) return;
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    ScreenRect r = rt->screenRect();
    bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    float span = r.size()[axis];
    if (!(span > 0.0f)) return;
    // Both are in screen pixels: a pointer at 150 on a slider from 100 to 300 gives 0.25, or 0.75
    // when the direction is reversed.
    float t = (e.position[axis] - r.min[axis]) / span;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) {
        t = 1.0f - t;
    }
    setNormalizedValue(t);
}

}  // namespace plat::ui
