/*
 * Builds and tears down a device's services and drives its frame loop. step makes the device
 * current, advances the clock, then runs systems, components and routines in a fixed order. Code
 * called from there finds its device through the thread-local pointer, which the Time functions
 * also read. System phases run inside guarded, whose context stack supplies the text for logged
 * exceptions.
 */
#include "platform/core/device.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace plat {

namespace {
thread_local Device* tCurrent = nullptr;
}

Device::Device(DeviceOptions options)
    : options_(std::move(options)), log_(options_.name), random_(options_.seed) {
    log_.setEcho(options_.echoLog);
    auto root = resolveDataRoot(options_.dataDir.string());
    if (!root) {
        root = std::filesystem::current_path() / "zsurv-data";
        log_.write(LogKind::Warning,
                   "no data folder given and no XDG_DATA_HOME or HOME; using " + root->string(),
                   "Device");
    }
    // From here on options() reports the folder in use, not the one asked for.
    options_.dataDir = *root;
    data_ = std::make_unique<DataFolder>(*root);
    // A failure here is only logged; construction goes on.
    if (auto made = data_->createFolders(); !made) {
        log_.write(LogKind::Error, "data folder: " + made.error, "Device");
    }
    prefs_ = std::make_unique<Preferences>(*data_);
    if (!prefs_->loadWarning().empty()) {
        log_.write(LogKind::Warning, prefs_->loadWarning(), "Preferences");
    }
    registry_ = std::make_shared<const Registry>();
    engine_ = std::make_unique<Engine>(*this, time_);
}

void Device::setRegistry(std::shared_ptr<const Registry> registry) {
    // Null is replaced by an empty registry, because registry() dereferences the pointer
    // unchecked.
    registry_ = registry ? std::move(registry) : std::make_shared<const Registry>();
}

Device::~Device() {
    // Code that runs during teardown may still use Time or DeviceLocal, which need a current
    // device.
    DeviceScope scope(*this);
    // Objects go first, while the subsystems, the engine and the device-local slots they may use
    // still exist.
    engine_->destroyAll();
    // Subsystems go in reverse order of creation, after the objects that used them.
    for (auto it = subsystemOrder_.rbegin(); it != subsystemOrder_.rend(); ++it) {
        subsystems_.erase(*it);
    }
    engine_.reset();
    locals_.clear();
}

Device* Device::current() {
    return tCurrent;
}

Device& Device::require() {
    if (!tCurrent) {
        std::fputs(
            "fatal: game code ran with no current device (run it inside Device::step or a "
            "DeviceScope)\n",
            stderr);
        std::abort();
    }
    return *tCurrent;
}

// Keeping the previous pointer lets scopes nest, so one device can be stepped from inside
// another's scope.
DeviceScope::DeviceScope(Device& device) : previous_(tCurrent) {
    tCurrent = &device;
}
DeviceScope::~DeviceScope() {
    tCurrent = previous_;
}

std::string Device::contextText() const {
    // Only the innermost context is used. With an object it reads like
    // "Menu/MenuController.ShowScreen", without one just the operation, such as "physics".
    for (auto it = context_.rbegin(); it != context_.rend(); ++it) {
        if (!it->who) return it->operation;
        std::string who;
        if (auto c = dynamic_cast<const Component*>(it->who)) {
            who = c->describe();
        } else if (auto o = dynamic_cast<const GameObject*>(it->who)) {
            who = o->describe();
        }
        return who + "." + it->operation;
    }
    return {};
}

void Device::reportException(const char* what) {
    log_.write(LogKind::Exception, what, contextText());
}

template <class F>
void Device::eachSystem(const char* phase, F&& fn) {
    // By index: a system made inside a phase (the physics world when the first collider
    // arrives over the network) joins the list while it is walked.
    for (size_t i = 0; i < systems_.size(); ++i) {
        // The pointer is copied out before the call, since a system added meanwhile may reallocate
        // the list. Each system has its own guard, so one that throws does not keep the next from
        // running.
        FrameSystem* s = systems_[i];
        guarded(nullptr, phase, [&] { fn(*s); });
    }
}

void Device::step(float dt) {
    DeviceScope scope(*this);
    // The negated comparison also catches NaN. A bad dt still runs a whole frame, with no time
    // passing.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    Engine& e = *engine_;
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    t.deltaTime = dt * t.timeScale;
    t.unscaledTime += dt;
    t.time += t.deltaTime;
    e.setInFrame(true);

    eachSystem("input", [&](FrameSystem& s) { s.input(); });
    eachSystem("network", [&](FrameSystem& s) { s.deliverNetwork(); });
    e.runStarts();

    // Fixed steps catch up with scaled time, at most a few a frame.
    t.fixedAccumulator += t.deltaTime;
    int steps = 0;
    float frameDelta = t.deltaTime;
    // With a fixed step of 0.02 and an empty accumulator, a 0.05 frame runs two steps and carries
    // 0.01 into the next frame.
    while (t.fixedAccumulator >= t.fixedDeltaTime && steps < t.maxFixedStepsPerFrame) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = true;
        // Time::deltaTime() reads the fixed step inside fixed updates and physics; the frame's own
        // value is put back after each step.
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        e.runFixedUpdate();
        eachSystem("physics", [&](FrameSystem& s) { s.physicsStep(t.fixedDeltaTime); });
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }
    // When the cap is hit, whole steps still owed are dropped and only the remainder is kept, so a
    // slow frame does not burden later ones. With a cap of 4 and a step of 0.02, 0.15 leaves 0.07
    // after the loop, cut to 0.01.
    if (steps == t.maxFixedStepsPerFrame && t.fixedAccumulator >= t.fixedDeltaTime) {
        t.fixedAccumulator = std::fmod(t.fixedAccumulator, static_cast<double>(t.fixedDeltaTime));
    }

    e.runUpdate();
    e.routines().resumeFrame();
    e.runLateUpdate();
    eachSystem("network", [&](FrameSystem& s) { s.flushNetwork(); });
    // Pending destroys are flushed before a requested scene load runs.
    e.flushDestroys();
    e.runPendingSceneLoad();
    eachSystem("layout", [&](FrameSystem& s) { s.layout(); });
    e.routines().resumeEndOfFrame();
    // The second flush takes what the scene load, layout or end-of-frame routines destroyed.
    e.flushDestroys();
    e.setInFrame(false);
}

void Device::setApplicationFocus(bool focused) {
    DeviceScope scope(*this);
    // Set before the broadcast, so listeners that ask applicationFocused() get the new state.
    focused_ = focused;
    engine_->broadcastFocus(focused);
}

// ---- Time facade ----

float Time::deltaTime() {
    return Device::require().time().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Device::require().time().unscaledDeltaTime;
}
float Time::time() {
    return static_cast<float>(Device::require().time().time);
}
float Time::unscaledTime() {
    return static_cast<float>(Device::require().time().unscaledTime);
}
float Time::fixedDeltaTime() {
    return Device::require().time().fixedDeltaTime;
}
uint64_t Time::frameCount() {
    return Device::require().time().frameCount;
}
float Time::timeScale() {
    return Device::require().time().timeScale;
}
void Time::setTimeScale(float scale) {
    // Negative and non-finite scales are ignored. Zero is allowed and stops scaled time, and with
    // it the fixed steps, while unscaled time runs on. step computes deltaTime at its start, so a
    // change made during a frame shows there from the next one.
    if (!std::isfinite(scale) || scale < 0.0f) return;
    Device::require().time().timeScale = scale;
}

}  // namespace plat
