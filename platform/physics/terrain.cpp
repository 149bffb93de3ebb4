/*
 * Joins terrain height data to the physics world as a collider. Data may arrive before or after
 * the component is enabled, so onEnable and setData share the work and registration waits until
 * both have happened. The queries subtract the object's position to get from world space to the
 * data's own space.
 */
#include "platform/physics/terrain.h"

#include "platform/core/asset_catalogue.h"
#include "platform/core/device.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace plat::phys {

void TerrainCollider::onEnable() {
    if (data_) Collider::onEnable();
}

void TerrainCollider::setData(std::shared_ptr<const TerrainData> data) {
    data_ = std::move(data);
    // Cached before shapeChanged or addCollider is called, because worldRect and buildShape read
    // this range.
    minHeight_ = data_ ? data_->minHeight() : 0.0f;
    maxHeight_ = data_ ? data_->maxHeight() : 0.0f;
    if (registered()) {
        shapeChanged();
    } else if (isActiveAndEnabled() && data_) {
        engine().device().subsystem<World>().impl().addCollider(*this);
    }
}

bool TerrainCollider::loadFile(const std::filesystem::path& path) {
    TerrainLoad load = loadTerrain(path);
    if (!load) {
        logError("terrain: " + load.error);
        // A failed load also drops the terrain held before.
        setData(nullptr);
        return false;
    }
    setData(std::move(load.data));
    return true;
}

float TerrainCollider::sampleHeight(const glm::vec3& worldPoint) const {
    glm::vec3 origin = transform().position();
    if (!data_) return origin.y;
    return origin.y + data_->heightAt(worldPoint.x - origin.x, worldPoint.z - origin.z);
}

glm::vec3 TerrainCollider::normalAt(const glm::vec3& worldPoint) const {
    glm::vec3 origin = transform().position();
    if (!data_) return glm::vec3(0, 1, 0);
    return data_->normalAt(worldPoint.x - origin.x, worldPoint.z - origin.z);
}

void TerrainCollider::worldRect(glm::vec3& min, glm::vec3& max) const {
    glm::vec3 origin = transform().position();
    min = max = origin;
    if (!data_) return;
    min.y += minHeight_;
    max += glm::vec3(data_->sizeX, maxHeight_, data_->sizeZ);
}

// Bullet centres a heightfield on its bounds; the pose puts that centre over the grid.
void TerrainCollider::shapePose(glm::vec3& position, glm::quat& rotation) const {
    glm::vec3 min, max;
    worldRect(min, max);
    // With the object at y 5 and heights from 2 to 30, the centre is at y 21.
    position = (min + max) * 0.5f;
    rotation = glm::quat(1, 0, 0, 0);
}

std::unique_ptr<BuiltShape> TerrainCollider::buildShape(const glm::vec3&,
                                                        std::string& error) const {
    if (!data_) {
        error = "terrain has no data";
        return nullptr;
    }
    error = data_->validate();
    if (!error.empty()) return nullptr;
    auto built = std::make_unique<BuiltShape>();
    float lo = minHeight_, hi = maxHeight_;
    // Bullet keeps a pointer to the heights, not a copy, so keepAlive must hold the data as long
    // as the shape lives. Heights are already in world units, hence the y scale of 1. The final
    // false selects the cell diagonal that heightAt and addTerrain also use.
    auto shape = std::make_unique<btHeightfieldTerrainShape>(
        data_->resolution, data_->resolution, data_->heights.data(), lo, hi, 1, false);
    shape->setLocalScaling(btVector3(data_->cellX(), 1.0f, data_->cellZ()));
    shape->buildAccelerator();
    built->shape = std::move(shape);
    built->keepAlive = data_;
    return built;
}

}  // namespace plat::phys

namespace plat::phys {

void TerrainCollider::setAssetFile(const std::string& relativePath) {
    std::filesystem::path rel(relativePath);
    // A refused path leaves the current terrain in place, unlike a failed load. The search for two
    // dots also refuses a name such as a..b.
    if (rel.empty() || rel.is_absolute() || relativePath.find("..") != std::string::npos) {
        logError("terrain file '" + relativePath + "' must be a path inside the assets folder");
        return;
    }
    loadFile(Device::require().subsystem<AssetCatalogue>().root() / rel);
}

}  // namespace plat::phys
