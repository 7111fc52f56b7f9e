#pragma once

// The handles that both halves of `vokdev conv run` take: an open VPF table
// and a MERO table.
#include "gk_script.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

inline vpf::table_handle& table(gkscript::Call& c) {
  vpf::table_handle* t = c.handle<vpf::table_handle>();
  if (!t || !t->fp) throw std::runtime_error("an open VPF table (@N) was expected");
  return *t;
}
inline plx::mero_table_rec& mero(gkscript::Call& c) { return c.held<plx::mero_table_rec>("a MERO table"); }

}  // namespace vokdev::conv_script
