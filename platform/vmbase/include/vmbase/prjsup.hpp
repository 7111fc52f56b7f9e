// The base library's services for projection files: where a dataset's
// projection file lies, copying it between datasets, the comparison level,
// the remembered first dataset of a running comparison and the command side
// of a projection definition.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vm {

// The path of the projection file of dataset `name` of kind `kind`:
// 5 (a file) the name itself; 1 coverage, 2 TIN, 3 grid, 4 lattice, 7 stack
// and 0 the file "prj.adf" inside the dataset's directory; 6 (an image) the
// name with ".prj" added. Status 0, or -1 for a blank name, an unknown kind
// or a path longer than the field.
void PRJPTH(CFStr name, const int& kind, FStr path, int& status);
// Copies the projection file of one dataset to another (the target's old file
// is replaced only once the copy is complete). Status 0 or -1.
void PRJCPY(CFStr from, const int& from_kind, CFStr to, const int& to_kind, int& status);

// The comparison level (2 at start).
int PRJ_GET_CMPLVL();
void PRJ_SET_CMPLVL(const int& level);

// The remembered dataset of a running comparison: name (128 characters),
// kind and projection code. A blank name means none.
void PRJ_GET_CMP1(FStr name, int& kind, int& code);
void PRJ_SET_CMP1(CFStr name, const int& kind, const int& code);

// The side (1 or 2) whose definition is being read.
int PRJ_GET_CMD1();
void PRJ_SET_CMD1(const int& side);

// A dataset's units from its projection file, reached through the
// projection call table (the projection library fills slots 4 and 5 when it
// registers its reader), so that libraries below the projection library read
// them: UNIRD (units of both axes) and UNIPRJ (the z factor).
using DatasetUnitsFn = void(CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit,
                            FStr czunit, int& status);
using DatasetZFactorFn = void(CFStr name, const int& kind, float& factor, int& status);
inline constexpr int kDatasetUnitsSlot = 4;
inline constexpr int kDatasetZFactorSlot = 5;
// The registered routines; with none registered, meters on both axes
// (status 0) and, for a factor still 0, the factor 1 -- what the routines
// answer for a dataset compared at the default level.
void CALLUNIRD(CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit, FStr czunit,
               int& status);
void CALLUNIPRJ(CFStr name, const int& kind, float& factor, int& status);

namespace base {
// PRJPTH on plain strings; empty on failure.
std::string projection_path(std::string_view name, int kind);
}  // namespace base

}  // namespace vm
