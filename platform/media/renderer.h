#pragma once
// Renderer: the material list of something drawn. Shared materials are the assets
// themselves; material()/materials() give this renderer its own copies on first use (named
// "<name> (Instance)"), so changing them leaves other renderers alone. Slots may be empty.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/material.h"

namespace plat::media {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public plat::Component {
  public:
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<MaterialPtr> materials) {
        materials_ = std::move(materials);
    }
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void setSharedMaterial(MaterialPtr material);
    int materialCount() const { return static_cast<int>(materials_.size()); }

    // This renderer's own copy of the first material (made on first use); null when empty.
    MaterialPtr material();
    void setMaterial(MaterialPtr material) { setSharedMaterial(std::move(material)); }
    // Own copies of every material.
    std::vector<MaterialPtr> materials();
    void setMaterials(std::vector<MaterialPtr> materials) { materials_ = std::move(materials); }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

  private:
    MaterialPtr instanceAt(size_t slot);
    bool ownsInstance(const MaterialPtr& m) const;

    std::vector<MaterialPtr> materials_;
    std::vector<std::weak_ptr<Material>> instances_;
};

}  // namespace plat::media
