#pragma once
// A callback that holds any number of handlers, added and removed by id.
// Handlers run in the order they were added; one added or removed while
// they run takes effect from the next call.
#include <functional>
#include <utility>
#include <vector>

namespace Marblemoor {

template <class... Args>
class Handlers {
 public:
  using Fn = std::function<void(Args...)>;
  int Add(Fn fn) {
    entries_.push_back({++last_, std::move(fn)});
    return last_;
  }
  void Remove(int id) { std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }); }
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }
  void operator()(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Fn fn;
  };
  std::vector<Entry> entries_;
  int last_ = 0;
};

}  // namespace Marblemoor
