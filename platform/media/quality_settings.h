#pragma once
// The device's quality state: shadows, level of detail, textures, lights and frame pacing.
// It is global to the device and lasts until set again (scene loads keep it). A per-device
// subsystem: `QualitySettings::of(device)` or `QualitySettings::current()`.

namespace plat {
class Device;
}

namespace plat::media {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
enum class SkinWeights { OneBone = 1, TwoBones = 2, FourBones = 4, Unlimited = 255 };

struct QualitySettingsValues {
    ShadowQuality shadows = ShadowQuality::All;
    float shadowDistance = 150.0f;
    ShadowResolution shadowResolution = ShadowResolution::Medium;
    float lodBias = 1.0f;
    int masterTextureLimit = 0;  // 0 full size, 1 half, 2 quarter...
    int pixelLightCount = 4;
    int vSyncCount = 1;
    int targetFrameRate = -1;  // -1: the platform's default
    SkinWeights skinWeights = SkinWeights::FourBones;
    int antiAliasing = 0;
};

class QualitySettings : public QualitySettingsValues {
  public:
    explicit QualitySettings(plat::Device&) {}
    static QualitySettings& of(plat::Device& device);
    static QualitySettings& current();

    void reset() { static_cast<QualitySettingsValues&>(*this) = QualitySettingsValues{}; }
};

}  // namespace plat::media
