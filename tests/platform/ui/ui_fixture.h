#pragma once
// A device with helpers to build canvases and rectangles in screen pixels (1920 × 1080).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/harness.h"

namespace test {

struct UiFixture : ::testing::Test {
    DeviceFixture fx;
    plat::Engine& engine() { return fx.engine(); }
    plat::ui::EventSystem& events() { return plat::ui::EventSystem::of(fx.device()); }
    plat::ui::Input& input() { return plat::ui::Input::of(fx.device()); }

    plat::GameObject* canvas(const std::string& name, int sortingOrder = 0) {
        plat::GameObject* o = engine().createObject(name);
        o->addComponent<plat::ui::RectTransform>();
        o->addComponent<plat::ui::Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // A rectangle from `min` to `max`, measured from the parent's bottom-left corner.
    plat::GameObject* rect(const std::string& name, plat::GameObject* parent, glm::vec2 min,
                           glm::vec2 max) {
        plat::GameObject* o = engine().createObject(name, parent);
        auto* rt = o->addComponent<plat::ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.0f);
        rt->anchoredPosition = min;
        rt->sizeDelta = max - min;
        return o;
    }
    // The same with an image that the ray test can hit.
    plat::GameObject* image(const std::string& name, plat::GameObject* parent, glm::vec2 min,
                            glm::vec2 max) {
        plat::GameObject* o = rect(name, parent, min, max);
        o->addComponent<plat::ui::Image>();
        return o;
    }
    std::vector<std::string> hitNames(glm::vec2 point) {
        std::vector<std::string> out;
        for (const auto& h : events().raycastAll(point))
            out.push_back(h.gameObject->name());
        return out;
    }
};

}  // namespace test
