/*
 * Runs a clock of game hours and derives the ambient light, sky, clouds, sun and ambient sound
 * from it. Each peer advances its own clock every frame, but the host's is the one that counts: it
 * goes to the others at midnight and on request, and into the save. Times from outside pass one
 * check and are applied at once, while the frame path applies the clock only on refresh frames. A
 * cloud texture scroller and a marker for the kind of device stand beside it.
 */
#include "game/world/EnvironmentManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/hosting/ServerManager.h"
#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/GameSettings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/media/render_settings.h"
#include "platform/net/client.h"
#include "platform/net/rpc.h"

plat::DeviceLocal<plat::Ref<EnvironmentManager>> EnvironmentManager::instance;
plat::DeviceLocal<DeviceType> deviceMode::device{DeviceType::mobile};

namespace {

constexpr float kDayHours = 24.0f;
constexpr float kLastTime = 23.99f;

// A time from outside (the network, the world file): refused when not finite, and taken to
// midnight outside the clock's range, as the wrap does.
bool acceptTime(float& hours) {
    if (!std::isfinite(hours)) return false;
    if (hours < 0.0f || hours >= kDayHours) hours = 0.0f;
    return true;
}

}  // namespace

// ---- creation and start ----

void EnvironmentManager::awake() {
    InitEnvironment();
}

// The order matters: the rate, the sky material and the sound source must be in place before the
// first ApplyTimeOfDay at the end, which reads the last two.
void EnvironmentManager::InitEnvironment() {
    pv = getComponent<plat::net::NetworkView>();
    instance = plat::Ref<EnvironmentManager>(this);
    if (bgTerrain) bgTerrain->setActive(true);
    cycleDuration = 600.0f;
    plat::media::RenderSettings& render = plat::media::RenderSettings::current();
    // Quality 0 selects the low-quality skybox and clouds, and only then does ApplyTimeOfDay
    // animate the sky material and the cloud tint.
    animateSky = GameSettings::skyQuality.get() == 0;
    if (animateSky) {
        if (lowQualSkybox) {
            render.skybox = lowQualSkybox;
        } else {
            plat::logWarning(describe() + ": lowQualSkybox: variable not assigned!");
        }
    }
    if (lowQualClouds) lowQualClouds->setActive(animateSky);
    if (!sunLight) plat::logWarning(describe() + ": sunLight: variable not assigned!");
    // 24 hours over 600 seconds gives 0.04 hours a second, so one game hour lasts 25 seconds.
    hoursPerSecond = kDayHours / cycleDuration;
    // Read after the possible swap above, so that the tint and exposure go to the skybox in use.
    skyMaterial = render.skybox;
    ambienceSource = getComponent<plat::media::AudioSource>();
    currentTime = startTime;
    // A start time that is not finite falls back to midnight; one outside the day has already been
    // set to 0 by the check.
    if (!acceptTime(currentTime)) currentTime = 0.0f;
    ApplyTimeOfDay();
}

void EnvironmentManager::start() {
    // Only the host stores the time. The others ask for its clock and run on from their start time
    // until the answer arrives.
    if (isHost()) {
        if (SaveLoadManager* saves = SaveLoadManager::instance->get()) {
            saves->onDataSave.subscribe(this, &EnvironmentManager::SaveTime);
        }
    } else {
        RequestTimeFromHost();
    }
    skyRenderInterval = RenderInterval(GameSettings::skySmoothness.get());
}

void EnvironmentManager::onDestroy() {
    // Cleared only while it still points here, so that destroying an older manager does not drop a
    // newer one.
    if (instance->get() == this) instance = plat::Ref<EnvironmentManager>();
}

// Turns smoothness into the number of frames between refreshes: 0 gives 105, 5 gives 55, 10 gives
// 5, and 12 gives -15, returned as 15. The fraction is cut off, so 9.9 counts as 9 and gives 15.
// The result is never 0, because a multiple of 10 cannot equal 105.
int EnvironmentManager::RenderInterval(float skySmoothness) {
    if (skySmoothness == INFINITY) return 105;
    // NaN would pass through the clamp, and converting it or a huge value to int is undefined, so
    // both are dealt with before the cast.
    if (std::isnan(skySmoothness)) skySmoothness = 0.0f;
    skySmoothness = std::clamp(skySmoothness, -1000.0f, 1000.0f);
    int interval = 105 - 10 * static_cast<int>(skySmoothness);
    // A smoothness above 10 would make the interval negative; its size is what counts.
    return std::abs(interval);
}

