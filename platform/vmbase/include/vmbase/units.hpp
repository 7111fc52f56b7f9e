// Units: small integers that name open files, handed out by LUNGET and given
// back by LUNGIV, and the register of open files. A unit opened here reads or
// writes whole lines of text.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// A free unit (10 to 99), or -1 when none is left.
void LUNGET(int& unit);
void LUNGIV(const int& unit);

// The register of open files: kind (e.g. "AFILE"), full name, access mode
// (1 read, 2 write), a spare word and the unit.
void ISOPENFILE(CFStr kind, CFStr name, const int& mode, const int& spare, const int& unit);
void ISCLOSEDFILE(CFStr kind, CFStr name, const int& unit);
// Access lists of new files: nothing to do here.
void SETACL(CFStr name, int& status);

namespace base {

enum class UnitMode { Read, Create, Append, ReadOwn };

// Opens a file on a unit. Create makes a new file (never through a symbolic
// link, failing when one exists); Append opens an existing file at its end;
// ReadOwn reads a regular file of this user's, never through a symbolic link;
// Read reads an input as safe::open_input takes one (a regular file, no link
// of another user on the way), or a folder (its reads fail).
// Returns 0, or -1.
int unit_open(int unit, const std::string& path, UnitMode mode, unsigned perms = 0666);
// Reads the next line (without its line end; a CR before the LF is dropped).
// False at the end of the file or on a read error. `ended`, when given, says
// whether the line had its line end (the last line of a file may not).
bool unit_read_line(int unit, std::string& line, bool* ended = nullptr);
// Whether a read of the unit failed (rather than met the end of its file).
bool unit_read_failed(int unit);
// Moves the unit back to the start of its file. False when it is not open.
bool unit_rewind(int unit);
// Writes one line. False on failure.
bool unit_write_line(int unit, std::string_view line);
void unit_close(int unit);
// The name a unit was opened with, empty when it is not open.
std::string unit_name(int unit);
bool unit_is_open(int unit);
// How many files the register holds (for tests).
int open_file_count();
// Closes every unit and empties the pool and the register.
void reset_units();

}  // namespace base
}  // namespace vm
