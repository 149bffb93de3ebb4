/*
 * Turns JSON from authored files into FieldValues of the kind a FieldType asks for, or refuses it
 * with a message that says where. read chooses by kind, calling itself for list elements and
 * record fields and handing the larger kinds to helpers. Malformed input goes through fail, and
 * the empty optional or false it yields is passed straight up, so one bad element fails the whole
 * value. A well-formed reference that does not resolve becomes null instead. ReadMode sets how far
 * lookups go: assets and prefabs are looked up only with resolveAssets, and objects are handed out
 * only while building.
 */
#include "platform/core/field_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/asset_catalogue.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace plat {

using nlohmann::json;

namespace {

// An integer literal as int64_t (floats such as 2.0 are not integers).
std::optional<int64_t> integerOf(const json& j) {
    // Unsigned has to be tested first: the JSON library also counts unsigned numbers as integers,
    // and reading one above the int64_t maximum as signed would turn it negative instead of
    // refusing it.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (j.is_number_integer()) return j.get<int64_t>();
    return std::nullopt;
}

// A JSON number as a finite float.
std::optional<float> floatOf(const json& j) {
    if (!j.is_number()) return std::nullopt;
    auto f = static_cast<float>(j.get<double>());
    // Checked after narrowing, since a number that is finite as a double, such as 1e300, becomes
    // infinite as a float.
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// Judges the form only, not whether the object exists: a non-empty string is a path and an integer
// above zero is an id. Thus "", 0, -3 and 2.0 are all refused.
bool isObjectRef(const json& j) {
    if (j.is_string()) return !j.get_ref<const std::string&>().empty();
    auto id = integerOf(j);
    return id && *id > 0;
}

// Dumping keeps the quotes around a path, so a message tells the path "12" from the id 12.
std::string refText(const json& j) {
    return j.dump();
}

// Reads "#RRGGBB" or "#RRGGBBAA", in either letter case. "#FF8000" gives 255/255 = 1, 128/255 =
// about 0.502 and 0, and alpha keeps its preset 1 because there is no fourth pair.
std::optional<Color> hexColor(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    float parts[4] = {0, 0, 0, 1};
    // i steps over the digit pairs while p counts channels. The length test above leaves exactly
    // three or four whole pairs, so s[k] and parts[p] stay in range.
    for (size_t i = 1, p = 0; i < s.size(); i += 2, ++p) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = s[k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        parts[p] = static_cast<float>(v) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace

// links may be null; readObject then refuses every object reference except a JSON null.
FieldReader::FieldReader(AssetCatalogue& assets, std::string file, const ObjectLinks* links,
                         ReadMode mode)
    : assets_(assets),
      registry_(assets.registry()),
      file_(std::move(file)),
      links_(links),
      mode_(mode) {}

// Keeps the first failure only, so a later, more general message cannot replace the one nearest
// the cause. The empty result lets a caller write "return fail(...)".
std::optional<FieldValue> FieldReader::fail(const std::string& pointer,
                                            const std::string& message) {
    if (error_.empty()) error_ = located(file_, pointer, message);
    return std::nullopt;
}

// The same as fail, for helpers that report success as a bool.
bool FieldReader::refuse(const std::string& pointer, const std::string& message) {
    fail(pointer, message);
    return false;
}

// For problems that leave a null in place and let the read go on; error_ is not touched.
void FieldReader::warn(const std::string& pointer, const std::string& message) {
    if (mode_.warn) logWarning(located(file_, pointer, message));
}

// `at` is the JSON pointer of j within the file. It grows by one step for each list index or key,
// so a message names the exact element that was wrong.
std::optional<FieldValue> FieldReader::read(const json& j, const FieldType& type,
                                            const std::string& at) {
    std::string expected = "expected " + type.describe();
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return fail(at, expected);
            return FieldValue{j.get<bool>()};
        case FieldKind::Int: {
            auto v = integerOf(j);
            if (!v) return fail(at, expected);
            // Both ends are allowed: a uint8_t field takes 0 to 255 and refuses 256. FieldTraits
            // later casts to the C++ type without checking, so an out-of-range value must be
            // stopped here.
            if (*v < type.min || *v > type.max) {
                return fail(at, std::to_string(*v) + " is out of range [" +
                                    std::to_string(type.min) + ", " + std::to_string(type.max) +
                                    "]");
            }
            return FieldValue{*v};
        }
        case FieldKind::Float: {
            auto f = floatOf(j);
            if (!f) return fail(at, expected);
            return FieldValue{*f};
        }
        case FieldKind::String:
            if (!j.is_string()) return fail(at, expected);
            return FieldValue{j.get<std::string>()};
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Color:
            return readNumbers(j, type, at);
        case FieldKind::LayerMask:
            return readLayerMask(j, at);
        case FieldKind::Enum: {
            if (j.is_string() && type.enumNames) {
                for (auto& [name, value] : *type.enumNames) {
                    // Names must match exactly, including case, and the first match wins. The
                    // value stored is the enum's number, which FieldTraits casts back to the enum.
                    if (name == j.get_ref<const std::string&>()) return FieldValue{value};
                }
            }
            return fail(at, expected);
        }
        case FieldKind::List: {
            if (!j.is_array() || !type.element) return fail(at, expected);
            FieldValue::List list;
            list.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                auto e = read(j[i], *type.element, pointerTo(at, i));
                // The nested read has already recorded its error with the element's own pointer,
                // so the list just gives up without adding another.
                if (!e) return std::nullopt;
                list.push_back(std::move(*e));
            }
            return FieldValue{std::move(list)};
        }
        case FieldKind::Asset:
            return readAsset(j, type, at);
        case FieldKind::Object: {
            // A null object is a valid result as well as what a failure returns, so ok is what
            // tells the two apart.
            bool ok = true;
            GameObject* o = readObject(j, at, ok);
            if (!ok) return std::nullopt;
            return FieldValue{Ref<GameObject>(o)};
        }
        case FieldKind::Component:
            return readComponent(j, type, at);
        case FieldKind::Bindings:
            return readBindings(j, at);
        case FieldKind::Prefab:
            return readPrefab(j, at);
        case FieldKind::Gradient:
            return readGradient(j, at);
        case FieldKind::Curve:
            return readCurve(j, at);
        case FieldKind::Record: {
            if (!j.is_object() || !type.recordFields) return fail(at, expected);
            const auto& fields = *type.recordFields;
            // One slot per declared field, each starting as monostate. RecordFields::apply skips
            // those, so a key missing from the file keeps the struct's default: with fields title
            // and duration, {"duration": 60} gives [monostate, 60].
            FieldValue::List values(fields.size());
            for (auto& [key, value] : j.items()) {
                // Named for the lambda: clang 14 cannot capture a structured binding.
                const std::string& name = key;
                auto it = std::find_if(fields.begin(), fields.end(),
                                       [&](const auto& f) { return f.first == name; });
                if (it == fields.end()) {
                    return fail(pointerTo(at, key), "unknown field \"" + key + "\"");
                }
                auto v = read(value, it->second, pointerTo(at, key));
                if (!v) return std::nullopt;
                // Stored at the field's declared position, not in the order the keys are visited,
                // because apply pairs values with setters by index.
                values[static_cast<size_t>(it - fields.begin())] = std::move(*v);
            }
            return FieldValue{std::move(values)};
        }
    }
    // Every kind returns from its own case; this only catches a kind value outside the enum.
    return fail(at, expected);
}

std::optional<FieldValue> FieldReader::readNumbers(const json& j, const FieldType& type,
                                                   const std::string& at) {
    std::string expected = "expected " + type.describe();
    // A colour may also be a hex string; vectors accept nothing but an array.
    if (type.kind == FieldKind::Color && j.is_string()) {
        auto c = hexColor(j.get<std::string>());
        if (!c) return fail(at, expected);
        return FieldValue{*c};
    }
    // Vectors need their exact length, while a colour takes three or four numbers.
    size_t minSize = type.kind == FieldKind::Vector2 ? 2 : 3;
    size_t maxSize = type.kind == FieldKind::Vector2 ? 2 : type.kind == FieldKind::Vector3 ? 3 : 4;
    if (!j.is_array() || j.size() < minSize || j.size() > maxSize) return fail(at, expected);
    // The last entry is the default alpha, so [1, 0, 0] becomes an opaque red. Vectors never read
    // it.
    float n[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        auto f = floatOf(j[i]);
        if (!f) return fail(pointerTo(at, i), "expected a number");
        n[i] = *f;
    }
    if (type.kind == FieldKind::Vector2) return FieldValue{glm::vec2(n[0], n[1])};
    if (type.kind == FieldKind::Vector3) return FieldValue{glm::vec3(n[0], n[1], n[2])};
    return FieldValue{Color{n[0], n[1], n[2], n[3]}};
}

std::optional<FieldValue> FieldReader::readLayerMask(const json& j, const std::string& at) {
    if (auto v = integerOf(j)) {
        // -1 (every layer) and other signed 32-bit forms are accepted as their bits.
        if (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<uint32_t>::max()) {
            return fail(at, std::to_string(*v) + " is not a 32-bit layer mask");
        }
        // The cast keeps the low 32 bits: -1 becomes 4294967295, with every bit set.
        return FieldValue{LayerMask{static_cast<uint32_t>(*v)}};
    }
    if (!j.is_array()) {
        return fail(at, "expected a layer mask (a list of layer names or an integer)");
    }
    LayerMask mask;
    const Layers& layers = assets_.layers();
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) return fail(pointerTo(at, i), "expected a layer name");
        int layer = layers.indexOf(j[i].get_ref<const std::string&>());
        if (layer < 0) return fail(pointerTo(at, i), "unknown layer " + j[i].dump());
        // Or-ing makes order and repeated names irrelevant: layers at indices 9 and 10 give 512 |
        // 1024 = 1536.
        mask.bits |= 1u << layer;
    }
    return FieldValue{mask};
}

