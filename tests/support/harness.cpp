/*
 * Sets up devices for tests, each with its own temporary data folder and the caller's seed, and
 * steps them by frames. The folders are declared before the devices in both classes, so the
 * devices are destroyed first and their folders removed after.
 */
#include "tests/support/harness.h"

#include <atomic>
#include <random>

namespace test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate =
            base / ("zsurv-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        // Returns false when the folder already exists, so the loop tries another name and never
        // adopts an existing folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored and does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

MultiDevice::MultiDevice(int count, uint64_t seed, float frameTime) : frameTime_(frameTime) {
    for (int i = 0; i < count; ++i) {
        dirs_.push_back(std::make_unique<TempDir>());
        plat::DeviceOptions o;
        o.name = "device" + std::to_string(i);
        o.dataDir = dirs_.back()->path();
        o.cacheDir = sharedCacheDir();
        o.seed = seed + static_cast<uint64_t>(i);
        o.echoLog = false;
        devices_.push_back(std::make_unique<plat::Device>(o));
    }
}

void MultiDevice::step() {
    for (auto& d : devices_)
        d->step(frameTime_);
}

void MultiDevice::steps(int frames) {
    for (int i = 0; i < frames; ++i)
        step();
}

void MultiDevice::run(float seconds) {
    // Rounds to the nearest frame, so a quotient of 59.99 still gives 60 steps.
    int frames = static_cast<int>(seconds / frameTime_ + 0.5f);
    steps(frames);
}

std::filesystem::path sharedCacheDir() {
    return ZSURV_TEST_CACHE_DIR;
}

DeviceFixture::DeviceFixture(uint64_t seed, std::filesystem::path cacheDir) {
    plat::DeviceOptions o;
    o.name = "test";
    o.dataDir = dir_.path();
    o.cacheDir = cacheDir.empty() ? sharedCacheDir() : std::move(cacheDir);
    o.seed = seed;
    o.echoLog = false;
    device_ = std::make_unique<plat::Device>(o);
    scope_ = std::make_unique<plat::DeviceScope>(*device_);
}

}  // namespace test
