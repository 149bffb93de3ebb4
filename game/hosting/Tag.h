#pragma once
// One server tag: a labelled, coloured marker (pvp, commands, ...) that a hosted room
// carries in its property "t" as one decimal digit, its id.

#include <string>

#include "platform/core/color.h"
#include "platform/core/field.h"

struct Tag {
    std::string text;
    plat::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    int id = 0;               // one decimal digit
    bool enabled = false;     // on for the next room
    bool selectable = false;  // the host may switch it with a button
};

inline plat::RecordFields<Tag> recordFields(Tag*) {
    return plat::RecordFields<Tag>()
        .field("text", &Tag::text)
        .field("color", &Tag::color)
        .field("id", &Tag::id)
        .field("enabled", &Tag::enabled)
        .field("selectable", &Tag::selectable);
}
