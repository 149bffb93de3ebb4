/*
 * Copies an object with its subtree in two passes. Copier::structure makes the objects and
 * components and notes in one map which copy stands for which original; Copier::fields then
 * carries the field values over and uses that map to redirect references. The second pass must
 * wait for the first, since a field may refer to a part that comes later in the hierarchy. Values
 * of fields without a getter cannot be read back, so they are kept beside the component as they
 * are set.
 */
#include "platform/core/object_copy.h"

#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace plat {

AuthoredValues& authoredValuesOf(Component& c) {
    if (!c.authored_) c.authored_ = std::make_unique<AuthoredValues>();
    return *c.authored_;
}

void rememberAuthoredValue(Component& component, const ComponentField& field,
                           const FieldValue& value) {
    // One value is kept per field, told apart by the address of its ComponentField; setting the
    // field again replaces the value instead of adding a second.
    auto& values = authoredValuesOf(component).values;
    for (auto& [f, v] : values) {
        if (f == &field) {
            v = value;
            return;
        }
    }
    values.emplace_back(&field, value);
}

namespace {

using CopyMap = std::unordered_map<const Object*, Object*>;

template <class T>
void remapRef(Ref<T>& ref, const CopyMap& map) {
    // What is not in the map lies outside the original and is left alone. The cast holds because
    // structure pairs objects with objects and each component with one made from its own
    // registered type.
    auto it = map.find(ref.get());
    if (it != map.end()) ref = Ref<T>(static_cast<T*>(it->second));
}

// Leads references inside the original to the copy's matching parts.
void remap(FieldValue& v, const CopyMap& map) {
    if (auto* o = std::get_if<Ref<GameObject>>(&v.data)) {
        remapRef(*o, map);
    } else if (auto* c = std::get_if<Ref<Component>>(&v.data)) {
        remapRef(*c, map);
    } else if (auto* list = std::get_if<FieldValue::List>(&v.data)) {
        for (FieldValue& e : *list)
            remap(e, map);
    } else if (auto* bindings = std::get_if<WidgetBindings>(&v.data)) {
        for (size_t i = 0; i < kWidgetEventCount; ++i) {
            for (Binding& b : bindings->on(static_cast<WidgetEvent>(i))) {
                remapRef(b.target, map);
                if (auto* arg = std::get_if<Ref<GameObject>>(&b.argument)) remapRef(*arg, map);
            }
        }
    }
}

class Copier {
  public:
    explicit Copier(Engine& engine, const GameObject& root) : engine_(engine), root_(root) {}

    // Makes one object's parts and then recurses into its children, filling the map and the
    // component list that fields works from. No field is set here.
    void structure(const GameObject& from, GameObject& to, bool isRoot) {
        map_[&from] = &to;
        to.setName(from.name());
        to.setTag(from.tag());
        to.setLayer(from.layer());
        to.setStatic(from.isStatic());
        // The root keeps the position and rotation it was made with, but its scale is copied like
        // that of the other objects.
        if (!isRoot) {
            to.transform().setLocalPosition(from.transform().localPosition());
            to.transform().setLocalRotation(from.transform().localRotation());
        }
        to.transform().setLocalScale(from.transform().localScale());
        to.setActive(from.activeSelf());
        for (const auto& c : from.components()) {
            if (c->destroyPending()) continue;
            const ComponentType* type = c->registeredType();
            if (!type || !type->create) {
                logWarning(c->describe() +
                           ": not a registered component type; left out of the copy");
                continue;
            }
            std::unique_ptr<Component> made = type->create();
            made->setEnabled(c->enabled());
            Component* raw = made.get();
            to.adoptComponent(std::move(made));
            // Skipped components never get here, so a reference to one of them is not redirected.
            map_[c.get()] = raw;
            components_.emplace_back(c.get(), raw, type);
        }
        // A copy made under its own original must not copy itself: the children are taken
        // before any are added, and the copy's root is passed over.
        std::vector<GameObject*> children = from.children();
        for (GameObject* child : children) {
            if (child->destroyPending() || child == &root_) continue;
            structure(*child, *engine_.createObject(child->name(), &to), false);
        }
    }

    // Once every part exists, so references inside resolve to the copy.
    void fields() {
        Device& device = engine_.device();
        for (auto& [from, to, type] : components_) {
            const AuthoredValues* authored = from->authoredValues();
            for (auto& [name, field] : type->fields) {
                // A getter wins over the remembered value. With neither, v stays empty and the new
                // component keeps its default.
                std::optional<FieldValue> v;
                if (field.get) {
                    v = field.get(*from);
                } else if (authored) {
                    for (auto& [f, value] : authored->values) {
                        if (f == &field) v = value;
                    }
                }
                if (!v) continue;
                // Works on the local copy of the value, so the original's references are
                // untouched.
                remap(*v, map_);
                Component* target = to;
                const ComponentField& f = field;
                device.guarded(target, "copy", [&] { f.set(*target, *v); });
                // The copy remembers the value too, with its references already redirected, so
                // that a copy of this copy can find it.
                if (!field.get) rememberAuthoredValue(*target, field, *v);
            }
        }
    }

  private:
    Engine& engine_;
    const GameObject& root_;
    CopyMap map_;
    std::vector<std::tuple<const Component*, Component*, const ComponentType*>> components_;
};

}  // namespace

void copyObjectInto(const GameObject& original, GameObject& root) {
    Copier copier(root.engine(), root);
    copier.structure(original, root, true);
    copier.fields();
}

}  // namespace plat
