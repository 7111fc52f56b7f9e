// Digitizer checks:
//   vokdev dg open|point|track|key|number|flush --config FILE [--port SPEC]
// loads the device description FILE (SPEC in place of its port), opens the
// device, runs the request, closes the device and prints "key K x X y Y"
// (point, track), "key K", "number N" or "status S".
//   vokdev dg run SCRIPT            the digitizer transformation's routines,
// one a line ("-" the standard input), each printing its results:
//   DGIDEN
//   DGMATX 1 TYPE A B C D E F G H | DGMATX 2
//   DGAPLY X Y
//   DGTRAN TYPE N MAPX1 MAPY1 .. MAPXN MAPYN DIGX1 DIGY1 .. DIGXN DIGYN
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "voklib/dgtransform.hpp"
#include "voklib/digitizer.hpp"
#include "vokdev.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev dg open|point|track|key|number|flush --config FILE [--port SPEC] | dg run SCRIPT\n");
  return 2;
}

void print_reals(const char* name, std::span<const double> v) {
  std::printf("%s", name);
  for (double d : v) std::printf(" %.10g", d);
  std::printf("\n");
}

// One routine of the transformation with its words; false (after a message)
// for a line that names none or whose numbers do not fit.
bool run_transformation_line(const std::string& line) {
  std::istringstream in(line);
  std::string name;
  if (!(in >> name)) return true;
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  if (!in.eof()) {
    std::fprintf(stderr, "vokdev dg run: not a number in '%s'\n", line.c_str());
    return false;
  }
  auto whole = [&](std::size_t i) { return std::abs(v[i]) < 1e9 && std::floor(v[i]) == v[i]; };
  if (name == "DGIDEN" && v.empty()) {
    vok::DGIDEN();
    std::printf("DGIDEN\n");
  } else if (name == "DGMATX" && v.size() == 10 && v[0] == 1 && whole(1)) {
    int type = static_cast<int>(v[1]);
    std::array<double, 8> m{};
    std::copy(v.begin() + 2, v.end(), m.begin());
    vok::DGMATX(1, type, m);
    std::printf("DGMATX 1\n");
  } else if (name == "DGMATX" && v.size() == 1 && whole(0)) {
    int type = 0;
    std::array<double, 8> m{};
    vok::DGMATX(static_cast<int>(v[0]), type, m);
    std::printf("DGMATX %d type %d", static_cast<int>(v[0]), type);
    print_reals("", m);
  } else if (name == "DGAPLY" && v.size() == 2) {
    double x = 0, y = 0;
    vok::DGAPLY(v[0], v[1], x, y);
    std::printf("DGAPLY %.10g %.10g\n", x, y);
  } else if (name == "DGTRAN" && v.size() >= 2 && whole(0) && whole(1) && v[1] >= 0 &&
             v.size() == 2 + 4 * static_cast<std::size_t>(v[1])) {
    const int type = static_cast<int>(v[0]), n = static_cast<int>(v[1]);
    const std::span<const double> all(v);
    const std::span<const double> map = all.subspan(2, 2 * static_cast<std::size_t>(n));
    const std::span<const double> dig = all.subspan(2 + 2 * static_cast<std::size_t>(n));
    std::vector<double> errd(static_cast<std::size_t>(n)), err(static_cast<std::size_t>(n));
    double scale = 0, rmsd = 0, rms = 0;
    int status = 0;
    vok::DGTRAN(n, map, dig, type, scale, rmsd, rms, errd, err, status);
    std::printf("DGTRAN status %d scale %.10g rms %.10g rmsd %.10g\n", status, scale, rms, rmsd);
    print_reals("  err", err);
    print_reals("  errd", errd);
  } else {
    std::fprintf(stderr, "vokdev dg run: unknown routine or wrong arguments: '%s'\n", line.c_str());
    return false;
  }
  std::fflush(stdout);
  return true;
}

int run_transformation(const std::string& script) {
  std::ifstream file;
  if (script != "-") {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "vokdev dg run: cannot read %s\n", script.c_str());
      return 1;
    }
  }
  std::istream& in = script == "-" ? std::cin : file;
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  vok::DGIDEN();
  for (std::string line; std::getline(in, line);)
    if (!run_transformation_line(line)) return 1;
  return 0;
}

int run_dg(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  if (args[0] == "run") return args.size() == 2 ? run_transformation(args[1]) : usage();
  const std::string request = args[0];
  std::string config, port;
  bool have_port = false;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage();
    if (args[i] == "--config") config = args[i + 1];
    else if (args[i] == "--port") {
      port = args[i + 1];
      have_port = true;
    } else {
      return usage();
    }
  }
  if (config.empty()) return usage();
  if (request != "open" && request != "point" && request != "track" && request != "key" && request != "number" &&
      request != "flush")
    return usage();
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  int status = 0;
  vok::dg_load_config(config, status);
  if (status != 0) return 1;
  if (have_port) {
    if (port.size() > sizeof vok::dgcom.port) {
      std::fprintf(stderr, "vokdev dg: the port specification is longer than 128 characters\n");
      return 2;
    }
    vm::FStr(vok::dgcom.port).assign(port);
  }
  double x = 0, y = 0;
  int key = 0;
  vok::DGINTF(1, x, y, key, status);
  if (status != 0) {
    std::printf("status %d\n", status);
    return 1;
  }
  int rc = 0;
  if (request == "point" || request == "track") {
    vok::DGINTF(request == "point" ? 2 : 5, x, y, key, status);
    if (status == 0) std::printf("key %d x %g y %g\n", key, x, y);
  } else if (request == "key") {
    vok::DGINTF(3, x, y, key, status);
    if (status == 0) std::printf("key %d\n", key);
  } else if (request == "number") {
    int number = 0;
    vok::DGNUMB(number);
    std::printf("\nnumber %d\n", number);
  } else {
    if (request == "flush") vok::DGFLSH(1);
    std::printf("status 0\n");
  }
  if (status != 0) {
    std::printf("status %d\n", status);
    rc = 1;
  }
  std::fflush(stdout);
  int st = 0;
  vok::DGINTF(4, x, y, key, st);
  return rc;
}

}  // namespace

VOKDEV_COMMAND("dg", run_dg,
               "open|point|track|key|number|flush --config FILE [--port SPEC] | run SCRIPT (the transformation's "
               "routines)");
