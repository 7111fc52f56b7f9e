// Runs of other programs: a program with its arguments, or a shell line.
#pragma once

#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"

namespace testkit {

struct Outcome {
  int code = -1;    // the exit code; -1 when it did not start or did not exit
  int signal = 0;   // the signal that ended it instead (SIGSEGV, SIGABRT ...), 0 when it exited
  std::string out;  // what it wrote to its standard output
  std::string err;  // and to its standard error
  bool started = false;
};

// Runs argv[0] (a path) with argv as its arguments and waits for it, with
// `dir` its current directory: a file the program writes under a relative
// name lands there, never in the folder the tests were started from. Its
// standard output and error are caught in "stdout.txt" and "stderr.txt" of
// `dir`. Each "NAME=value" of `env` replaces NAME in the environment the
// program is given; the rest of this process's environment is passed on.
Outcome run_program(const std::vector<std::string>& argv, const TempDir& dir, const std::vector<std::string>& env = {});
// The same with `cwd` the program's current directory (the caught output's
// files stay in `dir`; give argv[0] as an absolute path).
Outcome run_program_in(const std::string& cwd, const std::vector<std::string>& argv, const TempDir& dir,
                       const std::vector<std::string>& env = {});

// Runs a command line through /bin/sh and gives its standard output (`err`
// stays empty: redirect it in the line to catch it) and exit code.
Outcome run_shell(const std::string& line);

}  // namespace testkit

namespace testkit {

// A program left running while the test goes on, with `dir` its current
// directory, its standard output and error caught in "<name>.out" and
// "<name>.err" of `dir`. Every wait is
// bounded; a program still running when the object goes is killed.
class Background {
 public:
  Background(const std::vector<std::string>& argv, const TempDir& dir, const std::string& name,
             const std::vector<std::string>& env = {});
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Waits up to `seconds` for the standard output to hold `lines` whole
  // lines; the output so far (complete or not).
  std::string wait_output(int lines, double seconds) const;
  // Waits up to `seconds` for the standard output to contain `text`.
  bool wait_for(const std::string& text, double seconds) const;
  // Waits up to `seconds` for the program to end: its exit code, -1 when it
  // still runs (or was killed by a signal).
  int wait(double seconds);
  bool running();
  // Ends the program (SIGTERM, after 5 seconds SIGKILL) and waits for it.
  void stop();
  std::string out() const;
  std::string err() const;

 private:
  int pid_ = -1;
  bool done_ = false;
  int code_ = -1;
  std::string out_, err_;
};

// Runs a program as run_program does, killing it when it has not ended
// within `seconds` (the code is then -1).
Outcome run_program_within(const std::vector<std::string>& argv, const TempDir& dir, double seconds,
                           const std::vector<std::string>& env = {});

}  // namespace testkit

namespace testkit {

// A timed run for the benchmarks: the exit code (-1 when the program did not
// start or did not exit), the wall time and the peak resident set of the
// process. The program runs in `cwd` with its standard input from /dev/null
// and its standard output and error both into `log` (/dev/null to drop
// them); argv[0] is looked up in PATH.
struct Measured {
  int code = -1;
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of the process and the children it waited for
  long peak_kb = 0;
};
Measured run_measured(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log);

}  // namespace testkit
