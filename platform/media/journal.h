#pragma once
// A bounded record of what a media component did (played, set, stopped), for tests and a
// later viewer. Only the most recent entries are kept, so a long headless run stays small.

#include <cstddef>
#include <deque>

namespace plat::media {

template <class Entry>
class Journal {
  public:
    explicit Journal(size_t capacity = 256) : capacity_(capacity) {}

    void add(Entry entry) {
        entries_.push_back(std::move(entry));
        while (entries_.size() > capacity_)
            entries_.pop_front();
    }
    const std::deque<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

  private:
    size_t capacity_;
    std::deque<Entry> entries_;
};

}  // namespace plat::media
