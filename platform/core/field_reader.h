#pragma once
// Turns the JSON of one authored field into a FieldValue of the field's type (internal to the
// loaders). The same reader checks a file when it is read and makes the values when its
// objects are built, so a file that read cleanly always builds.

#include <initializer_list>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/field.h"

namespace plat {

class AssetCatalogue;
class Registry;
struct Binding;

// Where the object references of one file lead: while the file is read, whether a reference
// names one of its objects; while it is built, that object.
class ObjectLinks {
  public:
    virtual ~ObjectLinks() = default;
    virtual bool exists(const nlohmann::json& ref) const = 0;
    virtual GameObject* object(const nlohmann::json& ref) const = 0;
};

struct ReadMode {
    bool building = false;      // make references to the built objects (else only check them)
    bool resolveAssets = true;  // look asset references up (else only check their form)
    bool warn = true;           // warn about references that do not resolve
};

class FieldReader {
  public:
    // `links` null: object references are refused (asset files).
    FieldReader(AssetCatalogue& assets, std::string file, const ObjectLinks* links, ReadMode mode);

    // The value, or nullopt with error() set to "<file>: <pointer>: <what was expected>".
    std::optional<FieldValue> read(const nlohmann::json& j, const FieldType& type,
                                   const std::string& pointer);
    const std::string& error() const { return error_; }

  private:
    std::optional<FieldValue> fail(const std::string& pointer, const std::string& message);
    bool refuse(const std::string& pointer, const std::string& message);  // fail, as a bool
    void warn(const std::string& pointer, const std::string& message);
    std::optional<FieldValue> readNumbers(const nlohmann::json& j, const FieldType& type,
                                          const std::string& at);
    std::optional<FieldValue> readLayerMask(const nlohmann::json& j, const std::string& at);
    std::optional<FieldValue> readAsset(const nlohmann::json& j, const FieldType& type,
                                        const std::string& at);
    // An object reference: a path, an id or null; `ok` false after an error.
    GameObject* readObject(const nlohmann::json& j, const std::string& at, bool& ok);
    std::optional<FieldValue> readComponent(const nlohmann::json& j, const FieldType& type,
                                            const std::string& at);
    std::optional<FieldValue> readBindings(const nlohmann::json& j, const std::string& at);
    std::optional<FieldValue> readPrefab(const nlohmann::json& j, const std::string& at);
    std::optional<FieldValue> readGradient(const nlohmann::json& j, const std::string& at);
    std::optional<FieldValue> readCurve(const nlohmann::json& j, const std::string& at);
    bool onlyKeys(const nlohmann::json& j, const std::string& at,
                  std::initializer_list<const char*> allowed);
    std::optional<float> number(const nlohmann::json& j, const char* key, const std::string& at,
                                bool optional, float fallback);
    bool readBinding(const nlohmann::json& j, const std::string& at, Binding& out);

    AssetCatalogue& assets_;
    const Registry& registry_;
    std::string file_;
    const ObjectLinks* links_;
    ReadMode mode_;
    std::string error_;
};

}  // namespace plat
