// The macro language's file channels: up to 20 text files open at once in
// this process, numbered 1 to 20, read a line at a time. The usage-file
// reader of the command-line interpreter reaches them through the base
// library's exports (ZEPCOP, ZEPCRD, ZEPCCL), whose slots ZEPREG fills.
#pragma once

#include "vmbase/ftext.hpp"

namespace zep {

inline constexpr int kFileChannels = 20;
inline constexpr int kChannelLine = 1024;

// Opens the file (environment references substituted first) for reading on
// the lowest free channel: `channel` 1 to 20 and status 0; status -1 when it
// cannot be opened or every channel is taken (then the warning
// "zepcop: no more units").
void zepcop(int& channel, vm::CFStr path, int& status);
// The next line of an open channel: at most 1,024 characters up to the line
// end, which is dropped with a carriage return before it; blank-padded into
// `line`, `length` its characters. Status 0, -2 at the end of the file, -1 on
// a read error. A channel that holds no file ends the program.
void zepcrd(const int& channel, vm::FStr line, int& length, int& status);
// Closes the channel's file. A channel that holds no file ends the program.
void zepccl(const int& channel);

// Puts the three routines into the base library's slots.
void zep_register_file_channels();

}  // namespace zep
