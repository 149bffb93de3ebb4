#pragma once
// Material: a shared, mutable asset (changing it changes every renderer that shares it).
// Named properties hold colours, floats, textures (by name) and texture offsets and scales;
// reading one that was never set gives a neutral value.

#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/asset.h"
#include "platform/media/color.h"

namespace plat::media {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material : public plat::Asset {
  public:
    explicit Material(std::string name = "", std::string shader = "Standard")
        : name(std::move(name)), shader(std::move(shader)) {}

    // A new material with the same name, shader and properties.
    MaterialPtr copy() const;

    std::string name;
    std::string shader;
    int passCount = 1;

    // "_Color" and "_MainTex", the properties most shaders have.
    Color color() const { return getColor("_Color"); }
    void setColor(const Color& c) { setColor("_Color", c); }
    std::string mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::string texture) { setTexture("_MainTex", std::move(texture)); }

    bool hasProperty(const std::string& property) const;
    Color getColor(const std::string& property) const;  // white when unset
    void setColor(const std::string& property, const Color& c);
    float getFloat(const std::string& property) const;  // 0 when unset
    void setFloat(const std::string& property, float value);
    glm::vec4 getVector(const std::string& property) const;
    void setVector(const std::string& property, const glm::vec4& value);
    std::string getTexture(const std::string& property) const;
    void setTexture(const std::string& property, std::string texture);
    glm::vec2 getTextureOffset(const std::string& property) const;
    void setTextureOffset(const std::string& property, const glm::vec2& offset);
    glm::vec2 getTextureScale(const std::string& property) const;  // (1, 1) when unset
    void setTextureScale(const std::string& property, const glm::vec2& scale);

  private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, glm::vec4> vectors_;
    std::map<std::string, std::string> textures_;
    std::map<std::string, glm::vec2> offsets_;
    std::map<std::string, glm::vec2> scales_;
};

}  // namespace plat::media
