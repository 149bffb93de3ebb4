/*
 * Works out playback from clock readings instead of advancing it frame by frame. Progress through
 * the main clip is position_ plus the time since since_ scaled by pitch, and isPlaying and time
 * compute it when asked. Changing the pitch or pausing must therefore fold in the elapsed time
 * first. One-shots are tracked apart, as a list of end times.
 */
#include "platform/media/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace plat::media {

double AudioSource::now() const {
    return engine().device().time().unscaledTime;
}

void AudioSource::setClip(AudioClipPtr clip) {
    // Setting the clip it already holds does not interrupt playback. A real change resets the main
    // clip only; one-shots already started still count as playing.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    playing_ = false;
    paused_ = false;
    position_ = 0.0f;
}

void AudioSource::setVolume(float volume) {
    if (std::isfinite(volume)) volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::setPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    // The time up to now ran at the old pitch, so it is folded in before pitch_ changes.
    settle();
    pitch_ = std::clamp(pitch, -3.0f, 3.0f);
}

void AudioSource::settle() {
    double t = now();
    // Three seconds at pitch 0.5 add 1.5 to position_; a negative pitch counts by its size.
    if (playing_ && !paused_) position_ += static_cast<float>((t - since_) * std::fabs(pitch_));
    since_ = t;
}

bool AudioSource::canPlay(const char* operation) const {
    if (isActiveAndEnabled()) return true;
    plat::logWarning("AudioSource on \"" + gameObject().name() + "\": " + operation +
                     ": cannot play a disabled audio source");
    return false;
}

void AudioSource::record(AudioRecord::Kind kind, const std::string& clip, float volumeScale) {
    journal_.add({kind, clip, volume_ * volumeScale, pitch_, now()});
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    if (!clip_) {
        plat::logWarning("AudioSource on \"" + gameObject().name() + "\": play: no clip");
        return;
    }
    playing_ = true;
    paused_ = false;
    position_ = 0.0f;
    since_ = now();
    record(AudioRecord::Kind::Play, clip_->name);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0.0f;
    oneShotEnds_.clear();
    record(AudioRecord::Kind::Stop, clip_ ? clip_->name : std::string());
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    settle();
    paused_ = true;
    record(AudioRecord::Kind::Pause, clip_ ? clip_->name : std::string());
}

void AudioSource::unPause() {
    if (!paused_) return;
    // Restarting the clock here keeps the paused stretch out of the clip's progress.
    since_ = now();
    paused_ = false;
    record(AudioRecord::Kind::UnPause, clip_ ? clip_->name : std::string());
}

void AudioSource::playOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    if (!clip) {
        plat::logWarning("AudioSource on \"" + gameObject().name() + "\": playOneShot: no clip");
        return;
    }
    float rate = std::fabs(pitch_);
    // Fixed at the start, so later pitch changes do not move it: a 3 second clip started at time
    // 10 with pitch 1.5 ends at 12. At pitch 0 it has no end.
    double end = rate > 0.0f ? now() + clip->length / rate : INFINITY;
    oneShotEnds_.push_back(end);
    // Finished one-shots stay listed, so this cap bounds the list; the 65th pushes out the oldest.
    if (oneShotEnds_.size() > 64) oneShotEnds_.erase(oneShotEnds_.begin());
    record(AudioRecord::Kind::OneShot, clip->name, std::isfinite(volumeScale) ? volumeScale : 1.0f);
}

float AudioSource::time() const {
    if (!playing_ || !clip_) return 0.0f;
    float t = position_;
    if (!paused_) t += static_cast<float>((now() - since_) * std::fabs(pitch_));
    if (clip_->length <= 0.0f) return 0.0f;
    // position_ is not wrapped on a loop: 7 seconds into a 3 second clip reads 1.
    return loop_ ? std::fmod(t, clip_->length) : std::min(t, clip_->length);
}

bool AudioSource::isPlaying() const {
    double t = now();
    for (double end : oneShotEnds_) {
        if (end > t) return true;
    }
    if (!playing_ || paused_ || !clip_) return false;
    if (loop_) return true;
    float played = position_ + static_cast<float>((t - since_) * std::fabs(pitch_));
    return played < clip_->length;
}

std::vector<std::string> AudioSource::played() const {
    std::vector<std::string> out;
    for (const auto& r : journal_.entries()) {
        if (r.kind == AudioRecord::Kind::Play || r.kind == AudioRecord::Kind::OneShot) {
            out.push_back(r.clip);
        }
    }
    return out;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    if (playing_ || !oneShotEnds_.empty()) stop();
}

}  // namespace plat::media
