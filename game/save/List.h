#pragma once
// The runtime's generic list, as the world file records it: besides its items, the length of
// its backing array (the capacity, which grows 4, 8, 16, ... as items are added) and a
// counter of its changes. Both are written into the file, so a world that is read and written
// again keeps them.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

template <class T>
class List {
  public:
    List() = default;

    int Count() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    int Capacity() const { return capacity_; }
    int Version() const { return version_; }

    const T& operator[](int index) const { return items_.at(checked(index)); }
    void set(int index, T item) {
        items_.at(checked(index)) = std::move(item);
        changed();
    }
    void Add(T item) {
        if (Count() == capacity_) grow(Count() + 1);
        items_.push_back(std::move(item));
        changed();
    }
    void RemoveAt(int index) {
        items_.erase(items_.begin() + std::ptrdiff_t(checked(index)));
        changed();
    }
    void Clear() {
        items_.clear();
        changed();
    }

    typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T>::const_iterator end() const { return items_.end(); }
    const std::vector<T>& items() const { return items_; }

    // A list as a file recorded it; a capacity below the count is raised to it.
    static List restore(std::vector<T> items, int capacity, int version) {
        List list;
        list.items_ = std::move(items);
        list.capacity_ = capacity < list.Count() ? list.Count() : capacity;
        list.version_ = version;
        return list;
    }

  private:
    static size_t checked(int index) {
        if (index < 0) throw std::out_of_range("List index is negative");
        return size_t(index);
    }
    void grow(int needed) {
        constexpr int kMax = std::numeric_limits<int>::max();
        int next = capacity_ == 0 ? 4 : (capacity_ > kMax / 2 ? kMax : capacity_ * 2);
        capacity_ = next < needed ? needed : next;
    }
    // The counter wraps like the runtime's unchecked int.
    void changed() { version_ = int(int32_t(uint32_t(version_) + 1u)); }

    std::vector<T> items_;
    int capacity_ = 0;
    int version_ = 0;
};
