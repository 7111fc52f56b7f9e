// Shared inside the library between the scanner and the rest-of-line request.
#pragma once

namespace vok::detail {

// Reads a whole new command line into the command-line buffer, joining
// continuation lines. `scanner` selects the scanner's rules (command file,
// second reader in vocabulary 2, carriage returns cut); otherwise only the
// macro language's reader is used. Returns the read status (0 success) and
// sets n to the last non-blank character.
int read_command_line(bool scanner, int& n);

// Reports a line that did not fit its buffer.
void report_long_line(int width);

}  // namespace vok::detail
