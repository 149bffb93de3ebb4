#pragma once
// A Device is one running copy of the game: what one phone would hold. Everything the game
// treats as process-wide lives here, so several devices can run side by side in one test.
// The current device is a thread-local pointer set while the device runs game code.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"

namespace plat {

class Engine;
class GameObject;
class Object;
class Registry;

struct DeviceOptions {
    std::string name = "device";
    std::filesystem::path dataDir;  // empty: $XDG_DATA_HOME/zsurv
    // Where data rebuilt from the game's own files is kept (the maps' navigation meshes);
    // empty: the data folder. Tests share one between processes, so a map is built once.
    std::filesystem::path cacheDir;
    uint64_t seed = 1;
    bool echoLog = true;
};

// A subsystem the frame loop calls at its fixed points (input, network, physics, layout).
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void input() {}
    virtual void deliverNetwork() {}
    virtual void physicsStep(float /*fixedDeltaTime*/) {}
    virtual void flushNetwork() {}
    virtual void layout() {}
};

// Told of every transform change: a local pose set or a reparent of `object` (its
// descendants move with it). Physics uses it to re-sync only the colliders that moved.
class TransformObserver {
  public:
    virtual ~TransformObserver() = default;
    virtual void transformChanged(GameObject& object) = 0;
};

class Device {
  public:
    explicit Device(DeviceOptions options = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    static Device* current();
    // The current device; aborts with a clear message when game code runs outside one.
    static Device& require();

    const std::string& name() const { return options_.name; }
    const DeviceOptions& options() const { return options_; }
    Engine& engine() { return *engine_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    TimeState& time() { return time_; }
    // The persistent data folder and the preference store inside it.
    DataFolder& data() { return *data_; }
    Preferences& prefs() { return *prefs_; }

    // One frame of `dt` seconds (unscaled), in the fixed phase order.
    void step(float dt);
    // Application focus gained or lost: every active component hears it at once.
    void setApplicationFocus(bool focused);
    bool applicationFocused() const { return focused_; }

    // The component types and asset kinds this device's loaders and bindings know (an empty
    // registry until one is given). The registry is immutable and may be shared by devices;
    // give it before loading anything.
    void setRegistry(std::shared_ptr<const Registry> registry);
    const Registry& registry() const { return *registry_; }
    std::shared_ptr<const Registry> sharedRegistry() const { return registry_; }

    void addSystem(FrameSystem* system) { systems_.push_back(system); }
    void removeSystem(FrameSystem* system) { std::erase(systems_, system); }

    void addTransformObserver(TransformObserver* observer) {
        transformObservers_.push_back(observer);
    }
    void removeTransformObserver(TransformObserver* observer) {
        std::erase(transformObservers_, observer);
    }
    void notifyTransformChanged(GameObject& object) {
        for (TransformObserver* o : transformObservers_)
            o->transformChanged(object);
    }

    // A per-device subsystem (physics world, network client, asset catalogue...), made on
    // first use as T(Device&) and kept until the device goes, after every object is gone.
    // A subsystem that needs the frame loop adds itself with addSystem.
    template <class T>
    T& subsystem() {
        auto it = subsystems_.find(std::type_index(typeid(T)));
        if (it == subsystems_.end()) {
            auto made = std::make_unique<Holder<T>>(*this);
            T& ref = made->value;
            subsystems_.emplace(std::type_index(typeid(T)), std::move(made));
            subsystemOrder_.push_back(std::type_index(typeid(T)));
            return ref;
        }
        return static_cast<Holder<T>*>(it->second.get())->value;
    }
    template <class T>
    T* findSubsystem() {
        auto it = subsystems_.find(std::type_index(typeid(T)));
        return it == subsystems_.end() ? nullptr
                                       : &static_cast<Holder<T>*>(it->second.get())->value;
    }

    // Runs fn with `who` and `operation` as the log's stack text; an exception is logged
    // (kind exception, naming who) and swallowed, so the loop goes on.
    template <class F>
    void guarded(const Object* who, const char* operation, F&& fn) {
        ContextGuard context(*this, who, operation);
        try {
            fn();
        } catch (const std::exception& e) {
            reportException(e.what());
        } catch (...) {
            reportException("unknown exception");
        }
    }
    std::string contextText() const;

    // Slots behind DeviceLocal<T>. A type that cannot be copied (an Event) starts default-made.
    template <class T>
    T& local(const void* key, const T& initial) {
        auto it = locals_.find(key);
        if (it == locals_.end()) {
            std::unique_ptr<SlotBase> slot;
            if constexpr (std::is_copy_constructible_v<T>) {
                slot = std::make_unique<Slot<T>>(initial);
            } else {
                slot = std::make_unique<Slot<T>>();
            }
            it = locals_.emplace(key, std::move(slot)).first;
        }
        return static_cast<Slot<T>*>(it->second.get())->value;
    }

  private:
    friend class DeviceScope;
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct Slot : SlotBase {
        Slot() : value() {}
        explicit Slot(const T& v) : value(v) {}
        T value;
    };
    template <class T>
    struct Holder : SlotBase {
        explicit Holder(Device& d) : value(d) {}
        T value;
    };
    struct Context {
        const Object* who;
        const char* operation;
    };
    class ContextGuard {
      public:
        ContextGuard(Device& d, const Object* who, const char* op) : d_(d) {
            d_.context_.push_back({who, op});
        }
        ~ContextGuard() { d_.context_.pop_back(); }

      private:
        Device& d_;
    };
    void reportException(const char* what);
    template <class F>
    void eachSystem(const char* phase, F&& fn);

    DeviceOptions options_;
    Log log_;
    Random random_;
    TimeState time_;
    std::unique_ptr<DataFolder> data_;
    std::unique_ptr<Preferences> prefs_;
    std::unordered_map<const void*, std::unique_ptr<SlotBase>> locals_;
    std::shared_ptr<const Registry> registry_;
    std::unique_ptr<Engine> engine_;
    std::unordered_map<std::type_index, std::unique_ptr<SlotBase>> subsystems_;
    std::vector<std::type_index> subsystemOrder_;
    std::vector<FrameSystem*> systems_;
    std::vector<TransformObserver*> transformObservers_;
    std::vector<Context> context_;
    bool focused_ = true;
};

// Makes a device current for its lifetime and restores the previous one.
class DeviceScope {
  public:
    explicit DeviceScope(Device& device);
    ~DeviceScope();
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

  private:
    Device* previous_;
};

// Per-device state with a static spelling: `static DeviceLocal<bool> offline;` then
// `offline = true;` writes the current device's slot. A type that cannot be copied, such as
// a static event (`static DeviceLocal<Event<int>> OnEmotePlay;`), starts default-made on
// each device and is used through `->`.
template <class T>
class DeviceLocal {
  public:
    DeviceLocal() : initial_() {}
    explicit DeviceLocal(T initial) : initial_(std::move(initial)) {}
    DeviceLocal(const DeviceLocal&) = delete;
    DeviceLocal& operator=(const DeviceLocal&) = delete;

    T& get() const { return Device::require().local<T>(this, initial_); }
    operator T&() const { return get(); }
    T* operator->() const { return &get(); }
    DeviceLocal& operator=(T value) {
        get() = std::move(value);
        return *this;
    }

  private:
    T initial_;
};

}  // namespace plat
