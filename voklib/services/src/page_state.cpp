#include "voklib/page_state.hpp"

#include "vmbase/msg.hpp"

namespace vok {

PageState pgecmn;

int PLTQHL(int& flag) {
  flag = pgecmn.plot_hold == 1 ? 1 : 0;
  return flag;
}

namespace {
ValpgeFn* g_valpge = nullptr;
}

void set_valpge(ValpgeFn* fn) { g_valpge = fn; }

double VALPGE(const int& code) {
  if (g_valpge != nullptr) return g_valpge(code);
  if (code < 1 || code > static_cast<int>(pgecmn.values.size())) vm::FATAL("BAD KINFO (VALPGE)");
  return pgecmn.values[static_cast<std::size_t>(code - 1)];
}

}  // namespace vok
