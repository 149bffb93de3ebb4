#pragma once
// The first/third-person switch of the local player: the perspective button toggles which
// of the two cameras is active, places the third-person camera (at its swimming place
// while swimming) and hands it the visible model to smooth; back in first person the model
// returns to its authored pose. Only the owner's copy switches; on every copy the model is
// shown while this component is enabled and hidden while it is not, so it hides and shows
// with the body.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

class FirstPersonController;
class TPSCameraScript;
namespace plat::net {
class NetworkView;
}

using PerspectiveSwitchHandler = plat::Event<int>;

class PerspectiveManager : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::GameObject> fpsCam, tpsCam;
    plat::Ref<plat::GameObject> playerGfx;  // the visible body model
    plat::Ref<FirstPersonController> fpsController;
    plat::Ref<plat::GameObject> swimmingCameraPos;  // its local position, while swimming
    // Taken at start.
    plat::Ref<plat::GameObject> tpsCameraTransform;
    plat::Ref<TPSCameraScript> tpsCameraScript;
    glm::vec3 gfxLocalPosition{0.0f};
    glm::quat gfxLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 tpsCameraLocalPosition{0.0f};
    plat::Ref<plat::net::NetworkView> pv;  // taken at creation

    // 1 first person, 3 third person; read by the held items and guns.
    static plat::DeviceLocal<int> perspective;

    // Raised after every switch with the new perspective.
    PerspectiveSwitchHandler OnPerspSwitch;

    void switchPerspective();
    // The body-underwater handler: the third-person camera's place follows the water.
    void OnSwimming(bool swimming);

    void awake() override;
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

  private:
    bool isMine() const;
    void PlaceThirdPersonCamera(bool swimming);
};
