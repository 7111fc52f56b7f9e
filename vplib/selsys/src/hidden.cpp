#include "selsys/hidden.hpp"

#include "vmbase/msg.hpp"
#include "vmfeat/mexpr.hpp"

namespace sel {

namespace {

struct HiddenEnv {
  int symbol = 0;
  int id = 0;
  int on = 0;
} hidenv;

}  // namespace

void HIDINI() {
  if (vm::MERPIE("$HIDDEN") != 1) {
    vm::MESRTN("HIDINI");
    vm::FATAL("$HIDDEN is missing!");
  }
  hidenv.id = static_cast<int>(vm::MERPIV("$HIDDEN", 0));
  hidenv.symbol = 0;
  hidenv.on = 0;
}

void HIDON() { hidenv.on = 1; }
void HIDOFF() { hidenv.on = 0; }
void HIDSET(const int& symbol) { hidenv.symbol = symbol; }
bool HIDCHK(const int& id) { return hidenv.on == 1 && id == hidenv.id; }

int HIDINF(const int& kinfo) {
  switch (kinfo) {
    case 1: return hidenv.on;
    case 2: return hidenv.symbol;
    case 3: return hidenv.id;
    default:
      vm::MESINT(kinfo);
      vm::MESRTN("HIDINF");
      vm::FATAL("Illegal value \"%1%\" for KINFO.");
  }
}

void hidonC() { HIDON(); }
void hidoffC() { HIDOFF(); }

}  // namespace sel
