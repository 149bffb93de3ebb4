#pragma once
// Test support: temporary data folders and several devices stepped together.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/engine.h"

namespace test {

// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The cache folder the devices of every test process share (in the build tree), so that a map
// whose navigation mesh takes seconds to build is built once, not in every test.
std::filesystem::path sharedCacheDir();

// N devices, each with its own data folder and seed (base seed + index), stepped together.
class MultiDevice {
  public:
    explicit MultiDevice(int count, uint64_t seed = 1, float frameTime = 1.0f / 60.0f);

    plat::Device& operator[](size_t i) { return *devices_[i]; }
    size_t size() const { return devices_.size(); }
    float frameTime() const { return frameTime_; }

    // Steps every device one frame, in index order.
    void step();
    void steps(int frames);
    // Steps until `seconds` of frame time have passed.
    void run(float seconds);

  private:
    float frameTime_;
    std::vector<std::unique_ptr<TempDir>> dirs_;
    std::vector<std::unique_ptr<plat::Device>> devices_;
};

// One device with a scope held for the test's body (for direct calls between frames). Its
// cache folder is the shared one unless `cacheDir` names another.
class DeviceFixture {
  public:
    explicit DeviceFixture(uint64_t seed = 1, std::filesystem::path cacheDir = {});
    plat::Device& device() { return *device_; }
    plat::Engine& engine() { return device_->engine(); }
    void step(float dt = 1.0f / 60.0f) { device_->step(dt); }
    void steps(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            device_->step(dt);
    }
    const TempDir& dataDir() const { return dir_; }

  private:
    TempDir dir_;
    std::unique_ptr<plat::Device> device_;
    std::unique_ptr<plat::DeviceScope> scope_;
};

}  // namespace test