// Accepts null, a bare id, or an object with folder and id. A wrong form is an error, but an id
// that finds nothing, or an asset of another kind, only warns and leaves the field null.
std::optional<FieldValue> FieldReader::readAsset(const json& j, const FieldType& type,
                                                 const std::string& at) {
    if (j.is_null()) return FieldValue{std::shared_ptr<Asset>()};
    // The field's class supplies the default folder. If no kind is registered for that class the
    // folder stays empty, so a bare id is refused below and the kind test is skipped.
    const AssetKind* kind = registry_.assetKind(type.target);
    std::string folder = kind ? kind->folder : std::string();
    const json* id = &j;
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key != "folder" && key != "id") return fail(pointerTo(at, key), "unknown key");
        }
        // The object form needs both keys, and its folder replaces the default even when the class
        // has one.
        if (!j.contains("folder") || !j["folder"].is_string()) {
            return fail(pointerTo(at, "folder"), "expected a folder name");
        }
        folder = j["folder"].get<std::string>();
        if (!j.contains("id")) return fail(pointerTo(at, "id"), "expected an asset id");
        id = &j["id"];
    }
    std::string idText;
    if (id->is_string()) {
        idText = id->get<std::string>();
    } else if (auto n = integerOf(*id)) {
        // Ids are looked up as text, so 3 and "3" name the same asset.
        idText = std::to_string(*n);
    } else {
        return fail(j.is_object() ? pointerTo(at, "id") : at,
                    "expected an asset reference (an id, or {\"folder\": ..., \"id\": ...})");
    }
    if (folder.empty()) {
        return fail(at, "the asset's folder is not known: write {\"folder\": ..., \"id\": ...}");
    }
    // Without resolution the form has still been checked in full, but the null returned here says
    // nothing about whether the asset exists.
    if (!mode_.resolveAssets) return FieldValue{std::shared_ptr<Asset>()};

    std::shared_ptr<Asset> asset = assets_.find(folder, idText);
    if (!asset) {
        warn(at, "no asset " + idText + " in " + folder + "; left null");
        return FieldValue{std::shared_ptr<Asset>()};
    }
    // FieldTraits would turn an asset of the wrong class into null without a word; testing the
    // registered kinds here lets the warning name both.
    if (kind) {
        const AssetKind* found = registry_.assetKind(asset->kindName());
        if (!found || !found->is(kind->name)) {
            warn(at, "asset " + idText + " in " + folder + " is a " + asset->kindName() +
                         ", not a " + kind->name + "; left null");
            return FieldValue{std::shared_ptr<Asset>()};
        }
    }
    return FieldValue{std::move(asset)};
}

