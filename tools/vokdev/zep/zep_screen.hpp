// The screen-menu actions of vokdev zep: true when ARGS[I] named one (I
// moves past it; RC is set on failure).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

bool zep_screen_action(const std::vector<std::string>& args, std::size_t& i, int& rc);
