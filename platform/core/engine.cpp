/*
 * Keeps the game objects of one device and takes their components through awake, enable, start,
 * the update calls, disable and destroy. A new component is entered in the update list and the
 * start list, and wakes at once or when the outermost construction batch closes. User callbacks
 * run through device_.guarded and may create, deactivate or destroy objects, so loops around them
 * work on copies or indexes and use Ref handles to notice what has gone. Destruction has two
 * stages: finalizing delivers the last callbacks while the objects still exist, and releasing then
 * unlinks and frees them. Scene loads and instantiation combine both halves, with the builder run
 * inside a construction batch.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/object_copy.h"

namespace plat {

Engine::Engine(Device& device, TimeState& time) : device_(device), time_(time), routines_(time) {}

Engine::~Engine() {
    // Done in the destructor body because the callbacks still need routines_, handles_ and the
    // object map, which are destroyed only after it.
    destroyAll();
}

uint64_t Engine::freshId() {
    // Authored ids may lie in the counter's range. If 4294967296, the starting value, is already
    // taken, the loop steps on, 4294967297 is returned and the counter is left at 4294967298.
    while (objects_.count(nextId_))
        ++nextId_;
    return nextId_++;
}

GameObject* Engine::createObject(std::string name, GameObject* parent, uint64_t id) {
    if (id == 0) {
        id = freshId();
    } else if (objects_.count(id)) {
        uint64_t fresh = freshId();
        logWarning("object id " + std::to_string(id) + " of " + name + " is taken; using " +
                   std::to_string(fresh));
        id = fresh;
    }
    auto owned = std::make_unique<GameObject>(*this, id, std::move(name));
    GameObject* o = owned.get();
    objects_.emplace(id, std::move(owned));
    if (parent) {
        o->parent_ = parent;
        // A child takes its state from the parent. Under an inactive parent its components do not
        // wake yet, and under a parent awaiting destruction it counts as marked too, so it goes
        // with that tree.
        o->scene_ = parent->scene_;
        o->activeInHierarchy_ = parent->activeInHierarchy_;
        if (parent->destroyPending_) o->destroyPending_ = true;
        parent->children_.push_back(o);
    } else {
        o->scene_ = activeSceneHandle_;
        roots_.push_back(o);
    }
    return o;
}

GameObject* Engine::findById(uint64_t id) const {
    auto it = objects_.find(id);
    // A finalized object stays in the map until it is released, but lookups already treat it as
    // gone.
    return (it == objects_.end() || it->second->finalized_) ? nullptr : it->second.get();
}

// ---- lifecycle delivery ----

void Engine::onComponentAdded(Component& c) {
    // The index lets releaseComponent clear the slot without a search. Anything that moves entries
    // in components_ must rewrite it, as flushDestroys does.
    c.engineIndex_ = components_.size();
    components_.push_back(&c);
    // Queued even if the component is inactive or not yet awake; runStarts keeps it waiting until
    // both awake and onEnable have been delivered.
    pendingStart_.emplace_back(&c);
    if (constructionDepth_ > 0) {
        pendingWake_.push_back(&c);
    } else if (c.gameObject().activeInHierarchy() && !c.destroyPending()) {
        wake(c);
    }
}

void Engine::wake(Component& c) {
    if (c.awoken_ || c.finalized_) return;
    // Set before the call, so that an awake which leads back here cannot run a second time.
    c.awoken_ = true;
    Ref<Component> alive(&c);
    device_.guarded(&c, "awake", [&] { c.awake(); });
    // awake may have destroyed its own component, in which case c must not be read again.
    if (!alive) return;
    // Checked after awake, which may have disabled the component or deactivated its object. If so,
    // onEnable is left for a later activation.
    if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.destroyPending()) deliverEnable(c);
}

void Engine::deliverEnable(Component& c) {
    if (c.enableDelivered_ || c.finalized_) return;
    // This flag pairs the two notifications: onEnable is not repeated without an onDisable
    // between, and onDisable is delivered only after an onEnable. Both methods switch it before
    // the callback, so a nested call finds the new state.
    c.enableDelivered_ = true;
    device_.guarded(&c, "onEnable", [&] { c.onEnable(); });
}

void Engine::deliverDisable(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    device_.guarded(&c, "onDisable", [&] { c.onDisable(); });
}

void Engine::beginConstruction() {
    ++constructionDepth_;
}

void Engine::endConstruction() {
    if (constructionDepth_ == 0) return;
    // Batches nest. A scene builder that instantiates a prefab goes from depth 1 to 2 and back to
    // 1, so the prefab's components stay asleep until the scene's own batch reaches 0.
    if (--constructionDepth_ > 0) return;
    std::vector<Component*> batch;
    // The depth is already 0 here, so components added by the awakes below wake directly, or
    // collect in the emptied list if they open a batch of their own.
    batch.swap(pendingWake_);
    std::vector<std::pair<int, Ref<Component>>> order;
    order.reserve(batch.size());
    for (Component* c : batch)
        order.emplace_back(c->creationPriority(), Ref<Component>(c));
    // Lower numbers wake first, and the stable sort keeps the order of addition among equals:
    // priorities 0, -5, 0 wake as second, first, third.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [priority, ref] : order) {
        Component* c = ref.get();
        // An earlier awake in this batch may have destroyed or deactivated this one. A component
        // skipped as inactive is woken by activationChanged when its object becomes active.
        if (c && c->gameObject().activeInHierarchy() && !c->destroyPending()) wake(*c);
    }
}

void Engine::activationChanged(GameObject& root, bool nowActive) {
    // Set the flags of the whole subtree first, then notify in pre-order.
    std::vector<Ref<GameObject>> changed;
    auto mark = [&](auto&& self, GameObject& o, bool parentActive) -> void {
        bool now = o.activeSelf_ && parentActive;
        // Children depend on this object only through its effective state, so if that does not
        // change the whole branch can be skipped. A child that is switched off itself stays
        // inactive when its parent is switched on, and nothing below it is notified.
        if (now == o.activeInHierarchy_) return;
        o.activeInHierarchy_ = now;
        changed.emplace_back(&o);
        for (GameObject* child : o.children_)
            self(self, *child, now);
    };
    mark(mark, root, root.parent_ ? root.parent_->activeInHierarchy_ : true);

    for (auto& ref : changed) {
        GameObject* o = ref.get();
        // A callback may have switched the object back in the meantime. That nested call sent its
        // own notifications, so this one must not add outdated ones.
        if (!o || o->activeInHierarchy_ != nowActive) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : o->components_)
            comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!c || c->finalized_) continue;
            if (nowActive) {
                if (c->destroyPending() || !o->activeInHierarchy_) continue;
                // First activation: wake runs awake and then onEnable. Later activations deliver
                // onEnable alone.
                if (!c->awoken_) {
                    wake(*c);
                } else if (c->enabled_) {
                    deliverEnable(*c);
                }
            } else {
                // Routines stop even for a disabled component, which gets no onDisable here
                // because its onEnable is not outstanding.
                routines_.stopAll(c);
                deliverDisable(*c);
            }
        }
    }
}

// ---- destruction ----

void Engine::markDestroyed(GameObject& o) {
    // Only sets flags and stops routines; callbacks come with finalizing. The whole subtree is
    // marked although only its top is queued, so a later destroy of a child returns early instead
    // of queuing it again.
    o.destroyPending_ = true;
    for (auto& c : o.components_) {
        c->destroyPending_ = true;
        routines_.stopAll(c.get());
    }
    for (GameObject* child : o.children_)
        markDestroyed(*child);
}

void Engine::destroy(GameObject* object) {
    if (!object || object->destroyPending_ || object->finalized_) return;
    markDestroyed(*object);
    destroyQueue_.emplace_back(object);
}

void Engine::destroy(Component* component) {
    if (!component || component->destroyPending_ || component->finalized_) return;
    component->destroyPending_ = true;
    routines_.stopAll(component);
    destroyQueue_.emplace_back(component);
}

void Engine::finalizeComponent(Component& c) {
    if (c.finalized_) return;
    c.destroyPending_ = true;
    routines_.stopAll(&c);
    // Must come before finalized_ is set, so that the component receives onDisable while it still
    // counts as alive. After that, wake and deliverEnable refuse it.
    deliverDisable(c);
    c.finalized_ = true;
    // A component that never woke gets no onDestroy, so each onDestroy has an awake before it.
    if (c.awoken_) device_.guarded(&c, "onDestroy", [&] { c.onDestroy(); });
    routines_.stopAll(&c);  // anything its onDisable or onDestroy started
}

void Engine::finalizeTree(GameObject& o) {
    if (o.finalized_) return;
    o.destroyPending_ = true;
    std::vector<Ref<Component>> comps;
    for (auto& c : o.components_)
        comps.emplace_back(c.get());
    for (auto& ref : comps) {
        if (Component* c = ref.get()) finalizeComponent(*c);
    }
    // Set after the object's own components have finished, so findById still returns the object
    // during their onDisable and onDestroy.
    o.finalized_ = true;
    // Copied only now, so children that those callbacks added are finalized as well. Parents
    // finish before their children.
    std::vector<Ref<GameObject>> kids(o.children_.begin(), o.children_.end());
    for (auto& ref : kids) {
        if (GameObject* k = ref.get()) finalizeTree(*k);
    }
}

void Engine::detachFromParent(GameObject& o) {
    if (o.parent_) {
        std::erase(o.parent_->children_, &o);
        o.parent_ = nullptr;
    } else {
        std::erase(roots_, &o);
    }
}

void Engine::releaseComponent(GameObject& owner, Component& c) {
    if (c.engineIndex_ < components_.size() && components_[c.engineIndex_] == &c) {
        // The slot is emptied, not erased: update loops run over this vector by index, and the
        // other components' engineIndex_ values must stay right.
        components_[c.engineIndex_] = nullptr;
        ++removedComponents_;
    }
    c.detachHandle();
    auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it != owner.components_.end()) owner.components_.erase(it);
}

void Engine::release(GameObject& o) {
    detachFromParent(o);
    // A copy, because each released child removes itself from o.children_ through
    // detachFromParent.
    auto kids = o.children_;
    for (GameObject* k : kids)
        release(*k);
    while (!o.components_.empty())
        releaseComponent(o, *o.components_.back());
    o.detachHandle();
    // The map owns the object, so o is gone after this line.
    objects_.erase(o.id_);
}

void Engine::destroyImmediate(GameObject* object) {
    // An object already queued by destroy is accepted here. Its queue entry then no longer
    // resolves, and flushDestroys skips it.
    if (!object || object->finalized_) return;
    markDestroyed(*object);
    Ref<GameObject> ref(object);
    finalizeTree(*object);
    if (ref) release(*object);
}

void Engine::destroyImmediate(Component* component) {
    if (!component || !component->handleTable()) return;
    GameObject& owner = component->gameObject();
    Ref<Component> ref(component);
    finalizeComponent(*component);
    if (ref) releaseComponent(owner, *component);
}

void Engine::flushDestroys() {
    // Callbacks may queue further objects. Each round takes the queue away first, so additions do
    // not disturb the loop and are handled in the next round.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);
        for (auto& ref : queue) {
            Object* target = ref.get();
            // Already released, for example as part of a tree earlier in the queue.
            if (!target) continue;
            if (auto* o = dynamic_cast<GameObject*>(target)) {
                finalizeTree(*o);
                if (ref) release(*o);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                GameObject& owner = c->gameObject();
                finalizeComponent(*c);
                if (ref) releaseComponent(owner, *c);
            }
        }
    }
    // Compacts only when more than 64 slots and more than half of all are empty: 65 empty of 100
    // leaves 35 entries, while 65 of 200 stays as it is. This moves entries, so it must not happen
    // inside forRunning, which fixes its count beforehand.
    if (removedComponents_ > 64 && removedComponents_ * 2 > components_.size()) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i)
            components_[i]->engineIndex_ = i;
        removedComponents_ = 0;
    }
}

void Engine::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Scene loads look at the scene of root objects only, so marking a child would not keep it
    // from being destroyed with its root.
    if (object->parent_) {
        logWarning("DontDestroyOnLoad only works for root objects: " + object->name());
        return;
    }
    auto mark = [](auto&& self, GameObject& o) -> void {
        o.scene_ = kSurvivingScene;
        for (GameObject* c : o.children_)
            self(self, *c);
    };
    mark(mark, *object);
}

void Engine::destroyAll() {
    std::vector<Ref<GameObject>> all(roots_.begin(), roots_.end());
    for (auto& ref : all) {
        if (GameObject* o = ref.get()) {
            // Every tree is finalized before the first is released, so last callbacks can still
            // reach objects in other trees.
            markDestroyed(*o);
            finalizeTree(*o);
        }
    }
    for (auto& ref : all) {
        if (GameObject* o = ref.get()) release(*o);
    }
    destroyQueue_.clear();
}

// ---- prefabs ----

void Engine::registerPrefab(const std::string& name, PrefabBuilder builder, BuildPreparer prepare) {
    // Registering a name again replaces the earlier builder and preparer.
    prefabs_[name] = {std::move(builder), std::move(prepare)};
}

GameObject* Engine::instantiate(const std::string& prefab, const glm::vec3& position,
                                const glm::quat& rotation, GameObject* parent,
                                const InstantiateHook& setUp) {
    auto it = prefabs_.find(prefab);
    if (it == prefabs_.end()) {
        logError("The prefab '" + prefab + "' does not exist");
        return nullptr;
    }
    PrefabSource source = it->second;  // the builder may register prefabs itself
    if (source.prepare && !source.prepare()) return nullptr;
    return instantiate(source.build, prefab, position, rotation, parent, setUp);
}

GameObject* Engine::instantiate(const GameObject& original, const glm::vec3& position,
                                const glm::quat& rotation, GameObject* parent,
                                const InstantiateHook& setUp) {
    // The reference is sufficient because the builder runs within this call; the original has to
    // stay alive until then.
    return instantiate([&original](GameObject& root) { copyObjectInto(original, root); },
                       original.name(), position, rotation, parent, setUp);
}

GameObject* Engine::instantiate(const PrefabRef& prefab, const glm::vec3& position,
                                const glm::quat& rotation, GameObject* parent) {
    return prefab ? instantiate(prefab.name(), position, rotation, parent) : nullptr;
}

GameObject* Engine::instantiate(const PrefabBuilder& builder, const std::string& name,
                                const glm::vec3& position, const glm::quat& rotation,
                                GameObject* parent, const InstantiateHook& setUp) {
    // The batch stays open over building and set-up, so awake sees the finished tree with its
    // parent, position and set-up values. Inside another batch the object is returned before it
    // has woken.
    beginConstruction();
    GameObject* root = createObject(name, parent);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    Ref<GameObject> ref(root);
    // Becomes false only once the body has begun and true again at its end, so it tells a build
    // that stopped halfway.
    bool ok = true;
    device_.guarded(root, "instantiate", [&] {
        ok = false;
        if (builder) builder(*root);
        if (beforeWake && ref) beforeWake(*root);
        if (setUp && ref) setUp(*root);
        ok = true;
    });
    if (!ok && ref) destroyImmediate(root);
    endConstruction();
    // Null if, for instance, an awake destroyed the root at once. A root that was merely queued by
    // destroy is still returned.
    return ref.get();
}

// ---- scenes ----

void Engine::registerScene(const std::string& name, SceneBuilder builder, BuildPreparer prepare) {
    scenes_[name] = {std::move(builder), std::move(prepare)};
}

Engine::HookId Engine::addSceneLoadedHook(SceneLoadedHook hook) {
    // Ids are not reused, so removing an old id cannot hit a hook that was added later.
    HookId id = nextHookId_++;
    sceneLoadedHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Engine::removeSceneLoadedHook(HookId id) {
    std::erase_if(sceneLoadedHooks_, [id](const auto& h) { return h.first == id; });
}

void Engine::supersedePendingLoad() {
    pendingScene_.clear();
    AsyncOperationPtr op;
    // The engine lets go of the operation before failing it, so pendingSceneOp_ is already empty
    // when fail runs.
    op.swap(pendingSceneOp_);
    if (op) op->fail();
}

bool Engine::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        logError("Scene '" + name + "' couldn't be loaded because it is not known");
        return false;
    }
    // Comes after the name check, so a request for an unknown scene leaves a pending load
    // untouched.
    supersedePendingLoad();
    // In this case true means that the load was accepted, not that it has happened; the preparer
    // may still refuse it.
    if (inFrame_) {
        pendingScene_ = name;
        return true;
    }
    return performSceneLoad(name);
}

AsyncOperationPtr Engine::loadSceneAsync(const std::string& name) {
    if (!hasScene(name)) {
        logError("Scene '" + name + "' couldn't be loaded because it is not known");
        return nullptr;
    }
    supersedePendingLoad();
    pendingScene_ = name;
    pendingSceneOp_ = std::make_shared<AsyncOperation>();
    return pendingSceneOp_;
}

void Engine::runPendingSceneLoad() {
    if (pendingScene_.empty()) return;
    // The same 0.9 marks the prepared state. The first call finds less, prepares and sets it; the
    // next call falls through to the load. performSceneLoad prepares once more, so the preparer
    // runs twice and can still refuse the second time.
    if (pendingSceneOp_ && pendingSceneOp_->progress() < 0.9f) {
        // Asynchronous loads read the scene in one frame and replace the old one in the next.
        if (prepareScene(pendingScene_)) {
            pendingSceneOp_->setProgress(0.9f);
        } else {
            supersedePendingLoad();
        }
        return;
    }
    std::string name;
    // Name and operation are taken out first. A load requested by the builder or a hook is then
    // kept for a later call and does not fail the operation being completed here.
    name.swap(pendingScene_);
    AsyncOperationPtr op;
    op.swap(pendingSceneOp_);
    bool loaded = performSceneLoad(name);
    if (op) loaded ? op->complete() : op->fail();
}

bool Engine::prepareScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return false;
    // A copy, since a preparer that registers this scene again would replace the function while it
    // runs.
    BuildPreparer prepare = it->second.prepare;
    return !prepare || prepare();
}

bool Engine::performSceneLoad(const std::string& name) {
    if (!prepareScene(name)) return false;
    // Clears earlier requests first, so the list of old roots holds no objects that are already
    // due to go.
    flushDestroys();
    std::vector<Ref<GameObject>> old;
    for (GameObject* r : roots_) {
        if (r->scene_ != kSurvivingScene) old.emplace_back(r);
    }
    // Two passes, as in destroyAll: all old trees receive their callbacks before any of them is
    // freed.
    for (auto& ref : old) {
        if (GameObject* o = ref.get()) {
            markDestroyed(*o);
            finalizeTree(*o);
        }
    }
    for (auto& ref : old) {
        if (GameObject* o = ref.get()) release(*o);
    }
    // Handles what those last callbacks queued, before the new scene gets its handle.
    flushDestroys();

    // Objects made before any load carry handle 1 and the first load gets 2. The value 0 of
    // kSurvivingScene is not given out, and loading the same scene again still gets a new handle.
    activeSceneHandle_ = ++nextSceneHandle_;
    activeScene_ = name;
    SceneBuilder builder = scenes_[name].build;
    beginConstruction();
    device_.guarded(nullptr, "loadScene", [&] { builder(*this); });
    endConstruction();
    // A hook may add or remove hooks: added ones wait for the next load, removed ones are
    // not called any more (their owner may be gone).
    auto hooks = sceneLoadedHooks_;
    for (auto& [id, hook] : hooks) {
        HookId current = id;
        bool live = std::any_of(sceneLoadedHooks_.begin(), sceneLoadedHooks_.end(),
                                [current](const auto& h) { return h.first == current; });
        // Named before the lambda takes it: clang 14 cannot capture a structured binding.
        auto& call = hook;
        if (live) device_.guarded(nullptr, "sceneLoaded", [&] { call(name); });
    }
    return true;
}

// ---- lookups ----

GameObject* Engine::find(std::string_view name) const {
    auto slash = name.find('/');
    // For "Door/Handle" this is "Door", and the rest is looked up below the match. Without a slash
    // it is the whole name. The first part may match at any depth, not only at a root.
    std::string_view first = name.substr(0, slash);
    // Depth-first over every active object, in creation order of the roots.
    auto search = [&](auto&& self, GameObject* o) -> GameObject* {
        if (!o->activeInHierarchy_ || o->finalized_) return nullptr;
        if (o->name_ == first) {
            if (slash == std::string_view::npos) return o;
            GameObject* c = o->findChild(name.substr(slash + 1));
            // If the rest of the path is missing or inactive, the search goes on, as another
            // object of the same name may have it.
            if (c && c->activeInHierarchy_) return c;
        }
        for (GameObject* c : o->children_) {
            if (GameObject* hit = self(self, c)) return hit;
        }
        return nullptr;
    };
    for (GameObject* r : roots_) {
        if (GameObject* hit = search(search, r)) return hit;
    }
    return nullptr;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto walk = [&](auto&& self, GameObject* o) -> void {
        if (!o->activeInHierarchy_ || o->finalized_) return;
        // Parents come before their children and roots keep their order, which decides the object
        // that findWithTag returns.
        if (o->tag_ == tag) out.push_back(o);
        for (GameObject* c : o->children_)
            self(self, c);
    };
    for (GameObject* r : roots_)
        walk(walk, r);
    return out;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    auto all = findGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// ---- frame phases ----

void Engine::runStarts() {
    // Components added while starting are looked at in the same pass.
    std::vector<Ref<Component>> waiting;
    // An index with the size read each time, because start may add components and make the vector
    // reallocate.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->started_ || c->finalized_) continue;
        // The component has to have received onEnable. Until then it is carried over to the next
        // pass, and it drops out once it is finalized or gone.
        if (c->awoken_ && c->enableDelivered_ && !c->destroyPending()) {
            c->started_ = true;
            device_.guarded(c, "start", [&] { c->start(); });
        } else {
            waiting.push_back(pendingStart_[i]);
        }
    }
    pendingStart_.swap(waiting);
}

namespace {
template <class F>
void forRunning(const std::vector<Component*>& list, F&& each) {
    // Components added during the pass wait for the next one. The list is read by index because
    // such additions may move its storage.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Requiring started() means that no update call comes before start.
        if (c && c->started() && c->isActiveAndEnabled()) each(*c);
    }
}
}  // namespace

void Engine::runFixedUpdate() {
    forRunning(components_, [&](Component& c) {
        // activationChanged raises the active flags of a whole subtree before it delivers
        // onEnable, so being active is not enough to show that onEnable has been called.
        if (c.enableDelivered_) device_.guarded(&c, "fixedUpdate", [&] { c.fixedUpdate(); });
    });
}

void Engine::runUpdate() {
    forRunning(components_, [&](Component& c) {
        if (c.enableDelivered_) device_.guarded(&c, "update", [&] { c.update(); });
    });
}

void Engine::runLateUpdate() {
    forRunning(components_, [&](Component& c) {
        if (c.enableDelivered_) device_.guarded(&c, "lateUpdate", [&] { c.lateUpdate(); });
    });
}

void Engine::broadcastFocus(bool focused) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Unlike the updates, this asks for neither started nor enabled: a disabled component that
        // has woken is told about focus too, as long as its object is active.
        if (!c || !c->awoken_ || c->destroyPending() || !c->gameObject().activeInHierarchy())
            continue;
        device_.guarded(c, "onApplicationFocus", [&] { c->onApplicationFocus(focused); });
    }
}

}  // namespace plat
