// vokdev prj raw: one projection routine of the transformation package over
// "x y" lines of standard input.
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>

#include "egctp/egctp.hpp"
#include "gctp/further.hpp"
#include "gctp/gctp.hpp"
#include "vokdev.hpp"

namespace {

// Multiplying by this turns degrees into radians and dividing turns them back.
constexpr double kDeg = std::numbers::pi / 180.0;

int usage() {
  std::fprintf(
      stderr,
      "usage: vokdev prj raw --code N [--zone Z] [--sphere S] [--datum D] [--parm \"P1 ... P15\"] [--inverse]\n"
      "  reads \"x y\" lines (longitude latitude in degrees, or x y in meters with --inverse)\n"
      "  and prints the transformed pair, or \"status N\" for a point that fails;\n"
      "  --sphere completes slots 1 and 2 from the spheroid table (code 0 or below also sets\n"
      "  the default figure), --datum is the state-plane datum (1 NAD27, 2 NAD83, 3 HPGN);\n"
      "  codes 1 to 20 and 38 take packed angles, codes 21 to 55 radians; for codes 21 to 37\n"
      "  --sphere is also the spheroid code of the figure; code 49 gives and takes X Y Z\n");
  return 2;
}

// The number must be the whole text: eof() is set only when the digits run to the end, so "12x"
// and "12 " are both refused.
bool to_int(const std::string& s, int& v) {
  std::istringstream in(s);
  return static_cast<bool>(in >> v) && in.eof();
}

// One point through the extended (21 to 37) or further (38 to 55) codes.
void further(int code, int zone, int sphere, std::array<double, 15>& parm, bool inverse, double a, double b,
             std::istringstream& rest) {
  // raw() calls this once for each point. A value that a routine leaves in the switch is still
  // there for the next point, where a local variable would start again from 0.
  static int sw = 0;
  std::array<double, 2> in{}, out{};
  int status = 0;
  if (code == 38 || code == 43) {
    // Polar stereographic and transverse Mercator with the definition's values.
    const int base = code == 38 ? 6 : 9;
    if (inverse) {
      in = {a, b};
      // Both calls take the projected pair first and the geographic pair second, so in and out
      // change places between inverse and forward.
      gctp::inverse(base, sw, zone, gctp::Parms(parm), in, out, 0, status);
    } else {
      in = {a * kDeg, b * kDeg};
      gctp::forward(base, sw, zone, gctp::Parms(parm), out, in, 0, status);
    }
  } else if (code <= 37) {
    const std::array<double, 15> geo{};
    // The geographic side uses unit 0, with values in radians. Code 21 is itself that system and
    // so gets the same unit.
    const int unit = code == 21 ? 0 : 2;
    if (inverse) {
      in = {a, b};
      vm::EGTRAN(sw, in, code, zone, parm, unit, sphere, out, 21, 61, geo, 0, sphere, status);
    } else {
      in = {a * kDeg, b * kDeg};
      vm::EGTRAN(sw, in, 21, 61, geo, 0, sphere, out, code, zone, parm, unit, sphere, status);
      // On the way to the projection, status 50 counts as success and the point is printed; the
      // inverse branch reports it like other codes.
      if (status == 50) status = 0;
    }
  } else {
    const int flag = inverse ? 1 : 0;
    if (code == 49 && inverse) {
      double z = 0;
      // raw() has already taken two numbers from this stream, so the next is Z. If there is none,
      // z stays 0.
      rest >> z;
      // Three floats share the two doubles of the pair, and unpack_geocentric takes them apart
      // again. Near 6378137 neighbouring floats are 0.5 apart.
      gctp::pack_geocentric(in, static_cast<float>(a), static_cast<float>(b), static_cast<float>(z));
    } else {
      in = inverse ? std::array<double, 2>{a, b} : std::array<double, 2>{a * kDeg, b * kDeg};
    }
    gctp::further_routine(code)(sw, flag, gctp::Parms(parm), in, out, status);
    if (status == 0 && code == 49 && !inverse) {
      float x = 0, y = 0, z = 0;
      gctp::unpack_geocentric(out, x, y, z);
      std::printf("%.3f %.3f %.3f\n", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
      std::fflush(stdout);
      // Returns here because the printing below handles only pairs.
      return;
    }
  }
  if (status != 0) std::printf("status %d\n", status);
  else if (inverse || code == 21) std::printf("%.9f %.9f\n", out[0] / kDeg, out[1] / kDeg);
  else std::printf("%.3f %.3f\n", out[0], out[1]);
  std::fflush(stdout);
}

int raw(const std::vector<std::string>& args) {
  int code = 0, zone = -1, datum = 1, sphere = 0;
  bool have_sphere = false;
  bool inverse = false, have_code = false;
  std::array<double, 15> parm{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--code" && has_value) {
      if (!to_int(args[++i], code)) return usage();
      have_code = true;
    } else if (a == "--zone" && has_value) {
      if (!to_int(args[++i], zone)) return usage();
    } else if (a == "--sphere" && has_value) {
      if (!to_int(args[++i], sphere)) return usage();
      have_sphere = true;
    } else if (a == "--datum" && has_value) {
      if (!to_int(args[++i], datum)) return usage();
    } else if (a == "--parm" && has_value) {
      std::istringstream in(args[++i]);
      std::size_t n = 0;
      double v = 0;
      while (in >> v) {
        // A sixteenth value is refused; with fewer than fifteen the rest stay 0.
        if (n == parm.size()) return usage();
        parm[n++] = v;
      }
      // The loop also stops at a word that is no number, and then the end has not been reached: "1
      // 2 x" gives the usage text.
      if (!in.eof()) return usage();
    } else if (a == "--inverse") {
      inverse = true;
    } else {
      return usage();
    }
  }
  if (!have_code || code < 1 || code > 55 || code == 45) return usage();
  // A negative zone stands for none given, so "--zone -5" acts like leaving the option out.
  if (zone < 0) zone = code == 1 ? 0 : 62;
  // Done after all options are read, so "--sphere" may come before "--code" or "--parm".
  if (have_sphere) vm::SPHDZ0(sphere, code, parm);
  int sw = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    double a = 0, b = 0;
    if (!(in >> a >> b)) continue;
    std::array<double, 2> out{};
    int status = 0;
    if (code >= 21) {
      // further() prints its own result line, and gets the stream because code 49 may need a third
      // number from it.
      further(code, zone, sphere, parm, inverse, a, b, in);
      continue;
    }
    if (inverse) {
      const std::array<double, 2> xy{a, b};
      gctp::inverse(code, sw, zone, gctp::Parms(parm), xy, out, datum, status);
      if (status == 0) std::printf("%.9f %.9f\n", out[0] / kDeg, out[1] / kDeg);
    } else {
      const std::array<double, 2> ll{a * kDeg, b * kDeg};
      gctp::forward(code, sw, zone, gctp::Parms(parm), out, ll, datum, status);
      if (status == 0) std::printf("%.3f %.3f\n", out[0], out[1]);
    }
    if (status != 0) std::printf("status %d\n", status);
    std::fflush(stdout);
  }
  // Points that fail show only in their "status N" lines; the exit code stays 0.
  return 0;
}

}  // namespace

// `vokdev prj raw ...`: one transformation of the package, run directly.
int prj_raw(const std::vector<std::string>& args) { return raw(args); }
