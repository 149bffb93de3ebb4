// zsurv-save: the maintainers' tool for the game's save files (worlds, the account, the
// cosmetics record), and the way their format is checked against other implementations.
//
//   zsurv-save dump FILE    prints the file as JSON
//   zsurv-save write FILE   reads such JSON on standard input and writes the file
//   zsurv-save check FILE   says whether the file reads, and why not
//
// Exit codes: 0 done, 1 the file (or the JSON) cannot be read, with the reason, 2 usage.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/tools/save/save_json.h"
#include "platform/storage/data_folder.h"

namespace {

namespace fs = std::filesystem;
using save_tool::Json;

constexpr int kUnreadable = 1;
constexpr int kUsage = 2;

// The file's folder and name, so that writes go through the atomic writer.
struct Place {
    plat::DataFolder folder;
    std::string name;
};

Place placeOf(const std::string& file) {
    fs::path full = fs::absolute(fs::path(file));
    return {plat::DataFolder(full.parent_path()), full.filename().string()};
}

int unreadable(const std::string& file, const std::string& why) {
    std::cerr << file << ": unreadable: " << why << "\n";
    return kUnreadable;
}

// Reads and decodes FILE; prints why not and gives false when it cannot.
bool load(const std::string& file, save_tool::DecodedFile& decoded, size_t& size) {
    Place place = placeOf(file);
    plat::FileRead read = place.folder.readFile(place.name, SaveFormat::get().limits.maxFileBytes);
    if (read.outcome == plat::ReadOutcome::missing) {
        unreadable(file, "no such file");
        return false;
    }
    if (!read.ok()) {
        unreadable(file, read.error);
        return false;
    }
    size = read.bytes.size();
    decoded = save_tool::decodeFile(read.bytes);
    for (const std::string& w : decoded.warnings)
        std::cerr << file << ": warning: " << w << "\n";
    if (!decoded.ok()) {
        unreadable(file, decoded.error);
        return false;
    }
    return true;
}

int dump(const std::string& file) {
    save_tool::DecodedFile decoded;
    size_t size = 0;
    if (!load(file, decoded, size)) return kUnreadable;
    try {
        Json doc = save_tool::describe(fs::path(file).filename().string(), size, decoded.record);
        std::cout << doc.dump(2) << "\n";
    } catch (const save_tool::JsonError& e) {
        return unreadable(file, e.what());
    }
    return 0;
}

int check(const std::string& file) {
    save_tool::DecodedFile decoded;
    size_t size = 0;
    if (!load(file, decoded, size)) return kUnreadable;
    std::cout << file << ": reads as " << save_tool::className(decoded.record);
    if (auto* save = std::get_if<std::shared_ptr<SaveData>>(&decoded.record)) {
        std::cout << " with " << (*save)->AllPlayerData.Count() << " profiles";
    }
    std::cout << " (" << size << " bytes";
    if (!decoded.warnings.empty()) std::cout << ", " << decoded.warnings.size() << " warnings";
    std::cout << ")\n";
    return 0;
}

int write(const std::string& file) {
    Json doc;
    try {
        doc = Json::parse(std::cin);
    } catch (const Json::parse_error& e) {
        std::cerr << "standard input: not JSON: " << e.what() << "\n";
        return kUnreadable;
    }
    save_tool::AnyRecord record;
    try {
        record = save_tool::fromJson(save_tool::rootOf(doc));
    } catch (const save_tool::JsonError& e) {
        std::cerr << "standard input: " << e.what() << "\n";
        return kUnreadable;
    }
    Encoded encoded = save_tool::encodeFile(record);
    if (!encoded.ok()) {
        std::cerr << "standard input: cannot be encoded: " << encoded.error << "\n";
        return kUnreadable;
    }
    Place place = placeOf(file);
    plat::StorageStatus status = place.folder.writeFile(place.name, encoded.bytes);
    if (!status) {
        std::cerr << file << ": " << status.error << "\n";
        return kUnreadable;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Inspects and writes the game's save files: worlds (.save), the account (.acc) "
        "and the cosmetics record (.cos)."};
    app.require_subcommand(1, 1);
    std::string file;
    CLI::App* dumpCommand = app.add_subcommand("dump", "Print FILE as JSON");
    dumpCommand->add_option("FILE", file, "The save file")->required();
    CLI::App* writeCommand =
        app.add_subcommand("write", "Write FILE from the JSON on standard input");
    writeCommand->add_option("FILE", file, "The save file to write")->required();
    CLI::App* checkCommand = app.add_subcommand("check", "Say whether FILE reads, and why not");
    checkCommand->add_option("FILE", file, "The save file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : kUsage;
    }
    if (dumpCommand->parsed()) return dump(file);
    if (writeCommand->parsed()) return write(file);
    return check(file);
}
