// Projection definitions and files:
//   vokdev prj parse [--mode M]               a definition on standard input
//   vokdev prj write [--kind K] FILE          a definition on standard input, written
//   vokdev prj read [--kind K] FILE           prints the values read
//   vokdev prj compare [--level N] [--kind K] A B
//                                              exit 0 when they match, 1 when not
//   vokdev prj xform --from A.prj --to B.prj  "x y" lines on standard input,
//                                              printed transformed
//   vokdev prj arc --from A --to B            one line of "x y" points, printed
//                                              as its pieces
//   vokdev prj box --from A --to B XMIN YMIN XMAX YMAX
//   vokdev prj run [--input FILE] SCRIPT      the library's routines by name
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prjsup.hpp"
#include "vmbase/zepentry.hpp"
#include "prj_script.hpp"
#include "vokdev.hpp"

// In cmd_prj_raw.cpp.
int prj_raw(const std::vector<std::string>& args);

// In cmd_topology.cpp.
int prj_describe(const std::vector<std::string>& args);

namespace {

// Line source for the library's reader slots. Status 0 comes with a line and status 1 with the end
// of the input, which is how a definition being read learns that nothing more follows.
void stdin_line(vm::FStr line, int& status) {
  std::string text;
  if (!std::getline(std::cin, text)) {
    // Without this the caller's field would still hold the line before.
    line.blank();
    status = 1;
    return;
  }
  line.assign(text);
  status = 0;
}

// Drops the prompts, so that standard output carries only the command's own results.
void quiet_prompt(vm::CFStr) {}

// Both reader slots get the same function, so either way of asking for a line reads standard
// input. The branches that read a definition or a projection file call this before the library
// does any work.
void install_reader() {
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, stdin_line);
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdline2Slot, stdin_line);
  vm::BASE_Call().set<vm::ZepprmFn>(vm::kZepprmSlot, quiet_prompt);
}

// Prints one "name value" pair a line. Parameters are numbered from 1, so Pparm[0] appears as
// "Pparm 1".
void print_definition(const prj::ProjectionDefinition& d) {
  std::printf("flip %d\nXshift %.10f\nYshift %.10f\nQuadrant %d\nSys %d\nZone %d\nIunit %d\nRunit %.10f\n", d.flip,
              d.Xshift, d.Yshift, d.Quadrant, d.Sys, d.Zone, d.Iunit, d.Runit);
  std::printf("Izunit %d\nRzunit %.10f\nCzunit %s\nSphere %d\n", d.Izunit, d.Rzunit, d.Czunit.c_str(), d.Sphere);
  for (std::size_t k = 0; k < d.Pparm.size(); ++k) std::printf("Pparm %zu %.10f\n", k + 1, d.Pparm[k]);
  std::printf("Format %s\nIdeni %d\nDensif %.10f\nIgener %d\nGener %.10f\nIdat %d\n", d.Format.c_str(), d.Ideni,
              d.Densif, d.Igener, d.Gener, d.Idat);
}

// Takes a whole decimal number from -100000 to 100000 and leaves v alone otherwise. "12x" fails
// because end stops at the x. An empty string needs its own test, since strtol then leaves end at
// the closing zero, as it does after a good number. The range is checked while the value is still
// a long, so the cast to int loses nothing.
bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  const long l = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || l < -100000 || l > 100000) return false;
  v = static_cast<int>(l);
  return true;
}

// Values an option did not set keep these defaults. parse and write use mode; write, read and
// compare use kind; compare alone uses level.
struct Options {
  int mode = 0;
  int kind = 5;
  int level = 2;
  std::vector<std::string> names;
};

