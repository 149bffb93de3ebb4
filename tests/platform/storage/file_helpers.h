#pragma once
// File helpers of the storage tests (the temporary folder is test::TempDir of the harness).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace storage_test {

inline void putFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything under `dir`, hidden entries included: relative path -> content
// ("<folder>" for folders). Two equal snapshots mean nothing was touched.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = std::filesystem::relative(entry.path(), dir).string();
        entries[name] = entry.is_directory() ? "<folder>" : fileText(entry.path());
    }
    return entries;
}

}  // namespace storage_test
