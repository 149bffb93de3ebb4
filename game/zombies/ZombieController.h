#pragma once
// A zombie's own logic: health, damage, death, target, navigation, the melee ray, its sounds
// and the driver of its state machine. Every zombie is a room object made by the host and
// copied to every client. The host decides everything: only its copy keeps a target, moves
// the navigation agent (removed from the other copies, which the object sync places) and
// runs the states. Every copy applies each hit (sent to all, buffered, so late joiners replay
// them), shows the hit animation and hears the walk loop.
//
// Limits: a zombie dies once; later hits still lower health on a copy but raise no second
// death. A client may only offer itself as a zombie's target. The walk-loop and identity
// calls are obeyed from the room's master only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/items/IDamageable.h"
#include "game/zombies/ZombieType.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/media/animator.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/text_mesh_3d.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/net/network_view.h"

class PlayerController;
class ZombieState;
class zombieNetworkManager;

// (index in zone, type)
using ZombieDeathHandler = plat::Event<uint8_t, uint8_t>;

class ZombieController : public plat::Component, public IDamageable {
  public:
    plat::Ref<ZombieState> currentState;  // host only; null until the default state is set
    plat::Ref<zombieNetworkManager> netManager;
    plat::Ref<plat::net::NetworkView> pv;
    plat::Ref<plat::nav::NavMeshAgent> _agent;  // removed on the other clients' copies
    plat::Ref<plat::media::Animator> _animator;
    plat::Ref<plat::media::AudioSource> audioPlayer;
    std::vector<std::string> _animBools;  // every bool parameter of the animator
    plat::Ref<plat::GameObject> target;   // the target player's body
    plat::Ref<PlayerController> plrTarget;
    bool _hasTarget = false;  // host only

    // Authored.
    float attackDistance = 1.6f;
    float aggroDistance = 30.0f;
    int attackDamage = 15;
    int infectionDeal = 5;
    float attackRange = 2.0f;
    float attackAnimDuration = 1.2f;
    float attackAnimDamagePoint = 0.5f;
    float destinationUpdateInterval = 1.0f;
    float potatoModeDestUpdInterval = 2.0f;
    plat::LayerMask _attackLayer;
    plat::Ref<plat::GameObject> _attackPoint;
    float takeDmgStuntTime = 1.0f;
    std::vector<plat::media::AudioClipPtr> attackSounds;
    plat::media::AudioClipPtr walkSound;
    ZombieType type = ZombieType::regular;
    bool resistsStun = false;
    float health = 100.0f;
    float speed = 3.5f;

    ZombieDeathHandler onDeath;
    float _distance = 0.0f;  // the states' last measurement to the target
    plat::Transform* t = nullptr;
    bool isMaster = false;  // this client was the host when the zombie was made
    plat::Ref<plat::media::TextMesh3D> stateDisplay;
    plat::Ref<ZombieState> defaultState, alertState, stunState, takeDamageState;
    bool alive = true;

    // The damageable operation: the hit for every copy, buffered.
    void takeDamage(uint8_t amount, bool stun) override;
    // Offers a player as target; a client passes it on to the host.
    void setTarget(PlayerController* player);
    // The same death as a lethal hit (loot and death effect included).
    void DieNoDrop();

    void setState(ZombieState* next);
    void checkTarget();
    void setAnimBool(const std::string& name);
    void setAnimBool(const std::string& name, const std::string& second);
    void setDestination(const glm::vec3& point);
    void checkForEnemy(glm::vec3 direction);
    void SetSound(char id, uint8_t on);
    void checkSpawn();
    void SendTargetById(int playerId);

    // Remote-call handlers.
    void takeDamageRpc(uint8_t amount, bool stun);
    void ReceiveTargetById(int32_t playerId);
    void SetSoundRpc(uint8_t id, uint8_t on);

    // The zombie's position and the target's, for the states.
    glm::vec3 position() const;
    glm::vec3 targetPosition() const;
    // Distance to the target, also stored in _distance.
    float measureDistance();

    void awake() override;
    void start() override;
    void update() override;

  private:
    void Die();
    std::optional<glm::vec3> requestedDestination_;
};
