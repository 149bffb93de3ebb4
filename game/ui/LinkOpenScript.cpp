/*
 * Tests a link's scheme and characters, then records it in the device's list and logs it.
 */
#include "game/ui/LinkOpenScript.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<std::vector<std::string>> LinkOpenScript::openedLinks;

void LinkOpenScript::OpenLink(const std::string& link) {
    bool web = link.starts_with("https://") || link.starts_with("http://");
    for (char c : link) {
        // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
        // characters, where char is signed.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) web = false;
    }
    if (!web) {
        plat::logWarning(describe() + ": not a web link, not opened: " + link);
        return;
    }
    openedLinks->push_back(link);
    plat::logInfo("opening link " + link);
}

PLAT_COMPONENT(LinkOpenScript) {
    type.operation("OpenLink", &LinkOpenScript::OpenLink);
}
