/*
 * Runs one player's body: vitals, damage, death, respawn, footsteps and what goes into the
 * profile. The owner's copy holds the real vitals and decides on death; remote copies are stripped
 * of their cameras and movement and follow through the handlers registered at the end. Damage
 * flows from takeDamage through takeDamageRpc into setHealth, which calls Die at zero. Die raises
 * OnDeath, whose handlers are subscribed in a fixed order during start, then resets the vitals,
 * moves the body and saves. The alive flag gates damage and infection throughout.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "game/common/PlayerInstancesManager.h"
#include "game/common/SpawnPoints.h"
#include "game/hosting/ServerManager.h"
#include "game/items/ClothingManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/RagdollClothingManager.h"
#include "game/player/EffectManager.h"
#include "game/player/OxygenHandler.h"
#include "game/player/PlayerManager.h"
#include "game/player/PoseManager.h"
#include "game/save/GameplayAdsManager.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/GameSettings.h"
#include "game/ui/PlayerNotifications.h"
#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieRagdoll.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/media/audio_listener.h"
#include "platform/media/camera.h"
#include "platform/net/client.h"
#include "platform/net/rpc.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/plain_text.h"

namespace {

const char* const kNotAssigned = "Variable/s not assigned in playerController!";

// The room's pvp option, held by the in-room controller for the stay: without it only the
// master's damage reaches a player.
bool pvpOn() {
    return ServerManager::pvp;
}

// A vital as the profile stores it: truncated toward zero.
int32_t truncated(float v) {
    if (std::isnan(v)) return 0;
    // The upper bound is the largest float below 2^31. The true int32 maximum would round up to
    // 2^31 as a float and overflow the cast.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0f, 2147483520.0f));
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool PlayerController::isMine() const {
    return pv && pv->isMine();
}

// ---- creation and start ----

void PlayerController::CheckAssigned(bool present) {
    if (present) return;
    plat::logError(kNotAssigned);
    // Never set back to true, so a single missing part makes start stop before it subscribes or
    // registers anything.
    componentsAssigned = false;
}

void PlayerController::CacheComponents() {
    pv = getComponent<plat::net::NetworkView>();
    // The camera and movement fields are replaced only when a child is found; otherwise an
    // authored reference stands.
    if (auto* camera = getComponentInChildren<plat::media::Camera>()) {
        fpsCamera = &camera->gameObject();
    }
    if (auto* movement = getComponentInChildren<FirstPersonController>()) {
        fpsControllerComponent = movement;
        fpsController = &movement->gameObject();
    }
    playerCanvas = engine().findObjectOfType<PlayerCanvas>();
    animManager = getComponent<AnimationManager>();
    clothingComp = plat::Ref<ClothingManager>(getComponent<ClothingManager>());
    if (!usernameText) usernameText = getComponentInChildren<plat::media::TextMesh3D>();

    // These six are required. The clothing is not checked here, so its user has to test it, as
    // SpawnRagdoll does.
    CheckAssigned(static_cast<bool>(pv));
    CheckAssigned(static_cast<bool>(fpsCamera));
    CheckAssigned(static_cast<bool>(fpsController));
    CheckAssigned(static_cast<bool>(usernameText));
    CheckAssigned(static_cast<bool>(playerCanvas));
    CheckAssigned(static_cast<bool>(animManager));

    // Authored per minute, used per second: a loss of 6 becomes 0.1 for each one-second step in
    // UpdateSurvival. The fields are changed in place, so this may run only once for a body.
    hungerLoss /= 60.0f;
    thirstLoss /= 60.0f;
}

void PlayerController::awake() {
    CacheComponents();
}

void PlayerController::BindDelegates() {
    // Only on the owner's copy with an inventory.
    if (!InventoryManager::instance->get()) return;
    if (PlayerCanvas* hud = playerCanvas.get())
        OnDeath.subscribe(hud, &PlayerCanvas::ShowDeathScreen);
    // The death screen and the closing of the inventory are subscribed before the player manager's
    // notice and the handlers of BindDeathHandlers.
    OnDeath.subscribe(this, &PlayerController::CloseInventoryOnDeath);
}

void PlayerController::CloseInventoryOnDeath() {
    if (InventoryManager* inventory = InventoryManager::instance->get())
        inventory->setInventoryActive(false);
}

void PlayerController::BindDeathHandlers() {
    // The rest of the fixed death order, after the body's own handlers: all effects off, stand
    // up, bone reset, put away and drop everything, input reset. The held items and the
    // touch-input reset subscribe their own handlers at their start, which comes after this.
    if (auto* effects = getComponent<EffectManager>())
        OnDeath.subscribe(effects, &EffectManager::ClearAllEffects);
    if (auto* poses = getComponent<PoseManager>())
        OnDeath.subscribe(poses, &PoseManager::HandleDeath);
    if (AnimationManager* anim = animManager.get()) {
        OnDeath.subscribe(anim, &AnimationManager::ResetBonePositions);
    }
}

void PlayerController::StripRemoteCopy() {
    plat::Engine& e = engine();
    // Within this class the cameras and the movement are used after this point only on the owner's
    // copy, so nothing here reaches for the destroyed parts.
    if (fpsCamera) e.destroy(fpsCamera.get());
    if (tpsCamera) e.destroy(tpsCamera.get());
    if (fpsController) e.destroy(fpsController.get());
    if (auto* oxygen = getComponent<OxygenHandler>()) e.destroy(oxygen);
    if (auto* effects = getComponent<EffectManager>()) e.destroy(effects);
    // The zombie alerter and emote player are removed here too once they are in the game.
    if (auto* listener = getComponentInChildren<plat::media::AudioListener>(true)) {
        e.destroy(&listener->gameObject());
    }
    ShowNickname();
    int layer = e.device().subsystem<plat::AssetCatalogue>().layers().indexOf("Default");
    // A missing layer gives a negative index, and layer 0 is used instead.
    gameObject().setLayer(layer >= 0 ? layer : 0);
}

void PlayerController::ShowNickname() {
    if (!usernameText || !pv) return;
    auto owner = pv->owner();
    // A view without an owner shows an empty label rather than the text authored in the scene.
    usernameText->text = owner ? plat::ui::plainText(owner->nickname) : std::string();
}

void PlayerController::start() {
    // The checks made in awake guarantee a network view, which the lines below use without testing
    // again.
    if (!componentsAssigned) {
        plat::logInfo("bad initialization");
        return;
    }
    bool mine = isMine();
    // Has to come before the registration with the player manager and before BindDeathHandlers,
    // since the order of subscribing sets the order at death.
    if (mine) BindDelegates();
    alive = true;
    if (mine) {
        // The owner has no use for a name label over its own body.
        if (usernameText) engine().destroy(&usernameText->gameObject());
        if (SaveLoadManager* saves = SaveLoadManager::instance->get()) {
            saves->onDataSave.subscribe(this, &PlayerController::savePlayerData);
        }
        if (FirstPersonController* movement = fpsControllerComponent.get()) {
            movement->OnBodyUnderwater.subscribe(this, &PlayerController::OnUnderwater);
        }
        // The player manager's kill notice (hiding the body) follows the body's own death
        // handlers, before the rest of the death order.
        PlayerManager::RegisterLocalPlayer(*this);
        BindDeathHandlers();
        // Read once: a draw distance changed later does not reach these cameras from here.
        float farClip = static_cast<float>(GameSettings::drawDistance.get());
        for (plat::GameObject* camera : {fpsCamera.get(), tpsCamera.get()}) {
            if (!camera) continue;
            if (auto* c = camera->getComponent<plat::media::Camera>()) c->farClipPlane = farClip;
        }
    } else {
        StripRemoteCopy();
    }
    // Owner and remote copies are both registered. Without the manager the body cannot be found by
    // others, so the client leaves the room.
    if (PlayerInstancesManager* players = PlayerInstancesManager::instance.get().get()) {
        players->AddPlayerInstance(pv.get(), &gameObject());
    } else {
        plat::logError("Couldn't add player to the instance manager");
        pv->client().leaveRoom();
    }
}

void PlayerController::onDestroy() {
    if (PlayerInstancesManager* players = PlayerInstancesManager::instance.get().get()) {
        players->RemovePlayerInstance(&gameObject());
    }
}

void PlayerController::update() {
    // Called on every copy, but a remote one returns at once and gets its state through
    // setWalkingState.
    SyncWalkingState();
    if (isMine()) UpdateSurvival();
}

// ---- damage and infection ----

void PlayerController::takeDamage(uint8_t amount, bool ignoreArmor) {
    // The calling copy applies the hit directly and the others receive it as a message. Whoever
    // calls, health changes only on the owner's copy; the rest just show blood.
    takeDamageRpc(std::min<uint8_t>(amount, 254), ignoreArmor);
    if (pv) {
        pv->rpc("takeDamageRpc", plat::net::RpcTarget::Others,
                {plat::Value::byte(amount), plat::Value(ignoreArmor)});
    }
}

void PlayerController::takeDamageRpc(uint8_t amount, bool ignoreArmor) {
    // Hits that arrive after death are dropped, so a dead body cannot die a second time through
    // damage.
    if (!alive) return;
    // Blood around the body on every copy. Laid before the owner's damage: a lethal hit moves
    // the body to its respawn point, and the blood belongs where it was hit.
    if (ParticleManager* particles = ParticleManager::instance.get().get())
        particles->SplatBlood(transform());
    if (isMine()) {
        int reduced = amount;
        if (!ignoreArmor) {
            // Each point of armour takes off half a percent. With armour 30, a hit of 10 gives
            // (100 - 15) x 10 x 0.01 = 8.5, and the cast makes it 8; armour 100 halves the damage.
            float factor =
                (100.0f - static_cast<float>(armor) * 0.5f) * static_cast<float>(amount) * 0.01f;
            // Armour of 200 or more would turn the factor negative: it cancels the damage.
            reduced = static_cast<int>(std::clamp(factor, 0.0f, 255.0f));
        }
        // A lethal hit runs the whole of Die inside this call, so the two effects below then play
        // on a body that has already been reset and moved.
        setHealth(health - reduced);
        if (playerCanvas) playerCanvas->TakeDamageScreen();
        if (animManager) animManager->playCameraEffect("TakeDamage");
    }
}

void PlayerController::GetInfected(uint8_t amount) {
    // Sent to all copies, the sender's included, and acted on by the owner's copy alone. The
    // registered rule accepts it from the master.
    if (pv) pv->rpc("GetInfectedRpc", plat::net::RpcTarget::All, {plat::Value::byte(amount)});
}

void PlayerController::GetInfectedRpc(uint8_t amount) {
    if (!isMine() || !alive) return;
    OnInfection();
    // Infection counts down like the other vitals: 100 is healthy and 0 is fully infected, so an
    // amount of 30 takes 100 to 70. OnInfection has been raised before the value changes.
    SetInfection(infection - static_cast<float>(amount));
}

// ---- vitals ----

void PlayerController::setHealth(int value) {
    // Out-of-range values are brought to 0-100 first, so overkill ends at exactly 0 and healing at
    // 100.
    health = std::clamp(value, 0, 100);
    if (playerCanvas) playerCanvas->updateHealth(health, 100);
    if (LowHealthSFX* sound = lowHealthSound.get()) sound->EnableEffect(health <= 30, health);
    // The blood overlay starts at 30 health and thickens as health falls: 30 gives 0.05, 20 gives
    // 0.525 and 10 gives 1.0. Below 10 the value goes past 1, up to 1.475 at 0.
    float target = health > 30 ? 0.0f : (static_cast<float>(health) * -4.75f + 147.5f) / 100.0f;
    if (playerCanvas) playerCanvas->targetBloodAlpha = target;
    if (health <= 0) {
        // This does not test whether the body is already dead: each call that ends at 0 runs the
        // full death, so callers such as takeDamageRpc check alive beforehand.
        Die();
    } else {
        // Any health above zero marks the body alive, which is why ResetForRespawn has to set the
        // flag back to false after restoring health.
        alive = true;
    }
}

// Brings the vital into 0-100 in place and switches its effect on exactly while it is empty, so a
// refill also takes the effect off.
void PlayerController::ClampStat(float& vital, EffectType kind) {
    bool empty = vital <= 0.0f;
    if (empty) {
        vital = 0.0f;
    } else if (vital > 100.0f) {
        vital = 100.0f;
    }
    if (playerCanvas) playerCanvas->SetEffect(kind, empty);
}

void PlayerController::SetHunger(float value) {
    // A NaN or infinite value is ignored and the old one stays, since NaN would pass through both
    // comparisons in ClampStat.
    if (!std::isfinite(value)) return;
    // Compares the new value with the old one, so it must come before the assignment. Going from
    // 15.05 to 14.95 warns once; the next step to 14.85 does not, and rising above 15 arms the
    // warning again.
    if (value <= 15.0f && hunger > 15.0f) {
        if (PlayerNotifications* notes = PlayerNotifications::instance.get().get()) {
            notes->AddNotification(starvingMessage);
        }
    }
    hunger = value;
    ClampStat(hunger, EffectType::hunger);
    // The HUD gets whole points: 0.4 shows as 0, although the effect starts only at a true 0.
    if (playerCanvas) playerCanvas->updateHunger(truncated(hunger), 100);
}

void PlayerController::SetThirst(float value) {
    if (!std::isfinite(value)) return;
    // The same crossing test as for hunger, made before the old value is overwritten.
    if (value <= 15.0f && thirst > 15.0f) {
        if (PlayerNotifications* notes = PlayerNotifications::instance.get().get()) {
            notes->AddNotification(dehydratedMessage);
        }
    }
    thirst = value;
    ClampStat(thirst, EffectType::thirst);
    if (playerCanvas) playerCanvas->updateThirst(truncated(thirst), 100);
}

void PlayerController::SetInfection(float value) {
    if (!std::isfinite(value)) return;
    infection = value;
    ClampStat(infection, EffectType::infection);
    if (playerCanvas) playerCanvas->updateInfection(truncated(infection), 100);
}

void PlayerController::SetArmor(int value) {
    // Stored as given, without a range; takeDamageRpc limits what a large value can do.
    armor = value;
    if (playerCanvas) playerCanvas->updateArmor(armor, 100);
}

void PlayerController::SetPosition(const glm::vec3& position) {
    if (!finite(position)) {
        plat::logWarning(describe() + ": a position that is not finite was refused");
        return;
    }
    auto* controller = getComponent<plat::phys::CharacterController>();
    // The body is placed while its character controller is off. Afterwards the controller is
    // switched on whatever its state was before.
    if (controller) controller->setEnabled(false);
    transform().setPosition(position);
    if (controller) controller->setEnabled(true);
}

void PlayerController::UpdateSurvival() {
    float dt = plat::Time::deltaTime();
    survivalTimer += dt;
    // One empty vital is enough, and several share the one timer, so they do not add up to faster
    // damage. The time gathered is kept when the vitals are refilled.
    if (hunger <= 0.0f || thirst <= 0.0f || infection <= 0.0f) {
        starvationTimer += dt;
        if (starvationTimer >= healthLossInterval) {
            // Goes through takeDamage rather than setHealth, so the other copies show the hit as
            // well; armour does not help.
            takeDamage(10, true);
            starvationTimer = 0.0f;
        }
    }
    if (survivalTimer >= 1.0f) {
        // Subtracting keeps the remainder: 1.03 leaves 0.03, so the steps average one a second.
        // After a frame of 3 seconds the missed steps are made up one per frame.
        survivalTimer -= 1.0f;
        SetHunger(hunger - hungerLoss);
        SetThirst(thirst - thirstLoss);
    }
}

// ---- death and spawn ----

void PlayerController::Die() {
    // Cleared before anything else, so damage or infection raised by a death handler is refused.
    alive = false;
    // In a single-player world: saved as the player died, and the revive snapshot taken.
    if (GameplayAdsManager* ads = GameplayAdsManager::instance->get()) ads->OnPlayerDeath();
    // A ragdoll that cannot be made leaves the death to go on without one.
    if (GameSettings::playerDeathType.get() == DeathEffectType::ragdoll) SpawnRagdoll();
    // The death camera needs the place of death, so this must come before ResetForRespawn moves
    // the body.
    if (playerCanvas) playerCanvas->UpdateDeathCamPos(transform().position());
    // The handlers run while the body still stands where it died; what they drop or read there
    // would otherwise be at the spawn point.
    OnDeath();
    ResetForRespawn();
    // The profile now holds the spawn point and full vitals: the next spawn starts there.
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) saves->savePlayerData();
    // Sent to the others only, as this copy has already gone through its own death.
    if (pv) pv->rpc("DieRpc", plat::net::RpcTarget::OthersBuffered, {});
}

void PlayerController::ResetForRespawn() {
    // Refills the vitals through their setters, so the HUD and the effects are reset with them.
    // Since health is 100, this call does not lead back into Die.
    setHealth(100);
    SetHunger(100.0f);
    SetThirst(100.0f);
    SetInfection(100.0f);
    // setHealth has just marked the body alive, yet it stays dead until SpawnRpc or a later
    // setHealth above zero.
    alive = false;
    SetPosition(SpawnPoints::GetSpawnPoint());
}

// The remote side of a death: it raises no OnDeath and leaves the vitals alone. The choice of a
// ragdoll comes from the settings of the device that shows it, so two players may see the same
// death differently.
void PlayerController::DieRpc() {
    // The copy is hidden whether or not a ragdoll could be made.
    if (GameSettings::playerDeathType.get() == DeathEffectType::ragdoll) SpawnRagdoll();
    gameObject().setActive(false);
    alive = false;
}

// Must run while the body is still in its place and dressed, since the pose and clothes are read
// from it here. With no particle manager or no ragdoll to hand out it returns false and changes
// nothing.
bool PlayerController::SpawnRagdoll() {
    ParticleManager* particles = ParticleManager::instance.get().get();
    ZombieRagdoll* ragdoll = particles ? particles->requestHumanRagdoll() : nullptr;
    if (!ragdoll) {
        plat::logWarning(describe() + ": no ragdoll for the dead body");
        return false;
    }
    ragdoll->transform().setPositionAndRotation(transform().position(), transform().rotation());
    // Dressed in what the body wore at the moment of death, before the clothes come off. The
    // cosmetics the body shows are copied on with the cosmetics on the body.
    ClothingManager* clothing = clothingComp.get();
    auto* dresser = ragdoll->getComponent<RagdollClothingManager>();
    if (clothing && dresser)
        dresser->UpdateGraphics(clothing->SerializeIDData(), clothing->rendererStartIndex);
    // Placed and dressed first, then shown, then set in motion, so it does not appear in an old
    // pose or old clothes.
    ragdoll->gameObject().setActive(true);
    ragdoll->EnableRagdoll();
    return true;
}

// Undoes DieRpc: shows the object and lets it take hits again. Vitals are not touched.
void PlayerController::SpawnRpc() {
    gameObject().setActive(true);
    alive = true;
}

// ---- walking state and footsteps ----

void PlayerController::SyncWalkingState() {
    if (!isMine()) return;
    FirstPersonController* movement = fpsControllerComponent.get();
    // Only a change is sent, not the state of every frame. setWalkingState updates the value
    // compared here, which stops the message from repeating.
    if (!movement || movement->walkingState == syncedWalkingState) return;
    auto state = static_cast<int32_t>(movement->walkingState);
    setWalkingState(state);
    pv->rpc("setWalkingState", plat::net::RpcTarget::Others, {plat::Value(state)});
}

void PlayerController::setWalkingState(int32_t state) {
    // The number may come from the network, so it is checked before it becomes an enum value; a
    // refused one leaves the animation, sound and synced state as they were.
    if (state < 0 || state > 2) {
        plat::logWarning(describe() + ": walking state " + std::to_string(state) + " ignored");
        return;
    }
    appliedWalkingState = static_cast<WalkingState>(state);
    AnimationManager* anim = animManager.get();
    switch (appliedWalkingState) {
        case WalkingState::running:
            if (anim) anim->setAnimation(sprintingAnim, lowerBodyLayer);
            SetFeetSound(runningSound);
            break;
        case WalkingState::walking:
            SetFeetSound(walkingSound);
            if (anim) anim->setAnimation(walkingAnim, lowerBodyLayer);
            break;
        case WalkingState::standing:
            if (anim) anim->setAnimation(standingAnim, lowerBodyLayer);
            // No clip means silence: the sound is stopped and its clip removed.
            SetFeetSound(nullptr);
            break;
    }
    // Recorded on the owner too, where SyncWalkingState reads it on the next frame.
    syncedWalkingState = appliedWalkingState;
}

void PlayerController::SetFeetSound(const plat::media::AudioClipPtr& clip) {
    plat::media::AudioSource* audio = feetAudio.get();
    if (!audio) return;
    // Swimming silences the feet but leaves the clip in place, so the same clip can be started
    // again afterwards.
    if (FirstPersonController::swimming.get()) {
        if (audio->isPlaying()) audio->stop();
        return;
    }
    if (!clip) {
        audio->setClip(nullptr);
        audio->stop();
    } else if (clip != audio->clip()) {
        audio->setClip(clip);
        audio->play();
    } else if (!audio->isPlaying()) {
        // The same clip stopped in the water starts again on land.
        audio->play();
    }
}

void PlayerController::OnUnderwater(bool /*underwater*/) {
    // The state is unchanged, so SyncWalkingState would do nothing. Applying it again makes
    // SetFeetSound look at the swimming flag, which stops or resumes the steps on this copy
    // without a message.
    setWalkingState(static_cast<int32_t>(appliedWalkingState));
}