std::optional<FieldValue> FieldReader::readPrefab(const json& j, const std::string& at) {
    if (j.is_null()) return FieldValue{PrefabRef()};
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) {
        return fail(at, "expected a prefab name");
    }
    const std::string& name = j.get_ref<const std::string&>();
    // Unlike an asset, an unresolved prefab keeps its name, since a PrefabRef can be made from the
    // name alone.
    if (!mode_.resolveAssets) return FieldValue{PrefabRef(name)};
    if (!assets_.device().engine().hasPrefab(name)) {
        warn(at, "no prefab " + j.dump() + "; left null");
        return FieldValue{PrefabRef()};
    }
    return FieldValue{PrefabRef(name)};
}

// Checks the keys of an object against the allowed ones; false after failing on another.
bool FieldReader::onlyKeys(const json& j, const std::string& at,
                           std::initializer_list<const char*> allowed) {
    for (auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* a : allowed)
            known = known || key == a;
        if (!known) return refuse(pointerTo(at, key), "unknown key");
    }
    return true;
}

// A finite number at j[key] (`fallback` when the key is left out and `optional`).
std::optional<float> FieldReader::number(const json& j, const char* key, const std::string& at,
                                         bool optional, float fallback) {
    // The fallback covers only a missing key. A key that is present but null or not a number fails
    // even when it is optional.
    if (!j.contains(key)) {
        if (optional) return fallback;
        fail(pointerTo(at, key), "expected a number");
        return std::nullopt;
    }
    auto f = floatOf(j[key]);
    // f is empty after a failure, so the caller sees it; fail's own result has another type and is
    // dropped.
    if (!f) fail(pointerTo(at, key), "expected a number");
    return f;
}

