/*
 * Writes the game version to a label on awake, using the text on its own object when none is
 * assigned.
 */
#include "game/hosting/versionFetcher.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/version.h"

void versionFetcher::awake() {
    if (!label) label = plat::Ref<plat::ui::Text>(gameObject().getComponent<plat::ui::Text>());
    if (label) label->text = std::string("  ") + plat::kGameVersion + " !";
}

PLAT_COMPONENT(versionFetcher) {
    type.field("label", &versionFetcher::label);
}
