/*
 * Drives the player's HUD: setters push in values for the bars, crosshair, effects and screens,
 * while update advances the blood overlay and the item drag. Missing scene references are skipped
 * or logged, so the other widgets keep working. awake publishes the instance, resets the authored
 * widgets and builds the effect panels; start then fills in the room name and creates the
 * open-screen list. A drag begins in ItemSlotPressed, becomes active in UpdateItemDrag after a
 * long enough hold, and ends with the item handed to the hotbar slot under the pointer.
 */
#include "game/ui/PlayerCanvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/hosting/ServerManager.h"
#include "game/items/HotbarScript.h"
#include "game/items/InventoryManager.h"
#include "game/save/SaveData.h"
#include "game/ui/EffectBox.h"
#include "game/ui/GameSettings.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/net/client.h"
#include "platform/ui/input.h"
#include "platform/ui/plain_text.h"

plat::DeviceLocal<plat::Ref<PlayerCanvas>> PlayerCanvas::instance;
plat::DeviceLocal<bool> PlayerCanvas::uiModeActive{false};

namespace {

const char* const kNotAssigned = "variable not assigned!";

// Shown room names are cut to this many characters.
constexpr size_t kRoomNameShown = 100;

// Skips a missing object without a warning, so callers can switch optional objects unchecked.
void setShown(const plat::Ref<plat::GameObject>& object, bool shown) {
    if (object) object->setActive(shown);
}

// Single-player play: the multiplayer package's offline mode. Deferred: the launcher's
// single-player flag (OfflineMode.offline) is to replace this read, together with the spawn
// of the map session that sets it for every way into a world.
bool singlePlayer(plat::Engine& e) {
    // Without a network client the answer is false, so the callers take their online branch.
    auto* client = e.device().findSubsystem<plat::net::Client>();
    return client && client->offlineMode();
}

// The current world's own data; a world file may hold none.
const ServerSaveData* currentServerData() {
    return SaveData::current->serverData.get();
}

bool permanentMinimap() {
    const ServerSaveData* data = currentServerData();
    return data && data->permanentMinimap;
}

}  // namespace

// ---- open-screen registry ----

void PlayerCanvas::AddActiveScreen(const std::string& name) {
    // The list exists only once start has made it; earlier calls change neither the list nor
    // uiModeActive.
    if (!activeScreens) return;
    // Names are kept unique, so a screen added twice is gone after one removal.
    if (std::find(activeScreens->begin(), activeScreens->end(), name) == activeScreens->end()) {
        activeScreens->push_back(name);
    }
    uiModeActive = !activeScreens->empty();
}

void PlayerCanvas::RemoveActiveScreen(const std::string& name) {
    if (!activeScreens) return;
    std::erase(*activeScreens, name);
    // The flag is recomputed from the list, so closing one of two open screens leaves it set.
    uiModeActive = !activeScreens->empty();
}

// ---- bars ----

void PlayerCanvas::SetBar(int value, int max, plat::ui::Slider* slider, plat::ui::Text* text,
                          const char* name) {
    // Slider and text are updated together or not at all; the name serves only the warning.
    if (!slider || !text) {
        plat::logWarning(describe() + ": " + name + ": " + kNotAssigned);
        return;
    }
    // The range first, so the value is not clamped against the old maximum.
    slider->setMaxValue(static_cast<float>(max));
    slider->setValue(static_cast<float>(value));
    // The text takes the value as given: 120 with a maximum of 100 prints 120, wherever the slider
    // stops.
    text->text = std::to_string(value);
}

