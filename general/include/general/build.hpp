// Topology building through the topology sub-programs: BUILD checks the
// coverage and feature class, prepares the files and runs one of the
// programs "REGIONERRORS", "BUILD", "ARF", "PNTPRF", "RENODE" and
// "BUILDTAT"; a polygon build goes into a temporary coverage that takes the
// coverage's place only when the program ended with "AOK".
#pragma once

#include "vmbase/ftext.hpp"

namespace gen {

// Status 0 built; -1 no such coverage (or a path over 128 characters);
// -2 the temporary coverage was not created; -3 the coverage could not be
// deleted; -4 the temporary coverage could not be renamed; -5 an illegal
// feature class; -6 the region check failed; -10 a build program failed.
void BUILD(vm::CFStr coverage, vm::CFStr feature_class, int& status);
int buildC(const char* coverage, const char* feature_class);

// Feature class text to its code (1 point, 2 line, 3 polygon, 4 node,
// 6 annotation, 11 region) and subclass; a negative code when unknown.
void FC2COD(vm::CFStr feature_class, int& code, vm::FStr subclass);

}  // namespace gen
