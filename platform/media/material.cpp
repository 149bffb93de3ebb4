/*
 * Stores shader properties in one map per value type, keyed by name, so the same name can hold a
 * colour and a float independently. Setters create or overwrite an entry, while getters go through
 * one lookup that supplies a fallback and leaves the maps unchanged.
 */
#include "platform/media/material.h"

namespace plat::media {

namespace {

// Uses find because operator[] would insert the missing key, and hasProperty would then report a
// property that was merely read.
template <class Map, class T>
T read(const Map& map, const std::string& key, T fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

MaterialPtr Material::copy() const {
    // The maps are copied by value, so later changes to either material do not reach the other.
    auto m = std::make_shared<Material>(name, shader);
    m->passCount = passCount;
    m->colors_ = colors_;
    m->floats_ = floats_;
    m->vectors_ = vectors_;
    m->textures_ = textures_;
    m->offsets_ = offsets_;
    m->scales_ = scales_;
    return m;
}

bool Material::hasProperty(const std::string& p) const {
    // Offsets and scales do not count: a name with only a texture scale set gives false.
    return colors_.count(p) || floats_.count(p) || vectors_.count(p) || textures_.count(p);
}

Color Material::getColor(const std::string& p) const {
    return read(colors_, p, kWhite);
}
void Material::setColor(const std::string& p, const Color& c) {
    colors_[p] = c;
}
float Material::getFloat(const std::string& p) const {
    return read(floats_, p, 0.0f);
}
void Material::setFloat(const std::string& p, float v) {
    floats_[p] = v;
}
glm::vec4 Material::getVector(const std::string& p) const {
    return read(vectors_, p, glm::vec4(0.0f));
}
void Material::setVector(const std::string& p, const glm::vec4& v) {
    vectors_[p] = v;
}
std::string Material::getTexture(const std::string& p) const {
    return read(textures_, p, std::string());
}
void Material::setTexture(const std::string& p, std::string t) {
    textures_[p] = std::move(t);
}
glm::vec2 Material::getTextureOffset(const std::string& p) const {
    return read(offsets_, p, glm::vec2(0.0f));
}
void Material::setTextureOffset(const std::string& p, const glm::vec2& o) {
    offsets_[p] = o;
}
glm::vec2 Material::getTextureScale(const std::string& p) const {
    return read(scales_, p, glm::vec2(1.0f));
}
void Material::setTextureScale(const std::string& p, const glm::vec2& s) {
    scales_[p] = s;
}

}  // namespace plat::media
