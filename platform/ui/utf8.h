#pragma once
// Text lengths count code points, not bytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui::utf8 {

// The text split into code points (each a UTF-8 sequence); a malformed byte counts as one.
inline std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80           ? 1
                   : (c >> 5) == 0x6  ? 2
                   : (c >> 4) == 0xe  ? 3
                   : (c >> 3) == 0x1e ? 4
                                      : 1;
        if (i + n > s.size()) n = 1;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                n = 1;
                break;
            }
        }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

inline size_t length(std::string_view s) {
    return split(s).size();
}

}  // namespace plat::ui::utf8
