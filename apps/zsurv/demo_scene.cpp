/*
 * Registers a "Crate" prefab and a "Demo" scene whose components record what they do in one
 * DemoReport. Loading the scene creates a spinner and a spawner; the spawner's routine asks for a
 * crate once a second, and a crate's own routine destroys it again. The report is captured and
 * held by reference throughout, so it must outlive the engine's use of the prefab and the scene.
 */
#include "apps/zsurv/demo_scene.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"

namespace {

using plat::Component;
using plat::GameObject;

// Turns its object about the vertical at a steady rate.
class Spinner : public Component {
public:
    explicit Spinner(DemoReport& report) : report_(report) {}
    void update() override {
        // Scaled by the frame's time, so the turn is 90 degrees a second at whatever frame rate: a
        // frame of 0.02 s turns 1.8 degrees.
        transform().rotate({0.0f, 90.0f * plat::Time::deltaTime(), 0.0f});
        report_.spinnerYaw = transform().eulerAngles().y;
    }

private:
    DemoReport& report_;
};

// Breaks itself after a random while.
class Crate : public Component {
public:
    explicit Crate(DemoReport& report) : report_(report) {}
    // The wait is drawn once per crate, so a crate that came later can break before an earlier
    // one.
    void start() override { startRoutine(breakLater(plat::Random::Range(0.5f, 2.0f))); }

private:
    plat::Routine breakLater(float seconds) {
        co_await plat::WaitForSeconds{seconds};
        ++report_.cratesBroken;
        engine().destroy(&gameObject());
    }
    DemoReport& report_;
};

// Drops a crate at a random place every second and reports what stands.
class Spawner : public Component {
public:
    explicit Spawner(DemoReport& report) : report_(report) {}
    void start() override { startRoutine(tick()); }

private:
    plat::Routine tick() {
        for (;;) {
            co_await plat::WaitForSeconds{1.0f};
            ++report_.ticks;
            glm::vec3 at(plat::Random::Range(-20.0f, 20.0f), 0.0f, plat::Random::Range(-20.0f, 20.0f));
            // A failed instantiate leaves cratesSpawned behind ticks, while the line below is
            // logged either way.
            if (engine().instantiate("Crate", at)) ++report_.cratesSpawned;
            plat::logInfo("tick " + std::to_string(report_.ticks) + ": crate at (" +
                          std::to_string(static_cast<int>(at.x)) + ", " +
                          std::to_string(static_cast<int>(at.z)) + "), " +
                          std::to_string(engine().findObjectsOfType<Crate>().size()) +
                          " standing");
        }
    }
    DemoReport& report_;
};

}  // namespace

void registerDemoScene(plat::Engine& engine, DemoReport& report) {
    engine.registerPrefab("Crate", [&report](GameObject& root) {
        root.setTag("Item");
        root.addComponent<Crate>(report);
    });
    engine.registerScene("Demo", [&report](plat::Engine& e) {
        e.createObject("Spinner")->addComponent<Spinner>(report);
        e.createObject("Spawner")->addComponent<Spawner>(report);
    });
}
