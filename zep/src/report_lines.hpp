// Writing description reports: lines of at most 79 characters through the
// base library's report output, the first refused line ending the report.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace zep::report {

inline constexpr int kWidth = 79;

class Writer {
 public:
  // A line as it stands.
  void text(std::string_view s) {
    if (status_ != 0) return;
    const std::string t = vm::base::trim_end(s.substr(0, std::min<std::size_t>(s.size(), kWidth)));
    int stop = 0;
    vm::P23WRT(vm::CFStr(t), static_cast<int>(t.size()), stop);
    if (stop != 0) status_ = 1;
  }
  void blank() { text(""); }
  // A line centred in the report width.
  void centred(std::string_view s) {
    char buf[kWidth];
    vm::FStr f(buf, kWidth);
    f.assign(s.substr(0, std::min<std::size_t>(s.size(), kWidth)));
    vm::CHRJST(f, 0);
    text(std::string_view(buf, kWidth));
  }
  // A template filled with the pending message values.
  void line(std::string_view tmpl) {
    char buf[kWidth];
    vm::MESSUB(tmpl, vm::FStr(buf, kWidth));
    text(std::string_view(buf, kWidth));
  }
  int status() const { return status_; }

 private:
  int status_ = 0;
};

[[noreturn]] inline void invalid_code(const char* getter) {
  vm::FATAL(std::string_view("Invalid CODE (" + std::string(getter) + ")"));
}

}  // namespace zep::report
