// Coverages a step of the import made, deleted again when it fails: by the
// step's own failure path (remove) or by a fatal report that ends the run
// (the exit hook, which runs before the process ends).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace plx {

class created_coverages {
 public:
  created_coverages() {
    previous_ = vm::base::set_exit_hook([this](int code) {
      remove();
      if (previous_) previous_(code);
    });
  }
  ~created_coverages() { vm::base::set_exit_hook(std::move(previous_)); }
  created_coverages(const created_coverages&) = delete;
  created_coverages& operator=(const created_coverages&) = delete;
  void add(const std::string& cov) { list_.push_back(cov); }
  void remove() {
    for (const std::string& c : list_)
      if (vm::cexistC(c.c_str())) vm::cdeletC(c.c_str());
    list_.clear();
  }

 private:
  std::vector<std::string> list_;
  vm::base::ExitHook previous_;
};

}  // namespace plx
