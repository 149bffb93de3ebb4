#pragma once
// A node of the scene: name, tag, layer, active flag, parent and ordered children, a
// transform and components. Objects keep a stable id (the authored one for scene and
// prefab objects, so that networked scene objects match on every device).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace plat {

class Engine;

class GameObject final : public Object {
  public:
    GameObject(Engine& engine, uint64_t id, std::string name);
    ~GameObject() override;

    Engine& engine() const { return engine_; }
    uint64_t id() const { return id_; }
    int sceneHandle() const { return scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    bool isStatic() const { return static_; }
    void setStatic(bool s) { static_ = s; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* child(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    // Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    GameObject* root();
    bool isChildOf(const GameObject* ancestor) const;
    // A descendant by a "/"-separated path of names, e.g. "Canvas/Panel/Button".
    GameObject* findChild(std::string_view path) const;

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        adoptComponent(std::move(c));
        return raw;
    }
    void adoptComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_) {
            if (c->destroyPending()) continue;
            if (auto t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // By registered type name, a base type's name or an interface name (unregistered types
    // by their C++ name).
    Component* getComponent(std::string_view typeName) const;
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (c->destroyPending()) continue;
            if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Depth-first, self first; active objects only unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (GameObject* c : children_) {
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then up the parents.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }

    std::string describe() const { return name_; }

  private:
    friend class Engine;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_) {
            if (c->destroyPending()) continue;
            if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (GameObject* c : children_)
            c->collectInChildren<T>(out, includeInactive);
    }
    void refreshActive();

    Engine& engine_;
    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int scene_ = 0;
    bool static_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool finalized_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return gameObject_->getComponentInParent<T>();
}

}  // namespace plat
