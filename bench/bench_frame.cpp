// Frame cost of a device stepping many objects with one updating component each.

#include <benchmark/benchmark.h>

#include "platform/core/device.h"
#include "platform/core/engine.h"

namespace {

// Moves its object one unit per second along z, so each frame costs one read and one write of the
// transform and little else.
class Drifter : public plat::Component {
  public:
    void update() override {
        auto& t = transform();
        t.setLocalPosition(t.localPosition() + glm::vec3(0.0f, 0.0f, plat::Time::deltaTime()));
    }
};

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    plat::DeviceOptions options;
    options.echoLog = false;
    options.dataDir = std::filesystem::temp_directory_path() / "zsurv-bench-frame";
    plat::Device device(options);
    {
        // Creating objects needs the device in scope; stepping is called on the device itself,
        // after this scope has closed.
        plat::DeviceScope scope(device);
        for (int64_t i = 0; i < state.range(0); ++i) {
            device.engine().createObject("drifter")->addComponent<Drifter>();
        }
    }
    device.step(1.0f / 60.0f);  // everything starts
    for (auto _ : state)
        device.step(1.0f / 60.0f);
    // An item is one object's update: 50 iterations with 1000 objects count as 50,000, which makes
    // the two sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
