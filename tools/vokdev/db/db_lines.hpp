// The call lines of "vokdev db run": one database client call a line, each
// answered with "VERB: STATUS TEXT" on standard output.
#pragma once

#include <string>
#include <vector>

namespace vokdev::db {

// Runs the lines in order; blank lines and lines beginning with "#" are
// skipped. The number of lines whose verb was not known.
int run_lines(const std::vector<std::string>& lines);

}  // namespace vokdev::db
