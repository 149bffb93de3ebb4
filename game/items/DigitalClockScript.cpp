#include "game/items/DigitalClockScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/world/EnvironmentManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
// The minimum digit count of a "dN" format; 2 for anything else.
int digitsOf(const std::string& format) {
    if (format.size() == 2 && (format[0] == 'd' || format[0] == 'D') && format[1] >= '1' &&
        format[1] <= '9')
        return format[1] - '0';
    return 2;
}

// The whole part with leading zeros up to `digits`; a value outside the day still gives a
// short text.
std::string whole(float value, int digits) {
    if (!std::isfinite(value)) value = 0.0f;
    const long long part = static_cast<long long>(std::clamp(value, -1e9f, 1e9f));
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld", digits, part);
    return text;
}
}  // namespace

std::string DigitalClockScript::Format(float hours) const {
    // The minutes come from the hundredths of the hour, scaled to sixty.
    const float minutes = std::fmod(hours * 100.0f, 100.0f) * 0.6f;
    const int digits = digitsOf(numberFormat);
    return whole(hours, digits) + separator + whole(minutes, digits);
}

void DigitalClockScript::start() {
    textBuilder.clear();
    if (!timeText) plat::logWarning(describe() + ": timeText: variable not assigned!");
}

void DigitalClockScript::update() {
    EnvironmentManager* environment = EnvironmentManager::instance->get();
    plat::media::TextMesh3D* label = timeText.get();
    if (!environment || !label) return;
    textBuilder = Format(environment->currentTime);
    label->text = textBuilder;
}

PLAT_COMPONENT(DigitalClockScript) {
    type.field("timeText", &DigitalClockScript::timeText)
        .field("separator", &DigitalClockScript::separator)
        .field("numberFormat", &DigitalClockScript::numberFormat);
}
