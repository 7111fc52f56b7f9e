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

double g_zep = 0, g_eval = 0, g_compiled = 0;

bool& ended() {
  static bool e = false;
  return e;
}

bool no_terminal(std::string&) {
  ended() = true;
  return false;
}

// Runs FILE through the line reader until it has ended: seconds.
double run_macro_file(const std::string& file) {
  if (vm::meswho().empty()) vm::MESIAM("ZEPBENCH");
  zep::zep_record_init();
  zep::ZEPINI();
  int st = 0;
  zep::ZEPREG(st);
  zep::set_terminal_reader(&no_terminal);
  vm::base::set_stdout_enabled(false);
  const auto t0 = std::chrono::steady_clock::now();
  zep::SRCFIL(file, " ", st);
  if (st != 0) return -1;
  ended() = false;
  while (!ended()) {
    char line[1024];
    zep::RDLINE(line, st);
  }
  const auto t1 = std::chrono::steady_clock::now();
  vm::base::set_stdout_enabled(true);
  zep::set_terminal_reader(nullptr);
  zep::ZEPQIT();
  return std::chrono::duration<double>(t1 - t0).count();
}

// Runs a tclsh script that prints the microseconds of its loop: seconds, or
// -1 when tclsh cannot run it.
double run_tcl(const testkit::TempDir& dir, const std::string& name, const std::string& script) {
  const std::string path = dir / name;
  std::ofstream(path) << script;
  const testkit::Outcome r = testkit::run_program({"/usr/bin/env", "tclsh", path}, dir);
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
    const double s = run_macro_file(file);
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
  const std::string script = "proc run {} {\n"
                             "  set t0 [clock microseconds]\n"
                             "  for {set i 1} {$i <= " + std::to_string(kPasses) + "} {incr i} {\n"
                             "    eval \"set x \\[expr $i * 2\\]\"\n"
                             "  }\n"
                             "  puts [expr {[clock microseconds] - $t0}]\n"
                             "}\nrun\n";
  for (auto _ : state) {
    const double s = run_tcl(dir(), "eval.tcl", script);
    if (s < 0) {
      state.SkipWithError("tclsh is not installed (Debian tcl8.6)");
      return;
    }
    state.SetIterationTime(s);
    g_eval = s;
  }
}

void BM_TclCompiled(benchmark::State& state) {
  const std::string script = "proc run {} {\n"
                             "  set t0 [clock microseconds]\n"
                             "  for {set i 1} {$i <= " + std::to_string(kPasses) + "} {incr i} {\n"
                             "    set x [expr {$i * 2}]\n"
                             "  }\n"
                             "  puts [expr {[clock microseconds] - $t0}]\n"
                             "}\nrun\n";
  for (auto _ : state) {
    const double s = run_tcl(dir(), "compiled.tcl", script);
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
  if (g_zep > 0 && g_eval > 0)
    std::printf("ratio macro / tclsh eval %.2f (goal: at most 2)\n", g_zep / g_eval);
  return 0;
}
