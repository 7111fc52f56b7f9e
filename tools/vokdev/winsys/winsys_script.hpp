// The script runner of "vokdev win run": one window-system routine a line.
#pragma once
#include <istream>
#include <string>
#include <vector>

namespace vokdev::winsys {

// Runs every line; false when a line could not be run (unknown routine,
// wrong arguments), after reporting it.
bool run_script(std::istream& in);

// "vokdev win run|bitmap ..."
int dispatch(const std::vector<std::string>& args);

}  // namespace vokdev::winsys
