#include "game/ui/PlayerCanvas.h"

#include <algorithm>
#include <cmath>

#include "game/ui/EffectBox.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/net/client.h"

plat::DeviceLocal<plat::Ref<PlayerCanvas>> PlayerCanvas::instance;
plat::DeviceLocal<bool> PlayerCanvas::uiModeActive{false};

namespace {
const char* const kNotAssigned = "variable not assigned!";
}  // namespace

// ---- open-screen registry ----

void PlayerCanvas::AddActiveScreen(const std::string& name) {
    if (!activeScreens) return;
    if (std::find(activeScreens->begin(), activeScreens->end(), name) == activeScreens->end()) {
        activeScreens->push_back(name);
    }
    uiModeActive = !activeScreens->empty();
}

void PlayerCanvas::RemoveActiveScreen(const std::string& name) {
    if (!activeScreens) return;
    std::erase(*activeScreens, name);
    uiModeActive = !activeScreens->empty();
}

// ---- bars ----

void PlayerCanvas::SetBar(int value, int max, plat::ui::Slider* slider, plat::ui::Text* text,
                          const char* name) {
    if (!slider || !text) {
        plat::logWarning(describe() + ": " + name + ": " + kNotAssigned);
        return;
    }
    // The range first, so the value is not clamped against the old maximum.
    slider->setMaxValue(static_cast<float>(max));
    slider->setValue(static_cast<float>(value));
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

// ---- effects ----

void PlayerCanvas::SetEffect(EffectType kind, bool on) {
    for (effect& e : allEffects) {
        if (e.type != kind) continue;
        if (e.panel) e.panel->setActive(on);
        if (e.detailedPanel) e.detailedPanel->setActive(on);
        return;
    }
}

void PlayerCanvas::BuildEffectPanels() {
    if (!effectsParent || !effectsDetailedParent) {
        plat::logWarning(describe() + ": effect panel parents: " + kNotAssigned);
        return;
    }
    for (plat::GameObject* child : effectsDetailedParent->children())
        engine().destroy(child);
    plat::Engine& e = engine();
    for (effect& record : allEffects) {
        plat::GameObject* panel =
            effectPanel_pref.empty()
                ? nullptr
                : e.instantiate(effectPanel_pref, effectsParent->transform().position(),
                                glm::quat(1, 0, 0, 0), effectsParent.get());
        record.panel = panel;
        if (panel) {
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

// ---- blood overlay ----

void PlayerCanvas::TakeDamageScreen() {
    bloodColor.a = 1.0f;
    if (bloodOverlay) bloodOverlay->color = bloodColor;
}

void PlayerCanvas::UpdateBloodOverlay(float deltaTime) {
    if (!bloodOverlay) return;
    float alpha = bloodOverlay->color.a;
    if (std::abs(alpha - targetBloodAlpha) <= 0.06f) return;
    bloodColor.a = alpha + (targetBloodAlpha - alpha) * std::clamp(deltaTime * 0.3f, 0.0f, 1.0f);
    bloodOverlay->color = bloodColor;
}

// ---- death and screens ----

void PlayerCanvas::UpdateDeathCamPos(const glm::vec3& p) {
    if (!deathCam) {
        plat::logWarning(describe() + ": deathCam: " + kNotAssigned);
        return;
    }
    deathCam->transform().setPosition(p + glm::vec3(4.0f, 6.0f, 0.0f));
    deathCam->transform().lookAt(p);
}

void PlayerCanvas::ShowDeathScreen() {
    if (deathCam) deathCam->setActive(true);
    // Single-player play is the multiplayer package's offline mode.
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    bool singlePlayer = client && client->offlineMode();
    if (reviveScreen) reviveScreen->setActive(singlePlayer);
    if (startScreen) startScreen->setActive(!singlePlayer);
}

void PlayerCanvas::hideStartScreen() {
    if (startScreen) startScreen->setActive(false);
    if (reviveScreen) reviveScreen->setActive(false);
    if (deathCam) deathCam->setActive(false);
}

void PlayerCanvas::SetUnderwaterEffect(bool /*on*/) {
    // The water's screen effect switches here (fog and overlay, taken from this object when
    // not authored; a failure logged as "Couldn't set underwater effect"), once the water's
    // effects are in the game.
}

// ---- lifecycle ----

void PlayerCanvas::awake() {
    uiModeActive = false;
    instance = plat::Ref<PlayerCanvas>(this);
    if (startScreen) {
        startScreen->setActive(true);
    } else {
        plat::logWarning(describe() + ": startScreen: " + kNotAssigned);
    }
    SetUnderwaterEffect(false);
    if (bloodOverlay) {
        bloodColor = bloodOverlay->color;
        bloodColor.a = 0.0f;
        bloodOverlay->color = bloodColor;
    } else {
        plat::logWarning(describe() + ": bloodOverlay: " + kNotAssigned);
    }
    BuildEffectPanels();
}

void PlayerCanvas::start() {
    if (reviveScreen) reviveScreen->setActive(false);
    activeScreens.emplace();
}

void PlayerCanvas::update() {
    UpdateBloodOverlay(plat::Time::deltaTime());
}

PLAT_COMPONENT(PlayerCanvas) {
    type.field("healthSlider", &PlayerCanvas::healthSlider)
        .field("hungerSlider", &PlayerCanvas::hungerSlider)
        .field("thirstSlider", &PlayerCanvas::thirstSlider)
        .field("infectionSlider", &PlayerCanvas::infectionSlider)
        .field("armorSlider", &PlayerCanvas::armorSlider)
        .field("healthPercentage", &PlayerCanvas::healthPercentage)
        .field("hungerPercentage", &PlayerCanvas::hungerPercentage)
        .field("thirstPercentage", &PlayerCanvas::thirstPercentage)
        .field("infectionPercentage", &PlayerCanvas::infectionPercentage)
        .field("armorPercentage", &PlayerCanvas::armorPercentage)
        .field("startScreen", &PlayerCanvas::startScreen)
        .field("reviveScreen", &PlayerCanvas::reviveScreen)
        .field("deathCam", &PlayerCanvas::deathCam)
        .field("bloodOverlay", &PlayerCanvas::bloodOverlay)
        .field("effectsParent", &PlayerCanvas::effectsParent)
        .field("effectPanel_pref", &PlayerCanvas::effectPanel_pref)
        .field("effectsDetailedParent", &PlayerCanvas::effectsDetailedParent)
        .field("effectDetail_pref", &PlayerCanvas::effectDetail_pref)
        .field("allEffects", &PlayerCanvas::allEffects)
        .operation("hideStartScreen", &PlayerCanvas::hideStartScreen);
}
