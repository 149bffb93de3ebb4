/*
 * Runs the held gun as a small state machine stepped once per frame: aim first, then the shot
 * timer, then the reload input. ShootInput picks the action by fire mode, FireShot spends the
 * round and clears canShoot, and UpdateFiring sets it again after fireInterval. The reload and
 * break-action routines share isReloading, which holds back shots, aim toggles and the reload
 * input. Equipping fills currentGun and the model references that the rest reads, and ResetGun
 * stops every routine. Copies that don't own the body enter through SetCurrentGunItem and
 * SyncSingleShot and replay effects only.
 */
#include "game/items/GunsManager.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/items/AimPoint.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/Recoil.h"
#include "game/player/AnimationManager.h"
#include "game/player/EnemyAlerter.h"
#include "game/player/MobileInput.h"
#include "game/player/PerspectiveManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/SensitivityHandler.h"
#include "game/world/GameplaySoundsManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/net/rpc.h"

namespace {

// Any non-finite value becomes 0, infinity included. The test is needed because std::clamp would
// hand a NaN straight back.
float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// A wait that authored timings may leave negative waits no time at all.
plat::WaitForSeconds waitSeconds(float seconds) {
    return plat::WaitForSeconds{std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f};
}

// Null is an ordinary result here, so callers test it before use.
PlayerCanvas* hud() {
    return PlayerCanvas::instance.get().get();
}

// The model's first descendant of that name, the model itself included.
plat::GameObject* findNamed(plat::GameObject* object, const std::string& name) {
    // Depth first, so a match inside an earlier child wins over a later sibling. A null model
    // yields null, which lets callers pass a missing model straight in.
    if (!object) return nullptr;
    if (object->name() == name) return object;
    for (plat::GameObject* child : object->children()) {
        if (plat::GameObject* found = findNamed(child, name)) return found;
    }
    return nullptr;
}

// How long one shot's muzzle flash shows: a gun firing faster than the flash lasts shows it
// for just under one interval.
float flashSeconds(float fireInterval) {
    // At 600 rounds a minute the interval is 0.1 and the flash lasts 0.05; at 1500 it is 0.04 and
    // the flash lasts 0.03. An interval under 0.01 gives a negative result, which waitSeconds
    // turns into no wait.
    return fireInterval < 0.05f ? fireInterval - 0.01f : 0.05f;
}

}  // namespace

// A gun's use is the guns component's shoot input.
void GunItem::use(ItemsManager* user) const {
    if (!user) return;
    if (GunsManager* guns = user->gunsManager.get()) guns->ShootInput();
}

// ---- creation and start ----

bool GunsManager::isMine() const {
    // Without a network view this is false, so such a body runs none of the owner's paths.
    return pv && pv->isMine();
}

void GunsManager::awake() {
    // The view must be fetched before isMine is asked. The items component is taken on every copy
    // because SetCurrentGunItem finds the shown model through it.
    pv = getComponent<plat::net::NetworkView>();
    items = getComponent<ItemsManager>();
    if (!isMine()) return;
    animManager = getComponent<AnimationManager>();
    alerter = getComponent<EnemyAlerter>();
    recoil = getComponent<Recoil>();
    // An authored perspective takes precedence over the one on the body.
    if (!perspective) perspective = getComponent<PerspectiveManager>();
    if (PerspectiveManager* view = perspective.get()) {
        view->OnPerspSwitch.subscribe(this, &GunsManager::OnPerspectiveSwitched);
    }
}

void GunsManager::start() {
    if (isMine()) startRoutine(ShowGunsHudRoutine());
}

plat::Routine GunsManager::ShowGunsHudRoutine() {
    // The HUD may start after the body: show the gun HUD once both have run their start.
    co_await plat::EndOfFrame{};
    co_await plat::EndOfFrame{};
    // An equip that found no canvas skipped its own HUD call, so it is made up for here.
    if (currentGun) {
        if (PlayerCanvas* canvas = hud()) canvas->SetGunsHud(true);
    }
}

// ---- arming and putting away ----

