#include "testkit/routine_table.hpp"

#include "testkit/files.hpp"
#include "testkit/programs.hpp"

namespace testkit {

std::string routine_script(std::span<const RoutineRow> rows) {
  std::string script;
  for (const RoutineRow& r : rows) {
    script += r.routine;
    if (*r.args) (script += ' ') += r.args;
    script += '\n';
  }
  return script;
}

Outcome run_routines(const TempDir& dir, std::string_view tool, std::string_view script,
                     const std::vector<std::string>& options, const std::vector<std::string>& env) {
  spit(dir / "script.txt", script);
  std::vector<std::string> argv{vokdev(), std::string(tool), "run"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("script.txt");
  return run_program_in(dir.path(), argv, dir, env);
}

std::string refusal_in(std::string_view err) {
  for (const char* message : {"unknown routine", "arguments", "was expected"})
    if (err.find(message) != std::string_view::npos) return message;
  return "";
}

std::string first_silent_row(std::span<const RoutineRow> rows, const std::vector<std::string>& out,
                             std::string_view after) {
  std::size_t at = 0;
  for (const RoutineRow& row : rows) {
    const std::string head = row.routine + std::string(after);
    const auto own = [&](const std::string& line) {
      return line.rfind(head, 0) == 0 || (after == " " && line == row.routine);
    };
    while (at < out.size() && !own(out[at])) ++at;
    if (at == out.size()) return std::string(row.routine) + " " + row.args;
    ++at;
  }
  return "";
}

}  // namespace testkit
