/*
 * Finds both settings objects through the device's subsystem lookup; current() passes the device
 * from Device::require() to of(), so both routes reach the same object.
 */
#include "platform/core/device.h"
#include "platform/media/quality_settings.h"
#include "platform/media/render_settings.h"

namespace plat::media {

RenderSettings& RenderSettings::of(plat::Device& device) {
    return device.subsystem<RenderSettings>();
}
RenderSettings& RenderSettings::current() {
    return of(plat::Device::require());
}

QualitySettings& QualitySettings::of(plat::Device& device) {
    return device.subsystem<QualitySettings>();
}
QualitySettings& QualitySettings::current() {
    return of(plat::Device::require());
}

}  // namespace plat::media
