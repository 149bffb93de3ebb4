/*
 * Hooks one shared click sound to the buttons found at start; without a source it logs a warning
 * and hooks none.
 */
#include "game/ui/buttonSoundPlayer.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"

void buttonSoundPlayer::start() {
    if (!buttonSource) {
        plat::logWarning(describe() + ": buttonSource: variable not assigned!");
        return;
    }
    plat::Ref<plat::media::AudioSource> source = buttonSource;
    for (plat::ui::Button* button : engine().findObjectsOfType<plat::ui::Button>(true)) {
        // The reference is resolved again at each click, and a click that finds it null stays
        // silent.
        button->onClick.addListener(this, [source] {
            if (plat::media::AudioSource* s = source.get()) s->playOneShot(s->clip());
        });
    }
}

PLAT_COMPONENT(buttonSoundPlayer) {
    type.field("buttonSource", &buttonSoundPlayer::buttonSource);
}
