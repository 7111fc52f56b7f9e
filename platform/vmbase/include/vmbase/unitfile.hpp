// Files addressed in 16-bit units: position p is the p-th unit of the file,
// counting from 1 (bytes 2p-2 and 2p-1). A transfer at position 0 goes on at
// the current position, just after the last transfer. The bytes move as they
// lie in the file; callers convert their byte order.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Opens `name` (found without regard to case when it does not exist as
// given): access 1 reads, 2 reads and writes, creating a missing file (never
// through a symbolic link). Status 0 and the unit, or -1 and unit 0.
void MOPEN(int& unit, CFStr name, const int& access, int& status);
// Reads `count` units at `pos` into `buffer` (room for 2 * count bytes).
// Status 0; -1 when the file ends before them (the buffer holds what was
// there, the position is not moved); -2 a bad unit, position or count; -3
// an I/O error.
void MREAD(const int& unit, const int& pos, const int& count, void* buffer, int& status);
// Writes `count` units at `pos`; status 0, -2 as for MREAD, -3 an I/O error
// or a unit opened for reading.
void MWRITE(const int& unit, const int& pos, const int& count, const void* buffer, int& status);
// The position of the next unit a transfer at position 0 would take.
void MPOS(const int& unit, int& pos);
void MCLOSE(const int& unit);
// Deletes an ordinary file: status 0, or -1.
void MDELET(CFStr name, int& status);

// The system user name (the login of the effective user), blank-padded.
void CHRUSR(FStr name);

}  // namespace vm
