// Scratch files and the program runner of the function library: a new file
// of an unguessable name in the private run directory, and a program started
// from its path with a file as its standard input and another as its
// standard output (never through a command interpreter).
#pragma once

#include <string>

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
}  // namespace base

}  // namespace vm
