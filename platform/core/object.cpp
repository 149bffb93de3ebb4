/*
 * Hands out handle slots and recycles them: remove raises the slot's generation before its index
 * is free again, so the next object given that index carries another generation than the last one.
 */
#include "platform/core/object.h"

namespace plat {

uint32_t HandleTable::add(Object* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].object = object;
    return index;
}

void HandleTable::remove(uint32_t index) {
    Slot& s = slots_[index];
    s.object = nullptr;
    ++s.generation;
    free_.push_back(index);
}

void Object::attachHandle(HandleTable& table) {
    table_ = &table;
    index_ = table.add(this);
    generation_ = table.slot(index_).generation;
}

void Object::detachHandle() {
    // A second call does nothing; otherwise the index would be on the free list twice and two
    // objects could share a slot.
    if (!table_) return;
    table_->remove(index_);
    table_ = nullptr;
}

}  // namespace plat
