// Routines that stand for subsystems this system does not have. `DUMEXI`
// does real work for the coverage feature source (an item's definition);
// `VALAED` answers for an absent editing subsystem.
#include <string_view>

#include "mapcomp/mapcomp.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

namespace mc {

void DUMEXI(int table, std::string_view item, std::array<int, 4>& def, int& ier) {
  int values[5] = {};
  vm::MEREX2(table, vm::CFStr(item.substr(0, 16)), values, ier);
  for (std::size_t i = 0; i < def.size(); ++i) def[i] = values[i];
}

int VALAED(int code) {
  if (code == 4) return 32010;
  if (code >= 0 && code <= 3) return 0;
  vm::FATAL("Bad CODE (VALAED)");
}

}  // namespace mc