void GunsManager::onItemEquip(ItemInstancePtr item, plat::GameObject* model) {
    if (auto gun = std::dynamic_pointer_cast<GunInstance>(item)) {
        // SetupGun comes first: the scope image and the ammo display below read the fields it
        // fills.
        SetupGun(gun, model);
        PlayerCanvas* canvas = hud();
        if (canvas && currentGunItem && currentGunItem->isSniper)
            canvas->SetScopeImage(currentGunItem->scopeImage);
        if (canvas) canvas->SetGunsHud(true);
        ShowAmmo();
        return;
    }
    ResetGun();
    // Without a current gun UpdateAim returns before it reaches its own scope handling, so the
    // scope has to be taken down here.
    ToggleScope(false);
    if (PlayerCanvas* canvas = hud()) canvas->SetGunsHud(false);
}

void GunsManager::OnItemDequip() {
    ResetGun();
    // This also shows the item parent again, which an active scope keeps hidden.
    ToggleScope(false);
    if (PlayerCanvas* canvas = hud()) canvas->SetGunsHud(false);
}

void GunsManager::SetupGun(std::shared_ptr<GunInstance> gun, plat::GameObject* model) {
    currentGun = gun;
    currentGunItem = std::dynamic_pointer_cast<const GunItem>(gun->item);
    const GunItem& definition = gun->gun();
    // Rounds per minute become seconds per round: 600 gives 0.1. The test keeps a zero rate out of
    // the division.
    if (definition.fireRate > 0) {
        fireInterval = 60.0f / static_cast<float>(definition.fireRate);
    } else {
        plat::logError("Gun " + definition.id + ": fireRate must be above 0");
    }
    // The new gun starts from the hip, with look sensitivity and crosshair restored from the last
    // gun's aim.
    if (isAiming) Unaim();
    needsBreakAction = false;
    if (plat::media::AudioSource* source = itemAudioSource.get())
        source->setClip(definition.shootSound);
    if (Recoil* kick = recoil.get()) {
        kick->setEnabled(true);
        kick->ResetRecoil();
    }
    // Zero restarts the aim cooldown as well as the transition, so with aimCooldown at 0.3 an aim
    // press is first taken once the gun has been armed for more than 0.3 seconds.
    aimTimer = 0.0f;
    // The offset belongs to the previous model's sights; kept, it would pull the new model towards
    // the wrong place.
    aimedLocalPosition = glm::vec3(0.0f);

    gunHolder = model;
    gunAnimator = model ? model->getComponent<plat::media::Animator>() : nullptr;
    auto* marker = model ? model->getComponentInChildren<AimPoint>(true) : nullptr;
    // A model without the marker leaves this null. ToggleAim then backs out at once, and shots use
    // the hip-fire ray.
    aimPoint = marker ? &marker->gameObject() : nullptr;
    muzzleFlash = findNamed(model, "Muzzle");
}

void GunsManager::ResetGun() {
    SensitivityHandler::ResetSensitivity();
    // Whatever else is running, nothing stays aimed once the gun is gone.
    if (isAiming) Unaim();
    gunAnimator = nullptr;
    currentGun.reset();
    autoFiring = false;
    // A stopped routine never reaches the line that clears this flag, and a flag left set would
    // block the next gun's shots and reloads.
    isReloading = false;
    if (Recoil* kick = recoil.get()) kick->setEnabled(false);
    if (plat::media::AudioSource* source = reloadAudioSource.get()) source->stop();
    stopAllRoutines();
}

void GunsManager::SetCurrentGunItem(std::shared_ptr<const GunItem> gun) {
    currentGunItem = std::move(gun);
    // A null gun leaves this copy with nothing to replay, so later SyncSingleShot calls are
    // dropped.
    if (!currentGunItem) return;
    if (plat::media::AudioSource* source = itemAudioSource.get())
        source->setClip(currentGunItem->shootSound);
    plat::GameObject* parent = items ? items->itemParent.get() : nullptr;
    // The last child is taken as the held model, so the model must already be under the item
    // parent when this is called.
    plat::GameObject* model =
        parent && !parent->children().empty() ? parent->children().back() : nullptr;
    // A missing model or a model without that child leaves the reference null, and shots then show
    // no flash.
    muzzleFlash = findNamed(model, "Muzzle");
    // This copy never fires; the interval only sets how long the replayed flash shows.
    if (currentGunItem->fireRate > 0)
        fireInterval = 60.0f / static_cast<float>(currentGunItem->fireRate);
}

