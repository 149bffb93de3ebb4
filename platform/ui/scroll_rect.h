#pragma once
// A scroll view: a content rectangle moved behind a viewport. The normalised position is 0
// at the left or bottom end of the content and 1 at the right or top end; dragging moves
// the content with the pointer, kept within its ends unless unrestricted.

#include <glm/vec2.hpp>

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public plat::Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
  public:
    plat::Ref<RectTransform> content;
    plat::Ref<RectTransform> viewport;  // none: its own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;  // settles like Clamped here
    plat::WidgetBindings bindings;
    WidgetSignal<glm::vec2> onValueChanged{plat::WidgetEvent::ValueChanged};

    // The content's size in canvas units.
    glm::vec2 contentSize() const;
    glm::vec2 normalizedPosition() const;
    void setNormalizedPosition(glm::vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float v);
    bool isDragging() const { return dragging_; }

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;

  private:
    ScreenRect viewRect() const;
    float normalizedOn(int axis) const;
    void setNormalizedOn(int axis, float value);

    bool dragging_ = false;
};

}  // namespace plat::ui
