#pragma once
// The held gun, on every copy of the player body. The owner's copy arms the gun when it is
// equipped, turns the primary action into shots by fire mode and fire rate (a single-shot
// gun cycles its break action between shots), casts one hit ray per shot or one per pellet
// through the held-item hit check, counts the rounds in the gun, alerts zombies within the
// gun's loudness, kicks the view, reloads from magazines carried in the inventory, and aims
// down the sights with a narrower field of view, a lower look sensitivity and, for sniper
// rifles, the scope. The other copies only replay each shot's sound, muzzle flash and
// holder animation.
//
// Limits: shots are timed per frame, so a gun fires at most once per fire interval and the
// next shot comes in the first frame after the interval has run out. Only pellets stun.
// Putting the gun away stops a reload or break action before it moves any rounds. The
// rounds live in the gun's instance and travel with its item record.

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "game/items/Item.h"
#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/media/animator.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/net/network_view.h"

class AnimationManager;
class EnemyAlerter;
class ItemsManager;
class PerspectiveManager;
class Recoil;

class GunsManager : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::GameObject> fpsCamera;           // shot rays and the pellets' axes
    plat::Ref<plat::media::Camera> fpsCameraCam;     // its field of view narrows while aimed
    plat::Ref<plat::media::Animator> gunParentAnim;  // the holder's shot kick
    plat::Ref<plat::media::AudioSource> reloadAudioSource;
    plat::Ref<plat::media::AudioSource> itemAudioSource;  // shots, empty clicks, aiming
    plat::media::AudioClipPtr emptyMagShootAudio;
    plat::Ref<PerspectiveManager> perspective;  // the body's when unset
    float aimTransitionDuration = 0.25f;        // 0: aiming snaps at once
    int defaultFov = 70;
    float aimCooldown = 0.3f;
    plat::Ref<plat::GameObject> aimTarget;  // where the aim point goes while aimed
    std::string reloadSpeedParam = "ReloadSpeed";

    // The body's, taken at creation (the alerter, animation and recoil on the owner only).
    plat::Ref<plat::net::NetworkView> pv;
    plat::Ref<ItemsManager> items;
    plat::Ref<Recoil> recoil;
    plat::Ref<EnemyAlerter> alerter;
    plat::Ref<AnimationManager> animManager;

    float aimTimer = 0.0f;  // since the last aim toggle; also the aim transition's clock
    std::shared_ptr<GunInstance> currentGun;        // owner
    std::shared_ptr<const GunItem> currentGunItem;  // owner and the other copies
    plat::Ref<plat::GameObject> aimPoint;           // the model's AimPoint marker
    plat::Ref<plat::GameObject> gunHolder;          // the held model
    plat::Ref<plat::media::Animator> gunAnimator;   // the model's own, if any
    plat::Ref<plat::GameObject> muzzleFlash;        // the model's child "Muzzle"
    bool isAiming = false;
    bool autoFiring = false;
    bool canShoot = false;
    bool needsBreakAction = false;
    float fireTimer = 0.0f;
    float fireInterval = 1.0f;  // 60 / fireRate seconds
    bool isReloading = false;   // a reload or a break action
    glm::vec3 aimedLocalPosition{0.0f};

    // The gun's use: the primary action while a gun is held.
    void ShootInput();
    // The held-item events onEquip and onDequip.
    void onItemEquip(ItemInstancePtr item, plat::GameObject* model);
    void OnItemDequip();
    // Another client's copy remembers the gun it just showed, to replay its shots.
    void SetCurrentGunItem(std::shared_ptr<const GunItem> gun);
    void ToggleScope(bool on);
    void ToggleAim();
    void TryReload();
    // The perspective's switch event: leaving or entering first person drops the aim.
    void OnPerspectiveSwitched(int perspective);

    // Remote-call handler: the owner fired; replay the shot's effects.
    void SyncSingleShot();

    void awake() override;
    void start() override;
    void update() override;

  private:
    bool isMine() const;
    void SetupGun(std::shared_ptr<GunInstance> gun, plat::GameObject* model);
    void ResetGun();
    void Unaim();
    void UpdateAim();
    void UpdateFiring();
    void FireShot();
    void FirePellets(const GunItem& gun);
    void PlayShotEffects(bool owner);
    void ShowAmmo();
    void playOnce(plat::media::AudioSource* source, const plat::media::AudioClipPtr& clip);
    void setAimProgress(float value);

    plat::Routine ShowGunsHudRoutine();
    plat::Routine ReloadRoutine();
    plat::Routine BreakActionRoutine();
    plat::Routine MuzzleFlashRoutine(plat::Ref<plat::GameObject> flash, float seconds);
};
