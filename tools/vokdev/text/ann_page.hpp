// The PostScript page the annotation verbs draw on (cmd_ann_along.cpp).
#pragma once

#include <string>
#include <vector>

namespace vokdev_ann {

// The hardcopy workstation writing the type-2 PostScript file OUT, made
// the kernel's device; world units and map units are page inches (map type
// 2 over the whole page). False with a message when OUT cannot be made.
bool open_postscript_page(const std::string& out);
// Ends the page and closes the file.
void close_postscript_page();

}  // namespace vokdev_ann

// "vokdev ann along": the exit code, -2 for bad arguments.
int ann_along(const std::vector<std::string>& args);
