#pragma once
// Legacy clip animation: a list of clips on an object, one playing at a time. Used for small
// interface effects such as a hit marker.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animation_clip.h"
#include "platform/media/journal.h"

namespace plat::media {

class Animation : public plat::Component {
  public:
    std::vector<AnimationClip> clips;
    bool playAutomatically = true;  // plays the first clip when enabled

    // Plays a clip from where it stands (from the start when it is not playing). False, with
    // a warning, when there is no such clip.
    bool play(const std::string& clip);
    bool play();  // the first clip
    // Puts a clip back to its start without stopping it.
    void rewind(const std::string& clip);
    void stop();

    bool isPlaying() const;
    bool isPlaying(const std::string& clip) const;
    std::string playingClip() const { return isPlaying() ? playing_ : std::string(); }
    float time() const { return time_; }

    const Journal<std::string>& journal() const { return journal_; }  // clips played

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    const AnimationClip* find(const std::string& clip) const;

    std::string playing_;
    float time_ = 0.0f;
    Journal<std::string> journal_;
};

}  // namespace plat::media
