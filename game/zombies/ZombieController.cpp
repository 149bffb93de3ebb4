/*
 * The host runs the zombie: start puts it on the navigation mesh and enters the default state, and
 * each update hands control to the current state. Other clients drop their agent and run no
 * states; hits and sounds reach them as remote calls. States call checkTarget before trusting
 * _hasTarget, then measure the distance, steer through setDestination and move on through
 * setState. Damage enters at takeDamage and is applied in takeDamageRpc, which ends in Die or a
 * reaction.
 */
#include "game/zombies/ZombieController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/common/PlayerInstancesManager.h"
#include "game/player/PlayerController.h"
#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieState.h"
#include "game/zombies/zombieNetworkManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"
#include "platform/net/rpc.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace {

constexpr char kWalkSound = 'w';

// Clamps where a plain cast would wrap: 300 becomes 255 instead of 44, and -5 becomes 0 instead of
// 251.
uint8_t asByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

// ---- creation and start ----

void ZombieController::awake() {
    if (plat::media::Animator* animator = _animator.get()) {
        for (const auto& p : animator->parameters()) {
            // The names are gathered once so that setAnimBool can switch off every bool without
            // knowing which was on.
            if (p.type == plat::media::AnimatorParameterType::Bool) _animBools.push_back(p.name);
        }
    }
    _agent = getComponent<plat::nav::NavMeshAgent>();
    if (plat::nav::NavMeshAgent* agent = _agent.get()) {
        agent->setSpeed(speed);
        // Half the reach, so the agent does not halt at the very edge of it: with attackDistance 2
        // it stops at 1.
        agent->setStoppingDistance(attackDistance * 0.5f);
    }
    t = &transform();
    pv = getComponent<plat::net::NetworkView>();
    netManager = getComponent<zombieNetworkManager>();
    // Never refreshed: when the host leaves, every other client leaves the room.
    isMaster = pv && pv->client().isMasterClient();
}

void ZombieController::start() {
    if (isMaster) {
        checkSpawn();
        setState(defaultState.get());
    } else if (plat::nav::NavMeshAgent* agent = _agent.get()) {
        // Copies are placed by the object sync only.
        engine().destroy(agent);
        _agent = nullptr;
    }
}

void ZombieController::update() {
    if (!isMaster) return;
    if (ZombieState* state = currentState.get()) {
        state->onUpdate();
    } else {
        plat::logError("zombie has no state error!");
        setState(defaultState.get());
    }
}

// A zombie that is off the navigation mesh is dropped onto the ground below it and tested again;
// if that does not help, or it has no agent, it dies. The ray starts 0.5 above the position, so it
// also finds ground level with the feet and reaches 49.5 below them.
void ZombieController::checkSpawn() {
    plat::nav::NavMeshAgent* agent = _agent.get();
    if (agent && agent->isOnNavMesh()) return;
    plat::phys::RaycastHit hit;
    glm::vec3 from = position() + glm::vec3(0.0f, 0.5f, 0.0f);
    if (plat::phys::World::current().raycast(from, {0.0f, -1.0f, 0.0f}, hit, 50.0f)) {
        transform().setPosition(hit.point);
    }
    if (!agent || !agent->isOnNavMesh()) Die();
}

// ---- states ----

void ZombieController::setState(ZombieState* next) {
    // On clients that do not own the zombie this does nothing, which lets takeDamageRpc ask for
    // state changes wherever it runs.
    if (!pv || !pv->isMine()) return;
    if (!next) {
        plat::logError(describe() + ": variable not assigned!");
        return;
    }
    // The old state cleans up while it is still current, and the new one is current before its
    // onEnter runs, so onEnter may itself call setState. There is no test for the same state:
    // passing the current one exits and re-enters it, which restarts a stun.
    if (ZombieState* old = currentState.get()) old->onExit();
    currentState = next;
    next->onEnter();
    if (plat::media::TextMesh3D* label = stateDisplay.get()) label->text = next->stateName;
}

void ZombieController::setAnimBool(const std::string& name) {
    plat::media::Animator* animator = _animator.get();
    if (!animator) return;
    for (const std::string& b : _animBools)
        animator->setBool(b, false);
    animator->setBool(name, true);
}

void ZombieController::setAnimBool(const std::string& name, const std::string& second) {
    // Has to come first, because it switches off all the bools, `second` among them.
    setAnimBool(name);
    if (plat::media::Animator* animator = _animator.get()) animator->setBool(second, true);
}

// ---- target and movement ----

