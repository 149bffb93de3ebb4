/*
 * Looks up a graphic's rectangle and its enclosing canvas afresh on each call, so no cached
 * pointer goes stale.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace plat::ui {

RectTransform* Graphic::rectTransform() const {
    return getComponent<RectTransform>();
}
Canvas* Graphic::canvas() const {
    return gameObject().getComponentInParent<Canvas>();
}

}  // namespace plat::ui
