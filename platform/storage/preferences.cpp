/*
 * Keeps string, float and int settings in memory and mirrors them to one JSON file in the data
 * folder. The constructor loads that file through decode, and getters then answer from memory
 * alone. A change that alters something builds a full copy of the values and hands it to commit,
 * which encodes and writes the whole file before the copy becomes current. A file that cannot be
 * read or decoded is moved aside; if even that fails, refusal_ stays set and commit turns down
 * every later write.
 */
#include "platform/storage/preferences.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace plat {
using nlohmann::json;

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF; the
// same rules the JSON writer applies, so whatever is accepted can be saved.
bool isValidUtf8(std::string_view text) {
    // Each pass decodes one code point and steps over its bytes. An empty text is valid.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::uint32_t point = lead;
        // The lowest code point that needs this length. C0 80 decodes to 0, which is below 0x80,
        // so that overlong form is refused.
        std::uint32_t smallest = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, point = lead & 0x07u, smallest = 0x10000;
        } else if ((lead & 0xF0u) == 0xE0) {
            length = 3, point = lead & 0x0Fu, smallest = 0x800;
        } else if ((lead & 0xE0u) == 0xC0) {
            length = 2, point = lead & 0x1Fu, smallest = 0x80;
        } else if (lead >= 0x80) {
            // Reached by stray continuation bytes (80 to BF) and by leads from F5 up, which start
            // no valid sequence.
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string about(std::string_view key, std::string_view what) {
    std::string text = "preference \"";
    text.append(key).append("\": ").append(what);
    return text;
}

}  // namespace

Preferences::Preferences(DataFolder folder) : folder_(std::move(folder)) {
    const FileRead file = folder_.readFile(kFileName);
    // No file yet is a normal start: empty values and no warning.
    if (file.outcome == ReadOutcome::missing) return;
    std::string why = file.error;
    if (file.ok()) {
        const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()),
                                    file.bytes.size());
        // decode fills why on failure, so the message below covers both a failed read and bad
        // content.
        if (auto values = decode(text, why)) {
            values_ = std::move(*values);
            return;
        }
    }
    const std::string unreadable = "preference file \"prefs.json\" is unreadable (" + why + ")";
    const StorageStatus moved = folder_.moveAside(kFileName);
    if (moved) {
        loadWarning_ = unreadable + "; moved aside to \"prefs.json.bad\", starting empty";
    } else {
        // The bad file is still in place under its name. Keeping the refusal makes commit fail
        // before it writes, so that file is not overwritten with nearly empty values.
        refusal_ = unreadable + " and could not be moved aside (" + moved.error + ")";
        loadWarning_ = refusal_ + "; preferences will not be saved";
    }
}

StorageStatus Preferences::setString(std::string_view key, std::string_view value) {
    if (!isValidUtf8(value)) return StorageStatus::failure(about(key, "value is not UTF-8"));
    return put(key, std::string(value));
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    // A key stored as another kind gives the fallback, just like a key that is absent; nothing is
    // converted.
    const auto* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
}

StorageStatus Preferences::setFloat(std::string_view key, float value) {
    // JSON has no form for NaN or infinity. The writer would print null, which decode rejects, and
    // the whole file would then be set aside at the next load.
    if (!std::isfinite(value)) return StorageStatus::failure(about(key, "value is not finite"));
    return put(key, value);
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const auto it = values_.find(key);
    const auto* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : fallback;
}

StorageStatus Preferences::setInt(std::string_view key, int value) {
    return put(key, value);
}

int Preferences::getInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    const auto* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

bool Preferences::hasKey(std::string_view key) const {
    return values_.contains(key);
}

StorageStatus Preferences::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return StorageStatus::success();
    Values next = values_;
    // Erased by key, because the iterator belongs to values_ and not to the copy.
    next.erase(it->first);
    return commit(std::move(next));
}

StorageStatus Preferences::deleteAll() {
    if (values_.empty()) return StorageStatus::success();
    return commit({});
}