// ---- every frame ----

void GunsManager::update() {
    if (!isMine()) return;
    // Runs even with no gun in hand, so that the field of view can ease back to its default after
    // the gun is put away.
    UpdateAim();
    if (!currentGun) return;
    if (PlayerCanvas* canvas = hud()) canvas->processCrosshairSize();
    // While this returns early the shot timer stands still, and a reload press stays set until the
    // gun is free again.
    if (isReloading || PlayerCanvas::uiMode()) return;
    UpdateFiring();
    if (MobileInput::reloadInput.get()) {
        TryReload();
        // The press is used up even when TryReload finds nothing to do, so it isn't tried again
        // every frame.
        MobileInput::reloadInput = false;
    }
}

// ---- firing ----

void GunsManager::ShootInput() {
    // canShoot is the fire-rate gate: a press inside the interval does nothing.
    if (!canShoot || isReloading || !currentGun) return;
    if (currentGun->ammo <= 0) {
        // The click comes back once per fire interval while the button is held.
        playOnce(itemAudioSource.get(), emptyMagShootAudio);
        canShoot = false;
        return;
    }
    switch (currentGun->gun().fireMode) {
        // Only the flag is raised here. UpdateFiring casts the shots, so holding the button and
        // the fire rate are handled in one place.
        case FireMode::auto_:
            autoFiring = true;
            break;
        case FireMode::semi:
            FireShot();
            MobileInput::primaryActionInput = false;  // one shot a press
            break;
        case FireMode::single:
            FireShot();
            // Remembered until the interval has run out, when UpdateFiring starts the break action
            // instead of arming the gun.
            needsBreakAction = true;
            break;
    }
}

void GunsManager::UpdateFiring() {
    if (canShoot) {
        if (isReloading || !autoFiring) return;
        // A burst ends with the button's release or the last round; the shoot input then
        // clicks on an empty gun.
        if (MobileInput::primaryActionInput.get() && currentGun->ammo > 0) {
            FireShot();
        } else {
            autoFiring = false;
        }
        return;
    }
    // Time counts only while the gun is unarmed. With an interval of 0.1 and frames of 0.03
    // seconds the timer passes it on the fourth frame at 0.12; the gun is armed there, the extra
    // 0.02 is dropped, and an automatic gun fires on the following frame.
    fireTimer += plat::Time::deltaTime();
    if (fireTimer < fireInterval) return;
    if (needsBreakAction && currentGun->gun().fireMode == FireMode::single) {
        // fireTimer stays past the interval: the frame after the break action arms the gun.
        if (isAiming) ToggleAim();
        needsBreakAction = false;
        // Started after the aim is dropped, because the routine raises isReloading and ToggleAim
        // does nothing while that is set.
        startRoutine(BreakActionRoutine());
        return;
    }
    canShoot = true;
    fireTimer = 0.0f;
}

// Callers must have checked that the gun is armed and holds a round; neither is tested again here.
void GunsManager::FireShot() {
    const GunItem& gun = currentGun->gun();
    ItemsManager* hands = items.get();
    if (gun.shotgunShot) {
        FirePellets(gun);
    } else if (hands) {
        plat::GameObject* camera = fpsCamera.get();
        // Aimed shots leave from the sight marker along the camera's forward. From the hip, or
        // with a reference missing, the hit check is called without an origin or direction.
        if (isAiming && aimPoint && camera) {
            hands->checkForEnemies(gun.damage, gun.range, false, aimPoint->transform().position(),
                                   camera->transform().forward());
        } else {
            hands->checkForEnemies(gun.damage, gun.range, false);
        }
    }
    PlayShotEffects(true);
    if (EnemyAlerter* alert = alerter.get()) alert->AlertEnemies(gun.loudness);
    if (Recoil* kick = recoil.get()) kick->AddRecoil(gun.recoil);
    currentGun->ammo -= 1;
    ShowAmmo();
    // Starts the wait that UpdateFiring times.
    canShoot = false;
    // The call carries no arguments: the rays, the damage and the round count were dealt with
    // above, and the receivers only replay effects.
    if (pv) pv->rpc("SyncSingleShot", plat::net::RpcTarget::Others, {});
}

