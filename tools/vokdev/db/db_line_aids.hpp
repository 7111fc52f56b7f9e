// What the call lines of "vokdev db run" share: a slot call, whole numbers
// of the words and texts without their padding.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "vmbase/calltable.hpp"

namespace vokdev::db {

template <class F, class... A>
decltype(auto) slot(int n, A&&... a) {
  return vm::FEAT_Call().call<F>(n, std::forward<A>(a)...);
}

inline bool to_int(const std::string& t, int& v) {
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0') return false;
  v = static_cast<int>(n);
  return true;
}

inline std::string rtrim(std::string t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  return t;
}

}  // namespace vokdev::db
