#pragma once
// The scene-wide look of one device: fog, ambient light and sky. A per-device subsystem:
// `RenderSettings::of(device)`, or `RenderSettings::current()` for the running device.

#include "platform/core/ref.h"
#include "platform/media/color.h"
#include "platform/media/light.h"
#include "platform/media/material.h"

namespace plat {
class Device;
}

namespace plat::media {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettingsValues {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
    float ambientIntensity = 1.0f;
    MaterialPtr skybox;
    plat::Ref<Light> sun;
};

class RenderSettings : public RenderSettingsValues {
  public:
    explicit RenderSettings(plat::Device&) {}
    static RenderSettings& of(plat::Device& device);
    static RenderSettings& current();

    // Back to the defaults, for a scene that authors none of its own.
    void reset() { static_cast<RenderSettingsValues&>(*this) = RenderSettingsValues{}; }
};

}  // namespace plat::media
