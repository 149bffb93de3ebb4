#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/storage/data_folder.h"

namespace plat {

// Typed key-value preferences of one device, kept in "prefs.json" in its data
// folder. Loaded when constructed; every real change is written atomically at
// once, and a change whose write fails is undone, so memory always matches disk.
// A key holds one kind at a time; a getter of another kind returns its default.
// Keys and string values must be valid UTF-8.
class Preferences {
  public:
    static constexpr std::string_view kFileName = "prefs.json";

    // An unreadable file is moved aside as "prefs.json.bad" and the store starts
    // empty; loadWarning() then says so for the owner to log. If it cannot be moved
    // aside, the store stays empty and refuses every change rather than overwrite it.
    explicit Preferences(DataFolder folder);

    const std::string& loadWarning() const { return loadWarning_; }

    StorageStatus setString(std::string_view key, std::string_view value);
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    // Non-finite values are refused and the old value kept.
    StorageStatus setFloat(std::string_view key, float value);
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    StorageStatus setInt(std::string_view key, int value);
    int getInt(std::string_view key, int fallback = 0) const;

    bool hasKey(std::string_view key) const;
    StorageStatus deleteKey(std::string_view key);
    StorageStatus deleteAll();

  private:
    using Value = std::variant<std::string, float, int>;
    using Values = std::map<std::string, Value, std::less<>>;

    StorageStatus put(std::string_view key, Value value);
    StorageStatus commit(Values next);
    static std::optional<Values> decode(std::string_view text, std::string& why);
    static std::string encode(const Values& values);

    DataFolder folder_;
    Values values_;
    std::string loadWarning_;
    std::string refusal_;  // why changes are refused; empty while writable
};

}  // namespace plat
