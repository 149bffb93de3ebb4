#pragma once
// The object world of one device: creation and destruction of objects and components, the
// lifecycle notifications, lookups, prefabs and scenes. The device's frame loop calls its
// phases in order.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace plat {

class Device;

// Builds an object tree under the given root (adds components and children; the engine wakes
// them once the whole tree exists).
using PrefabBuilder = std::function<void(GameObject& root)>;
// Builds a scene's root objects through the engine.
using SceneBuilder = std::function<void(Engine& engine)>;
// Reads what a builder needs (a scene or prefab file) before anything is replaced or made;
// false means it could not (the reason is logged) and the load or instantiation is refused.
using BuildPreparer = std::function<bool()>;

class Engine {
  public:
    static constexpr int kSurvivingScene = 0;  // objects marked to survive loads

    Engine(Device& device, TimeState& time);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Device& device() const { return device_; }
    HandleTable& handles() { return handles_; }
    RoutineScheduler& routines() { return routines_; }

    // Creates an empty object (active, at the origin), under a parent or as a scene root.
    // An authored id is kept (it must be unique among live objects; a clash gets a fresh id
    // and a warning); id 0 asks for a fresh one.
    GameObject* createObject(std::string name, GameObject* parent = nullptr, uint64_t id = 0);
    GameObject* findById(uint64_t id) const;

    // Destroy is deferred to the end of the frame; destroying twice is harmless.
    void destroy(GameObject* object);
    void destroy(Component* component);
    // At once (authoring tools, teardown).
    void destroyImmediate(GameObject* object);
    void destroyImmediate(Component* component);
    void dontDestroyOnLoad(GameObject* object);

    // Creation batches: components added inside wake together, in priority then declaration
    // order, when the outermost batch ends.
    void beginConstruction();
    void endConstruction();

    // Prefabs by name; instantiate returns the object with its creation notifications run.
    void registerPrefab(const std::string& name, PrefabBuilder builder, BuildPreparer prepare = {});
    bool hasPrefab(const std::string& name) const { return prefabs_.count(name) != 0; }
    // `setUp` is the caller's own step between building the tree and waking it (the network
    // sets ownership and view ids there). It belongs to this one call: an instantiation
    // made inside an awake has its own, or none.
    using InstantiateHook = std::function<void(GameObject& root)>;
    GameObject* instantiate(const std::string& prefab, const glm::vec3& position = glm::vec3(0),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                            GameObject* parent = nullptr, const InstantiateHook& setUp = {});
    // A copy of an existing object and its hierarchy (see object_copy.h for what is copied).
    GameObject* instantiate(const GameObject& original, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr,
                            const InstantiateHook& setUp = {});
    // An empty reference makes nothing (the caller reports the missing template).
    GameObject* instantiate(const PrefabRef& prefab, const glm::vec3& position = glm::vec3(0),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                            GameObject* parent = nullptr);
    GameObject* instantiate(const PrefabBuilder& builder, const std::string& name,
                            const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr, const InstantiateHook& setUp = {});

    // Scenes by name. loadScene inside a frame runs at the end of that frame; outside a
    // frame at once. The old scene's objects (but survivors) are destroyed before the new
    // scene's objects wake. A scene whose preparer fails is not loaded and the old one stays.
    // An asynchronous load prepares in its first frame (progress 0.9) and replaces the scene
    // in the next (done; failed() when the preparer refused). A later load, of either kind,
    // supersedes a pending one: the superseded operation is done and failed at once, so
    // nothing waits on it forever.
    void registerScene(const std::string& name, SceneBuilder builder, BuildPreparer prepare = {});
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    bool loadScene(const std::string& name);
    AsyncOperationPtr loadSceneAsync(const std::string& name);
    // Loads the active scene again (its survivors stay).
    bool reloadScene() { return loadScene(activeScene_); }
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneHandle() const { return activeSceneHandle_; }
    // Called after each completed scene load, in the order added (the network releases held
    // messages here). A hook added while the hooks run is first called at the next load; one
    // removed is not called again, even in that run. Removing an id twice does nothing.
    using SceneLoadedHook = std::function<void(const std::string& scene)>;
    using HookId = uint64_t;
    HookId addSceneLoadedHook(SceneLoadedHook hook);
    void removeSceneLoadedHook(HookId id);

    // Lookups over live objects in creation order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* find(std::string_view name) const;  // active objects; "a/b" walks from a root
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_) {
            if (!c || c->destroyPending()) continue;
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            if (auto t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_) {
            if (!c || c->destroyPending()) continue;
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            if (auto t = dynamic_cast<T*>(c)) out.push_back(t);
        }
        return out;
    }
    size_t objectCount() const { return objects_.size(); }

    // Frame phases, in the order the device calls them.
    void runStarts();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    void flushDestroys();
    void runPendingSceneLoad();
    void broadcastFocus(bool focused);
    bool inFrame() const { return inFrame_; }
    void setInFrame(bool f) { inFrame_ = f; }

    // Teardown: everything, survivors included.
    void destroyAll();

  private:
    friend class GameObject;
    friend class Component;

    void onComponentAdded(Component& c);
    void wake(Component& c);
    void deliverEnable(Component& c);
    void deliverDisable(Component& c);
    void activationChanged(GameObject& object, bool nowActive);
    void markDestroyed(GameObject& object);
    void finalizeTree(GameObject& object);
    void finalizeComponent(Component& c);
    void release(GameObject& object);
    void releaseComponent(GameObject& owner, Component& c);
    void detachFromParent(GameObject& object);
    bool prepareScene(const std::string& name);
    void supersedePendingLoad();
    bool performSceneLoad(const std::string& name);
    uint64_t freshId();

    Device& device_;
    TimeState& time_;
    HandleTable handles_;
    RoutineScheduler routines_;
    std::unordered_map<uint64_t, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // creation order; null where removed
    size_t removedComponents_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Component*> pendingWake_;
    int constructionDepth_ = 0;
    std::vector<Ref<Object>> destroyQueue_;
    struct PrefabSource {
        PrefabBuilder build;
        BuildPreparer prepare;
    };
    struct SceneSource {
        SceneBuilder build;
        BuildPreparer prepare;
    };
    std::map<std::string, PrefabSource> prefabs_;
    std::map<std::string, SceneSource> scenes_;
    std::string activeScene_;
    int activeSceneHandle_ = 1;
    int nextSceneHandle_ = 1;
    std::string pendingScene_;
    AsyncOperationPtr pendingSceneOp_;
    std::vector<std::pair<HookId, SceneLoadedHook>> sceneLoadedHooks_;
    HookId nextHookId_ = 1;
    uint64_t nextId_ = 1ull << 32;
    bool inFrame_ = false;

  public:
    // Runs for every instantiation of this engine, before the call's own set-up: a test's or
    // a tool's observer. Layers that build objects pass their set-up to the call instead.
    InstantiateHook beforeWake;
};

}  // namespace plat
