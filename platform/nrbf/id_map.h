#pragma once
// A small open-addressing hash map from a non-zero integer key to a 32-bit index: the
// reader's object, class and library ids and the writer's object identities. One flat
// table, no allocation per entry.

#include <cstdint>
#include <vector>

namespace plat::nrbf::detail {

template <class Key>
class IdMap {
  public:
    // Inserts key (non-zero) -> index; false when the key is already present.
    bool insert(Key key, uint32_t index) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = slotOf(key);
        while (slots_[i].key != 0) {
            if (slots_[i].key == key) return false;
            i = (i + 1) & mask_;
        }
        slots_[i] = {key, index};
        ++count_;
        return true;
    }

    // The index stored for key, or nullptr.
    const uint32_t* find(Key key) const {
        if (slots_.empty()) return nullptr;
        size_t i = slotOf(key);
        while (slots_[i].key != 0) {
            if (slots_[i].key == key) return &slots_[i].index;
            i = (i + 1) & mask_;
        }
        return nullptr;
    }

    void reserve(size_t n) {
        while (slots_.size() < n * 2)
            grow();
    }

  private:
    struct Slot {
        Key key = 0;
        uint32_t index = 0;
    };

    size_t slotOf(Key key) const {
        uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & mask_;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        size_t size = old.empty() ? 64 : old.size() * 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        for (const Slot& s : old) {
            if (s.key == 0) continue;
            size_t i = slotOf(s.key);
            while (slots_[i].key != 0)
                i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace plat::nrbf::detail
