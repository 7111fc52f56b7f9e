// Value-passing forms of the argument-file routines, the debug editor and two
// message routines, for code written with NUL-terminated texts and values.
#pragma once

namespace vok {

void argsinC(int value);
void argsrlC(float value);
void argschC(const char* text);
void argrinC(int* value);
void argrrlC(float* value);
// Reads a text record blank-padded into `length` characters, then ends it
// with a NUL after its last non-blank character. The buffer holds length + 1.
void argrchC(char* buffer, int length);
int adebugC(const char* text);
void inform_str(const char* text);
[[noreturn]] void fatal_str(const char* text);

}  // namespace vok
