#pragma once
// Reading authored JSON files (internal to the loaders): a failure is logged as an error
// naming the file and never thrown.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plat {

// The parsed file, or nullopt after logging "<display>: ..." (unreadable or malformed).
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& path,
                                           const std::string& display);

// A JSON pointer one step further ("/objects" + 3 -> "/objects/3"; keys are escaped).
std::string pointerTo(const std::string& base, std::string_view key);
std::string pointerTo(const std::string& base, size_t index);

// "<file>: <pointer>: <message>" (the pointer left out for the whole document).
std::string located(const std::string& file, const std::string& pointer,
                    const std::string& message);

}  // namespace plat
