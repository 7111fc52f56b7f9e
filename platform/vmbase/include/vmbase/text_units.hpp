// Sequential text files on units: opened and closed here, read and written a
// line at a time (vm::base::unit_read_line, unit_write_line). Names are made
// full paths and lower-cased first. Status 0, or -1; nothing is reported.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Opens an existing file for reading.
void AOPEN(int& unit, vm::CFStr name, int& status);
// Creates a file for writing, replacing an old one.
void ACREAT(int& unit, vm::CFStr name, int& status);
// Opens an existing file for writing at its end.
void AAPPEN(int& unit, vm::CFStr name, int& status);
// Closes the file, keeping it, and gives the unit back.
void ACLOSE(const int& unit);

// The files of the private run directory (the status file) have names that
// the program builds itself: they are used exactly as given, never expanded,
// lower-cased or matched without regard to case. A run file is read only
// when it is a regular file of this user's reached without a symbolic link,
// and created afresh, exclusively, readable by this user alone.
void open_run_file(int& unit, vm::CFStr path, int& status);
void create_run_file(int& unit, vm::CFStr path, int& status);
// Deletes the run file of that exact name, if there is one.
void delete_run_file(vm::CFStr path);

}  // namespace vm
