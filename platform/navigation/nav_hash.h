#pragma once
// A small streaming 64-bit hash (FNV-1a over 8-byte words, then a final mix) for the cache's
// input hash and payload check. Not cryptographic: it catches change and damage, not intent.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace plat::nav::detail {

class Hasher {
  public:
    void bytes(const void* data, size_t size) {
        auto* p = static_cast<const uint8_t*>(data);
        while (size >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            mixWord(word);
            p += 8;
            size -= 8;
        }
        if (size > 0) {
            uint64_t word = 0;
            std::memcpy(&word, p, size);
            mixWord(word ^ (uint64_t(size) << 56));
        }
    }
    void bytes(std::span<const uint8_t> data) { bytes(data.data(), data.size()); }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof(T));
    }
    uint64_t finish() const {
        uint64_t h = state_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }

  private:
    void mixWord(uint64_t word) {
        state_ ^= word;
        state_ *= 0x100000001b3ull;
        state_ ^= state_ >> 29;
    }
    uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace plat::nav::detail