// Reads options and names in any order, starting at args[from] to pass over the subcommand. It
// does not check that an option suits the subcommand: "parse --level 3" is accepted and the level
// goes unused. A file name cannot begin with "--", as it would be taken for an unknown option.
bool options(const std::vector<std::string>& args, std::size_t from, Options& o) {
  for (std::size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    int* target = a == "--mode" ? &o.mode : a == "--kind" ? &o.kind : a == "--level" ? &o.level : nullptr;
    if (target) {
      if (i + 1 >= args.size() || !to_int(args[i + 1], *target)) return false;
      ++i;
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else {
      o.names.push_back(a);
    }
  }
  return true;
}

// Exit code 2 marks a wrong command line; 1 is left for work that failed or files that do not
// match.
int usage() {
  std::fprintf(
      stderr,
      "usage: vokdev prj parse [--mode M]\n"
      "       vokdev prj write [--kind K] FILE\n"
      "       vokdev prj read [--kind K] FILE\n"
      "       vokdev prj compare [--level N] [--kind K] A B\n"
      "       vokdev prj xform --from A.prj --to B.prj\n"
      "       vokdev prj arc --from A.prj --to B.prj\n"
      "       vokdev prj box --from A.prj --to B.prj XMIN YMIN XMAX YMAX\n"
      "       vokdev prj raw --code N [--zone Z] [--sphere S] [--datum D] [--parm \"P1 ... P15\"] [--inverse]\n"
      "       vokdev prj run [--input FILE] SCRIPT\n");
  return 2;
}

// Parses a definition from standard input into side 1.
int parse_stdin(int mode, prj::ProjectionDefinition& def) {
  install_reader();
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  vm::PRJ_SET_CMD1(1);
  int status = 0;
  prj::PRJPRS(def, mode, status);
  // Only a definition that parsed is installed. PRJINI reports into its own ist, so the status
  // returned is that of the parse.
  if (status == 0) {
    int ist = 0;
    prj::PRJINI(def, 1, ist);
  }
  prj::PRJDIR(1);
  return status;
}

// Installs projection file `from` as side 1 and `to` as side 2, forward.
bool install_pair(const std::string& from, const std::string& to) {
  install_reader();
  int status = 0;
  prj::PRJREG(status);
  // Each side is checked before the next step. If the second file fails, side 1 has already been
  // set and the direction has not.
  prj::PRJSCM(1, 0, 5, from, status);
  if (status != 0) return false;
  prj::PRJSCM(2, 0, 5, to, status);
  if (status != 0) return false;
  prj::PRJDIR(1);
  return true;
}

// Index 2 is the side the points are transformed to. System 0, geographic in GCTP's numbering,
// gets nine decimals and the others three.
void print_pair(double x, double y) {
  if (prj::prjcmn.Sys[2] == 0) std::printf("%.9f %.9f\n", x, y);
  else std::printf("%.3f %.3f\n", x, y);
}

// Appends to a flat x, y list. A line that does not start with two numbers is skipped, and text
// after the second number is ignored.
bool read_pairs(std::vector<double>& xy) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    double x = 0, y = 0;
    if (!(in >> x >> y)) continue;
    xy.push_back(x);
    xy.push_back(y);
  }
  return true;
}

// xform, arc and box: --from A --to B and the rest.
int through_pair(const std::string& what, const std::vector<std::string>& args) {
  std::string from, to;
  std::vector<double> values;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if ((args[i] == "--from" || args[i] == "--to") && i + 1 < args.size()) {
      (args[i] == "--from" ? from : to) = args[i + 1];
      ++i;
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(args[i].c_str(), &end);
    // A "--from" or "--to" with nothing after it also ends up here and fails as a number. Negative
    // coordinates such as -120 pass, because values are tried as numbers and not as options.
    if (args[i].empty() || *end) return usage();
    values.push_back(v);
  }
  // box needs exactly four numbers and the others none. box with three fails the first comparison
  // (true against false); xform with one passes it (false against false) and is caught by the last
  // clause.
  if (from.empty() || to.empty() || (what == "box") != (values.size() == 4) || (what != "box" && !values.empty()))
    return usage();
  if (!install_pair(from, to)) {
    std::fprintf(stderr, "vokdev prj %s: the projection pair could not be set up\n", what.c_str());
    return 1;
  }
  if (what == "xform") {
    std::string line;
    // A point that fails does not end the run. It is remembered here and turns the exit code to 1
    // after the last line.
    bool all = true;
    while (std::getline(std::cin, line)) {
      std::istringstream in(line);
      std::array<double, 2> p{};
      if (!(in >> p[0] >> p[1])) continue;
      int status = 0;
      prj::PRJPNT(p, status);
      if (status != 0) {
        // A failed point still prints one line, so output lines match the input lines that held a
        // pair.
        std::printf("status %d\n", status);
        all = false;
      } else {
        print_pair(p[0], p[1]);
      }
      // Flushed for each point, so a program on the other end of a pipe gets each answer before it
      // sends the next pair.
      std::fflush(stdout);
    }
    return all ? 0 : 1;
  }
  if (what == "arc") {
    std::vector<double> xy;
    read_pairs(xy);
    const int n = static_cast<int>(xy.size() / 2);
    int npieces = 0, status = 0;
    prj::Pieces pieces{};
    // The points are transformed in place, and each piece names a run of them by its first point
    // and its number of points.
    prj::PRJARC(xy, n, npieces, pieces, status);
    std::printf("pieces %d status %d\n", npieces, status);
    for (int k = 0; k < npieces; ++k) {
      const auto [start, count] = pieces[static_cast<std::size_t>(k)];
      std::printf("piece %d start %d count %d\n", k + 1, start, count);
      // Points count from 1 and the array from 0. A piece with start 3 and count 2 prints points 3
      // and 4, which are elements 4, 5 and 6, 7.
      for (int i = start; i < start + count; ++i)
        print_pair(xy[static_cast<std::size_t>(2 * (i - 1))], xy[static_cast<std::size_t>(2 * i - 1)]);
    }
    return status == 0 ? 0 : 1;
  }
  // Only box gets this far, and the check above has made sure of its four values.
  std::array<double, 4> box{values[0], values[1], values[2], values[3]};
  double ratio = 1.0;
  int status = 0;
  prj::PRJBOX(box, ratio, status);
  if (prj::prjcmn.Sys[2] == 0) std::printf("%.9f %.9f %.9f %.9f\n", box[0], box[1], box[2], box[3]);
  else std::printf("%.3f %.3f %.3f %.3f\n", box[0], box[1], box[2], box[3]);
  std::printf("ratio %.9f status %d\n", ratio, status);
  return status == 0 ? 0 : 1;
}