void PlayerCanvas::updateHealth(int value, int max) {
    SetBar(value, max, healthSlider.get(), healthPercentage.get(), "health bar");
}
void PlayerCanvas::updateHunger(int value, int max) {
    SetBar(value, max, hungerSlider.get(), hungerPercentage.get(), "hunger bar");
}
void PlayerCanvas::updateThirst(int value, int max) {
    SetBar(value, max, thirstSlider.get(), thirstPercentage.get(), "thirst bar");
}
void PlayerCanvas::updateInfection(int value, int max) {
    SetBar(value, max, infectionSlider.get(), infectionPercentage.get(), "infection bar");
}
void PlayerCanvas::updateArmor(int value, int max) {
    SetBar(value, max, armorSlider.get(), armorPercentage.get(), "armor bar");
}
void PlayerCanvas::updateOxygen(int value) {
    // Oxygen comes without a maximum and is shown on a fixed scale of 0 to 100.
    SetBar(value, 100, oxygenSlider.get(), oxygenPercentage.get(), "oxygen bar");
}

void PlayerCanvas::SetOxygenBar(bool shown) {
    if (!oxygenSlider) {
        plat::logWarning(describe() + ": oxygen bar: " + kNotAssigned);
        return;
    }
    oxygenSlider->gameObject().setActive(shown);
}

// ---- effects ----

void PlayerCanvas::SetEffect(EffectType kind, bool on) {
    // Stops at the first record of the kind, so a second record of the same type would not be
    // switched. A kind without a record, or one whose panels were not built, changes nothing.
    for (effect& e : allEffects) {
        if (e.type != kind) continue;
        if (e.panel) e.panel->setActive(on);
        if (e.detailedPanel) e.detailedPanel->setActive(on);
        return;
    }
}

// Gives each effect record a small panel and a detailed one, both hidden until SetEffect shows
// them. The two are handled separately, so a failure of one still leaves the other usable.
void PlayerCanvas::BuildEffectPanels() {
    if (!effectsParent || !effectsDetailedParent) {
        plat::logWarning(describe() + ": effect panel parents: " + kNotAssigned);
        return;
    }
    // Only the detailed parent is emptied first; children already under effectsParent stay beside
    // the new panels.
    for (plat::GameObject* child : effectsDetailedParent->children())
        engine().destroy(child);
    plat::Engine& e = engine();
    // Taken by reference, because SetEffect later looks for the panels in these same records.
    for (effect& record : allEffects) {
        // An empty prefab name gives null and shares the warning path below with a failed
        // instantiation. The quaternion is written w first, so (1, 0, 0, 0) means no rotation.
        plat::GameObject* panel =
            effectPanel_pref.empty()
                ? nullptr
                : e.instantiate(effectPanel_pref, effectsParent->transform().position(),
                                glm::quat(1, 0, 0, 0), effectsParent.get());
        record.panel = panel;
        if (panel) {
            // The icon image must sit on the prefab's first child; without it the panel is kept
            // but its icon stays as authored.
            plat::GameObject* iconObject = panel->child(0);
            if (auto* icon = iconObject ? iconObject->getComponent<plat::ui::Image>() : nullptr) {
                icon->sprite = record.effectImage;
                icon->color = record.color;
            } else {
                plat::logWarning(describe() + ": effect panel icon: " + kNotAssigned);
            }
            panel->setActive(false);
        } else {
            plat::logWarning(describe() + ": effectPanel_pref: " + kNotAssigned);
        }
        plat::GameObject* detail =
            effectDetail_pref.empty()
                ? nullptr
                : e.instantiate(effectDetail_pref, effectsDetailedParent->transform().position(),
                                glm::quat(1, 0, 0, 0), effectsDetailedParent.get());
        record.detailedPanel = detail;
        if (detail) {
            // The box is filled while the record is at hand; SetEffect afterwards only switches
            // the panel on and off.
            if (auto* box = detail->getComponent<EffectBox>()) {
                box->UpdateContent(record);
            } else {
                plat::logWarning(describe() + ": effect detail box: " + kNotAssigned);
            }
            detail->setActive(false);
        } else {
            plat::logWarning(describe() + ": effectDetail_pref: " + kNotAssigned);
        }
    }
}

// ---- guns and crosshair ----

void PlayerCanvas::SetGunsHud(bool on) {
    // The default crosshair and the gun HUD exclude each other. The event follows the switch, so
    // its listeners find both already in their new state.
    setShown(defaultCrosshair, !on);
    setShown(gunsHUD, on);
    OnGunUi(on);
}