bool EnvironmentManager::isHost() const {
    // A device without a network client does not count as host.
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    return client && client->isMasterClient();
}

// ---- the clock ----

void EnvironmentManager::update() {
    AdvanceTime();
}

void EnvironmentManager::AdvanceTime() {
    currentTime += plat::Time::deltaTime() * hoursPerSecond;
    if (currentTime >= kDayHours) {
        // The overshoot is dropped, so 24.01 becomes 0 and not 0.01. Every peer wraps by itself;
        // the host's message then pulls clocks that ran ahead or behind back to midnight, once a
        // day.
        currentTime = 0.0f;
        if (isHost()) SyncServerTime();
    }
    if (refreshFrame()) ApplyTimeOfDay();
}

bool EnvironmentManager::refreshFrame() const {
    // An interval of 0 means every frame, and the early return also keeps the modulo from dividing
    // by zero.
    if (skyRenderInterval == 0) return true;
    return plat::Time::frameCount() % static_cast<uint64_t>(skyRenderInterval) == 0;
}

// Changes this peer's clock only; sending it to the others is the separate step SyncServerTime.
void EnvironmentManager::SetTime(float hours) {
    if (!acceptTime(hours)) {
        plat::logWarning(describe() + ": a time that is not finite was ignored");
        return;
    }
    currentTime = hours;
    ApplyTimeOfDay();
}

// Receivers accept this call only from the master, so it has an effect only when the host makes
// it.
void EnvironmentManager::SyncServerTime() {
    if (pv) pv->rpc("SyncTime", plat::net::RpcTarget::Others, {plat::Value(currentTime)});
}

void EnvironmentManager::RequestTimeFromHost() {
    if (!pv) {
        plat::logError(describe() + ": no network view; the time is not requested");
        return;
    }
    // Outside a room there is no host to ask; the clock runs from its start time.
    if (!pv->client().inRoom()) return;
    // The id must equal the sender's actor number, or the rule registered below refuses the
    // request. It comes back in the answer, so that the asker can recognise it.
    pv->rpc("TimeRequestedFromClient", plat::net::RpcTarget::Host,
            {plat::Value(static_cast<int32_t>(ServerManager::playerId.get()))});
}

// Runs when the save manager raises onDataSave and only puts the clock into the current save
// record; it writes no file itself.
void EnvironmentManager::SaveTime() {
    std::shared_ptr<SaveData> save = SaveData::current.get();
    if (!save || !save->serverData) {
        plat::logWarning(describe() + ": the world has no server data; the time is not saved");
        return;
    }
    save->serverData->time = currentTime;
}

// ---- remote calls ----

void EnvironmentManager::SyncTime(float time) {
    if (!acceptTime(time)) {
        plat::logWarning(describe() + ": SyncTime: a time that is not finite was dropped");
        return;
    }
    currentTime = time;
    ApplyTimeOfDay();
}

void EnvironmentManager::TimeRequestedFromClient(int32_t playerId,
                                                 const plat::net::RpcInfo& /*info*/) {
    if (!isHost() || !pv) return;
    // The answer goes to all other peers, and each compares the id with its own, so a request
    // moves only the asker's clock.
    pv->rpc("ReceiveTimeFromHost", plat::net::RpcTarget::Others,
            {plat::Value(playerId), plat::Value(currentTime)});
}

void EnvironmentManager::ReceiveTimeFromHost(int32_t playerId, float time) {
    if (playerId != ServerManager::playerId.get()) return;  // someone else's answer
    if (!acceptTime(time)) {
        plat::logWarning(describe() +
                         ": ReceiveTimeFromHost: a time that is not finite was dropped");
        return;
    }
    currentTime = time;
    ApplyTimeOfDay();
}

// ---- the look ----