// ---- saving ----

void PlayerController::SaveStats() {
    PlayerProfile& profile = *PlayerProfile::current;
    profile.health = health;
    // The profile holds whole points, so each save drops the fraction: 57.8 is stored as 57.
    profile.hunger = truncated(hunger);
    profile.thirst = truncated(thirst);
    profile.infection = truncated(infection);
}

void PlayerController::SaveTransform() {
    PlayerProfile& profile = *PlayerProfile::current;
    profile.position = transform().position();
    profile.rotation = transform().eulerAngles();
}

// Runs on the save event and at the end of Die. It writes whatever the body holds at that moment,
// so Die calls it only after the reset and the move.
void PlayerController::savePlayerData() {
    SaveStats();
    SaveTransform();
}

// ---- registration ----

PLAT_COMPONENT(PlayerController) {
    type.field("pv", &PlayerController::pv)
        .field("usernameText", &PlayerController::usernameText)
        .field("fpsCamera", &PlayerController::fpsCamera)
        .field("tpsCamera", &PlayerController::tpsCamera)
        .field("fpsController", &PlayerController::fpsController)
        .field("fpsControllerComponent", &PlayerController::fpsControllerComponent)
        .field("feetAudio", &PlayerController::feetAudio)
        .field("walkingSound", &PlayerController::walkingSound)
        .field("runningSound", &PlayerController::runningSound)
        .field("lowHealthSound", &PlayerController::lowHealthSound)
        .field("hungerLoss", &PlayerController::hungerLoss)
        .field("thirstLoss", &PlayerController::thirstLoss)
        .field("healthLossInterval", &PlayerController::healthLossInterval)
        .field("walkingAnim", &PlayerController::walkingAnim)
        .field("standingAnim", &PlayerController::standingAnim)
        .field("sprintingAnim", &PlayerController::sprintingAnim)
        .field("lowerBodyLayer", &PlayerController::lowerBodyLayer)
        .field("starvingMessage", &PlayerController::starvingMessage)
        .field("dehydratedMessage", &PlayerController::dehydratedMessage);
    // The owner applies another player's damage only with pvp on; blood shows on every copy.
    auto damageSender = plat::net::RpcRule::custom<PlayerController>(
        [](PlayerController& self, const plat::ValueArray&, const plat::net::RpcInfo& info) {
            // Judged on the receiving copy. With pvp off, a hit sent by an ordinary player is
            // refused by the victim's own copy and costs no health. Damage the owner deals to
            // itself, such as starvation, is applied by a direct call and does not pass this rule.
            return !self.isMine() || info.senderIsMaster || pvpOn();
        });
    // Death, spawn and walking state are accepted from the body's owner and infection from the
    // master, matching who decides each of them.
    plat::net::rpcHandlers(type)
        .on("takeDamageRpc", &PlayerController::takeDamageRpc, damageSender)
        .on("GetInfectedRpc", &PlayerController::GetInfectedRpc, plat::net::RpcRule::master())
        .on("DieRpc", &PlayerController::DieRpc, plat::net::RpcRule::owner())
        .on("SpawnRpc", &PlayerController::SpawnRpc, plat::net::RpcRule::owner())
        .on("setWalkingState", &PlayerController::setWalkingState, plat::net::RpcRule::owner());
}
