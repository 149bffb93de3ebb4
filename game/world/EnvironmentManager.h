#pragma once
// The map's day cycle, on every client: a 24-hour clock that passes in 600 seconds and sets
// the ambient light, the sun's angle and brightness, the sky's colours, the clouds' tint and
// a day or night ambience loop. The host (the room's master) owns the time: it sends its clock
// to the others when the clock wraps at midnight and after it restored the world's saved time,
// answers each joining client's request, and writes the time into the world save. Between
// these corrections every client runs its own clock. It also holds the map's sea level, which
// the movement and the water ripples read.
//
// Limits: the sky, light and clouds are refreshed only on every skyRenderInterval-th frame
// (SetTime refreshes light and sun at once, the ambience at the next such frame); the clock
// itself advances every frame. Time from outside that is not finite is ignored, and a time
// outside [0, 24) becomes 0, as at midnight. A client whose request goes unanswered keeps its
// own clock until the host's next midnight.

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/device.h"
#include "platform/core/field.h"
#include "platform/core/game_object.h"
#include "platform/core/gradient.h"
#include "platform/core/ref.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/light.h"
#include "platform/media/material.h"
#include "platform/media/sprite_renderer.h"
#include "platform/net/network_view.h"
#include "platform/net/types.h"

class EnvironmentManager : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<EnvironmentManager>> instance;

    // Authored.
    float startTime = 8.0f;        // hours, the clock at creation
    float cycleDuration = 600.0f;  // seconds per day; forced to 600
    int skyRenderInterval = 105;   // frames; set at start from the sky smoothness
    float seaLevel = 0.0f;         // height of the water surface
    plat::Ref<plat::media::Light> sunLight;
    plat::media::MaterialPtr lowQualSkybox;
    plat::Ref<plat::GameObject> lowQualClouds;
    plat::Ref<plat::media::SpriteRenderer> clouds1, clouds2;
    plat::Ref<plat::GameObject> bgTerrain;  // optional
    plat::media::AudioClipPtr daySound, nightSound;
    plat::Gradient ambientColor, skyColor, cloudsColor;
    plat::AnimationCurve sunIntensity, skyExposure, skyAtmThickness;

    float currentTime = 0.0f;  // hours in [0, 24)
    float hoursPerSecond = 0.04f;
    float dayFraction = 0.0f;
    float sunAngle = 0.0f;  // degrees in [0, 360)
    bool animateSky = true;
    plat::media::MaterialPtr skyMaterial;
    plat::Ref<plat::net::NetworkView> pv;
    plat::Ref<plat::media::AudioSource> ambienceSource;

    // Local only: the clock and the look at once.
    void SetTime(float hours);
    // The host's clock to the others.
    void SyncServerTime();
    // A joining client asks the host for its clock.
    void RequestTimeFromHost();
    float GetTime() const { return currentTime; }
    // The host's data-save handler: the clock into the world save.
    void SaveTime();

    // Remote-call handlers.
    void SyncTime(float time);
    void TimeRequestedFromClient(int32_t playerId, const plat::net::RpcInfo& info);
    void ReceiveTimeFromHost(int32_t playerId, float time);

    // The look of the current time: light, sky, clouds, sun; the ambience only on a refresh
    // frame.
    void ApplyTimeOfDay();
    // The sky refresh interval for a sky smoothness setting.
    static int RenderInterval(float skySmoothness);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    void InitEnvironment();
    void AdvanceTime();
    void UpdateAmbientSound();
    bool refreshFrame() const;
    bool isHost() const;
};

// Scrolls the cloud texture of the renderer on the same object.
class CloudsScroll : public plat::Component {
  public:
    float scrollSpeed = 0.1f;  // authored
    float offset = 0.0f;

    void start() override;
    void update() override;

  private:
    plat::Ref<plat::media::Renderer> renderer_;
};

enum class DeviceType { pc = 0, mobile = 1 };
inline plat::EnumNames enumNames(DeviceType) {
    return {{"pc", 0}, {"mobile", 1}};
}

// A marker of the kind of device the map was authored for; nothing reads it.
class deviceMode : public plat::Component {
  public:
    DeviceType mode = DeviceType::mobile;
    static plat::DeviceLocal<DeviceType> device;

    void awake() override;
};
