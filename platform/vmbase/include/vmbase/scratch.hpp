// Scratch files and the program runner of the function library: a new file
// of an unguessable name in the private run directory, and a program started
// from its path with a file as its standard input and another as its
// standard output (never through a command interpreter).
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// Creates a new empty scratch file, exclusively and readable by this user
// only, in the private run directory, and gives its full name. Status 0, or
// -1 (blank name) when the directory is unsafe or the file cannot be made.
void SCRNAM(FStr name, int& status);

// Runs the program file PROGRAM with INFILE as its standard input and
// OUTFILE as its standard output, and waits for it. Status: the program's
// exit status, -1 when it could not be started, -2 when it was killed.
void TSKEXE(CFStr program, CFStr infile, CFStr outfile, int& status);

// Collating comparison of two texts without their trailing blanks, in the
// byte order of the characters: negative, 0 or positive.
int CHRCOL(CFStr a, CFStr b);

namespace base {
// SCRNAM without the field: the name, or empty on failure.
std::string scratch_file();

// A scratch file whose life ends with the run's: when the process that
// named it here ends (a return from main, or an end through EXIT, a fatal
// error's included), the file is removed if it is still there. A file
// deleted earlier through the library's delete routines (VDELET, MDELET,
// ADELET), or given up with keep_after_end, is not touched then, so that a
// name another run has taken since is never removed. A copy of the process
// made by fork removes none of the files named before the fork.
void remove_at_end(const std::string& path);
void keep_after_end(std::string_view path);
}  // namespace base

}  // namespace vm