void GunsManager::FirePellets(const GunItem& gun) {
    ItemsManager* hands = items.get();
    plat::GameObject* camera = fpsCamera.get();
    if (!hands || !camera) {
        plat::logError("variable not assigned!");
        return;
    }
    plat::Transform& view = camera->transform();
    glm::vec3 direction = view.forward();
    // Only the starting point changes with aiming; the spread is built around the camera's forward
    // in both cases.
    glm::vec3 origin = isAiming && aimPoint ? aimPoint->transform().position() : view.position();
    int pellets = gun.shellsCount;
    // Keeps the count out of the division below. FireShot still spends the round and plays its
    // effects.
    if (pellets <= 0) return;
    // The spread widens pellet by pellet: the first flies within 0.02 of the centre, the
    // last within 0.02 + 0.48 * (n - 1) / n.
    float step = 0.48f / static_cast<float>(pellets);
    // With 8 pellets the step is 0.06, so the bound runs 0.02, 0.08, 0.14 and so on up to 0.44 for
    // the last.
    float bound = 0.02f;
    for (int i = 0; i < pellets; ++i) {
        // Each axis is drawn from half the bound to either side, so the first pellet moves by at
        // most 0.01 along each.
        float r1 = plat::Random::Range(-bound / 2.0f, bound / 2.0f);
        float r2 = plat::Random::Range(-bound / 2.0f, bound / 2.0f);
        glm::vec3 offset = view.right() * r1 + view.up() * r2;
        float length = glm::length(offset);
        if (length > bound) offset *= bound / length;
        // The offset is perpendicular to the view, so a length of 0.1 tilts the ray by about 5.7
        // degrees. Every pellet carries the gun's full damage, so the most one shot can deal is
        // damage times shellsCount.
        hands->checkForEnemies(gun.damage, gun.range, true, origin, direction + offset);
        bound += step;
    }
}

void GunsManager::PlayShotEffects(bool owner) {
    // Reads currentGunItem rather than currentGun, since only the owner has the latter.
    if (!currentGunItem) return;
    if (owner) {
        if (PlayerCanvas* canvas = hud()) canvas->CrossHairShoot();
    }
    if (muzzleFlash) startRoutine(MuzzleFlashRoutine(muzzleFlash, flashSeconds(fireInterval)));
    if (plat::media::AudioSource* source = itemAudioSource.get()) source->play();
    if (plat::media::Animator* holder = gunParentAnim.get()) {
        switch (currentGunItem->fireMode) {
            case FireMode::auto_:
                holder->play("WeaponParentRifleShoot");
                break;
            case FireMode::semi:
                holder->play("WeaponParentShoot");
                break;
            case FireMode::single:
                break;
        }
    }
}

// The flash is passed in as its own reference and looked up again after the wait: by then the
// model may be gone, or muzzleFlash may point at another gun.
plat::Routine GunsManager::MuzzleFlashRoutine(plat::Ref<plat::GameObject> flash, float seconds) {
    if (plat::GameObject* shown = flash.get()) shown->setActive(true);
    co_await waitSeconds(seconds);
    if (plat::GameObject* shown = flash.get()) shown->setActive(false);
}

void GunsManager::SyncSingleShot() {
    if (!currentGunItem) {
        plat::logWarning("SyncSingleShot: no gun is shown on this copy; dropped");
        return;
    }
    PlayShotEffects(false);
}

plat::Routine GunsManager::BreakActionRoutine() {
    // Raised before the first wait, so no shot, aim toggle or reload input gets in during the
    // animation.
    isReloading = true;
    // Holds the definition for the length of the routine, even if currentGunItem changes during
    // the wait.
    std::shared_ptr<const GunItem> gun = currentGunItem;
    if (AnimationManager* anim = animManager.get()) anim->playAnimation("BreakAction");
    if (plat::media::Animator* model = gunAnimator.get()) model->play("BreakAction");
    if (gun) playOnce(reloadAudioSource.get(), gun->breakActionAudio);
    co_await waitSeconds(gun ? gun->singleShotBreakDuration : 0.0f);
    ShowAmmo();
    isReloading = false;
    if (AnimationManager* anim = animManager.get()) anim->setAnimation("Idle", "UpperBody");
}

