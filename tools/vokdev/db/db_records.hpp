// The call lines as records of the argument file: their count, then per
// line its number of chunks and each chunk as its length and its text (a
// text record holds 128 characters at most).
#pragma once

#include <string>
#include <vector>

namespace vokdev::db {

void send_lines(const std::vector<std::string>& lines);
std::vector<std::string> receive_lines();

}  // namespace vokdev::db