void PlayerCanvas::SetCrosshairActive(bool active) {
    if (crossHair) crossHair->gameObject().setActive(active);
}

// Jumps straight to the firing size and the start rotation; later calls of processCrosshairSize
// ease from there to the current targets.
void PlayerCanvas::CrossHairShoot() {
    if (!crossHair) return;
    crossHair->sizeDelta = shootCrosshairSize;
    crossHair->transform().setLocalEulerAngles(startRotation);
}

void PlayerCanvas::processCrosshairSize() {
    if (!crossHair) return;
    glm::vec2& size = crossHair->sizeDelta;
    // Closes 2% of the gap per call, not per second: from 100 toward 50 it gives 99, then 98.02.
    // The caller therefore sets the pace, as update does not call this. Only x is tested, so y
    // stops moving once x has reached the target.
    if (size.x != crosshairTargetSize) size += (glm::vec2(crosshairTargetSize) - size) * 0.02f;
    // A normalised linear blend toward the target turn about z, along the shorter way.
    plat::Transform& t = crossHair->transform();
    glm::quat from = t.localRotation();
    glm::quat to = plat::euler::toQuat(glm::vec3(0.0f, 0.0f, crosshairTargetRotation));
    // A quaternion and its negation are the same turn; a negative dot product means the blend
    // would take the long way round, so the target's sign is flipped.
    if (glm::dot(from, to) < 0.0f) to = -to;
    t.setLocalRotation(glm::normalize(from + (to - from) * 0.1f));
}

// Sets only the flag and the targets; the crosshair itself moves in processCrosshairSize.
void PlayerCanvas::Aim() {
    aiming = true;
    crosshairTargetSize = aimedSize;
    crosshairTargetRotation = aimedRotation;
}

void PlayerCanvas::Unaim() {
    aiming = false;
    crosshairTargetSize = regularSize;
    // Only the turn about z is a target, as processCrosshairSize builds its goal with x and y at
    // 0.
    crosshairTargetRotation = startRotation.z;
}

void PlayerCanvas::SetAmmo(int rounds) {
    if (ammoText) ammoText->text = std::to_string(rounds);
}

void PlayerCanvas::SetScopeActive(bool active) {
    // Switches only on a real change, so repeating the same state does nothing.
    if (sniperScope && sniperScope->activeSelf() != active) sniperScope->setActive(active);
}

void PlayerCanvas::SetScopeImage(const std::string& sprite) {
    if (scopeImage) scopeImage->sprite = sprite;
}

// ---- feedback ----

void PlayerCanvas::showHitMarker() {
    if (!hitMarker) {
        plat::logWarning(describe() + ": hitMarker: " + kNotAssigned);
        return;
    }
    // Rewound first, so a second hit during the animation starts it over.
    hitMarker->rewind("HitmarkerHit");
    hitMarker->play("HitmarkerHit");
}

void PlayerCanvas::updateInteractDisplay(const std::string& text) {
    if (!interactableText) return;
    interactableText->setEnabled(true);
    interactableText->text = text;
}

void PlayerCanvas::hideInteractDisplay() {
    if (!interactableText) return;
    // The text is cleared as well as hidden, so no old prompt is left in the widget.
    interactableText->text.clear();
    interactableText->setEnabled(false);
}

// ---- blood overlay ----

void PlayerCanvas::TakeDamageScreen() {
    // Jumps to full opacity without easing; UpdateBloodOverlay then fades it toward
    // targetBloodAlpha from the next update.
    bloodColor.a = 1.0f;
    if (bloodOverlay) bloodOverlay->color = bloodColor;
}

void PlayerCanvas::UpdateBloodOverlay(float deltaTime) {
    if (!bloodOverlay) return;
    // The current alpha is read from the image, not from bloodColor, so the fade continues from
    // what is on screen.
    float alpha = bloodOverlay->color.a;
    // Close enough counts as arrived: the fade stops up to 0.06 away from its target.
    if (std::abs(alpha - targetBloodAlpha) <= 0.06f) return;
    // The step scales with frame time: at 1/60 s it covers 0.5% of the gap, taking alpha 1 to
    // 0.995 when the target is 0. The clamp keeps a frame longer than about 3.3 s from
    // overshooting.
    bloodColor.a = alpha + (targetBloodAlpha - alpha) * std::clamp(deltaTime * 0.3f, 0.0f, 1.0f);
    bloodOverlay->color = bloodColor;
}