void ZombieController::setTarget(PlayerController* player) {
    if (!player) return;
    // Repeating the held target changes nothing. States that give up clear _hasTarget but leave
    // target set, and that is enough for the same player to be taken again.
    if (_hasTarget && plrTarget.get() == player) return;
    if (!isMaster) {
        int id = -1;
        if (PlayerInstancesManager* players = PlayerInstancesManager::instance.get().get()) {
            id = players->GetIdByGo(&player->gameObject());
        }
        // The host accepts just the sender's own id here, so a client that passes another player
        // gets no target set.
        SendTargetById(id);
        return;
    }
    _hasTarget = true;
    target = &player->gameObject();
    plrTarget = player;
    // Only a zombie in its default state is alerted at once; in any other state it keeps going and
    // that state finds the target at its next check.
    if (currentState && currentState.get() == defaultState.get()) setState(alertState.get());
}

void ZombieController::SendTargetById(int playerId) {
    if (pv) {
        pv->rpc("ReceiveTargetById", plat::net::RpcTarget::Host, {plat::Value(int32_t(playerId))});
    }
}

void ZombieController::ReceiveTargetById(int32_t playerId) {
    if (!isMaster) return;
    PlayerInstancesManager* players = PlayerInstancesManager::instance.get().get();
    plat::GameObject* body = players ? players->GetGoById(playerId) : nullptr;
    if (!body) return;
    // A body without a PlayerController yields null, which setTarget ignores.
    setTarget(body->getComponent<PlayerController>());
}

// Two ways to lose a target: its object is gone, or the object is still there but its player is
// dead. The second also clears both references, so targetPosition stops following the body.
void ZombieController::checkTarget() {
    if (!target) {
        _hasTarget = false;
        return;
    }
    if (PlayerController* player = plrTarget.get(); player && !player->alive) {
        _hasTarget = false;
        target = nullptr;
        plrTarget = nullptr;
    }
}

glm::vec3 ZombieController::position() const {
    return transform().position();
}

glm::vec3 ZombieController::targetPosition() const {
    plat::GameObject* body = target.get();
    // Without a target this is the zombie's own position, so measureDistance gives 0, which would
    // pass as within reach. Callers therefore test _hasTarget first.
    return body ? body->transform().position() : position();
}

float ZombieController::measureDistance() {
    _distance = glm::distance(targetPosition(), position());
    return _distance;
}

void ZombieController::setDestination(const glm::vec3& point) {
    if (!isMaster) return;
    plat::nav::NavMeshAgent* agent = _agent.get();
    if (!agent) return;
    if (requestedDestination_) {
        glm::vec3 d = *requestedDestination_ - point;
        // Compares squared lengths, so the limit of 1e-10 means a move of less than 0.00001 units.
        // The first request has nothing stored and goes straight through.
        if (glm::dot(d, d) < 1e-10f) return;  // an unchanged target keeps its path
    }
    requestedDestination_ = point;
    agent->setDestination(point);
}

// ---- the melee ray ----

void ZombieController::checkForEnemy(glm::vec3 direction) {
    float length = glm::length(direction);
    // The negated form also catches a NaN length, and the division below needs a length above
    // zero.
    if (!(length >= 1e-5f)) return;  // no direction: the ray goes nowhere
    direction /= length;
    plat::GameObject* origin = _attackPoint.get();
    glm::vec3 from = origin ? origin->transform().position() : position();
    plat::phys::RaycastHit hit;
    if (!plat::phys::World::current().raycast(from, direction, hit, attackRange,
                                              _attackLayer.bits)) {
        return;
    }
    plat::GameObject* struck = hit.gameObject();
    // Tag and controller are looked up on the root, so a ray that strikes a child part of a player
    // still counts.
    plat::GameObject* root = struck ? struck->root() : nullptr;
    if (!root || root->tag() != "Player") return;
    auto* player = root->getComponent<PlayerController>();
    if (!player || !player->alive) return;
    player->GetInfected(asByte(infectionDeal));
    player->takeDamage(asByte(attackDamage), false);
}

// ---- damage and death ----

void ZombieController::takeDamage(uint8_t amount, bool stun) {
    if (pv) {
        // Sends the hit rather than the resulting health, and takeDamageRpc subtracts it on each
        // client. Without a network view the hit is applied locally.
        pv->rpc("takeDamageRpc", plat::net::RpcTarget::AllBuffered,
                {plat::Value::byte(amount), plat::Value(stun)});
    } else {
        takeDamageRpc(amount, stun);
    }
}

