/*
 * Turns the movement's water events and walking state into a swim loop and one-shots on a single
 * source. start subscribes to the two events and update watches the walking state between them;
 * both ways lead to UpdateSwimLoop, which works out the loop afresh from the present state.
 */
#include "game/world/SwimSoundsController.h"

#include "game/world/GameplaySoundsManager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

void SwimSoundsController::awake() {
    audioSource = getComponent<plat::media::AudioSource>();
}

void SwimSoundsController::start() {
    // An authored reference wins. Otherwise the search starts at the parent, so it also reaches
    // objects beside this one.
    if (!firstPersonController) {
        if (plat::GameObject* parent = gameObject().parent())
            firstPersonController = parent->getComponentInChildren<FirstPersonController>();
    }
    FirstPersonController* movement = firstPersonController.get();
    if (!movement) {
        plat::logWarning(describe() + ": firstPersonController: variable not assigned!");
        return;
    }
    movement->OnBodyUnderwater.subscribe(this, &SwimSoundsController::HandleBodyUnderwater);
    movement->OnHeadUnderwater.subscribe(this, &SwimSoundsController::HandleHeadUnderwater);
}

void SwimSoundsController::update() {
    FirstPersonController* movement = firstPersonController.get();
    if (!movement || !FirstPersonController::swimming.get()) return;
    // The loop is touched on a change of state alone; doing it every frame would keep restarting
    // the clip from its beginning. Out of the water the last state stays as it was, and the body
    // event handles entering.
    if (movement->walkingState != lastWalkingState) UpdateSwimLoop();
    lastWalkingState = movement->walkingState;
}

void SwimSoundsController::UpdateSwimLoop() {
    plat::media::AudioSource* source = audioSource.get();
    FirstPersonController* movement = firstPersonController.get();
    if (!source || !movement) return;
    // This flag decides, not the event's argument, so the result depends on its value at the
    // moment of the call.
    if (!FirstPersonController::swimming.get()) {
        source->stop();
        return;
    }
    GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get();
    // Without the sound library the source is left as it is.
    if (!sounds) return;
    plat::media::AudioClipPtr clip;
    switch (movement->walkingState) {
        case WalkingState::standing:
            // Standing has one clip for both above and under water.
            clip = sounds->swim_idle;
            break;
        case WalkingState::walking:
            clip = headUnderwater ? sounds->swim_slow_under : sounds->swim_slow_above;
            break;
        case WalkingState::running:
            clip = headUnderwater ? sounds->swim_fast_under : sounds->swim_fast_above;
            break;
    }
    // A missing clip is still set, so the loop of the previous state is not kept as the source's
    // clip.
    source->setClip(clip);
    if (clip) source->play();
}

void SwimSoundsController::PlayOneShot(const plat::media::AudioClipPtr& clip) {
    plat::media::AudioSource* source = audioSource.get();
    if (source && clip) source->playOneShot(clip);
}

void SwimSoundsController::HandleHeadUnderwater(bool under) {
    // Stored before the update, which reads it to choose between the above and under clips. Coming
    // up changes the loop but plays no one-shot.
    headUnderwater = under;
    UpdateSwimLoop();
    GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get();
    if (under && sounds) PlayOneShot(sounds->swim_goUnder);
}

void SwimSoundsController::HandleBodyUnderwater(bool in) {
    // The loop is settled first, so the stop on leaving the water comes before swim_stop begins on
    // the same source.
    UpdateSwimLoop();
    GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get();
    if (sounds) PlayOneShot(in ? sounds->swim_start : sounds->swim_stop);
}

PLAT_COMPONENT(SwimSoundsController) {
    type.field("firstPersonController", &SwimSoundsController::firstPersonController);
}
