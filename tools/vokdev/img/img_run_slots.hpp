// Records of "vokdev img run" kept by number between the script's calls.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"

namespace vokdev::img_run {

// Records of one kind, numbered from 1 in the order they were made.
template <class T>
class Slots {
 public:
  explicit Slots(const char* what) : what_(what) {}
  // A new record; its number.
  int add(std::unique_ptr<T> r = std::make_unique<T>()) {
    v_.push_back(std::move(r));
    return static_cast<int>(v_.size());
  }
  // The record numbered by the next argument.
  T& get(gkscript::Call& c) {
    const int n = c.integer();
    if (n < 1 || static_cast<std::size_t>(n) > v_.size() || !v_[static_cast<std::size_t>(n - 1)])
      throw std::runtime_error(std::string("no ") + what_ + " " + std::to_string(n));
    return *v_[static_cast<std::size_t>(n - 1)];
  }
  // The record numbered by the next argument, made when it is not there yet
  // (a number beyond the last makes the records up to it).
  T& get_or_make(gkscript::Call& c) {
    const int n = c.integer();
    if (n < 1 || n > 64) throw std::runtime_error(std::string("bad ") + what_ + " number " + std::to_string(n));
    while (v_.size() < static_cast<std::size_t>(n)) v_.push_back(std::make_unique<T>());
    return *v_[static_cast<std::size_t>(n - 1)];
  }
  void clear() { v_.clear(); }

 private:
  const char* what_;
  std::vector<std::unique_ptr<T>> v_;
};

}  // namespace vokdev::img_run
