#pragma once
// ParticleSystem headless: it counts particles and keeps the play state the game reads.
//
// A played system emits for `duration` seconds of simulation time (over and over when
// looping), from `rateOverTime` and its bursts; each particle lives `startLifetime`. It is
// playing from play() until stop(), or, when not looping, until its duration is over and
// its last particle has died; then its stop action runs (deactivate the object, destroy it,
// or raise onStopped), which is how pooled effects free themselves. A system whose object
// is deactivated stops and clears; one with playOnAwake plays whenever it is enabled.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/media/color.h"
#include "platform/media/journal.h"

namespace plat::media {

enum class ParticleStopAction { None, Disable, Destroy, Callback };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 1;
};

struct ParticleRecord {
    enum class Kind { Play, Stop, Clear, Emit, Finished };
    Kind kind;
    int count = 0;  // particles emitted, for Emit
    double time = 0.0;
};

class ParticleSystem : public plat::Component {
  public:
    // The main settings.
    float duration = 5.0f;
    bool loop = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = kWhite;
    float gravityModifier = 0.0f;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;
    // Emission.
    bool emissionEnabled = true;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;

    plat::Event<> onStopped;  // stop action Callback

    // These act on the particle systems of the object's descendants too, unless
    // withChildren is false.
    void play() { play(true); }
    void play(bool withChildren);
    void stop() { stop(true); }
    void stop(bool withChildren,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void pause(bool withChildren = true);
    void clear() { clear(true); }
    void clear(bool withChildren);
    void emit(int count);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const;
    // Playing, or particles still alive.
    bool isAlive() const { return isPlaying() || !ages_.empty(); }
    int particleCount() const { return static_cast<int>(ages_.size()); }
    // Simulation seconds since play, within the current cycle.
    float time() const;

    const Journal<ParticleRecord>& journal() const { return journal_; }

    // Moves the simulation on by dt seconds of frame time; update calls it.
    void simulate(float dt);

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    enum class State { Stopped, Playing, Paused };

    template <class F>
    void forTree(bool withChildren, F&& fn);
    void playSelf();
    void stopSelf(ParticleStopBehavior behavior);
    void add(int count);
    void record(ParticleRecord::Kind kind, int count = 0);
    void finish();

    State state_ = State::Stopped;
    bool emitting_ = false;
    bool pendingFinish_ = false;  // stopped with particles left: the stop action waits
    float elapsed_ = 0.0f;        // simulation seconds since play
    float rateCarry_ = 0.0f;
    std::vector<float> ages_;
    Journal<ParticleRecord> journal_;
};

}  // namespace plat::media
