#pragma once
// The map's heads-up display, once per client, showing only the local player: the six bars
// with their numbers, one compact and one detailed panel per status-effect record (shown and
// hidden by kind), the gun HUD with its crosshair easing, ammunition, scope and hit marker,
// the interaction prompt, the blood overlay that flashes on damage and tints the screen at
// low health, the death camera with the start and revive screens, the server label, the
// creative-mode screens, the minimap switch, the underwater screen effect, and the registry
// of open screens whose static flag every gameplay input reader checks before acting.
//
// Limits: the registry exists from the start step on; names registered before it are
// dropped. The effect panels are built once when the HUD is created and never rebuilt. The
// overlay eases without overshoot and may rest up to 0.06 away from its target. The
// crosshair eases by a fixed share per call, whatever the frame time.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/items/ItemInstance.h"
#include "game/player/EffectType.h"
#include "game/ui/MinimapScript.h"
#include "game/world/UnderwaterEffect.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/field.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/media/animation.h"
#include "platform/media/animator.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

// Raised with whether the gun HUD is now shown.
using GunUiHandler = plat::Event<bool>;

class PlayerCanvas : public plat::Component {
  public:
    // One status effect as the HUD shows it; the authored list holds one per kind.
    struct effect {
        plat::Ref<plat::GameObject> panel;          // made at creation
        plat::Ref<plat::GameObject> detailedPanel;  // made at creation
        std::string effectImage;                    // the icon's sprite
        plat::Color color{1.0f, 1.0f, 1.0f, 1.0f};  // tint of the compact panel's icon
        EffectType type = EffectType::hunger;
        bool hasDuration = false;
        int duration = 0;  // seconds
        std::string title;
        std::string description;
    };

    // Authored.
    plat::Ref<plat::ui::Slider> healthSlider, hungerSlider, thirstSlider, infectionSlider,
        oxygenSlider, armorSlider;
    plat::Ref<plat::ui::Text> healthPercentage, hungerPercentage, thirstPercentage,
        infectionPercentage, oxygenPercentage, armorPercentage;
    plat::Ref<plat::media::Animation> hitMarker;  // plays "HitmarkerHit"
    plat::Ref<plat::GameObject> fpsCounter;
    plat::Ref<plat::GameObject> startScreen;   // the spawn button's screen
    plat::Ref<plat::GameObject> reviveScreen;  // the revive offer in single-player
    plat::Ref<plat::GameObject> deathCam;      // a camera of its own, used while dead
    plat::Ref<plat::ui::Text> serverNameText, mapNameText;
    plat::Ref<plat::ui::Text> interactableText;    // the interaction prompt
    plat::Ref<plat::GameObject> defaultCrosshair;  // shown while no gun is held
    plat::Ref<plat::GameObject> gunsHUD;
    plat::Ref<plat::ui::Image> scopeImage;
    plat::Ref<plat::GameObject> sniperScope;
    plat::Ref<plat::ui::Text> ammoText;
    plat::Ref<plat::ui::RectTransform> crossHair;  // the gun crosshair
    glm::vec3 startRotation{0.0f};  // Euler degrees restored on each shot; z is the regular aim
    float aimedRotation = 0.0f;     // z rotation while aimed, degrees
    float regularSize = 0.0f, aimedSize = 0.0f;
    glm::vec2 shootCrosshairSize{0.0f};  // the size a shot snaps to
    plat::Ref<plat::ui::Image> bloodOverlay;

    // Dragging an inventory item onto the hotbar: hold a filled slot still for itemDragWait
    // seconds, then release over a hotbar slot.
    float itemDragWait = 0.4f;
    plat::Ref<plat::ui::RectTransform> itemDrag;  // the icon that follows the pointer
    float itemHoldTime = 0.0f;
    bool itemPressing = false;
    bool itemDragging = false;
    ItemInstancePtr pressedItem;
    glm::vec2 lastPointerPosition{0.0f};
    plat::Ref<plat::media::Animator> itemDragAnimator;
    plat::Ref<plat::GameObject> effectsParent;
    std::string effectPanel_pref;  // prefab of a compact panel (its first child shows the icon)
    plat::Ref<plat::GameObject> effectsDetailedParent;
    std::string effectDetail_pref;  // prefab of a detailed panel, carrying an EffectBox
    std::vector<effect> allEffects;
    plat::Ref<MinimapScript> minimap;        // found in the scene when not authored
    plat::Ref<UnderwaterEffect> underwater;  // taken from this object when not authored
    plat::Ref<plat::GameObject> creativeModeScreens;

