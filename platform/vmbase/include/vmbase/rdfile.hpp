// The line source of the command-line parsers: a file read through the macro
// language's input sources, and the way back to the source before it.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Makes FILE the source of the next lines read (the macro language's file
// source, without arguments): STATUS 0, non-zero when it cannot be read.
void RDFILE(CFStr file, int& status);
// Returns line input to the source before the file.
void RDZEP();

}  // namespace vm
