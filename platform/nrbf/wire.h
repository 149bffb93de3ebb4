#pragma once
// The format's record kinds, little-endian access and its UTF-8 rule: what the reader and
// the writer share, and what a reader of the game's own records (game/save) may use too.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat::nrbf::wire {

enum Record : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

template <class T>
T byteSwap(T v) {
    static_assert(std::is_unsigned_v<T>);
    T r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        r = T((r << 8) | (v & 0xff));
        v = T(v >> 8);
    }
    return r;
}

// Unsigned little-endian load and store.
template <class T>
inline T loadLe(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = byteSwap(v);
    return v;
}

template <class T>
inline void storeLe(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::big) v = byteSwap(v);
    std::memcpy(p, &v, sizeof v);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool validUtf8(const uint8_t* p, size_t n) {
    const uint8_t* end = p + n;
    while (p < end) {
        // Skip ASCII eight bytes at a time.
        if (end - p >= 8) {
            uint64_t w = loadLe<uint64_t>(p);
            if ((w & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        uint8_t c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (size_t(end - p) < len) return false;
        for (size_t i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        p += len;
    }
    return true;
}

}  // namespace plat::nrbf::wire

namespace plat::nrbf::detail {

using namespace plat::nrbf::wire;

// Joins message parts (strings, string views, C strings).
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

}  // namespace plat::nrbf::detail