// ---- death and screens ----

void PlayerCanvas::UpdateDeathCamPos(const glm::vec3& p) {
    if (!deathCam) {
        plat::logWarning(describe() + ": deathCam: " + kNotAssigned);
        return;
    }
    // Placed to the side and above: a death at (10, 0, 5) puts the camera at (14, 6, 5). It must
    // move before lookAt, whose direction depends on its position.
    deathCam->transform().setPosition(p + glm::vec3(4.0f, 6.0f, 0.0f));
    deathCam->transform().lookAt(p);
}

void PlayerCanvas::ShowDeathScreen() {
    setShown(deathCam, true);
    bool offline = singlePlayer(engine());
    // The offline flag shows one screen and hides the other: revive in single-player, the start
    // screen online.
    setShown(reviveScreen, offline);
    setShown(startScreen, !offline);
}

// Undoes ShowDeathScreen for both of its branches, so the caller need not know which screen was
// up.
void PlayerCanvas::hideStartScreen() {
    setShown(startScreen, false);
    setShown(reviveScreen, false);
    setShown(deathCam, false);
}

void PlayerCanvas::SetUnderwaterEffect(bool on) {
    // If no reference was authored, the component is looked for on this object and kept for later
    // calls.
    if (!underwater) underwater = getComponent<UnderwaterEffect>();
    if (!underwater) {
        plat::logError("Couldn't set underwater effect");
        return;
    }
    underwater->SetEffect(on);
}

void PlayerCanvas::SetCreativeMode() {
    // Single-player: the world's creative option; online: the room's, read when the map loaded.
    const ServerSaveData* data = currentServerData();
    // The conditional binds more loosely than the &&, so single-player without world data is
    // simply not creative.
    bool creative =
        singlePlayer(engine()) ? data && data->creativeMode : ServerManager::creative.get();
    setShown(creativeModeScreens, creative);
}

void PlayerCanvas::SetMinimap(bool on) {
    // A permanent minimap ignores both on and off, so a request to hide it has no effect.
    if (permanentMinimap()) return;
    if (MinimapScript* map = minimap.get()) map->SetMinimap(on);
}

// ---- interface ray test ----

std::vector<plat::ui::RaycastResult> PlayerCanvas::GetEventSystemRaycastResults() {
    return plat::ui::EventSystem::current().raycastAll(plat::ui::Input::current().mousePosition());
}

bool PlayerCanvas::IsPointerOverUIElement(const std::vector<plat::ui::RaycastResult>& hits,
                                          plat::GameObject*& element) {
    // Cleared first, so the caller never sees an old element when the result is false.
    element = nullptr;
    int uiLayer = plat::Device::current()->subsystem<plat::AssetCatalogue>().layers().indexOf("UI");
    // A negative index means there is no layer of that name, so no hit can match.
    if (uiLayer < 0) return false;
    for (const plat::ui::RaycastResult& hit : hits) {
        plat::GameObject* object = hit.gameObject.get();
        // The first hit on the UI layer wins, in the order the ray test returned them; hits whose
        // object is gone or lies on another layer are passed over.
        if (object && object->layer() == uiLayer) {
            element = object;
            return true;
        }
    }
    return false;
}

// ---- lifecycle ----

