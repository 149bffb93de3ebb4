#pragma once
// The terrain collider: a heightfield whose corner is the object's position (x and z
// from there to the size, heights above its y). Rotation and scale do not apply.

#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/terrain_data.h"

namespace plat::phys {

class TerrainCollider : public Collider {
  public:
    ShapeKind shapeKind() const override { return ShapeKind::Terrain; }
    std::string typeName() const override { return "TerrainCollider"; }

    const std::shared_ptr<const TerrainData>& data() const { return data_; }
    void setData(std::shared_ptr<const TerrainData> data);
    // Loads a terrain file; on failure logs the error, keeps no data and returns false.
    bool loadFile(const std::filesystem::path& path);
    // Authored form: a terrain file under the device's assets folder.
    void setAssetFile(const std::string& relativePath);
    void onEnable() override;  // waits quietly for data when it has none

    // World height of the surface below (or above) a world point, and its normal; points
    // outside the terrain read its nearest edge. Without data: the object's height, up.
    float sampleHeight(const glm::vec3& worldPoint) const;
    glm::vec3 normalAt(const glm::vec3& worldPoint) const;
    // The world rectangle covered, as min and max corners (y from the lowest to the
    // highest sample).
    void worldRect(glm::vec3& min, glm::vec3& max) const;

    std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                           std::string& error) const override;
    bool convex() const override { return false; }
    void shapePose(glm::vec3& position, glm::quat& rotation) const override;

  private:
    std::shared_ptr<const TerrainData> data_;
    float minHeight_ = 0.0f;  // of data_, kept so bounds are cheap
    float maxHeight_ = 0.0f;
};

}  // namespace plat::phys
