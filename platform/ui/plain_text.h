#pragma once
// Text from other players (nicknames, room names, chat) shown as plain text on widgets that
// read rich-text markup: line breaks are removed, the text is cut to a number of code
// points, and every "<" is followed by a zero-width space so that no tag a player typed is
// read as markup. Authored markup around the result stays in force.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/utf8.h"

namespace plat::ui {

inline std::string plainText(std::string_view text, size_t maxCodePoints = std::string::npos) {
    std::string out;
    out.reserve(text.size());
    size_t kept = 0;
    for (std::string_view point : utf8::split(text)) {
        if (point == "\n" || point == "\r") continue;
        if (kept == maxCodePoints) break;
        ++kept;
        out += point;
        if (point == "<") out += "\xe2\x80\x8b";  // zero-width space
    }
    return out;
}

}  // namespace plat::ui
