// Collects the non-fatal reports given while the object lives.
#pragma once

#include <string>

#include "vmbase/msg.hpp"

namespace dltest {

class Messages {
 public:
  Messages() {
    vm::MESCLR();
    vm::MESOFF(2);
  }
  ~Messages() {
    vm::MESCLR();
    vm::MESON();
  }
  std::string text() const {
    std::string out(20000, ' ');
    int n = 0;
    vm::MESLST(vm::FStr(out, 20000), n);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  bool has(const std::string& message) const { return text().find(message) != std::string::npos; }
};

}  // namespace dltest
