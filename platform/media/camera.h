#pragma once
// Camera state: what a viewer would draw with. Per-layer cull distances of 0 mean the far
// clip applies to that layer.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/media/color.h"

namespace plat {
class Engine;
}

namespace plat::media {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public plat::Component {
  public:
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);  // kept within (0, 179]

    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    plat::LayerMask cullingMask{0xffffffffu};
    std::array<float, 32> layerCullDistances{};
    bool layerCullSpherical = false;
    float depth = 0.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    std::string targetTexture;  // empty: the screen

    // The first enabled camera of an active object tagged "MainCamera".
    static Camera* main(const plat::Engine& engine);
    // Enabled cameras of active objects, lowest depth first.
    static std::vector<Camera*> allCameras(const plat::Engine& engine);

  private:
    float fieldOfView_ = 60.0f;
};

}  // namespace plat::media
