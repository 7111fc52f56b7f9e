// The database client's routines by their own names in "vokdev db run", one
// a line with its inputs in the routine's order (words; double quotes keep
// blanks), each answered "NAME: OUTPUTS" (texts in double quotes, line ends
// in them shown as \n). Outputs that the routine hands back through its
// arguments (statuses, cursors, texts) are printed, not given.
//
// Cursors and table channels are 0 to 9, server channels 0 to 4. The
// semaphore sets, shared memory and its views that the segment primitives
// make are numbered by the order in which a script makes them; those still
// held are released (and the objects made removed) when the script ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vokdev::db {

// One line; false when its name or its number of inputs is not known.
bool run_routine_line(const std::vector<std::string>& w, const std::function<std::string()>& reports);
// Releases what the segment primitives of the script still hold.
void end_routine_lines();

}  // namespace vokdev::db
