// Call tables: the base, feature and projection libraries call the program
// back through numbered slots that the program fills at start-up. A slot keeps
// the routine's exact type; taking it out under another type is a fault of the
// caller and ends the program.
#pragma once

#include <any>
#include <array>
#include <string>

namespace vm {

class CallTable {
 public:
  static constexpr int kSlots = 128;

  explicit CallTable(std::string name) : name_(std::move(name)) {}

  template <class F>
  void set(int slot, F* fn) {
    at(slot) = fn ? std::any(fn) : std::any();
  }
  void clear(int slot) { at(slot).reset(); }
  void clear_all() {
    for (auto& s : slots_) s.reset();
  }
  bool filled(int slot) const { return slot >= 0 && slot <= kSlots && slots_[slot].has_value(); }

  // The routine in a slot, or nullptr when the slot is empty. A routine of
  // another type is fatal.
  template <class F>
  F* get(int slot) const {
    if (!filled(slot)) return nullptr;
    if (auto* f = std::any_cast<F*>(&slots_[slot])) return *f;
    wrong_type(slot);
    return nullptr;
  }

  // Calls the routine in a slot; an empty slot is fatal.
  template <class F, class... Args>
  decltype(auto) call(int slot, Args&&... args) const {
    F* f = get<F>(slot);
    if (!f) empty_slot(slot);
    return f(std::forward<Args>(args)...);
  }

  const std::string& name() const { return name_; }

 private:
  std::any& at(int slot);
  [[noreturn]] void empty_slot(int slot) const;
  [[noreturn]] void wrong_type(int slot) const;

  std::string name_;
  std::array<std::any, kSlots + 1> slots_{};
};

// Base slots of the graphics kernel's file units (filled by its UIOREG): the
// routine that flushes the terminal display, and the one that marks the
// units initialised.
inline constexpr int kUnitsMarkSlot = 80;
inline constexpr int kDisplayFlushSlot = 81;

CallTable& BASE_Call();
CallTable& FEAT_Call();
CallTable& PROJECT_Call();

template <class F>
void CALL_SetCall(CallTable& table, int slot, F* fn) {
  table.set(slot, fn);
}
template <class F>
F* CALL_GetCall(const CallTable& table, int slot) {
  return table.get<F>(slot);
}

}  // namespace vm
