#pragma once
// Opens a web link bound to a widget with the device's handler for links. Only "https://"
// and "http://" links are handed over, whole, as one argument; anything else is refused.
// Headless, the handler is the list of opened links.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/device.h"

class LinkOpenScript : public plat::Component {
  public:
    static plat::DeviceLocal<std::vector<std::string>> openedLinks;

    void OpenLink(const std::string& link);
};