std::optional<FieldValue> FieldReader::readGradient(const json& j, const std::string& at) {
    if (!j.is_object()) return fail(at, "expected " + FieldType(FieldKind::Gradient).describe());
    // All three keys may be left out: {} is accepted as a Blend gradient built from two empty
    // lists.
    if (!onlyKeys(j, at, {"mode", "colorKeys", "alphaKeys"})) return std::nullopt;
    GradientMode mode = GradientMode::Blend;
    if (j.contains("mode")) {
        const json& m = j["mode"];
        // Comparing JSON with a string is false for any other type, so a mode such as 1 ends in
        // the error below without a separate type test.
        if (m == "Blend") {
            mode = GradientMode::Blend;
        } else if (m == "Fixed") {
            mode = GradientMode::Fixed;
        } else {
            return fail(pointerTo(at, "mode"), "expected \"Blend\" or \"Fixed\"");
        }
    }
    // Both lists: keys with a time in [0, 1] and their colour or alpha.
    auto keys = [&](const char* list, const char* valueKey, auto&& each) -> bool {
        if (!j.contains(list)) return true;
        std::string listAt = pointerTo(at, list);
        if (!j[list].is_array()) return refuse(listAt, "expected a list of keys");
        for (size_t i = 0; i < j[list].size(); ++i) {
            const json& k = j[list][i];
            std::string keyAt = pointerTo(listAt, i);
            if (!k.is_object()) return refuse(keyAt, "expected a key {\"time\": ..., ...}");
            // Only this list's own value key is allowed, so "alpha" inside a colour key is refused
            // as unknown.
            if (!onlyKeys(k, keyAt, {"time", valueKey})) return false;
            auto time = number(k, "time", keyAt, false, 0);
            if (!time) return false;
            if (*time < 0 || *time > 1) {
                return refuse(pointerTo(keyAt, "time"), "a gradient's times lie in [0, 1]");
            }
            if (!k.contains(valueKey)) return refuse(pointerTo(keyAt, valueKey), "missing");
            // `each` converts and stores the value, and records its own error before it returns
            // false.
            if (!each(*time, k[valueKey], pointerTo(keyAt, valueKey))) return false;
        }
        return true;
    };
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // Goes through readNumbers, so a key's colour may be written as an array or a hex string, like
    // any colour field.
    bool ok = keys("colorKeys", "color", [&](float t, const json& v, const std::string& vAt) {
        auto c = readNumbers(v, FieldType(FieldKind::Color), vAt);
        if (c) colors.push_back({t, std::get<Color>(c->data)});
        return c.has_value();
    });
    // A failure among the colour keys skips the alpha keys.
    ok = ok && keys("alphaKeys", "alpha", [&](float t, const json& v, const std::string& vAt) {
             auto a = floatOf(v);
             if (!a || *a < 0 || *a > 1) return refuse(vAt, "expected a number in [0, 1]");
             alphas.push_back({t, *a});
             return true;
         });
    if (!ok) return std::nullopt;
    return FieldValue{Gradient(std::move(colors), std::move(alphas), mode)};
}

