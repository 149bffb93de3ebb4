#pragma once
// Base of everything a Ref can point at: game objects and components. Each holds a slot in
// its device's handle table; the slot's generation moves on when the object is gone, which
// is what makes every Ref to it read as absent.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class Object;

class HandleTable {
  public:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

    uint32_t add(Object* object);
    void remove(uint32_t index);
    const Slot& slot(uint32_t index) const { return slots_[index]; }
    size_t liveCount() const { return slots_.size() - free_.size(); }

  private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    HandleTable* handleTable() const { return table_; }
    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

    // True once destroy has been asked for (the object stays readable until the frame ends).
    bool destroyPending() const { return destroyPending_; }

  protected:
    friend class Engine;
    friend class GameObject;
    void attachHandle(HandleTable& table);
    void detachHandle();
    bool destroyPending_ = false;

  private:
    HandleTable* table_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace plat
