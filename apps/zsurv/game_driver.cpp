#include "apps/zsurv/game_driver.h"

#include "platform/core/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace zsurv {

namespace {

// Runs a driver action with the device current, turning a missing object into a reason.
template <class F>
std::string onObject(plat::Device& device, const std::string& path, F&& action) {
    plat::DeviceScope scope(device);
    plat::GameObject* object = device.engine().find(path);
    if (!object) return "no active object at " + path;
    plat::ui::DriveResult r = action(plat::ui::EventSystem::of(device), *object);
    return r.ok ? std::string() : r.reason;
}

}  // namespace

std::string GameDriver::click(const std::string& path) {
    return onObject(device_, path, [](auto& events, auto& o) { return events.click(o); });
}

std::string GameDriver::type(const std::string& path, const std::string& text) {
    return onObject(device_, path, [&](auto& events, auto& o) { return events.type(o, text); });
}

std::string GameDriver::press(const std::string& path) {
    return onObject(device_, path, [](auto& events, auto& o) { return events.pointerDown(o); });
}

std::string GameDriver::release(const std::string& path) {
    return onObject(device_, path, [](auto& events, auto& o) { return events.pointerUp(o); });
}

std::string GameDriver::touchDown(float x, float y) {
    plat::DeviceScope scope(device_);
    plat::ui::Input::of(device_).touchDown(kScriptFinger, {x, y});
    return {};
}

std::string GameDriver::touchUp() {
    plat::DeviceScope scope(device_);
    plat::ui::Input::of(device_).touchUp(kScriptFinger);
    return {};
}

void GameDriver::setFocus(bool focused) {
    device_.setApplicationFocus(focused);
}

std::optional<std::string> GameDriver::textOf(const std::string& path) {
    plat::DeviceScope scope(device_);
    plat::GameObject* object = device_.engine().find(path);
    if (!object) return std::nullopt;
    if (auto* field = object->getComponent<plat::ui::InputField>()) return field->text();
    if (auto* text = object->getComponentInChildren<plat::ui::Text>()) return text->text;
    return std::nullopt;
}

bool GameDriver::logContains(const std::string& text) {
    return device_.log().contains(text);
}

void GameDriver::stepFrame() {
    device_.step(frameTime_);
}

}  // namespace zsurv
