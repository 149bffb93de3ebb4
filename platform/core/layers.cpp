/*
 * Keeps 32 layer names in a fixed table and finds indices and masks by searching it; an index with
 * an empty name counts as unnamed and is never found by name.
 */
#include "platform/core/layers.h"

namespace plat {

Layers Layers::builtin() {
    Layers l;
    l.set(0, "Default");
    l.set(1, "TransparentFX");
    l.set(2, "Ignore Raycast");
    l.set(4, "Water");
    l.set(5, "UI");
    return l;
}

bool Layers::set(int index, std::string name) {
    if (index < 0 || index >= kCount || name.empty()) return false;
    int existing = indexOf(name);
    // Giving an index the name it already holds succeeds, so loading the same table twice is
    // harmless.
    if (existing >= 0 && existing != index) return false;
    names_[static_cast<size_t>(index)] = std::move(name);
    return true;
}

int Layers::indexOf(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i) {
        if (names_[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

const std::string& Layers::nameOf(int index) const {
    static const std::string kNone;
    return index >= 0 && index < kCount ? names_[static_cast<size_t>(index)] : kNone;
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) const {
    LayerMask m;
    for (auto n : names) {
        int i = indexOf(n);
        // "Default" and "Water" of the built-in table give 1 << 0 | 1 << 4 = 17.
        if (i >= 0) m.bits |= 1u << i;
    }
    return m;
}

}  // namespace plat
