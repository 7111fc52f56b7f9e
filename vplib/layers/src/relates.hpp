// Relates of layer tables: items of a related table read by key, through
// the relates the program has defined (vmfeat/relate_lists.hpp). Related
// tables are MERO tables; texts are fixed-width, blank-padded.
#pragma once

#include "vmbase/ftext.hpp"

namespace vp {

// The item descriptor of a related column: start, width, type, decimals.
struct RelateItem {
  int def[5] = {};
};

// mode 1 read, 2 write; status 0, or the definition's status when no
// relate has that name.
void LYRROP(vm::CFStr relate, int& mode, vm::FStr key_item, int& handle, int& status);
void LYRRCL(int& handle);
void LYRREX(const int& handle, vm::CFStr item, RelateItem& descriptor, int& status);
// The related record for the key (a number, or for a text key the text),
// and its item decoded into value or text.
void LYRRGT(const int& handle, const double& key, vm::CFStr key_text, const RelateItem& descriptor, double& value,
            vm::FStr text, int& length, int& status);

}  // namespace vp
