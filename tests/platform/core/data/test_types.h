#pragma once
// Test-only component types and asset kinds, one of each shape the loaders must handle.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/binding.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/field.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace datatest {

enum class Speed { Slow = 0, Fast = 1, Ludicrous = 7 };  // authored by name, not position
inline plat::EnumNames enumNames(Speed) {
    return {{"Slow", 0}, {"Fast", 1}, {"Ludicrous", 7}};
}

// ---- assets ----

class Item : public plat::Asset {
  public:
    std::string id;
    std::string title;
    int price = 0;
};

class Weapon : public Item {
  public:
    float damage = 0;
    std::shared_ptr<Item> ammo;
};

class Recipe : public plat::Asset {
  public:
    std::vector<std::shared_ptr<Item>> ingredients;
    std::shared_ptr<Item> result;
};

class Emote : public plat::Asset {
  public:
    int animatorId = 0;
    std::string title;
};

// ---- components ----

struct IHittable {
    virtual ~IHittable() = default;
    virtual void hit(int amount) = 0;
};

// The target of bindings: an operation of every argument kind, each noted in `calls`.
class Counter : public plat::Component, public IHittable {
  public:
    std::vector<std::string> calls;
    plat::Ref<Counter> partner;

    void reset() { calls.push_back("reset"); }
    void toggle(bool on) { calls.push_back(on ? "toggle:true" : "toggle:false"); }
    void add(int n) { calls.push_back("add:" + std::to_string(n)); }
    void scale(float f) { calls.push_back("scale:" + std::to_string(f)); }
    void say(const std::string& s) { calls.push_back("say:" + s); }
    void point(plat::GameObject* o) { calls.push_back("point:" + (o ? o->name() : "null")); }
    void fail() { throw std::runtime_error("the operation failed"); }
    void hit(int amount) override { calls.push_back("hit:" + std::to_string(amount)); }

    // Static operations, noted per device.
    static plat::DeviceLocal<std::vector<std::string>> staticCalls;
    static void chime() { staticCalls->push_back("chime"); }
    static void ring(int n) { staticCalls->push_back("ring:" + std::to_string(n)); }
};

// A field of every kind.
class Everything : public plat::Component {
  public:
    bool flag = false;
    int count = 0;
    uint8_t small = 0;
    float speed = 0;
    std::string label;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    plat::Color tint;
    plat::LayerMask mask;
    Speed mode = Speed::Slow;
    std::vector<int> numbers;
    std::vector<Speed> modes;
    std::vector<std::vector<glm::vec3>> paths;
    std::shared_ptr<Item> item;
    std::vector<std::shared_ptr<Item>> loot;
    std::shared_ptr<Emote> emote;
    plat::Ref<plat::GameObject> target;
    std::vector<plat::Ref<plat::GameObject>> others;
    plat::Ref<Counter> counter;
    plat::Ref<IHittable> hittable;
    plat::WidgetBindings bindings;
    std::string title;

    void setTitle(std::string t) { title = "set:" + t; }
};

// Base and derived types: fields, operations and names are inherited.
class Machine : public plat::Component {
  public:
    int power = 0;
    void boost() { ++power; }
};

class Engine : public Machine {
  public:
    float heat = 0;
};

// Logs "awake LABEL -> TARGET" when it wakes, to show creation order and that its fields
// were set before.
class Waker : public plat::Component {
  public:
    std::string label;
    plat::Ref<plat::GameObject> target;
    void awake() override {
        plat::logInfo("awake " + label + " -> " + (target ? target->name() : "-"));
    }
};

class EarlyWaker : public Waker {};

// The kinds that hold templates and sampled values.
class Sky : public plat::Component {
  public:
    plat::Gradient ambient;
    plat::AnimationCurve sun;
    plat::PrefabRef cloud;
    std::vector<plat::PrefabRef> pool;
};

std::shared_ptr<const plat::Registry> registry();

}  // namespace datatest
