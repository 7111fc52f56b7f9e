// The resident-font subcommands of "vokdev font" (font_resident.cpp): each
// takes the arguments from the subcommand's name on and returns the exit
// status, 2 for a usage error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vokdev_font {

int mkres(const std::vector<std::string>& a);
int bitmap(const std::vector<std::string>& a);
int path(const std::vector<std::string>& a);
int advance(const std::vector<std::string>& a);
int bench(const std::vector<std::string>& a);
// The character number of a Unicode value.
std::uint16_t char_number(std::uint32_t unicode);

}  // namespace vokdev_font
