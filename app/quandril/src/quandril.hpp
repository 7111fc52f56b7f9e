// The QUANDRIL program: its registration of the projection-file reader and
// writer, and its builds of them, of the projection-definition parser they
// use and of the parameter dispatcher.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "projectsys/prjdef.hpp"
#include "vmbase/ftext.hpp"

namespace quandril {

// Registers this program's build of the projection-file reader and writer
// in the projection call table: parameter 3 stays 0.0 after the parser
// clears the parameters, and the dispatcher drops the rest of the command
// input after the parameters in every mode. Status 0.
void PRJREG(int& status);

// The projection library's reader, writer, definition parser (PRJPRS) and
// parameter dispatcher (PRJPRM), run in this program's build as PRJREG
// describes it; the build in force before a call is in force after it.
void PRJGET(vm::CFStr name, const int& kind, prj::ProjectionDefinition& def, int& status);
void PRJCRE(vm::CFStr name, const int& kind, const prj::ProjectionDefinition& def, int& status);
void PRJPRD(prj::ProjectionDefinition& def, const int& mode, int& status);
void PRJPMD(int& sys, std::span<double, 15> pparm, const int& zone, const int& mode, const int& unit, int& status);

}  // namespace quandril
