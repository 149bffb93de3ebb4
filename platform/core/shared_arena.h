#pragma once
// The memory of the shared objects one read of a file makes. A world save is tens of
// thousands of small objects (item records above all); taking them from a few large blocks
// instead of one allocation each makes reading several times cheaper. The blocks are freed
// when the last object is: every object gives its memory back by counting down, and the
// arena deletes itself at zero. So one object kept keeps all the blocks: use it for objects
// that live and die together. Counting up is done by the reading thread alone, and only
// settled into the shared count when the read ends.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace plat {

class SharedArena {
  public:
    // While the read runs, the count holds this bias, so that objects dropped during the
    // read (or the whole graph, on an error) never bring it to zero early.
    static constexpr int64_t kReading = int64_t(1) << 62;

    // sizeHint: about what the objects will take; a small file gets a small first block.
    static SharedArena* create(size_t sizeHint) { return new SharedArena(sizeHint); }

    void* allocate(size_t size) {
        size = (size + kAlign - 1) & ~(kAlign - 1);
        if (size > size_t(end_ - next_)) newBlock(size);
        void* p = next_;
        next_ += size;
        ++allocated_;
        return p;
    }

    // An object's memory is given back; the last one deletes the arena.
    void release() {
        if (live_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // The read is over: from now on only the objects keep the arena.
    void finishReading() {
        int64_t settle = int64_t(allocated_) - kReading;
        if (live_.fetch_add(settle, std::memory_order_acq_rel) + settle == 0) delete this;
    }

  private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kBlock = 64 << 10;

    explicit SharedArena(size_t sizeHint)
        : firstBlock_(std::clamp<size_t>(sizeHint, 1 << 10, kBlock)) {}

    void newBlock(size_t size) {
        size_t block = blocks_.empty() ? firstBlock_ : kBlock;
        size_t n = size > block / 4 ? size : block;
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(n));
        next_ = blocks_.back().get();
        end_ = next_ + n;
    }

    size_t firstBlock_;
    std::atomic<int64_t> live_{kReading};
    uint64_t allocated_ = 0;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

// For std::allocate_shared: each object and its control block come from the arena.
template <class T>
struct SharedArenaAllocator {
    using value_type = T;

    explicit SharedArenaAllocator(SharedArena* a) : arena(a) {}
    template <class U>
    SharedArenaAllocator(const SharedArenaAllocator<U>& o) : arena(o.arena) {}

    T* allocate(size_t n) { return static_cast<T*>(arena->allocate(n * sizeof(T))); }
    void deallocate(T*, size_t) { arena->release(); }

    template <class U>
    bool operator==(const SharedArenaAllocator<U>& o) const {
        return arena == o.arena;
    }

    SharedArena* arena;
};

}  // namespace plat
