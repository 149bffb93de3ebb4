#pragma once
// The save files as JSON, in the shape of the reference descriptions: every object and array
// carries "$type", lists show their backing array ("_items"), "_size" and "_version", boxed
// values are {"$type": "System.Int32", "value": n}, floats are printed as the shortest text
// that reads back to the same float.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/cosmetics/CosmeticsData.h"
#include "game/save/PlayerAccountData.h"
#include "game/save/SaveData.h"
#include "game/save/SaveFormat.h"

namespace save_tool {

using Json = nlohmann::ordered_json;

// The root record of a world, account or cosmetics file.
using AnyRecord = std::variant<std::shared_ptr<SaveData>, std::shared_ptr<PlayerAccountData>,
                               std::shared_ptr<cosmetics::CosmeticsData>>;

struct DecodedFile {
    AnyRecord record;
    std::string error;  // empty when the file reads
    std::vector<std::string> warnings;
    bool ok() const { return error.empty(); }
};

// Reads a file's bytes as the game reads them, whichever of the three kinds it holds.
DecodedFile decodeFile(std::span<const uint8_t> bytes);
Encoded encodeFile(const AnyRecord& record);

// "SaveData", "PlayerAccountData" or "cosmetics.CosmeticsData".
std::string className(const AnyRecord& record);

// A refused JSON document: where ("root.AllPlayerData._size") and why.
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

Json toJson(const AnyRecord& record);
// The record a JSON root describes; throws JsonError. Profiles are checked as profiles from
// outside are (finite position and rotation, array limits).
AnyRecord fromJson(const Json& root);

// A whole description: {"file", "bytes", "gameAssembly", "root"}.
Json describe(const std::string& fileName, size_t bytes, const AnyRecord& record);
// The root of a description, or the document itself when it is a root.
const Json& rootOf(const Json& document);

}  // namespace save_tool
