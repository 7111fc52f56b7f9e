#include "quandril.hpp"

#include "projectsys/prjcall.hpp"

namespace quandril {

void PRJREG(int& status) {
  prj::parser_build() = prj::ParserBuild{0.0, true};
  prj::PRJREG(status);
}

}  // namespace quandril
