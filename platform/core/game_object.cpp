/*
 * Keeps a node's place in the scene tree and its components, and tells the engine when a change
 * matters to it. Switching the active flag or the parent ends in refreshActive, which compares the
 * resulting state with the recorded one. Tree links are plain pointers, while the node owns its
 * components.
 */
#include "platform/core/game_object.h"

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace plat {

GameObject::GameObject(Engine& engine, uint64_t id, std::string name)
    : engine_(engine), id_(id), name_(std::move(name)), transform_(*this) {
    attachHandle(engine.handles());
}

GameObject::~GameObject() {
    // Components are normally released by the engine first; keep the table sound anyway.
    for (auto& c : components_)
        c->detachHandle();
    detachHandle();
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        logWarning("layer " + std::to_string(layer) + " out of range for " + name_);
        return;
    }
    layer_ = layer;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

// A child whose own flag is set stays inactive under an inactive parent. The new state is handed
// to the engine, not stored here.
void GameObject::refreshActive() {
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now != activeInHierarchy_) engine_.activationChanged(*this, now);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

// Strict: an object is not its own child, so setParent tests for itself separately.
bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->isChildOf(this))) {
        logWarning("cannot parent " + name_ + " under its own descendant");
        return;
    }
    // Read the world pose before the links change; afterwards it would follow from the new parent.
    glm::vec3 pos = transform_.position();
    glm::quat rot = transform_.rotation();
    glm::vec3 scale = transform_.lossyScale();
    engine_.detachFromParent(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        scene_ = parent->scene_;
    } else {
        engine_.roots_.push_back(this);
    }
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        // Per axis, local scale is world scale over the parent's: 2 under a parent of 4 gives 0.5.
        // A zero parent axis keeps the world value, avoiding a division by zero.
        glm::vec3 parentScale = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        transform_.setLocalScale(glm::vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                           parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                           parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
    } else {
        transform_.changed();  // same local pose, new world pose
    }
    refreshActive();
}

// An empty path returns the object itself. Each level takes the first child of that name without
// backtracking, so with two children "A", "A/B" searches only the first.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_) {
            if (c->name_ == part && !c->finalized_) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

Component* GameObject::getComponent(std::string_view typeName) const {
    const Registry& registry = engine_.device().registry();
    for (auto& c : components_) {
        if (c->destroyPending()) continue;
        const Component& component = *c;  // typeid of a named object: nothing evaluated twice
        const ComponentType* type = registry.component(std::type_index(typeid(component)));
        if (type ? type->is(typeName) : c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

// The reference stays valid after the move, since only the pointer changes hands. A component
// joining an object pending destruction is marked too, so lookups skip it. The engine hears last,
// once owner, handle and list entry are set.
void GameObject::adoptComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    c.attachHandle(engine_.handles());
    if (destroyPending_) c.destroyPending_ = true;
    components_.push_back(std::move(component));
    engine_.onComponentAdded(c);
}

}  // namespace plat
