#pragma once
// AudioSource: plays clips headless. A sound plays for its clip's length divided by the
// pitch, measured against the device's unscaled time (sound does not slow with the time
// scale); a looping clip plays until stopped. One-shots overlap whatever is playing and
// also count as playing. Every play, one-shot and stop is journalled.
//
// Rules the game relies on: volume reads back clamped to 0..1; playing a disabled source (or
// one on an inactive object) logs a warning and does nothing; disabling a source stops it;
// changing the clip stops the old one; a source with playOnAwake plays when it is enabled.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_clip.h"
#include "platform/media/journal.h"

namespace plat::media {

struct AudioRecord {
    enum class Kind { Play, OneShot, Stop, Pause, UnPause };
    Kind kind;
    std::string clip;
    float volume = 1.0f;  // the source's volume, times the one-shot's scale
    float pitch = 1.0f;
    double time = 0.0;  // device unscaled time
};

class AudioSource : public plat::Component {
  public:
    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr clip);

    float volume() const { return volume_; }
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool mute = false;
    bool playOnAwake = true;

    // Spatial settings (0 = flat, 1 = fully positional).
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    void play();
    void stop();
    void pause();
    void unPause();
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;

    const Journal<AudioRecord>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }
    // Names of the clips started, by play or as one-shots, oldest first.
    std::vector<std::string> played() const;

    void onEnable() override;
    void onDisable() override;

  private:
    double now() const;
    bool canPlay(const char* operation) const;
    void record(AudioRecord::Kind kind, const std::string& clip, float volumeScale = 1.0f);
    // Folds the time played so far into position_ (before a pitch change or a pause).
    void settle();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0.0f;  // clip seconds played up to since_
    double since_ = 0.0;
    std::vector<double> oneShotEnds_;
    Journal<AudioRecord> journal_;
};

}  // namespace plat::media