// ---- reloading ----

void GunsManager::TryReload() {
    if (!currentGun) return;
    const GunItem& gun = currentGun->gun();
    if (currentGun->ammo == gun.maxAmmo) return;
    InventoryManager* inventory = InventoryManager::instance.get().get();
    if (!inventory) return;
    bool found = false;
    // Looks for one magazine of the right type that isn't empty before anything visible happens,
    // so a reload without rounds neither drops the aim nor plays an animation.
    for (const ItemInstancePtr& item : inventory->inventoryItems) {
        auto* mag = dynamic_cast<MagInstance*>(item.get());
        if (mag && mag->item && mag->mag().type == gun.magType && mag->ammo != 0) {
            found = true;
            break;
        }
    }
    if (!found) return;
    // The aim must be dropped first: once ReloadRoutine has raised isReloading, ToggleAim returns
    // without acting.
    if (isAiming) ToggleAim();
    startRoutine(ReloadRoutine());
}

plat::Routine GunsManager::ReloadRoutine() {
    // Holding the instance keeps the definition reference valid across the wait and sends the
    // rounds to the gun the reload began with.
    std::shared_ptr<GunInstance> gun = currentGun;
    if (!gun) co_return;
    const GunItem& definition = gun->gun();
    isReloading = true;
    float speed = 1.0f;
    if (definition.sharesReloadAnim) {
        // Stretches a shared animation to this gun's duration: a default of 2 seconds with a
        // reloadDuration of 4 gives speed 0.5. A zero duration gives infinity or NaN, and the
        // speed stays 1.
        float f = definition.reloadDurationDefault / definition.reloadDuration;
        if (std::isfinite(f) && f > 0.0f) {
            speed = f;
        } else {
            plat::logWarning("Gun " + definition.id + ": reloadDuration must be above 0");
        }
    }
    if (AnimationManager* anim = animManager.get()) {
        anim->setFloat(reloadSpeedParam, speed);
        anim->setAnimation("Reloading", "UpperBody");
    }
    if (plat::media::AudioSource* source = reloadAudioSource.get()) {
        // The sound is scaled by the same factor as the animation, so the two stay in step.
        source->setPitch(speed);
        playOnce(source, definition.reloadSound);
    }
    co_await waitSeconds(definition.reloadDuration);
    // Putting the gun away stops this routine here, before any round moves.
    if (InventoryManager* inventory = InventoryManager::instance.get().get()) {
        // Magazines are drained in inventory order. A gun at 5 of 30 with magazines of 10 and 20
        // takes 10, then 15, and leaves 5 in the second. Emptied magazines stay in the list.
        for (const ItemInstancePtr& item : inventory->inventoryItems) {
            if (gun->ammo >= definition.maxAmmo) break;
            auto* mag = dynamic_cast<MagInstance*>(item.get());
            if (!mag || !mag->item || mag->mag().type != definition.magType || mag->ammo <= 0)
                continue;
            // A gun already above its capacity takes nothing and gives nothing back.
            int take = std::max(0, std::min(mag->ammo, definition.maxAmmo - gun->ammo));
            mag->ammo -= take;
            gun->ammo += take;
        }
    }
    ShowAmmo();
    isReloading = false;
    if (AnimationManager* anim = animManager.get()) anim->setAnimation("Idle", "UpperBody");
}

// ---- aiming ----

