/*
 * Simulates particles as a list of ages, with no positions. Each update ages them, drops the
 * expired, then adds new ones from the steady rate and the bursts. A run ends through finish, once
 * emission is over and the last particle has gone; stop only ends emission, so finish comes from a
 * later simulate step. Play, stop, pause and clear can act on the whole child tree.
 */
#include "platform/media/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace plat::media {

template <class F>
void ParticleSystem::forTree(bool withChildren, F&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true))
        fn(*p);
}

void ParticleSystem::record(ParticleRecord::Kind kind, int count) {
    journal_.add({kind, count, engine().device().time().time});
}

void ParticleSystem::play(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) { p.playSelf(); });
}

void ParticleSystem::playSelf() {
    // A system that has ceased emitting but still has live particles is also Playing, so play is
    // ignored until it finishes.
    if (state_ == State::Playing) return;
    // Resuming keeps the elapsed time and the carried fraction, and adds no journal entry.
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    state_ = State::Playing;
    emitting_ = true;
    elapsed_ = 0.0f;
    rateCarry_ = 0.0f;
    pendingFinish_ = false;
    record(ParticleRecord::Kind::Play);
}

void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
    forTree(withChildren, [behavior](ParticleSystem& p) { p.stopSelf(behavior); });
}

void ParticleSystem::stopSelf(ParticleStopBehavior behavior) {
    // Comes before the state check so that a system already stopped can still have its remaining
    // particles cleared.
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ages_.clear();
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    emitting_ = false;
    pendingFinish_ = true;
    record(ParticleRecord::Kind::Stop);
}

void ParticleSystem::pause(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing) p.state_ = State::Paused;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        p.ages_.clear();
        p.record(ParticleRecord::Kind::Clear);
    });
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    add(count);
    // Journals the count asked for, even when add had room for fewer.
    record(ParticleRecord::Kind::Emit, count);
}

void ParticleSystem::add(int count) {
    // Clamped at zero because maxParticles may have been lowered below the number alive.
    int room = std::max(0, maxParticles - particleCount());
    ages_.insert(ages_.end(), static_cast<size_t>(std::min(count, room)), 0.0f);
}

bool ParticleSystem::isEmitting() const {
    return state_ == State::Playing && emitting_;
}

float ParticleSystem::time() const {
    float t = std::max(0.0f, elapsed_ - startDelay);
    if (loop && duration > 0.0f) return std::fmod(t, duration);
    return std::min(t, duration);
}

void ParticleSystem::simulate(float dt) {
    // Written as a negated test so that a NaN step is rejected too.
    if (state_ == State::Paused || !(dt > 0.0f)) return;
    float s = dt * std::max(0.0f, simulationSpeed);
    for (float& a : ages_)
        a += s;
    std::erase_if(ages_, [this](float a) { return a >= startLifetime; });

    if (state_ == State::Playing && emitting_) {
        float cycle = std::max(duration, 0.0001f);
        float t0 = elapsed_ - startDelay;
        float t1 = t0 + s;
        elapsed_ += s;
        if (emissionEnabled && t1 > 0.0f) {
            float end = loop ? t1 : std::min(t1, cycle);
            // Only the part of the step after the start delay counts: from t0 = -0.1 to t1 = 0.2,
            // that is 0.2 seconds.
            float active = std::max(0.0f, end - std::max(t0, 0.0f));
            rateCarry_ += active * std::max(0.0f, rateOverTime);
            // Whole particles are emitted and the fraction waits: 2.5 due gives 2 now and carries
            // 0.5.
            int n = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(n);
            int firstCycle = static_cast<int>(std::floor(std::max(t0, 0.0f) / cycle));
            int lastCycle = loop ? static_cast<int>(std::floor(t1 / cycle)) : 0;
            for (int k = firstCycle; k <= lastCycle; ++k) {
                for (const auto& b : bursts) {
                    if (b.time >= cycle) continue;
                    float at = static_cast<float>(k) * cycle + b.time;
                    // The range is half-open, so a burst falling on the border of two steps
                    // belongs to the later one. With a cycle of 5 and a burst at 1, a step from
                    // 5.9 to 6.1 fires it for k = 1, at 6.
                    if (at >= t0 && at < t1) n += b.count;
                }
            }
            add(n);
        }
        if (!loop && t1 >= cycle) emitting_ = false;
    }
    if (state_ == State::Playing && !emitting_ && ages_.empty()) {
        finish();
    } else if (state_ == State::Stopped && pendingFinish_ && ages_.empty()) {
        finish();
    }
}

void ParticleSystem::finish() {
    // State is settled before the stop action runs, so if onStopped starts the system again, the
    // new run is not overwritten.
    state_ = State::Stopped;
    emitting_ = false;
    pendingFinish_ = false;
    record(ParticleRecord::Kind::Finished);
    switch (stopAction) {
        case ParticleStopAction::None:
            break;
        case ParticleStopAction::Disable:
            gameObject().setActive(false);
            break;
        case ParticleStopAction::Destroy:
            engine().destroy(&gameObject());
            break;
        case ParticleStopAction::Callback:
            onStopped();
            break;
    }
}

void ParticleSystem::onEnable() {
    if (playOnAwake) playSelf();
}

void ParticleSystem::onDisable() {
    // Disabling drops the run outright: no finish, no journal entry and no stop action.
    ages_.clear();
    state_ = State::Stopped;
    emitting_ = false;
    pendingFinish_ = false;
}

void ParticleSystem::update() {
    const auto& t = engine().device().time();
    simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace plat::media
