// Questions about the selection state: its values, and the saved sets of the
// temporary selection file found by coverage, class and context number.
//
// Saved set i of the temporary selection file (a record file) occupies
// records 3i-2 (its header, 40 words: the cover path or table designation in
// words 1-32, class, selected count, largest feature number, the subclass in
// words 36-39 and the context number), 3i-1 (its bit map) and 3i. A table
// designation is the table's MERO directory as a full path, "!", the MERO
// user, "!" and the table name.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

// A value of the selection state (codes 1 to 9 and 13); any other code is the
// fatal error "Illegal option code: %1%" (VALSEL).
int VALSEL(const int& code);
// Codes 1 to 9 and 13 as VALSEL, with a blank text; 10 the current
// subclass, 11 the current cover, 12 the temporary selection file name.
void VALSEL2(const int& code, int& value, vm::FStr text);
// Sets the lookup context number and returns it.
int SELOPT(const int& value);
// Searches the saved sets, starting at the saved index and going round;
// CLASS -1 also finds a feature class's set by its attribute table. The
// saved index is left on the set found. An unreadable header is the fatal
// error "Error in reading selection file. %1% !".
void SELSEK(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& context, int& count, int& largest,
            int& found);
// SELSEK with the lookup context number, leaving the saved index as it was.
void SELDSC(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& count, int& largest, int& found);
// A bit map of the selected set of table NAME in directory DIR of user
// USER: a copy of the current set when it is that table's, else the saved
// set's, else 0.
void SELGIB(vm::CFStr name, vm::CFStr dir, vm::CFStr user, int& bitmap);

// The key of a set: for a class other than 0 the coverage's full path in
// upper case, for 0 the table designation; empty when it cannot be built.
std::string selection_key(vm::CFStr cover, int cls);

int valselC(int code);
// text: room for 129 bytes.
void valsel2C(int code, int* value, char* text);
int selsetC(int value);
int selsekC(const char* cover, int cls, const char* subclass, int context, int* count, int* largest);
int seldscC(const char* cover, int cls, const char* subclass, int* count, int* largest);

}  // namespace vok