// describe, run, raw and the three pair commands are handled before options(), which would refuse
// flags of theirs such as "--from". What is left at the end, such as compare with one file, gets
// the usage text.
int run_prj(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  if (args[0] == "describe") return prj_describe(args);
  if (args[0] == "run") {
    if (args.size() == 2) return vokdev::prj_script::run(args[1], "");
    if (args.size() == 4 && args[1] == "--input") return vokdev::prj_script::run(args[3], args[2]);
    return usage();
  }
  if (args[0] == "raw") return prj_raw(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "xform" || args[0] == "arc" || args[0] == "box") return through_pair(args[0], args);
  Options o;
  if (!options(args, 1, o)) return usage();
  const std::string& what = args[0];
  int status = 0;
  prj::PRJREG(status);
  if (what == "parse" && o.names.empty()) {
    prj::ProjectionDefinition def;
    status = parse_stdin(o.mode, def);
    std::printf("status %d\n", status);
    // Printed after a failed parse too, with the status line above it to tell the two cases apart.
    print_definition(def);
    prj::PRJDMP();
    return status == 0 ? 0 : 1;
  }
  if (what == "write" && o.names.size() == 1) {
    prj::ProjectionDefinition def;
    status = parse_stdin(o.mode, def);
    // Stops before CALLPRJCRE, so a definition that did not parse is never written.
    if (status != 0) {
      std::printf("status %d\n", status);
      return 1;
    }
    prj::CALLPRJCRE(o.names[0], o.kind, def, status);
    std::printf("status %d\n", status);
    return status == 0 ? 0 : 1;
  }
  if (what == "read" && o.names.size() == 1) {
    install_reader();
    prj::ProjectionDefinition def;
    prj::CALLPRJGET(o.names[0], o.kind, def, status);
    std::printf("status %d\n", status);
    print_definition(def);
    return status == 0 ? 0 : 1;
  }
  if (what == "compare" && o.names.size() == 2) {
    install_reader();
    // The level must be set before PRJCMP, which is not given it as an argument. Both files are
    // taken to be of the same kind.
    vm::PRJ_SET_CMPLVL(o.level);
    prj::PRJCMP(o.names[0], o.kind, o.names[1], o.kind, status);
    std::printf(status == 0 ? "match\n" : "no match\n");
    return status == 0 ? 0 : 1;
  }
  return usage();
}

}  // namespace

// Makes the pair of projection files FROM and TO active (forward); false when
// either cannot be read. Also used by "vokdev map run --prj".
bool prj_install_pair(const std::string& from, const std::string& to) { return install_pair(from, to); }

VOKDEV_COMMAND("prj", run_prj);
