// Small services of TIN building: the proximal tolerance of the current TIN,
// progress reports on the status line during long loops, and the check of a
// selection expression against a table.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

struct PrgState {
  bool shown = false;
  int interval = 0;
  int percentStep = 0;
  int itemsPerStep = 0;
  int lastStep = -999;
  int percent = 0;
  int textLength = 0;
  char text[128] = {};
};
extern PrgState prgstate;

void TOLTIN(const double& tolerance);
void PRGINI(const int& total, const int& interval);
void PRGRPT(const int& item);
void PRGCNT(const int& item);
void PRGEND();
// KIND 1 a coverage (CLASS its feature class), 2 a table. TYPE 2 is logical.
void EXPVAL(vm::CFStr name, const int& kind, const int& cls, vm::CFStr expr, int& type, int& status);
// VERB 1 RES, 2 ASEL, 3 NSEL.
void EXPVRB(vm::CFStr expr, int& verb, int& pos, int& status);

}  // namespace vok
