/*
 * Keeps elements either in an inline buffer or in one heap block, with data_ always pointing at
 * the storage in use, so element access never has to ask which it is. Growth goes through reserve,
 * which moves the elements into a larger block and so invalidates pointers and iterators. clear
 * destroys elements but keeps the storage, while release frees the block without destroying
 * anything, so clear has to run first unless the elements are already gone. take expects both to
 * have happened.
 */
#pragma once
// A vector that keeps its first N elements inside itself. Object arrays of a save are mostly
// item records of four slots and state arrays of one: held inline, each costs one allocation
// (the array object) instead of two.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace plat::nrbf {

// Slots from size_ up to capacity_ are raw bytes, and just the first size_ hold live objects.
// capacity_ never drops below N, and a heap block is always larger than N.
template <class T, size_t N>
class SmallVector {
  public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    SmallVector() = default;
    SmallVector(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    explicit SmallVector(size_t n) { resize(n); }
    SmallVector(const SmallVector& o) { assign(o.begin(), o.end()); }
    // The member initializers have run by now, so this is empty and inline, as take requires.
    SmallVector(SmallVector&& o) noexcept { take(std::move(o)); }
    ~SmallVector() {
        clear();
        release();
    }

    // Keeps the current block and reuses its capacity. The self check matters because clear would
    // destroy the source.
    SmallVector& operator=(const SmallVector& o) {
        if (this != &o) {
            clear();
            assign(o.begin(), o.end());
        }
        return *this;
    }
    SmallVector& operator=(SmallVector&& o) noexcept {
        if (this != &o) {
            clear();
            release();
            take(std::move(o));
        }
        return *this;
    }
    SmallVector& operator=(std::initializer_list<T> items) {
        clear();
        assign(items.begin(), items.end());
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    // outOfRange is declared to return T& so that both arms of the conditional have one type; it
    // only throws.
    T& at(size_t i) { return i < size_ ? data_[i] : outOfRange(); }
    const T& at(size_t i) const { return i < size_ ? data_[i] : outOfRange(); }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n <= capacity_) return;
        // capacity_ and size_ are 32 bits wide, so a larger count would be cut off when stored.
        if (n > UINT32_MAX) throw std::length_error("SmallVector too long");
        T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
        for (size_t i = 0; i < size_; ++i) {
            new (fresh + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        // The old elements were destroyed in the loop, so only their block is left to free. size_
        // stays as it was.
        release();
        data_ = fresh;
        capacity_ = uint32_t(n);
    }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        // Doubles when full: with N = 4 the capacity goes 4, 8, 16.
        if (size_ == capacity_) reserve(size_t(capacity_) * 2);
        T* p = new (data_ + size_) T(std::forward<Args>(args)...);
        // Counted only after construction, so a throwing constructor leaves no phantom element.
        ++size_;
        return *p;
    }
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void pop_back() { data_[--size_].~T(); }

    void resize(size_t n) {
        // At least doubles on growth: from capacity 4, resize(5) gives 8 and resize(20) gives 20.
        if (n > capacity_) reserve(std::max(n, size_t(capacity_) * 2));
        while (size_ < n)
            new (data_ + size_++) T();
        while (size_ > n)
            data_[--size_].~T();
    }
    void clear() {
        for (size_t i = 0; i < size_; ++i)
            data_[i].~T();
        size_ = 0;
    }

    friend bool operator==(const SmallVector& a, const SmallVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    [[noreturn]] static T& outOfRange() { throw std::out_of_range("SmallVector::at"); }

    bool isInline() const { return data_ == inlineData(); }
    T* inlineData() { return std::launder(reinterpret_cast<T*>(inline_)); }
    const T* inlineData() const { return std::launder(reinterpret_cast<const T*>(inline_)); }

    void release() {
        if (!isInline()) ::operator delete(data_);
        data_ = inlineData();
        capacity_ = N;
    }

    template <class It>
    void assign(It first, It last) {
        // Needs random access iterators for the subtraction. Callers have emptied the vector,
        // since the elements are appended at size_.
        reserve(size_t(last - first));
        for (; first != last; ++first)
            new (data_ + size_++) T(*first);
    }

    // Takes o's elements; this is empty and inline on entry.
    void take(SmallVector&& o) {
        // An inline buffer is part of o and cannot be handed over, so its elements are moved
        // singly. They fit without a reserve, as there are at most N.
        if (o.isInline()) {
            for (size_t i = 0; i < o.size_; ++i)
                new (data_ + i) T(std::move(o.data_[i]));
            size_ = o.size_;
            o.clear();
            return;
        }
        data_ = o.data_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        // Puts o back to empty and inline, so that its destructor does not free the block now
        // owned here.
        o.data_ = o.inlineData();
        o.size_ = 0;
        o.capacity_ = N;
    }

    // The header first, so that a reader of the size touches the inline elements' line.
    T* data_ = inlineData();
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
    alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace plat::nrbf
