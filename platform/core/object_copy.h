#pragma once
// Copies of existing objects, as Engine::instantiate(original, ...) makes them (a list row
// from a hidden template, a second ragdoll from the first).
//
// A copy has the original's hierarchy: each object's name, tag, layer, static and active
// flags and local transform (the copy's root takes the pose instantiate gives it), and each
// registered component with its enabled flag and the values of its authored fields. A field
// with a getter (every member field, and setters registered with one) takes the original's
// current value; a setter without one takes the value the original was authored with (or
// keeps the type's default when it was never authored). Object and component references
// that lead inside the original lead to the matching parts of the copy, widget bindings
// included; references outside stay as they are. Components of unregistered types are left
// out with a warning, and so is what is being destroyed. The copy gets fresh ids and wakes
// like any instantiation, once it is complete.

#include <utility>
#include <vector>

#include "platform/core/field.h"
#include "platform/core/registry.h"

namespace plat {

struct AuthoredValues {
    std::vector<std::pair<const ComponentField*, FieldValue>> values;
};

// Notes what authored data set through a field without a getter (the object tree does).
void rememberAuthoredValue(Component& component, const ComponentField& field,
                           const FieldValue& value);

// Fills `root` (made by the engine inside a construction batch) as a copy of `original`.
void copyObjectInto(const GameObject& original, GameObject& root);

}  // namespace plat
