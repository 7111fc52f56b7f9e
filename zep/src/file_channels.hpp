// The macro language's file channels: up to 20 text files open at once in
// this process, numbered 1 to 20, read a line at a time. The usage-file
// reader of the command-line interpreter reaches them through the base
// library's exports (ZEPCOP, ZEPCRD, ZEPCCL), whose slots ZEPREG fills.
#pragma once

#include "zep/workers.hpp"

namespace zep {

inline constexpr int kFileChannels = 20;
inline constexpr int kChannelLine = 1024;

// zepcop, zepcrd and zepccl are the macro file units' channel routines
// (zep/workers.hpp): open for reading, read a line of at most 1,024
// characters, close.

// Puts the three routines into the base library's slots.
void zep_register_file_channels();

}  // namespace zep
