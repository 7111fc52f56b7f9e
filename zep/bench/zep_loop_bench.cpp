// A loop of a million passes through the line reader: the macro file
//   &DO i = 1 &TO 1000000 / &SETVAR x [CALC %i% * 2] / &END
// beside tclsh looping as often over `set x [expr $i * 2]`, once evaluated
// from its text each pass (eval of the unbraced body, as the macro language
// reads its line anew) and once compiled. Goal: the macro loop takes at most
// twice the time of the text-evaluating tclsh loop. Prints the three times
// and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <time.h>

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/sources.hpp"

namespace {

constexpr int kPasses = 1000000;

// Wall-clock seconds of each loop, and the CPU seconds it took (a loaded
// machine stretches the first more than the second).
double g_zep = 0, g_eval = 0, g_compiled = 0;
double g_zep_cpu = 0, g_eval_cpu = 0, g_compiled_cpu = 0;

double process_cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double children_cpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool& ended() {
  static bool e = false;
  return e;
}

bool no_terminal(std::string&) {
  ended() = true;
  return false;
}

// Runs FILE through the line reader until it has ended: seconds (CPU the
// CPU seconds).
double run_macro_file(const std::string& file, double& cpu) {
  if (vm::meswho().empty()) vm::MESIAM("ZEPBENCH");
  zep::zep_record_init();
  zep::ZEPINI();
  int st = 0;
  zep::ZEPREG(st);
  zep::set_terminal_reader(&no_terminal);
  vm::base::set_stdout_enabled(false);
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = process_cpu();
  zep::SRCFIL(file, " ", st);
  if (st != 0) return -1;
  ended() = false;
  while (!ended()) {
    char line[1024];
    zep::RDLINE(line, st);
  }
  const auto t1 = std::chrono::steady_clock::now();
  cpu = process_cpu() - c0;
  vm::base::set_stdout_enabled(true);
  zep::set_terminal_reader(nullptr);
  zep::ZEPQIT();
  return std::chrono::duration<double>(t1 - t0).count();
}

// Runs a tclsh script that prints the microseconds of its loop: seconds, or
// -1 when tclsh cannot run it; CPU the CPU seconds of the whole run.
double run_tcl(const testkit::TempDir& dir, const std::string& name, const std::string& script, double& cpu) {
  const std::string path = dir / name;
  std::ofstream(path) << script;
  const double c0 = children_cpu();
  const testkit::Outcome r = testkit::run_program({"/usr/bin/env", "tclsh", path}, dir);
  cpu = children_cpu() - c0;
  if (r.code != 0) return -1;
  return std::atof(r.out.c_str()) / 1e6;
}

testkit::TempDir& dir() {
  static testkit::TempDir d{"vok-bench-"};
  return d;
}

void BM_ZepLoop(benchmark::State& state) {
  const std::string file = dir() / "loop.zep";
  std::ofstream(file) << "&DO i = 1 &TO " << kPasses << "\n&SETVAR x [CALC %i% * 2]\n&END\n";
  for (auto _ : state) {
    const double s = run_macro_file(file, g_zep_cpu);
    if (s < 0) {
      state.SkipWithError("the macro file could not be run");
      return;
    }
    state.SetIterationTime(s);
    g_zep = s;
  }
}

void BM_TclEvalText(benchmark::State& state) {
  // The body is built anew from its text each pass and evaluated unbraced.
  const std::string script =
      "proc run {} {\n"
      "  set t0 [clock microseconds]\n"
      "  for {set i 1} {$i <= " +
      std::to_string(kPasses) +
      "} {incr i} {\n"
      "    eval \"set x \\[expr $i * 2\\]\"\n"
      "  }\n"
      "  puts [expr {[clock microseconds] - $t0}]\n"
      "}\nrun\n";
  for (auto _ : state) {
    const double s = run_tcl(dir(), "eval.tcl", script, g_eval_cpu);
    if (s < 0) {
      state.SkipWithError("tclsh is not installed (Debian tcl8.6)");
      return;
    }
    state.SetIterationTime(s);
    g_eval = s;
  }
}

void BM_TclCompiled(benchmark::State& state) {
  const std::string script =
      "proc run {} {\n"
      "  set t0 [clock microseconds]\n"
      "  for {set i 1} {$i <= " +
      std::to_string(kPasses) +
      "} {incr i} {\n"
      "    set x [expr {$i * 2}]\n"
      "  }\n"
      "  puts [expr {[clock microseconds] - $t0}]\n"
      "}\nrun\n";
  for (auto _ : state) {
    const double s = run_tcl(dir(), "compiled.tcl", script, g_compiled_cpu);
    if (s < 0) {
      state.SkipWithError("tclsh is not installed (Debian tcl8.6)");
      return;
    }
    state.SetIterationTime(s);
    g_compiled = s;
  }
}

}  // namespace

BENCHMARK(BM_ZepLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TclEvalText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TclCompiled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("macro loop %.3f s, tclsh eval of the text %.3f s, tclsh compiled %.3f s\n", g_zep, g_eval, g_compiled);
  std::printf("CPU: macro loop %.3f s, tclsh eval of the text %.3f s, tclsh compiled %.3f s\n", g_zep_cpu, g_eval_cpu,
              g_compiled_cpu);
  if (g_zep > 0 && g_eval > 0)
    std::printf("ratio macro / tclsh eval %.2f, by CPU time %.2f (goal: at most 2)\n", g_zep / g_eval,
                g_eval_cpu > 0 ? g_zep_cpu / g_eval_cpu : 0.0);
  return 0;
}