std::optional<FieldValue> FieldReader::readCurve(const json& j, const std::string& at) {
    // Unlike gradient keys, curve times have no range check, and the keys are passed on in file
    // order. An empty list is accepted.
    if (!j.is_array()) return fail(at, "expected " + FieldType(FieldKind::Curve).describe());
    std::vector<CurveKey> keys;
    keys.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        std::string keyAt = pointerTo(at, i);
        if (!k.is_object()) return fail(keyAt, "expected a key {\"time\": ..., \"value\": ...}");
        if (!onlyKeys(k, keyAt, {"time", "value", "inTangent", "outTangent"})) return std::nullopt;
        auto time = number(k, "time", keyAt, false, 0);
        // Each step runs only if the one before succeeded, so testing `out` covers all four. With
        // "value" missing, value is empty, then in and out are too, and the error recorded is the
        // one for "value". Tangents left out are 0.
        auto value = time ? number(k, "value", keyAt, false, 0) : std::nullopt;
        auto in = value ? number(k, "inTangent", keyAt, true, 0) : std::nullopt;
        auto out = in ? number(k, "outTangent", keyAt, true, 0) : std::nullopt;
        if (!out) return std::nullopt;
        keys.push_back({*time, *value, *in, *out});
    }
    return FieldValue{AnimationCurve(std::move(keys))};
}

// Returns null for a JSON null, for a failure and for an unresolved reference; only a failure
// clears ok. It is never set to true here, so the caller must start it as true.
GameObject* FieldReader::readObject(const json& j, const std::string& at, bool& ok) {
    if (j.is_null()) return nullptr;
    if (!isObjectRef(j)) {
        ok = false;
        fail(at, "expected an object reference (a path or an id)");
        return nullptr;
    }
    if (!links_) {
        ok = false;
        fail(at, "object references are not allowed here");
        return nullptr;
    }
    // The only path that can return an object. No warning is given here if the lookup finds none.
    if (mode_.building) return links_->object(j);
    // When not building, the reference is only checked for existence, and the result is null even
    // if it resolves.
    if (!links_->exists(j)) warn(at, "reference " + refText(j) + " does not resolve; left null");
    return nullptr;
}

std::optional<FieldValue> FieldReader::readComponent(const json& j, const FieldType& type,
                                                     const std::string& at) {
    // A plain path or id is the reference itself; the object form below moves both the reference
    // and the pointer used in messages to its "object" key.
    const json* objectRef = &j;
    std::string name;
    std::string objectAt = at;
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key != "object" && key != "component") {
                return fail(pointerTo(at, key), "unknown key");
            }
        }
        if (!j.contains("object")) return fail(pointerTo(at, "object"), "expected an object");
        objectRef = &j["object"];
        objectAt = pointerTo(at, "object");
        if (j.contains("component")) {
            if (!j["component"].is_string()) {
                return fail(pointerTo(at, "component"), "expected a component type name");
            }
            name = j["component"].get<std::string>();
            // Checked before the object is looked up, so a misspelt type name is an error even
            // when the reference is null or nothing is being built. Interfaces count as well as
            // components.
            if (!registry_.component(name) && !registry_.isInterface(name)) {
                return fail(pointerTo(at, "component"), "unknown component type \"" + name + "\"");
            }
        }
    }
    bool ok = true;
    GameObject* o = readObject(*objectRef, objectAt, ok);
    if (!ok) return std::nullopt;
    // With no object there is nothing to search, so the field is null and no missing component is
    // reported.
    if (!o) return FieldValue{Ref<Component>()};
    // Without a name, the field's C++ type picks the first match on the object; with one, the
    // object is searched by that name.
    Component* c = name.empty() ? (type.findComponent ? type.findComponent(*o) : nullptr)
                                : o->getComponent(name);
    // A component found by name may be of a class the field cannot hold, so it is tested against
    // the C++ type and dropped if it does not fit.
    if (c && type.accepts && !type.accepts(*c)) c = nullptr;
    if (!c) {
        // Logged directly instead of through warn, so it appears whatever mode_.warn says. Only a
        // read that is building has an object and can get here.
        logWarning(located(file_, at,
                           o->name() + " has no " + (name.empty() ? "such component" : name) +
                               " of the field's type; left null"));
    }
    return FieldValue{Ref<Component>(c)};
}

std::optional<FieldValue> FieldReader::readBindings(const json& j, const std::string& at) {
    if (!j.is_object()) return fail(at, "expected widget bindings (an object of event lists)");
    WidgetBindings bindings;
    // Each key must be a known event name and each value a list, even for a single binding. One
    // bad binding fails the whole field.
    for (auto& [key, list] : j.items()) {
        std::string eventAt = pointerTo(at, key);
        auto event = widgetEventFromName(key);
        if (!event) return fail(eventAt, "unknown widget event \"" + key + "\"");
        if (!list.is_array()) return fail(eventAt, "expected a list of bindings");
        for (size_t i = 0; i < list.size(); ++i) {
            Binding b;
            if (!readBinding(list[i], pointerTo(eventAt, i), b)) return std::nullopt;
            bindings.add(*event, std::move(b));
        }
    }
    return FieldValue{std::move(bindings)};
}

