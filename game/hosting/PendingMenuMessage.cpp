/*
 * Keeps one text and a flag: setting replaces an unread message, and taking lowers the flag, so a
 * second take returns empty.
 */
#include "game/hosting/PendingMenuMessage.h"

plat::DeviceLocal<bool> PendingMenuMessage::hasPending{false};
plat::DeviceLocal<std::string> PendingMenuMessage::pendingText;

void PendingMenuMessage::SetPendingMessage(const std::string& text) {
    pendingText = text;
    hasPending = true;
}

std::string PendingMenuMessage::TakePendingMessage() {
    if (!hasPending.get()) return {};
    hasPending = false;
    return pendingText.get();
}