void PlayerCanvas::awake() {
    setShown(creativeModeScreens, false);
    // The flag is static to the device, not to this canvas, so a value left by an earlier canvas
    // must be cleared here.
    uiModeActive = false;
    // Published before SetGunsHud raises its event, so a listener can already reach this canvas.
    instance = plat::Ref<PlayerCanvas>(this);
    SetGunsHud(false);
    if (startScreen) {
        startScreen->setActive(true);
    } else {
        plat::logWarning(describe() + ": startScreen: " + kNotAssigned);
    }
    SetUnderwaterEffect(false);
    crosshairTargetSize = regularSize;
    if (bloodOverlay) {
        // The authored red, green and blue are kept and only the alpha is cleared;
        // TakeDamageScreen later raises that alpha alone.
        bloodColor = bloodOverlay->color;
        bloodColor.a = 0.0f;
        bloodOverlay->color = bloodColor;
    } else {
        plat::logWarning(describe() + ": bloodOverlay: " + kNotAssigned);
    }
    BuildEffectPanels();
    // The minimap hid itself when it was made, before this.
    if (!minimap) minimap = engine().findObjectOfType<MinimapScript>();
    // Calls the minimap directly, because this class's own SetMinimap returns early in a world
    // with a permanent one.
    if (permanentMinimap() && minimap) minimap->SetMinimap(true);
    // Read once here; this class does not follow later changes of the setting.
    setShown(fpsCounter, GameSettings::displayFps.get());
}

void PlayerCanvas::start() {
    if (serverNameText) {
        auto* client = engine().device().findSubsystem<plat::net::Client>();
        const plat::net::Room* room = client ? client->room() : nullptr;
        // Without a client or a joined room the name stays empty, and only the padding and the
        // suffix are shown.
        std::string name = room ? plat::ui::plainText(room->name, kRoomNameShown) : std::string();
        serverNameText->text = "  " + name + " 服务器";
    }
    if (mapNameText) mapNameText->text = " ";
    hideInteractDisplay();
    setShown(reviveScreen, false);
    if (itemDrag) {
        itemDrag->gameObject().setActive(false);
        // Kept for UpdateItemDrag, which skips the pop animation when there is no animator.
        itemDragAnimator =
            plat::Ref<plat::media::Animator>(itemDrag->getComponent<plat::media::Animator>());
    }
    SetScopeActive(false);
    SetCreativeMode();
    // Creates an empty list; from here on AddActiveScreen and RemoveActiveScreen take effect.
    activeScreens.emplace();
}

void PlayerCanvas::update() {
    UpdateBloodOverlay(plat::Time::deltaTime());
    UpdateItemDrag(plat::Time::deltaTime());
}

// ---- item drag onto the hotbar ----

void PlayerCanvas::ItemSlotPressed(const ItemInstancePtr& item) {
    InventoryManager* inventory = InventoryManager::instance->get();
    // A press counts only while the inventory is open and the slot holds an item, so pressedItem
    // is not null whenever itemPressing is set.
    if (!inventory || !inventory->inventoryActive || !item) return;
    itemHoldTime = 0.0f;
    itemPressing = true;
    pressedItem = item;
    // The first reference point for the movement test in UpdateItemDrag.
    lastPointerPosition = plat::ui::Input::current().mousePosition();
}

