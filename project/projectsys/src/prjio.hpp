// Small services of the projection files that the base library will offer
// once its units, paths and usage messages are in place: the existence test,
// the line source switch, text output units that replace a file only when
// it is complete, the datum parameter file, the prompt and usage messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace prj::detail {

// Makes the file the source of the lines the command-line parsers read next
// (0, or -1 when it cannot be opened); line_source_restore() returns to the
// previous source and the scanner state it had.
int line_source_file(const std::string& path);
void line_source_restore();

// Text output units: lines are collected and written to a temporary file in
// the target's directory, which replaces the target at close_unit(.., true).
// close_unit(.., false) discards everything and leaves the old file alone.
int create_unit(const std::string& path);  // unit > 0, or -1
bool unit_open(int unit);
void write_unit(int unit, std::string_view line);
int close_unit(int unit, bool keep);  // 0 or -1

// The lines of the datum parameter file split into free-format values
// (blanks and commas separate, quotes group); false when it cannot be read.
std::string datum_file_path();
bool read_free_format(const std::string& path, std::vector<std::string>& values);

// The prompt: ZEPPRM when the macro language registered it, remembered here
// for the prompts that read it back.
void set_prompt(std::string_view text);
std::string prompt();

// A statement's usage: the command's name, its first line, further lines.
void usage(std::string_view command, std::initializer_list<std::string_view> lines);

// "%1,W%"-style layouts that the templates would give.
std::string fixed(double value, int decimals);
std::string right(std::string_view s, int width);
std::string left(std::string_view s, int width);

}  // namespace prj::detail
