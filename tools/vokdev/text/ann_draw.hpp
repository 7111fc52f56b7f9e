// "vokdev ann draw" (cmd_ann_draw.cpp): the exit code, -2 for bad arguments.
#pragma once

#include <string>
#include <vector>

int ann_draw(const std::vector<std::string>& args);
