#pragma once
// The 32 object layers by name (the table in assets/settings/layers.json maps index to name)
// and sets of layers.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace plat {

struct LayerMask {
    uint32_t bits = 0;
    bool contains(int layer) const {
        return layer >= 0 && layer < 32 && ((bits >> layer) & 1u) != 0;
    }
    bool operator==(const LayerMask&) const = default;
};

class Layers {
  public:
    static constexpr int kCount = 32;

    // The engine's own layers, used when no table is authored.
    static Layers builtin();

    // False (and nothing changes) for an index out of range or a name already used elsewhere.
    bool set(int index, std::string name);
    // -1 when no layer has the name.
    int indexOf(std::string_view name) const;
    // Empty for an unnamed or out-of-range index.
    const std::string& nameOf(int index) const;
    // The set of the named layers; unknown names add nothing.
    LayerMask mask(std::initializer_list<std::string_view> names) const;

  private:
    std::array<std::string, kCount> names_;
};

}  // namespace plat
