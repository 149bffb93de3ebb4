/*
 * Loads a JSON file into memory and builds the location strings used in error messages. Failures
 * to open or parse, and oversized files, are logged under the display name and give nullopt, so
 * callers need not catch parse errors.
 */
#include "platform/core/json_file.h"

#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace plat {

namespace {
constexpr std::uintmax_t kMaxFileSize = 16u << 20;  // authored files are far smaller
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& path,
                                           const std::string& display) {
    // A failed size query is not fatal here; opening the file then decides.
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFileSize) {
        logError(display + ": larger than " + std::to_string(kMaxFileSize >> 20) + " MiB");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError(display + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag.
        std::string what = e.what();
        auto tag = what.find("] ");
        logError(display +
                 ": malformed JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
        return std::nullopt;
    }
}

// Escapes the key so that its own slashes are not taken for separators: base "/x" with key "a/b~c"
// gives "/x/a~1b~0c".
std::string pointerTo(const std::string& base, std::string_view key) {
    std::string out = base + "/";
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string pointerTo(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

// An empty pointer means the document root, so its part is left out.
std::string located(const std::string& file, const std::string& pointer,
                    const std::string& message) {
    return pointer.empty() ? file + ": " + message : file + ": " + pointer + ": " + message;
}

}  // namespace plat
