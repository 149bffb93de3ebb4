#pragma once
// The player body's authored animator controllers (assets/AnimatorControllers and
// assets/AnimatorOverrides), loaded for tests through a device's asset catalogue.

#include <memory>
#include <string>

#include "platform/core/asset_catalogue.h"
#include "platform/core/device.h"
#include "platform/core/registry.h"
#include "platform/media/animator_controller.h"
#include "platform/media/types.h"
#include "platform/net/net_types.h"

// The types these tests need: the media's, the network view, the facade and the poses.
inline void registerPlayerAnimationTypes(plat::Registry& r) {
    plat::media::registerMediaTypes(r);
    plat::net::registerNetTypes(r);
    PLAT_REGISTER(r, AnimationManager);
    PLAT_REGISTER(r, PoseManager);
}

namespace test {

class PlayerAnimationAssets {
  public:
    // Gives the device the registry above when it has none yet, and the project's assets.
    explicit PlayerAnimationAssets(plat::Device& device) : device_(device) {
        static const std::shared_ptr<const plat::Registry> registry =
            plat::Registry::build(registerPlayerAnimationTypes);
        if (!device.registry().assetKind("AnimatorController")) device.setRegistry(registry);
        catalogue().setRoot(plat::defaultAssetsRoot());
        body_ = controller("PlayerBody");
        camera_ = controller("FirstPersonCamera");
    }

    plat::AssetCatalogue& catalogue() { return device_.subsystem<plat::AssetCatalogue>(); }
    std::shared_ptr<plat::media::AnimatorController> controller(const std::string& name) {
        return std::dynamic_pointer_cast<plat::media::AnimatorController>(
            catalogue().find("AnimatorControllers", name));
    }
    std::shared_ptr<plat::media::AnimatorOverrideController> overrideSet(const std::string& name) {
        return std::dynamic_pointer_cast<plat::media::AnimatorOverrideController>(
            catalogue().find("AnimatorOverrides", name));
    }
    std::shared_ptr<plat::media::AnimatorController> body() const { return body_; }
    std::shared_ptr<plat::media::AnimatorController> camera() const { return camera_; }

  private:
    plat::Device& device_;
    std::shared_ptr<plat::media::AnimatorController> body_;
    std::shared_ptr<plat::media::AnimatorController> camera_;
};

}  // namespace test
