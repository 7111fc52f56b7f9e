// Selection by the values of an item found in a key table, by internal
// feature numbers a key table holds, by a key dataset or an expression over
// every tile of a library layer; sets made from a bit map or one feature;
// counts of a saved set; copies between option values.
#pragma once

#include "vmbase/ftext.hpp"

namespace sel {

// Modes: 1 add, 2 reselect, 3 invert, 4 unselect the matching features, 5
// unselect those matching the key records outside the key subset.
void SELKEY(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr item, const int& mode, const int& key_table,
            vm::CFStr key_item, const int& key_set, int& nsel, int& ntot, int& status);
// key_def: start, width, type and decimals of the key item.
void SELIID(const int& key_table, const int& key_records, const int (&key_def)[4], const int& ntot, const int& mode,
            const int& bitmap, const int& key_set, int& status);
void SELKYL(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr key_name,
            const int& key_cls, vm::CFStr key_subclass, vm::CFStr item, vm::CFStr key_item, int& nsel, int& ntot,
            int& status);
void LEQSEL(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expression, int& status);
void SELSET(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& feature, const int& bitmap);
void SELSTW(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& feature, const int& bitmap);
void SELSHW(vm::CFStr cover, vm::CFStr subclass, const int& cls, int& nsel, int& ntot);
// Copies a coverage's saved set of option value `from` to option value `to`.
void SELCPY(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& from, const int& to);
void selcpyC(const char* cover, int cls, const char* subclass, int from, int to);

// The group-by extension run after a selection over a layer, with its
// status (0 success); the group-by rules install it.
using GroupByHook = void (*)(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, int& nsel, int& ntot,
                             int& status);
void set_group_by_hook(GroupByHook hook);

}  // namespace sel
