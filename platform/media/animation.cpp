/*
 * Keeps one clip name and one running time for an object: play() sets them, update() adds the
 * frame's time while a name is set, and isPlaying() compares the time with the clip's length. A
 * clip that runs out keeps its name until stop() or another play().
 */
#include "platform/media/animation.h"

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace plat::media {

const AnimationClip* Animation::find(const std::string& clip) const {
    for (const auto& c : clips) {
        if (c.name == clip) return &c;
    }
    return nullptr;
}

bool Animation::play(const std::string& clip) {
    if (!find(clip)) {
        plat::logWarning("Animation on \"" + gameObject().name() + "\": no clip \"" +
                         std::string(clip) + "\"");
        return false;
    }
    // A one-shot clip that has run out counts as not playing, so it starts over at 0.
    if (!isPlaying(clip)) time_ = 0.0f;
    playing_ = std::string(clip);
    journal_.add(playing_);
    return true;
}

bool Animation::play() {
    return !clips.empty() && play(clips.front().name);
}

void Animation::rewind(const std::string& clip) {
    if (playing_ == clip) time_ = 0.0f;
}

void Animation::stop() {
    playing_.clear();
}

bool Animation::isPlaying() const {
    const AnimationClip* c = playing_.empty() ? nullptr : find(playing_);
    return c && (c->loop || time_ < c->length);
}

bool Animation::isPlaying(const std::string& clip) const {
    return playing_ == clip && isPlaying();
}

void Animation::onEnable() {
    if (playAutomatically) play();
}

void Animation::onDisable() {
    stop();
}

void Animation::update() {
    if (!playing_.empty()) time_ += engine().device().time().deltaTime;
}

}  // namespace plat::media
