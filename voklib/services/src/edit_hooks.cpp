#include "edit_hooks.hpp"

#include "voklib/dataset_names.hpp"

#include "vmbase/zepaids.hpp"

namespace vok {

CanCmn cancmn;

void EDTHK1(const int&) {}
void EDTCUR(const double&, const double&) {}
void EDTHK3(const int&, const int&, const int&) {}
void EDTHK4(const int&, const int&, const int&, const int&) {}

void RDWCAN(const int& canvas) {
  if (canvas > 0 && canvas <= CanCmn::kCanvases && cancmn.open[static_cast<std::size_t>(canvas)] == 1)
    REDRAW(vm::CFStr(""));
  vm::CMCLOS();
  vm::CMOPEN();
}

int covcleanC(const char*, const char*, int, int, double, int) { return -1; }

}  // namespace vok
