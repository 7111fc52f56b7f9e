// Helpers the drivers and their target checks share: paths as the drivers'
// arguments give them, values read from VPF rows, reports of a finished
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vpf/vpf_table.hpp"

namespace plx::drv {

// `name` in directory `dir`, each without its surrounding blanks; either
// alone when the other is empty. A name from "/" on stays inside `dir`.
std::string joined(std::string_view dir, std::string_view name);
// A text column's value without its trailing blanks and NULs.
std::string text_element(int field, const vpf::vpf_row* row, const vpf::vpf_table_rec& t);
// A key column's value (the id part of a triplet).
std::int32_t key_element(int field, const vpf::vpf_row* row, const vpf::vpf_table_rec& t);
// Reports a text formatted before the report as the value of a fixed
// template, so that names never act as placeholders.
void inform_text(const std::string& t);

}  // namespace plx::drv
