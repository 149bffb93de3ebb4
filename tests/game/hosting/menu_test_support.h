#pragma once
// Devices that start in the authored menu scene, on one in-process multiplayer service. The
// map is a small stand-in scene of the same name, so loading it is quick; tests drive the
// menu's widgets by path as a player would.

#include <gtest/gtest.h>

#include <string>

#include "game/hosting/GameLauncher.h"
#include "game/hosting/WorldsManager.h"
#include "game/hosting/menuManager.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_files.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "tests/support/net_harness.h"

namespace menutest {

inline const std::string kScreens = "Canvas/Screens/";

class MenuDevices {
  public:
    explicit MenuDevices(int count, uint64_t seed = 1) : net(count, seed) {
        auto registry = buildGameRegistry();
        for (size_t i = 0; i < net.size(); ++i) {
            plat::DeviceScope scope(net.device(i));
            plat::useAuthoredData(net.device(i), registry, plat::defaultAssetsRoot());
            // The map stands in as one empty object: the menu only loads it.
            net.device(i).engine().registerScene(
                kMapScene, [](plat::Engine& engine) { engine.createObject("MapRoot"); });
        }
    }

    // Loads the menu on every device (between frames), without stepping.
    void loadMenus() {
        for (size_t i = 0; i < net.size(); ++i)
            loadMenu(i);
    }
    void loadMenu(size_t i) {
        plat::DeviceScope scope(net.device(i));
        ASSERT_TRUE(net.device(i).engine().loadScene("MainMenu"));
    }

    plat::Device& device(size_t i) { return net.device(i); }
    plat::net::Client& client(size_t i) { return net.client(i); }
    plat::Engine& engine(size_t i) { return net.device(i).engine(); }

    template <class F>
    auto on(size_t i, F&& fn) {
        plat::DeviceScope scope(net.device(i));
        return fn();
    }

    GameLauncher* launcher(size_t i) {
        return on(i, [] { return GameLauncher::instance.get().get(); });
    }
    menuManager* menu(size_t i) {
        return on(i, [] { return menuManager::instance.get().get(); });
    }
    WorldsManager* worlds(size_t i) {
        return on(i, [] { return WorldsManager::instance.get().get(); });
    }

    // The first component of the type in device i's scene.
    template <class T>
    T* component(size_t i) {
        return engine(i).findObjectOfType<T>(true);
    }

    plat::GameObject* find(size_t i, const std::string& path) { return engine(i).find(path); }

    // A click or typing through the interface; fails the test when the widget is out of reach.
    void click(size_t i, const std::string& path) {
        plat::DeviceScope scope(net.device(i));
        plat::GameObject* o = find(i, path);
        ASSERT_NE(o, nullptr) << path;
        auto r = plat::ui::EventSystem::of(net.device(i)).click(*o);
        ASSERT_TRUE(r.ok) << path << ": " << r.reason;
    }
    void type(size_t i, const std::string& path, const std::string& text) {
        plat::DeviceScope scope(net.device(i));
        plat::GameObject* o = find(i, path);
        ASSERT_NE(o, nullptr) << path;
        auto r = plat::ui::EventSystem::of(net.device(i)).type(*o, text);
        ASSERT_TRUE(r.ok) << path << ": " << r.reason;
    }
    std::string text(size_t i, const std::string& path) {
        plat::GameObject* o = find(i, path);
        if (!o) return "<no object " + path + ">";
        if (auto* field = o->getComponent<plat::ui::InputField>()) return field->text();
        if (auto* t = o->getComponent<plat::ui::Text>()) return t->text;
        return "<no text at " + path + ">";
    }
    // The name of the screen shown, or "" before the first.
    std::string screen(size_t i) {
        menuManager* m = menu(i);
        if (!m || m->currentMenu < 0) return "";
        for (auto& [name, index] : m->menuIndexByName) {
            if (index == m->currentMenu) return name;
        }
        return "?";
    }
    std::string feedback(size_t i) { return text(i, kScreens + "FeedBackScreen/Text"); }
    std::string badge(size_t i) { return text(i, "Canvas/Badge/Text"); }
    std::string scene(size_t i) { return engine(i).activeSceneName(); }

    void step() { net.step(); }
    void steps(int n) { net.steps(n); }
    void run(float seconds) { steps(static_cast<int>(seconds * 60.0f + 0.5f)); }
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        return net.stepUntil(done, maxFrames);
    }
    // Steps until every device's menu shows it is online.
    bool allOnline() {
        return stepUntil([&] {
            for (size_t i = 0; i < net.size(); ++i) {
                if (badge(i) != "在线") return false;
            }
            return true;
        });
    }

    test::NetDevices net;
};

}  // namespace menutest