// Runs as a small state machine: idle, pressing and dragging. A press becomes a drag after
// itemDragWait of holding, or falls back to idle on release or a sudden move; a drag lasts until
// the button is released.
void PlayerCanvas::UpdateItemDrag(float deltaTime) {
    const plat::ui::Input& input = plat::ui::Input::current();
    const glm::vec2 pointer = input.mousePosition();
    const bool released = input.getMouseButtonUp(0);
    if (itemDragging) {
        if (itemDrag) itemDrag->setPosition(pointer);
        if (!released) return;
        // Cleared before the early return below, so a release over nothing ends the drag too.
        itemDragging = false;
        // Hidden before the ray test, so that the icon under the pointer is not the element found.
        if (itemDrag) itemDrag->gameObject().setActive(false);
        plat::GameObject* hit = nullptr;
        if (!IsPointerOverUIElement(GetEventSystemRaycastResults(), hit) || !hit) return;
        // The slot component must be on the hit object itself, since parents are not searched
        // here.
        HotbarScript* slot = hit->getComponent<HotbarScript>();
        InventoryManager* inventory = InventoryManager::instance->get();
        // Only an item the inventory still holds goes onto the hotbar.
        if (slot && inventory && inventory->indexOf(pressedItem.get()) >= 0)
            slot->UpdateItem(pressedItem);
        return;
    }
    if (!itemPressing) return;
    // The distance is per frame, as lastPointerPosition is renewed below: a slide of 10 each frame
    // keeps the press alive, while a jump of 20 cancels it.
    if (released || glm::distance(pointer, lastPointerPosition) > 15.0f) {
        itemPressing = false;
        itemHoldTime = 0.0f;
        return;
    }
    itemHoldTime += deltaTime;
    lastPointerPosition = pointer;
    // With a wait of 0.5 s and frames of 0.2 s, the drag starts on the third frame, at 0.6.
    if (itemHoldTime < itemDragWait) return;
    itemPressing = false;
    // Position and sprite are set before the icon is shown, so it does not appear at its old place
    // with its old picture. Without an icon object the drag still runs, only unseen.
    if (itemDrag) {
        itemDrag->setPosition(pointer);
        if (auto* image = itemDrag->getComponent<plat::ui::Image>(); image && pressedItem->item)
            image->sprite = pressedItem->item->icon;
        itemDrag->gameObject().setActive(true);
    }
    if (plat::media::Animator* animator = itemDragAnimator.get()) animator->playState("ItemPop");
    // From the next update the dragging branch above takes over and waits for the release.
    itemDragging = true;
}

PLAT_COMPONENT(PlayerCanvas) {
    using P = PlayerCanvas;
    // Authored references and tuning values are registered here; running state such as
    // itemDragging and itemHoldTime is not. The strings are the registered names, so renaming a
    // member need not change them.
    type.field("itemDragWait", &P::itemDragWait)
        .field("itemDrag", &P::itemDrag)
        .field("healthSlider", &P::healthSlider)
        .field("hungerSlider", &P::hungerSlider)
        .field("thirstSlider", &P::thirstSlider)
        .field("infectionSlider", &P::infectionSlider)
        .field("oxygenSlider", &P::oxygenSlider)
        .field("armorSlider", &P::armorSlider)
        .field("healthPercentage", &P::healthPercentage)
        .field("hungerPercentage", &P::hungerPercentage)
        .field("thirstPercentage", &P::thirstPercentage)
        .field("infectionPercentage", &P::infectionPercentage)
        .field("oxygenPercentage", &P::oxygenPercentage)
        .field("armorPercentage", &P::armorPercentage)
        .field("hitMarker", &P::hitMarker)
        .field("fpsCounter", &P::fpsCounter)
        .field("startScreen", &P::startScreen)
        .field("reviveScreen", &P::reviveScreen)
        .field("deathCam", &P::deathCam)
        .field("serverNameText", &P::serverNameText)
        .field("mapNameText", &P::mapNameText)
        .field("interactableText", &P::interactableText)
        .field("defaultCrosshair", &P::defaultCrosshair)
        .field("gunsHUD", &P::gunsHUD)
        .field("scopeImage", &P::scopeImage)
        .field("sniperScope", &P::sniperScope)
        .field("ammoText", &P::ammoText)
        .field("crossHair", &P::crossHair)
        .field("startRotation", &P::startRotation)
        .field("aimedRotation", &P::aimedRotation)
        .field("regularSize", &P::regularSize)
        .field("aimedSize", &P::aimedSize)
        .field("shootCrosshairSize", &P::shootCrosshairSize)
        .field("bloodOverlay", &P::bloodOverlay)
        .field("effectsParent", &P::effectsParent)
        .field("effectPanel_pref", &P::effectPanel_pref)
        .field("effectsDetailedParent", &P::effectsDetailedParent)
        .field("effectDetail_pref", &P::effectDetail_pref)
        .field("allEffects", &P::allEffects)
        .field("minimap", &P::minimap)
        .field("underwater", &P::underwater)
        .field("creativeModeScreens", &P::creativeModeScreens)
        .operation("hideStartScreen", &P::hideStartScreen)
        .operation("Aim", &P::Aim)
        .operation("Unaim", &P::Unaim);
}
