#pragma once

#include <memory>
#include <new>
#include <utility>

namespace vm::base {

// An allocator whose containers make their elements without setting them
// (default-initialised, not value-initialised): for buffers that are always
// written before they are read, where a pass clearing them first is wasted.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

}  // namespace vm::base
