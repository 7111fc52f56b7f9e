// Tables of routines that a developer tool's script calls by their names
// ("vokdev TOOL run SCRIPT"): the script of a table, the run, and what the
// run printed and refused.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace testkit {

// One call: the routine's name and its arguments as a script line has them.
struct RoutineRow {
  const char* routine;
  const char* args;
};

// The script calling each row once, in order, a line each.
std::string routine_script(std::span<const RoutineRow> rows);

// Writes `script` into "script.txt" of `dir` and runs "vokdev TOOL run
// [OPTIONS] script.txt" with `dir` its current directory.
Outcome run_routines(const TempDir& dir, std::string_view tool, std::string_view script,
                     const std::vector<std::string>& options = {}, const std::vector<std::string>& env = {});

// The first message found in `err` by which a script run refuses one of its
// lines ("unknown routine", "arguments", "was expected"); empty when none.
std::string refusal_in(std::string_view err);

// The first row, as "NAME ARGS", with no line of its own in `out` after the
// previous row's: a line that begins with the routine's name and `after`
// (a line of the name alone also counts when `after` is " "). Empty when
// each row printed its line.
std::string first_silent_row(std::span<const RoutineRow> rows, const std::vector<std::string>& out,
                             std::string_view after = " ");

}  // namespace testkit
