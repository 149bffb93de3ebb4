#pragma once
// A one-shot message for the next visit of the menu: the map leaves it before it sends the
// player back (a refused user name, say), and the menu shows it once when it starts.

#include <string>

#include "platform/core/device.h"

class PendingMenuMessage {
  public:
    static plat::DeviceLocal<bool> hasPending;
    static plat::DeviceLocal<std::string> pendingText;

    static void SetPendingMessage(const std::string& text);
    // The waiting text, cleared; empty when nothing waits.
    static std::string TakePendingMessage();
};