void ZombieController::takeDamageRpc(uint8_t amount, bool stun) {
    health -= static_cast<float>(amount);
    if (ParticleManager* particles = ParticleManager::instance.get().get())
        particles->SplatBlood(transform());
    if (health <= 0.0f) {
        // A zombie dies once: a later hit (two players' pellets in one volley) drops nothing
        // more and removes nothing twice.
        if (alive) Die();
        return;
    }
    // A stun takes precedence. Otherwise takeDamageState is entered only while there is no target,
    // so a zombie already busy with a player just plays the flinch below.
    if (stun && !resistsStun) {
        setState(stunState.get());
    } else if (takeDamageState && !_hasTarget) {
        setState(takeDamageState.get());
    }
    if (plat::media::Animator* animator = _animator.get()) animator->play("HeadTakeDamage");
}

void ZombieController::DieNoDrop() {
    if (alive) Die();
}

void ZombieController::Die() {
    // Set before onDeath, so a hit or DieNoDrop that arrives during it finds the zombie already
    // dead.
    alive = false;
    uint8_t index = 0;
    if (zombieNetworkManager* identity = netManager.get()) {
        index = static_cast<uint8_t>(identity->indexInZone);
    }
    onDeath(index, static_cast<uint8_t>(type));
}

// ---- sounds ----

void ZombieController::SetSound(char id, uint8_t on) {
    if (pv) {
        // Leaves out the caller, so the states start or stop their own audio source beside this
        // call.
        pv->rpc("SetSoundRpc", plat::net::RpcTarget::Others,
                {plat::Value::byte(static_cast<uint8_t>(id)), plat::Value::byte(on)});
    }
}

void ZombieController::SetSoundRpc(uint8_t id, uint8_t on) {
    plat::media::AudioSource* audio = audioPlayer.get();
    if (!audio) return;
    // Off stops whatever is playing, whatever the id; on with an id other than the walk sound is
    // ignored.
    if (on == 0) {
        audio->stop();
    } else if (id == static_cast<uint8_t>(kWalkSound)) {
        audio->setClip(walkSound);
        audio->play();
    }
}

// ---- registration ----

PLAT_COMPONENT(ZombieController) {
    type.interface("IDamageable")
        .field("_animator", &ZombieController::_animator)
        .field("audioPlayer", &ZombieController::audioPlayer)
        .field("attackDistance", &ZombieController::attackDistance)
        .field("aggroDistance", &ZombieController::aggroDistance)
        .field("attackDamage", &ZombieController::attackDamage)
        .field("infectionDeal", &ZombieController::infectionDeal)
        .field("attackRange", &ZombieController::attackRange)
        .field("attackAnimDuration", &ZombieController::attackAnimDuration)
        .field("attackAnimDamagePoint", &ZombieController::attackAnimDamagePoint)
        .field("destinationUpdateInterval", &ZombieController::destinationUpdateInterval)
        .field("potatoModeDestUpdInterval", &ZombieController::potatoModeDestUpdInterval)
        .field("_attackLayer", &ZombieController::_attackLayer)
        .field("_attackPoint", &ZombieController::_attackPoint)
        .field("takeDmgStuntTime", &ZombieController::takeDmgStuntTime)
        .field("attackSounds", &ZombieController::attackSounds)
        .field("walkSound", &ZombieController::walkSound)
        .field("type", &ZombieController::type)
        .field("resistsStun", &ZombieController::resistsStun)
        .field("health", &ZombieController::health)
        .field("speed", &ZombieController::speed)
        .field("stateDisplay", &ZombieController::stateDisplay)
        .field("defaultState", &ZombieController::defaultState)
        .field("alertState", &ZombieController::alertState)
        .field("stunState", &ZombieController::stunState)
        .field("takeDamageState", &ZombieController::takeDamageState);
    // Hits come from any player by design; a client may offer only itself as the target.
    auto ownId = plat::net::RpcRule::custom<ZombieController>(
        [](ZombieController&, const plat::ValueArray& args, const plat::net::RpcInfo& info) {
            // A call without arguments gives a null id and is refused by the test below instead of
            // reading past the array.
            const int32_t* id = args.empty() ? nullptr : args[0].asInt();
            return id && *id == info.senderActor;
        });
    // Sound calls are accepted from the master alone, which fits the states that send them, since
    // only the host updates states.
    plat::net::rpcHandlers(type)
        .on("takeDamageRpc", &ZombieController::takeDamageRpc)
        .on("ReceiveTargetById", &ZombieController::ReceiveTargetById, ownId)
        .on("SetSoundRpc", &ZombieController::SetSoundRpc, plat::net::RpcRule::master());
}
