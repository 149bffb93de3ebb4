#pragma once
// Test support for the world's sound and water components: the map's sound library built in
// code with clips of known names and lengths, and the play records of an audio source.

#include <string>
#include <vector>

#include "game/world/GameplaySoundsManager.h"
#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"

namespace world_test {

using Kind = plat::media::AudioRecord::Kind;

// A sound library whose every clip is named after its field.
inline GameplaySoundsManager* makeSounds(plat::Engine& e) {
    plat::GameObject* o = e.createObject("GameplaySounds");
    auto* source = o->addComponent<plat::media::AudioSource>();
    source->playOnAwake = false;
    auto* s = o->addComponent<GameplaySoundsManager>();
    auto clip = [](const char* name) { return plat::media::makeClip(name, 1.0f); };
    s->jumpStart = clip("jumpStart");
    s->jumpEnd = clip("jumpEnd");
    s->craftSound = clip("craftSound");
    s->swim_start = clip("swim_start");
    s->swim_stop = clip("swim_stop");
    s->swim_idle = clip("swim_idle");
    s->swim_goUnder = clip("swim_goUnder");
    s->swim_slow_above = clip("swim_slow_above");
    s->swim_fast_above = clip("swim_fast_above");
    s->swim_slow_under = clip("swim_slow_under");
    s->swim_fast_under = clip("swim_fast_under");
    return s;
}

// "play NAME" or "oneshot NAME" or "stop", oldest first.
inline std::vector<std::string> records(const plat::media::AudioSource& source) {
    std::vector<std::string> out;
    for (const auto& r : source.journal().entries()) {
        switch (r.kind) {
            case Kind::Play:
                out.push_back("play " + r.clip);
                break;
            case Kind::OneShot:
                out.push_back("oneshot " + r.clip);
                break;
            case Kind::Stop:
                out.push_back("stop");
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace world_test
