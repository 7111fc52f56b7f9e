// Projection bindings for callers that pass plain values, and the listing
// of a dataset's coordinate system description as a report.
#pragma once

#include "vmbase/ftext.hpp"

namespace gen {

void prjuseC(int direction);
// point: x, y, projected in place.
int prjpntC(double* point);
// Projects `in` (xmin, ymin, xmax, ymax) into `out`; the status of PRJBOX.
int prjboxC(const double* in, double* out);

// Status 0 done, the reader's status when reading fails, -2 when a keyword
// or the parameters cannot be listed, 1 when a report line cannot be
// written.
void PRJDSC(vm::CFStr name, const int& code, const int& list, int& status);

}  // namespace gen
