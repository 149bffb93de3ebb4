#pragma once
// Static helpers every subsystem leans on: walking transform trees (destroying children,
// setting layer, static flag or tag on a whole subtree), easing a value towards a target and
// testing a screen point against an interface rectangle. No state of its own.

#include <cstddef>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"

class GameUtils {
  public:
    // Moves `value` towards `target` by a share of the gap that grows with the frame time;
    // once the gap is within 1.2 x speed it snaps to the target.
    static void SmoothTowards(float& value, float target, float speed);

    // True when the screen point (pixels) lies strictly inside the rectangle as it stands on
    // the screen; points on the border are outside, and so is everything for no rectangle.
    static bool IsPointInRect(glm::vec2 point, const plat::ui::RectTransform* rect);

    // Destroys (at the end of the frame) the object of every direct child with its subtree;
    // the transform itself stays.
    static void DestroyChildren(plat::Transform* transform);

    // Set on the transform's own object first, then depth first in child order. A missing
    // transform does nothing; an unknown layer name is logged and changes nothing.
    static void SetLayerRecursively(plat::Transform* transform, const std::string& layerName);
    static void SetStaticRecursively(plat::Transform* transform, bool isStatic);
    static void SetTagRecursively(plat::Transform* transform, const std::string& tag);

    // True for a text that is empty or holds only white space (Unicode's, not only ASCII's).
    static bool IsBlank(std::string_view text);
    // Text from other players (a room name, a nickname) made safe to show inside authored
    // rich text: line breaks removed, cut to `maxCodePoints`, and every '<' shown as itself
    // rather than opening markup.
    static std::string PlainText(std::string_view text, size_t maxCodePoints);
};
