#include "quandril/quandril.hpp"

#include "projectsys/prjcall.hpp"
#include "vmbase/msg.hpp"

namespace quandril {

void PRJREG(int& status) {
  prj::parser_build() = prj::ParserBuild{0.0, true};
  prj::PRJREG(status);
}

void cover_to_dfad(vm::CFStr, vm::CFStr) { vm::ERROR("Coverage to DFAD conversion is not available yet"); }

}  // namespace quandril