// Fills `out` as it goes, so after false it may be half set; readBindings then discards it. The
// component type is settled first because the operation is looked up on it, and the operation
// decides which argument is allowed.
bool FieldReader::readBinding(const json& j, const std::string& at, Binding& out) {
    if (!j.is_object()) return refuse(at, "expected a binding");
    for (auto& [key, value] : j.items()) {
        if (key != "target" && key != "component" && key != "operation" && key != "argument" &&
            key != "dynamic") {
            return refuse(pointerTo(at, key), "unknown key");
        }
    }
    // The key must be present, but its value may be null, which readObject accepts as no target.
    if (!j.contains("target")) return refuse(pointerTo(at, "target"), "expected a target");
    // Gives null both for a missing key and for a value that is not a string, so one test covers
    // the two. The pointer refers into j and is good only while j lives.
    auto text = [&](const char* key) -> const std::string* {
        return j.contains(key) && j[key].is_string() ? &j[key].get_ref<const std::string&>()
                                                     : nullptr;
    };
    const std::string* typeName = text("component");
    if (!typeName) {
        return refuse(pointerTo(at, "component"), "expected a component type name");
    }
    // Must be a registered component; an interface name, which a component reference accepts, is
    // refused here.
    const ComponentType* type = registry_.component(*typeName);
    if (!type) {
        return refuse(pointerTo(at, "component"), "unknown component type \"" + *typeName + "\"");
    }
    const std::string* opName = text("operation");
    if (!opName) return refuse(pointerTo(at, "operation"), "expected an operation name");
    const Operation* op = type->operation(*opName);
    if (!op) {
        return refuse(pointerTo(at, "operation"),
                      "unknown operation \"" + *opName + "\" of " + type->name);
    }
    // Needed before j.value below, which throws if the key holds something other than a bool.
    if (j.contains("dynamic") && !j["dynamic"].is_boolean()) {
        return refuse(pointerTo(at, "dynamic"), "expected a bool");
    }
    out.dynamic = j.value("dynamic", false);
    out.component = *typeName;
    out.operation = *opName;

    bool ok = true;
    out.target = readObject(j["target"], pointerTo(at, "target"), ok);
    if (!ok) return false;

    std::string argAt = pointerTo(at, "argument");
    // An explicit null counts as leaving the argument out.
    bool hasArg = j.contains("argument") && !j["argument"].is_null();
    // A dynamic binding ends here with out.argument untouched, so it may not also give a fixed
    // argument.
    if (out.dynamic) {
        if (hasArg) return refuse(argAt, "a dynamic binding takes no argument");
        if (op->arg == ArgKind::Object) {
            return refuse(pointerTo(at, "dynamic"), "an object argument cannot be dynamic");
        }
        return true;
    }
    // A null stands in for a missing argument, so the type tests below refuse it with the usual
    // message. The exceptions are None, which wants no argument, and Object, where null reads as a
    // null reference.
    const json none;
    const json& a = hasArg ? j["argument"] : none;
    std::string expected = "expected " + argKindPhrase(op->arg) + " argument";
    switch (op->arg) {
        case ArgKind::None:
            if (hasArg) return refuse(argAt, "the operation takes no argument");
            break;
        case ArgKind::Bool:
            if (!a.is_boolean()) return refuse(argAt, expected);
            out.argument = a.get<bool>();
            break;
        case ArgKind::Int: {
            auto v = integerOf(a);
            // Operations take 32-bit integers, so 3000000000 is refused although integerOf accepts
            // it.
            if (!v || *v < std::numeric_limits<int32_t>::min() ||
                *v > std::numeric_limits<int32_t>::max()) {
                return refuse(argAt, expected);
            }
            out.argument = static_cast<int32_t>(*v);
            break;
        }
        case ArgKind::Float: {
            auto f = floatOf(a);
            if (!f) return refuse(argAt, expected);
            out.argument = *f;
            break;
        }
        case ArgKind::String:
            if (!a.is_string()) return refuse(argAt, expected);
            out.argument = a.get<std::string>();
            break;
        case ArgKind::Object:
            // ok is still true from reading the target, so it can be used again for this
            // reference.
            out.argument = Ref<GameObject>(readObject(a, argAt, ok));
            if (!ok) return false;
            break;
    }
    return true;
}

}  // namespace plat
