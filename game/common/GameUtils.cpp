/*
 * Stateless helpers for easing values, testing screen points, changing object trees and handling
 * text. The layer, static and tag setters share one recursive walk and differ only in the function
 * they hand it. The transform helpers accept null and then do nothing. The text helpers work on
 * UTF-8 characters rather than bytes.
 */
#include "game/common/GameUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/asset_catalogue.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/utf8.h"

namespace {

// Visits a parent before its children. The function passed in should leave the child lists alone,
// since the loop is walking them.
template <class F>
void forSubtree(plat::GameObject& object, const F& fn) {
    fn(object);
    for (plat::GameObject* child : object.children())
        forSubtree(*child, fn);
}

}  // namespace

void GameUtils::SmoothTowards(float& value, float target, float speed) {
    if (value == target) return;
    // With value 0, target 10, speed 5 and a frame of 0.02 s, the gap 10 exceeds 6, so the value
    // moves by a tenth of it, to 1. At 4.5 the gap is 5.5 and the value jumps to 10. The clamp
    // keeps a long frame from overshooting.
    if (std::fabs(value - target) > speed * 1.2f) {
        value += (target - value) * std::clamp(plat::Time::deltaTime() * speed, 0.0f, 1.0f);
    } else {
        value = target;
    }
}

bool GameUtils::IsPointInRect(glm::vec2 point, const plat::ui::RectTransform* rect) {
    if (!rect) return false;
    plat::ui::ScreenRect r = rect->screenRect();
    return point.y > r.min.y && point.x > r.min.x && point.x < r.max.x && point.y < r.max.y;
}

void GameUtils::DestroyChildren(plat::Transform* transform) {
    if (!transform) return;
    plat::GameObject& object = transform->gameObject();
    // Works on a copy of the list, so the loop does not depend on what destroying does to the
    // object's own list.
    std::vector<plat::GameObject*> children = object.children();
    for (plat::GameObject* child : children)
        object.engine().destroy(child);
}

void GameUtils::SetLayerRecursively(plat::Transform* transform, const std::string& layerName) {
    if (!transform) return;
    plat::GameObject& object = transform->gameObject();
    // The name is resolved once, before the walk, so an unknown layer leaves the whole subtree
    // untouched.
    int layer =
        object.engine().device().subsystem<plat::AssetCatalogue>().layers().indexOf(layerName);
    if (layer < 0) {
        plat::logWarning("unknown layer '" + layerName + "' for " + object.name());
        return;
    }
    forSubtree(object, [layer](plat::GameObject& o) { o.setLayer(layer); });
}

void GameUtils::SetStaticRecursively(plat::Transform* transform, bool isStatic) {
    if (!transform) return;
    forSubtree(transform->gameObject(), [isStatic](plat::GameObject& o) { o.setStatic(isStatic); });
}

void GameUtils::SetTagRecursively(plat::Transform* transform, const std::string& tag) {
    if (!transform) return;
    forSubtree(transform->gameObject(), [&tag](plat::GameObject& o) { o.setTag(tag); });
}

bool GameUtils::IsBlank(std::string_view text) {
    for (std::string_view ch : plat::ui::utf8::split(text)) {
        static constexpr std::string_view kWhite[] = {
            " ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\u0085",
            "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
            "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
            "\u2029", "\u202F", "\u205F", "\u3000"};
        if (std::find(std::begin(kWhite), std::end(kWhite), ch) == std::end(kWhite)) return false;
    }
    return true;
}

std::string GameUtils::PlainText(std::string_view text, size_t maxCodePoints) {
    std::string out;
    size_t kept = 0;
    for (std::string_view ch : plat::ui::utf8::split(text)) {
        // Line breaks are skipped before the limit is checked and use none of it: "a", a line
        // break and "b" with a limit of 2 give "ab".
        if (ch == "\n" || ch == "\r" || ch == "\u2028" || ch == "\u2029") continue;
        if (kept == maxCodePoints) break;
        ++kept;
        // A '<' counts as one character though its wrapped form is longer, so the result can
        // exceed the limit in length.
        if (ch == "<") {
            out += "<noparse><</noparse>";
        } else {
            out += ch;
        }
    }
    return out;
}