StorageStatus Preferences::put(std::string_view key, Value value) {
    if (!isValidUtf8(key)) return StorageStatus::failure("preference key is not UTF-8");
    const auto it = values_.find(key);
    // A value of another kind skips the comparison and replaces the old one, so a key holds one
    // kind at a time.
    if (it != values_.end() && it->second.index() == value.index()) {
        // Floats compare by bits, so that 0.0 replaces -0.0 but an equal value writes nothing.
        const auto* old = std::get_if<float>(&it->second);
        const bool same = old ? std::bit_cast<std::uint32_t>(*old) ==
                                    std::bit_cast<std::uint32_t>(std::get<float>(value))
                              : it->second == value;
        if (same) return StorageStatus::success();
    }
    Values next = values_;
    next.insert_or_assign(std::string(key), std::move(value));
    return commit(std::move(next));
}

StorageStatus Preferences::commit(Values next) {
    if (!refusal_.empty()) return StorageStatus::failure(refusal_);
    std::string text;
    try {
        text = encode(next);  // keys and strings are checked, so this should never throw
    } catch (const json::exception& e) {
        return StorageStatus::failure(std::string("preferences not encodable: ") + e.what());
    }
    StorageStatus written = folder_.writeFile(kFileName, text);
    // On failure the getters keep returning the previous values.
    if (written) values_ = std::move(next);
    return written;
}

// File layout: {"floats": {key: number}, "ints": {key: integer}, "strings": {key: text}}.
// Floats are written as the double of the same value, which the writer prints in
// a form that reads back to the identical bits.
std::string Preferences::encode(const Values& values) {
    // All three sections are written, even when empty.
    json root = {{"floats", json::object()}, {"ints", json::object()}, {"strings", json::object()}};
    for (const auto& [key, value] : values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            root["strings"][key] = *text;
        } else if (const auto* number = std::get_if<float>(&value)) {
            root["floats"][key] = static_cast<double>(*number);
        } else {
            root["ints"][key] = std::get<int>(value);
        }
    }
    return root.dump(2) + "\n";
}

// All or nothing: the first bad entry rejects the whole text, and why is set only then. Absent
// sections are fine, so {} decodes to no values.
std::optional<Preferences::Values> Preferences::decode(std::string_view text, std::string& why) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        why = std::string("not JSON: ") + e.what();
        return std::nullopt;
    }
    if (!root.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    Values values;
    for (const auto& section : root.items()) {
        const std::string& kind = section.key();
        if (kind != "floats" && kind != "ints" && kind != "strings") {
            why = "unknown member \"" + kind + "\"";
            return std::nullopt;
        }
        if (!section.value().is_object()) {
            why = "\"" + kind + "\" is not an object";
            return std::nullopt;
        }
        for (const auto& entry : section.value().items()) {
            const json& v = entry.value();
            std::optional<Value> value;
            if (kind == "strings" && v.is_string()) {
                value = v.get<std::string>();
            } else if (kind == "floats" && v.is_number()) {
                const double d = v.get<double>();
                // Whole numbers are accepted here too, so 3 loads as 3.0f. The range is checked
                // before the cast because converting a double beyond float's range is undefined;
                // 1e39 is refused.
                if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) value = static_cast<float>(d);
            } else if (kind == "ints" && v.is_number_unsigned()) {
                const auto u = v.get<std::uint64_t>();
                if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                    value = static_cast<int>(u);
                }
            } else if (kind == "ints" && v.is_number_integer()) {
                const auto i = v.get<std::int64_t>();
                if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
                    value = static_cast<int>(i);
                }
            }
            // Still empty when the type does not fit the section or the number is out of range,
            // such as 2147483648 or 1.5 under "ints".
            if (!value) {
                why = "bad value in \"" + kind + "\" for \"" + entry.key() + "\"";
                return std::nullopt;
            }
            // emplace does not overwrite, so a key already taken from another section shows up
            // here as a failed insert.
            if (!values.emplace(entry.key(), std::move(*value)).second) {
                why = "\"" + entry.key() + "\" has two kinds";
                return std::nullopt;
            }
        }
    }
    return values;
}

}  // namespace plat
