#pragma once
// A device set up for authored data: the test registry and the fixture tree under
// tests/fixtures/data (or a scratch tree named "assets" that a test writes).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "tests/platform/core/data/test_types.h"
#include "tests/support/harness.h"

namespace datatest {

inline const std::filesystem::path kFixtures = ZSURV_DATA_FIXTURES;

class DataTest : public ::testing::Test {
  protected:
    DataTest() { plat::useAuthoredData(device(), registry(), kFixtures); }

    plat::Device& device() { return fx.device(); }
    plat::Engine& engine() { return fx.engine(); }
    plat::AssetCatalogue& assets() { return device().subsystem<plat::AssetCatalogue>(); }
    plat::Log& log() { return device().log(); }

    // Messages of one kind, in order.
    std::vector<std::string> messages(plat::LogKind kind) {
        std::vector<std::string> out;
        for (auto& e : log().recent()) {
            if (e.kind == kind) out.push_back(e.message);
        }
        return out;
    }
    std::vector<std::string> awakes() {
        std::vector<std::string> out;
        for (auto& m : messages(plat::LogKind::Log)) {
            if (m.rfind("awake ", 0) == 0) out.push_back(m);
        }
        return out;
    }

    // Switches to a scratch root "<temp>/assets" holding the fixture layer table.
    void useScratchRoot() {
        scratch_ = std::make_unique<test::TempDir>();
        root_ = scratch_->path() / "assets";
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "prefabs");
        std::filesystem::create_directories(root_ / "settings");
        std::filesystem::copy_file(kFixtures / "settings/layers.json",
                                   root_ / "settings/layers.json");
        assets().setRoot(root_);
    }
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(root_ / relative) << text;
    }

    test::DeviceFixture fx;

  private:
    std::unique_ptr<test::TempDir> scratch_;
    std::filesystem::path root_;
};

}  // namespace datatest
