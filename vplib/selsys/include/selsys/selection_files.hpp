// Selection files: the saved sets of the temporary selection file kept
// beyond the run, in its slot layout (header at 1, 4, 7, ... and the bit
// map in the two records after it), then the group-by section. Integer
// words of a header are in the record file's byte order.
#pragma once

#include "vmbase/ftext.hpp"

namespace sel {

// Writes every slot (a blank cover name; then the group-by section too) or
// the slots of one cover under the option value in force.
void SELWTF(vm::CFStr file);
void SELWTF2(vm::CFStr file, vm::CFStr cover, const int& cls, vm::CFStr subclass);
// As SELWTF2, but a blank cover name writes the slots of the option value
// in force only.
void SELWTS(vm::CFStr file);
void SELWTS2(vm::CFStr file, vm::CFStr cover, const int& cls, vm::CFStr subclass);

// Into a file already open: a gap record, then slots from the record after
// it. Scope 0 every slot, 3 every slot of option value OPTION (both then
// the group-by section), 1 the slot of the named cover under the option
// value in force, any other the slot of the named cover under OPTION.
void SELWT3(const int& ch, const int& scope, vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& option,
            int& nwritten);
// The slot of one cover under OPTION at header record RECORD, which then
// stands at the slot's last record (unchanged when nothing was written).
void SELWT4(const int& ch, int& record, vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& option);

// Lists on the report output the sets of the option value in force of a
// selection file (a blank name: the temporary selection file).
void SELLST(vm::CFStr file);
// The listing from header record FIRST of the file on CH (0: the temporary
// selection file), CONVERT 1 for a file's byte order; LISTED 1 when a set
// was listed.
void SELLST2(const int& ch, const int& first, const int& convert, int& listed);

// Reads a selection file into a new temporary selection file. Mode 0 drops
// the old sets; for a set saved in both, 1 keeps the read one, 2 the old
// one, 3 to 6 the old AND, OR, XOR and AND NOT the read one; any other mode
// keeps both.
void SELRDF(vm::CFStr file, const int& mode);
void SELRDF2(const int& ch, const int& mode, const int& first, int& nread);
// The same for the sets stored under option value `from` only, filed under
// option value `to`.
void SELRDFMRG(vm::CFStr file, const int& mode, const int& from, const int& to);
void SELRDFMRG2(const int& ch, const int& mode, const int& first, const int& from, const int& to, int& nread);

// Makes a selection file the temporary selection file (a blank name: none,
// clearing the selection); `previous` the name of the one before. Status 0;
// -1 the file does not open; -2 it is not a selection file.
void SELSWP(vm::CFStr file, vm::FStr previous, int& status);

// The group-by section after the slots (rule count and rules).
void GBYWRT(const int& ch);
void GBYRD(const int& ch);

}  // namespace sel
