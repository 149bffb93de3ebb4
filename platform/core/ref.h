#pragma once
// Ref<T>: a generational weak handle. It reads as null once its target is destroyed, so
// stored references (singletons included) never dangle. Refs must not outlive their device.

#include <type_traits>

#include "platform/core/object.h"

namespace plat {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : table_(other.table_),
          index_(other.index_),
          generation_(other.generation_),
          ptr_(other.ptr_) {}

    T* get() const {
        if (!table_) return nullptr;
        const auto& slot = table_->slot(index_);
        return (slot.generation == generation_ && slot.object) ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Checked cast: null when the target is gone or is not a U.
    template <class U>
    Ref<U> as() const {
        T* target = get();
        if (!target) return {};
        return Ref<U>(dynamic_cast<U*>(target));
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        table_ = nullptr;
        if (!target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            object = dynamic_cast<const Object*>(target);
        }
        if (!object || !object->handleTable()) {
            ptr_ = nullptr;
            return;
        }
        table_ = object->handleTable();
        index_ = object->handleIndex();
        generation_ = object->handleGeneration();
    }

    // Same target (both absent counts as the same).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        bool alive = get() != nullptr, otherAlive = other.get() != nullptr;
        if (!alive || !otherAlive) return alive == otherAlive;
        return table_ == other.table_ && index_ == other.index_;
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

  private:
    template <class U>
    friend class Ref;

    HandleTable* table_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
    T* ptr_ = nullptr;
};

}  // namespace plat
