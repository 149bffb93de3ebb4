#pragma once
// Keys of the preference store that more than one subsystem reads or writes.

#include <string_view>

class PrefKeys {
  public:
    // The user name: written by the launcher, read by the save manager and the chat.
    static constexpr std::string_view usernameKey = "username";
};