void GunsManager::ToggleAim() {
    if (!currentGun || isReloading) return;
    // If the gun is already aimed, both branches end in Unaim; they differ only in switching the
    // perspective before a new aim.
    if (PerspectiveManager::perspective.get() == 3) {
        if (isAiming) {
            Unaim();
            return;
        }
        if (PerspectiveManager* view = perspective.get()) view->switchPerspective();
    } else if (isAiming) {
        Unaim();
        return;
    }
    // Set only after the perspective switch: OnPerspectiveSwitched drops an active aim, so a
    // switch event raised during that call would cancel the one being started.
    isAiming = true;
    if (!aimPoint) {
        Unaim();
        return;
    }
    // Sensitivity shrinks with the field of view: a default of 2 and an aimFov of 35 give 2 * 35 /
    // 70 = 1.
    SensitivityHandler::sensitivity = SensitivityHandler::defaultSensitivity.get() *
                                      static_cast<float>(currentGun->gun().aimFov) / 70.0f;
    setAimProgress(0.0f);
    if (AnimationManager* anim = animManager.get()) anim->setAnimation("Aiming", "UpperBody");
    if (PlayerCanvas* canvas = hud()) canvas->SetCrosshairActive(false);
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get())
        playOnce(itemAudioSource.get(), sounds->aimSound);
}

void GunsManager::Unaim() {
    isAiming = false;
    SensitivityHandler::ResetSensitivity();
    // The parameter starts from fully aimed, and UpdateAim then runs it down to 0 as the gun
    // returns to the hip.
    setAimProgress(1.0f);
    if (AnimationManager* anim = animManager.get()) anim->setAnimation("Standing", "UpperBody");
    if (PlayerCanvas* canvas = hud()) canvas->SetCrosshairActive(true);
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get())
        playOnce(itemAudioSource.get(), sounds->aimSound);
}

void GunsManager::OnPerspectiveSwitched(int) {
    if (isAiming) ToggleAim();
}

// The item parent is hidden while the scope shows, so the gun model doesn't stand in the picture.
void GunsManager::ToggleScope(bool on) {
    if (PlayerCanvas* canvas = hud()) canvas->SetScopeActive(on);
    if (plat::GameObject* parent = items ? items->itemParent.get() : nullptr)
        parent->setActive(!on);
}

