// The layer's one table of handles: every kernel, graphics (and later window)
// object lives here under a handle value that is never given out twice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace win32::detail {

enum class Kind {
  File,
  Memory,
  Module,
  Dc,
  Pen,
  Brush,
  Bitmap,
  Palette,
  Region,
  Font,
  Window,
  Menu,
  Picture,
  Accel,
  MetaFile
};

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Kind kind;
  bool stock = false;  // stock objects are never deleted
  int uses = 0;        // device contexts it is selected into
};

class HandleTable {
 public:
  void* add(std::unique_ptr<Object> object);
  Object* find(const void* handle) const;
  template <class T>
  T* get(const void* handle, Kind kind) const {
    Object* o = find(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
  }
  // Removes and destroys the object; false when the handle is unknown.
  bool remove(const void* handle);
  // Removes the object from the table and hands it over (null when unknown).
  std::unique_ptr<Object> take(const void* handle);
  void clear() { objects_.clear(); }

 private:
  std::unordered_map<std::uintptr_t, std::unique_ptr<Object>> objects_;
  std::uintptr_t next_ = 1;
};

HandleTable& handles();

// Called by the kernel's reset for the graphics and window halves.
void reset_gdi();
void reset_user();

void set_last_error_raw(unsigned long code);

// The virtual clock in milliseconds, and a sleep on it (message.cpp).
// Once the real clock is in use (a live display), every read of the clock
// moves it to the real time since then, counted on from where it stood.
unsigned int& virtual_tick();
void use_real_clock();
void user_sleep(unsigned int milliseconds);
// The lower-case name of a module ("" for the program), or nothing.
std::optional<std::string> module_name(void* module);

// Sets the last error and answers the failure value given.
template <class T>
T fail(unsigned long code, T value) {
  set_last_error_raw(code);
  return value;
}

}  // namespace win32::detail