    // Raised whenever the gun HUD is switched.
    GunUiHandler OnGunUi;

    // The alpha the overlay eases toward; the player body writes it.
    float targetBloodAlpha = 0.0f;
    // The overlay's colour; its alpha is the animated value.
    plat::Color bloodColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool aiming = false;
    float crosshairTargetSize = 0.0f;
    float crosshairTargetRotation = 0.0f;  // z, degrees
    // The names of the open screens, without duplicates; absent before the start step.
    std::optional<std::vector<std::string>> activeScreens;

    static plat::DeviceLocal<plat::Ref<PlayerCanvas>> instance;
    // True while at least one screen is registered open.
    static plat::DeviceLocal<bool> uiModeActive;
    static bool uiMode() { return uiModeActive.get(); }

    // Open-screen registry ("inventory", "chat", "menu", "creativeScreen").
    void AddActiveScreen(const std::string& name);
    void RemoveActiveScreen(const std::string& name);

    // Bars: the slider's maximum and value, and the value as text beside it.
    void updateHealth(int value, int max);
    void updateHunger(int value, int max);
    void updateThirst(int value, int max);
    void updateInfection(int value, int max);
    void updateArmor(int value, int max);
    void updateOxygen(int value);  // of 100
    void SetOxygenBar(bool shown);

    // Shows or hides the panels of the first record of this kind; nothing without one.
    void SetEffect(EffectType kind, bool on);

    // Guns: the gun HUD or the default crosshair, then OnGunUi.
    void SetGunsHud(bool on);
    void SetCrosshairActive(bool active);
    // A shot snaps the crosshair to the shot size and the start rotation.
    void CrossHairShoot();
    // One easing step of the crosshair toward its target size and rotation.
    void processCrosshairSize();
    void Aim();
    void Unaim();
    void SetAmmo(int rounds);
    void SetScopeActive(bool active);
    void SetScopeImage(const std::string& sprite);

    // Feedback.
    void showHitMarker();
    void updateInteractDisplay(const std::string& text);
    void hideInteractDisplay();
    // The overlay's alpha jumps to 1 at once.
    void TakeDamageScreen();

    // The death camera 6 up and 4 along world x from the body, looking at it.
    void UpdateDeathCamPos(const glm::vec3& p);
    // Death handler: the death camera, and the revive screen in single-player or the start
    // screen online.
    void ShowDeathScreen();
    // Spawning: start screen, revive screen and death camera hidden.
    void hideStartScreen();
    // The head went under water or came out.
    void SetUnderwaterEffect(bool on);
    // The creative-mode screens shown while creative play is on.
    void SetCreativeMode();
    // The minimap on or off, unless this world keeps it on for good.
    void SetMinimap(bool on);

    // Every interface element under the pointer, topmost first.
    static std::vector<plat::ui::RaycastResult> GetEventSystemRaycastResults();
    // The first of the hits on the "UI" layer, if any.
    static bool IsPointerOverUIElement(const std::vector<plat::ui::RaycastResult>& hits,
                                       plat::GameObject*& element);

    // A finger went down on a filled inventory slot: a drag may follow.
    void ItemSlotPressed(const ItemInstancePtr& item);
    // One frame of the press and the drag.
    void UpdateItemDrag(float deltaTime);

    // One easing step of the overlay toward `targetBloodAlpha` over `deltaTime` seconds.
    void UpdateBloodOverlay(float deltaTime);

    void awake() override;
    void start() override;
    void update() override;

  private:
    void SetBar(int value, int max, plat::ui::Slider* slider, plat::ui::Text* text,
                const char* name);
    void BuildEffectPanels();
};

inline plat::RecordFields<PlayerCanvas::effect> recordFields(PlayerCanvas::effect*) {
    using E = PlayerCanvas::effect;
    return plat::RecordFields<E>()
        .field("effectImage", &E::effectImage)
        .field("color", &E::color)
        .field("type", &E::type)
        .field("hasDuration", &E::hasDuration)
        .field("duration", &E::duration)
        .field("title", &E::title)
        .field("description", &E::description);
}