void GunsManager::UpdateAim() {
    float dt = plat::Time::deltaTime();
    if (plat::media::Camera* camera = fpsCameraCam.get()) {
        // Losing the gun also selects the default, whatever isAiming says.
        float target =
            static_cast<float>(isAiming && currentGun ? currentGun->gun().aimFov : defaultFov);
        float fov = camera->fieldOfView();
        // Each frame covers a share of the remaining gap: from 70 towards 40 with a dt of 0.02 the
        // step is 20 percent, giving 64. Such steps only approach the target, so the last 2
        // degrees are snapped.
        if (std::abs(fov - target) > 2.0f) {
            camera->setFieldOfView(fov + (target - fov) * clamp01(dt * 10.0f));
        } else {
            camera->setFieldOfView(target);
        }
    }
    if (!currentGun) return;
    const GunItem& gun = currentGun->gun();
    plat::GameObject* holder = gunHolder.get();
    // How far the transition has run; a zero duration snaps at once.
    float progress = aimTransitionDuration > 0.0f ? aimTimer / aimTransitionDuration : 1.0f;

    if (isAiming) {
        plat::GameObject* point = aimPoint.get();
        plat::GameObject* target = aimTarget.get();
        plat::GameObject* camera = fpsCamera.get();
        if (holder && point && target && camera) {
            glm::vec3 gap = target->transform().position() - point->transform().position();
            // The squared gap stands for a distance of 0.00001; closer than that the sight is on
            // target and the holder is left alone.
            if (glm::dot(gap, gap) >= 1e-10f) {
                float p = std::clamp(std::isfinite(progress) ? progress : 1.0f, 0.01f, 1.0f);
                setAimProgress(p);
                plat::Transform& h = holder->transform();
                plat::Transform& view = camera->transform();
                // The camera's up is passed as the look direction and its forward as the up
                // vector, so the holder's z axis ends along the camera's up and its y axis along
                // the line of sight. The direction has to be of unit length.
                glm::quat look = glm::quatLookAtLH(glm::normalize(view.up()), view.forward());
                h.setRotation(glm::slerp(h.rotation(), look, p));
                // Measured again because turning the holder has just moved the aim point.
                gap = target->transform().position() - point->transform().position();
                if (p > 0.9f) {
                    h.setPosition(h.position() + gap);
                    // Kept as the starting point for the way back to the hip.
                    aimedLocalPosition = h.localPosition();
                    setAimProgress(1.0f);
                    if (gun.isSniper) ToggleScope(true);
                } else if (p > 0.4f) {
                    // Up to 0.4 the gun only turns; after that it also moves. At p = 0.6 it is
                    // placed 0.2 of the way from its starting point to the aligned position.
                    glm::vec3 aligned = h.position() + gap;
                    glm::vec3 from = h.transformPoint(aimedLocalPosition);
                    h.setPosition(from + (p - 0.4f) * (aligned - from));
                }
            }
        }
    } else {
        if (holder) {
            plat::Transform& h = holder->transform();
            glm::vec3 local = h.localPosition();
            // A holder already at its local origin has finished its return and is skipped.
            if (glm::dot(local, local) >= 1e-10f) {
                // Runs from 1 down to 0 as the transition passes, the reverse of aiming.
                float a = 1.0f - clamp01(progress);
                setAimProgress(a);
                h.setLocalRotation(glm::slerp(h.localRotation(), glm::quat(1, 0, 0, 0), a));
                // The exact comparison holds because clamp01 returns exactly 1 once the transition
                // time is used up.
                if (a == 0.0f) {
                    h.setLocalRotation(glm::quat(1, 0, 0, 0));
                    h.setLocalPosition(glm::vec3(0.0f));
                    aimedLocalPosition = glm::vec3(0.0f);
                } else if (a < 0.9f) {
                    // The added 0.1 makes the scale meet 1 at a = 0.9, so the gun leaves its aimed
                    // place without a jump; at a = 0.5 it stands at 0.6 of the offset.
                    h.setLocalPosition(aimedLocalPosition * (a + 0.1f));
                }
            }
        }
        if (gun.isSniper) ToggleScope(false);
    }

    // Aim presses are taken only while the gun is armed; an early press waits.
    if (!canShoot) return;
    if (aimTimer > aimCooldown) {
        if (MobileInput::aimInput.get()) {
            ToggleAim();
            // Restarts the clock, which serves both the new transition and the cooldown before the
            // next press.
            aimTimer = 0.0f;
            MobileInput::aimInput = false;
        }
    } else {
        // The clock stops at the first value above aimCooldown, so aimTransitionDuration must not
        // be longer than the cooldown or the transition won't complete. The defaults, 0.25 and
        // 0.3, fit.
        aimTimer += dt;
    }
}

// ---- helpers ----

void GunsManager::ShowAmmo() {
    if (!currentGun) return;
    if (PlayerCanvas* canvas = hud()) canvas->SetAmmo(currentGun->ammo);
}

void GunsManager::playOnce(plat::media::AudioSource* source,
                           const plat::media::AudioClipPtr& clip) {
    // A clip that was never authored simply stays silent.
    if (source && clip) source->playOneShot(clip);
}

void GunsManager::setAimProgress(float value) {
    if (AnimationManager* anim = animManager.get()) anim->setFloat("AimProgress", value);
}

PLAT_COMPONENT(GunsManager) {
    type.field("fpsCamera", &GunsManager::fpsCamera)
        .field("fpsCameraCam", &GunsManager::fpsCameraCam)
        .field("gunParentAnim", &GunsManager::gunParentAnim)
        .field("reloadAudioSource", &GunsManager::reloadAudioSource)
        .field("itemAudioSource", &GunsManager::itemAudioSource)
        .field("emptyMagShootAudio", &GunsManager::emptyMagShootAudio)
        .field("perspective", &GunsManager::perspective)
        .field("aimTransitionDuration", &GunsManager::aimTransitionDuration)
        .field("defaultFov", &GunsManager::defaultFov)
        .field("aimCooldown", &GunsManager::aimCooldown)
        .field("aimTarget", &GunsManager::aimTarget)
        .field("reloadSpeedParam", &GunsManager::reloadSpeedParam);
    // The name must match the string that FireShot passes to rpc.
    plat::net::rpcHandlers(type).on("SyncSingleShot", &GunsManager::SyncSingleShot,
                                    plat::net::RpcRule::owner());
}
