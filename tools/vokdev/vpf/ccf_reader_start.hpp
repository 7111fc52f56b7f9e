#pragma once

namespace vokdev {

// Starts the macro language's reader, through which the conversion control
// file reader reads, with no terminal behind the file; once a process.
void start_ccf_reader();

}  // namespace vokdev
