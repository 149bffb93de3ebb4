#pragma once
// The device-wide current instance of a save record (`SaveData::current` and the others).
// Reading it when none exists creates one with the record's own first-use defaults
// (`T::createCurrent()`); assigning null is ignored, so once made it never disappears.
// Records are shared objects: whoever holds the pointer sees later writes into the record.

#include <memory>
#include <utility>

#include "platform/core/device.h"

template <class T>
class CurrentRecord {
  public:
    using Ptr = std::shared_ptr<T>;

    CurrentRecord() = default;
    CurrentRecord(const CurrentRecord&) = delete;
    CurrentRecord& operator=(const CurrentRecord&) = delete;

    const Ptr& get() const {
        Ptr& slot = slot_.get();
        if (!slot) slot = T::createCurrent();
        return slot;
    }
    operator Ptr() const { return get(); }
    T* operator->() const { return get().get(); }
    T& operator*() const { return *get(); }

    CurrentRecord& operator=(Ptr record) {
        if (record) slot_.get() = std::move(record);
        return *this;
    }

  private:
    plat::DeviceLocal<Ptr> slot_;
};
