#include "vmbase/memory.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace vm {

void* VM_Alloc(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void* VM_ReAlloc(void* block, std::size_t bytes) { return std::realloc(block, bytes == 0 ? 1 : bytes); }

void VM_Free(void* block) { std::free(block); }

namespace {

// An index can only be put within this many values of the end, so a stray
// index cannot ask for gigabytes.
constexpr int kMaxValues = 1 << 28;

template <class T>
struct Arrays {
  std::vector<std::optional<std::vector<T>>> slots;

  std::vector<T>* find(int handle) {
    if (handle < 1 || handle > static_cast<int>(slots.size())) return nullptr;
    auto& s = slots[static_cast<std::size_t>(handle - 1)];
    return s ? &*s : nullptr;
  }
  void create(int initial, int& handle, int& status) {
    std::size_t i = 0;
    while (i < slots.size() && slots[i]) ++i;
    if (i == slots.size()) slots.emplace_back();
    slots[i].emplace();
    if (initial > 0 && initial <= kMaxValues) slots[i]->reserve(static_cast<std::size_t>(initial));
    handle = static_cast<int>(i) + 1;
    status = 0;
  }
  void put(int handle, int index, T value, int& status) {
    std::vector<T>* a = find(handle);
    status = -1;
    if (a == nullptr || index < 1 || index > kMaxValues) return;
    if (static_cast<std::size_t>(index) > a->size()) a->resize(static_cast<std::size_t>(index), T{});
    (*a)[static_cast<std::size_t>(index - 1)] = value;
    status = 0;
  }
  void get(int handle, int index, T& value, int& status) {
    std::vector<T>* a = find(handle);
    status = -1;
    if (a == nullptr || index < 1 || static_cast<std::size_t>(index) > a->size()) return;
    value = (*a)[static_cast<std::size_t>(index - 1)];
    status = 0;
  }
  void close(int handle) {
    if (find(handle) != nullptr) slots[static_cast<std::size_t>(handle - 1)].reset();
  }
  int size(int handle) {
    std::vector<T>* a = find(handle);
    return a == nullptr ? -1 : static_cast<int>(a->size());
  }
};

Arrays<int>& ints() {
  static Arrays<int> a;
  return a;
}
Arrays<double>& reals() {
  static Arrays<double> a;
  return a;
}

}  // namespace

void ARRAYCREINT(const int& initial, int& handle, int& status) { ints().create(initial, handle, status); }
void ARRAYPUTINT(const int& handle, const int& index, const int& value, int& status) {
  ints().put(handle, index, value, status);
}
void ARRAYGETINT(const int& handle, const int& index, int& value, int& status) {
  ints().get(handle, index, value, status);
}
void ARRAYCLOSEINT(const int& handle) { ints().close(handle); }
int ARRAYSIZEINT(const int& handle) { return ints().size(handle); }

void ARRAYCREREAL(const int& initial, int& handle, int& status) { reals().create(initial, handle, status); }
void ARRAYPUTREAL(const int& handle, const int& index, const double& value, int& status) {
  reals().put(handle, index, value, status);
}
void ARRAYGETREAL(const int& handle, const int& index, double& value, int& status) {
  reals().get(handle, index, value, status);
}
void ARRAYCLOSEREAL(const int& handle) { reals().close(handle); }
int ARRAYSIZEREAL(const int& handle) { return reals().size(handle); }

void SLEEPF(const double& seconds) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace vm