void EnvironmentManager::ApplyTimeOfDay() {
    // 6 hours gives 0.25, the position at which the gradients and curves below are read.
    dayFraction = currentTime / kDayHours;
    const float f = dayFraction;
    plat::media::RenderSettings::current().ambientLight = ambientColor.evaluate(f);
    if (animateSky) {
        if (skyMaterial) {
            skyMaterial->setColor("_SkyTint", skyColor.evaluate(f));
            skyMaterial->setFloat("_Exposure", skyExposure.evaluate(f));
            skyMaterial->setFloat("_AtmosphereThickness", skyAtmThickness.evaluate(f));
        }
        const plat::Color tint = cloudsColor.evaluate(f);
        if (clouds1) clouds1->color = tint;
        if (clouds2) clouds2->color = tint;
    }
    plat::media::Light* sun = sunLight.get();
    if (sun) sun->intensity = sunIntensity.evaluate(f);
    // The sun turns 15 degrees an hour: 7:00 gives 0 and 13:00 gives 90. Midnight gives -105,
    // which the next line turns into 255, the same angle the end of the day runs up to, so the sun
    // does not jump at the wrap.
    sunAngle = currentTime * 15.0f - 105.0f;
    if (sunAngle < 0.0f) sunAngle += 360.0f;
    // A time set directly or received can arrive between refresh frames; the light then changes at
    // once, while the sound waits for the next refresh.
    if (refreshFrame()) UpdateAmbientSound();
    if (sun) sun->transform().setEulerAngles({sunAngle, -75.0f, 0.0f});
}

void EnvironmentManager::UpdateAmbientSound() {
    plat::media::AudioSource* source = ambienceSource.get();
    if (!source) return;
    // In clock time these angles run from about 20:20 to 5:40.
    const bool night = sunAngle > 200.0f && sunAngle < 340.0f;
    const plat::media::AudioClipPtr& clip = night ? nightSound : daySound;
    // The clip is started only when it changes; otherwise each refresh would begin the sound
    // again.
    if (clip != source->clip()) {
        source->setClip(clip);
        source->play();
    }
}

// ---- clouds and the device marker ----

void CloudsScroll::start() {
    renderer_ = getComponent<plat::media::Renderer>();
}

void CloudsScroll::update() {
    // A scrollSpeed of 1 shifts the texture offset by 0.1 a second, whatever the frame rate.
    offset += plat::Time::deltaTime() * scrollSpeed * 0.1f;
    plat::media::Renderer* renderer = renderer_.get();
    if (!renderer) return;
    if (plat::media::MaterialPtr material = renderer->material()) {
        material->setTextureOffset("_MainTex", {0.0f, offset});
    }
}

void deviceMode::awake() {
    // Replaces the mobile default with the authored mode, which can then be read without a
    // reference to this component.
    device = mode;
}

PLAT_COMPONENT(EnvironmentManager) {
    type.field("startTime", &EnvironmentManager::startTime)
        .field("cycleDuration", &EnvironmentManager::cycleDuration)
        .field("skyRenderInterval", &EnvironmentManager::skyRenderInterval)
        .field("seaLevel", &EnvironmentManager::seaLevel)
        .field("sunLight", &EnvironmentManager::sunLight)
        .field("lowQualSkybox", &EnvironmentManager::lowQualSkybox)
        .field("lowQualClouds", &EnvironmentManager::lowQualClouds)
        .field("clouds1", &EnvironmentManager::clouds1)
        .field("clouds2", &EnvironmentManager::clouds2)
        .field("bgTerrain", &EnvironmentManager::bgTerrain)
        .field("daySound", &EnvironmentManager::daySound)
        .field("nightSound", &EnvironmentManager::nightSound)
        .field("ambientColor", &EnvironmentManager::ambientColor)
        .field("skyColor", &EnvironmentManager::skyColor)
        .field("cloudsColor", &EnvironmentManager::cloudsColor)
        .field("sunIntensity", &EnvironmentManager::sunIntensity)
        .field("skyExposure", &EnvironmentManager::skyExposure)
        .field("skyAtmThickness", &EnvironmentManager::skyAtmThickness);
    // SyncTime and ReceiveTimeFromHost overwrite the clock, so both are taken from the master
    // only.
    plat::net::rpcHandlers(type)
        .on("SyncTime", &EnvironmentManager::SyncTime, plat::net::RpcRule::master())
        .on("TimeRequestedFromClient", &EnvironmentManager::TimeRequestedFromClient,
            plat::net::RpcRule::custom<EnvironmentManager>([](EnvironmentManager&,
                                                              const plat::ValueArray& args,
                                                              const plat::net::RpcInfo& info) {
                // A client asks only for itself.
                return args.size() == 1 && args[0].asInt() && *args[0].asInt() == info.senderActor;
            }))
        .on("ReceiveTimeFromHost", &EnvironmentManager::ReceiveTimeFromHost,
            plat::net::RpcRule::master());
}

PLAT_COMPONENT(CloudsScroll) {
    type.field("scrollSpeed", &CloudsScroll::scrollSpeed);
}

PLAT_COMPONENT(deviceMode) {
    type.field("mode", &deviceMode::mode);
}
