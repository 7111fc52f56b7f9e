// The cursor lines of "vokdev db run": open, select and describe cursors,
// walk, read and change their rows, and list databases and tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vokdev::db {

// One line; false when its verb or arguments are not a cursor call.
// `reports` gives the texts reported so far during the line.
bool run_cursor_line(const std::vector<std::string>& w, const std::function<std::string()>& reports);
// The current row of a cursor as a "row:" line's values.
std::string row_line(int cursor);

}  // namespace vokdev::db
