#pragma once
// Weak handles: a Ref<T> reads empty once its target has been destroyed.
#include <memory>

namespace platform {

// Shared by every handle to one target; reset when the target goes away.
struct Lifetime {};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target, std::weak_ptr<Lifetime> life) : ptr_(target), life_(std::move(life)) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.RawUnchecked()), life_(other.LifeToken()) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  void reset() { ptr_ = nullptr; life_.reset(); }

  T* RawUnchecked() const { return ptr_; }
  const std::weak_ptr<Lifetime>& LifeToken() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<Lifetime> life_;
};

}  // namespace platform
