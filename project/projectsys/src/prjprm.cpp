#include <cmath>
#include <cstdlib>
#include <string>

#include "prjio.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prjsup.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"

namespace prj {
namespace {

using vok::tok::kEndOfLine;
using vok::tok::kReal;

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kEps = 0x1p-52;

// Angles in radians for these codes, packed degrees-minutes-seconds for the
// others.
bool radian_code(int sys) { return sys > 20 || sys == 10; }

std::string line_of(std::string s, std::size_t width) { return vm::padded(s, width); }

// One run of a parameter routine.
struct Prm {
  int& sys;
  std::span<double, 15> p;
  int zone;
  int mode;
  int unit;
  int status = 0;

  double& slot(int k) { return p[static_cast<std::size_t>(k - 1)]; }
  bool failed() const { return status != 0; }
  void fail() { status = -1; }

  bool mode_ok() {
    if (mode == 1 || mode == 2 || (mode == 3 && unit > 0 && detail::unit_open(unit))) return true;
    fail();
    return false;
  }

  // Writes a listed line (mode 2) or a file line (mode 3).
  void emit(const std::string& listed, const std::string& written, std::size_t width) {
    if (mode == 2) {
      const std::string l = line_of(listed, width);
      int stop = 0;
      vm::P23WRT(l, static_cast<int>(width), stop);
    } else {
      detail::write_unit(unit, line_of(written, width));
    }
  }

  // An angle prompt.
  void PRMDMS(const char* label, int k) {
    if (failed() || !mode_ok()) return;
    detail::set_prompt(label);
    const std::string lab(label);
    char text[32];
    DMSTXT(sys, slot(k), text);
    const std::string dms(vm::CFStr(text).trimmed());
    if (mode == 1) {
      detail::set_prompt(detail::right(lab.substr(0, 80), 49) + " [ " + detail::left(dms, 13) +
                         " ] ");
      read_angle(k);
      if (!failed() && radian_code(sys)) DMSRAD(slot(k));
    } else {
      emit(detail::right(lab.substr(0, 80), 54) + " " + detail::left(dms, 13), dms + " /* " + lab.substr(0, 40), 80);
    }
  }

  void read_angle(int k) {
    int kind = 0, st = 0;
    vok::PRSPEK(0, kind, st);
    if (st != 0) {
      fail();
      return;
    }
    if (kind == kEndOfLine) {
      vok::PRSSKP();
      if (radian_code(sys)) RADDMS(slot(k));
      return;
    }
    if (kind == kReal) {
      double d = 0.0;
      vok::PRSDBL(1, d, st);
      if (st != 0) {
        fail();
        return;
      }
      double v = d / 57.29577951308;
      RADDMS(v);
      slot(k) = v;
      return;
    }
    char buf[vok::kLineLen];
    int len = 0;
    vok::PRSSTR(1, buf, vok::kLineLen, len, st);
    const std::string t(buf, static_cast<std::size_t>(std::max(0, std::min(len, vok::kLineLen))));
    char* end = nullptr;
    const long deg = st == 0 && !t.empty() ? std::strtol(t.c_str(), &end, 10) : 0;
    if (st != 0 || t.empty() || !end || *end != '\0' || deg > 1000000 || deg < -1000000) {
      vm::NONFTL("Error parsing degrees");
      fail();
      return;
    }
    const bool negative = t[0] == '-' || deg < 0;
    int minutes = 0;
    vok::PRSINT(1, minutes, st);
    if (st != 0 || minutes < 0 || minutes > 60) {
      vm::NONFTL("Error parsing minutes of degree");
      fail();
      return;
    }
    float seconds = 0.0f;
    vok::PRSRL(1, seconds, st);
    if (st != 0 || seconds < 0.0f || seconds > 60.0f) {
      vm::NONFTL("Error parsing seconds of degree");
      fail();
      return;
    }
    const double v = static_cast<double>(std::labs(deg)) * 10000.0 + minutes * 100.0 + static_cast<double>(seconds);
    slot(k) = negative ? -v : v;
  }

  // A number prompt with 5 decimals; PRMSCL a scale with 8.
  void PRMDBL(const char* label, int k, int decimals = 5) {
    if (failed() || !mode_ok()) return;
    const std::string lab(label);
    detail::set_prompt(lab);
    const std::string value = detail::fixed(slot(k), decimals);
    if (mode == 1) {
      detail::set_prompt(detail::right(lab.substr(0, 72), 49) + " [ " + detail::left(value, 13) + " ] ");
      int kind = 0, st = 0;
      vok::PRSPEK(0, kind, st);
      if (st != 0) {
        fail();
        return;
      }
      if (kind == kEndOfLine) {
        vok::PRSSKP();
      } else {
        double v = 0.0;
        vok::PRSDBL(1, v, st);
        if (st != 0) {
          fail();
          return;
        }
        slot(k) = v;
      }
      detail::set_prompt(lab);
    } else {
      emit(detail::right(lab.substr(0, 72), 54) + " " + detail::left(value, 13), value + " /* " + lab.substr(0, 50),
           72);
    }
  }
  void PRMSCL(const char* label, int k) { PRMDBL(label, k, 8); }
  void radius(const char* label, int k, double fallback = 6370997.0) {
    PRMDBL(label, k);
    if (!failed() && slot(k) <= 0.0) slot(k) = fallback;
  }
  void fe(int k = 7) { PRMDBL("false easting (meters)", k); }
  void fn(int k = 8) { PRMDBL("false northing (meters)", k); }

  // An option line in modes 2 and 3.
  void PRMOPT(const char* label, const std::string& text) {
    if (failed() || mode == 1 || !mode_ok()) return;
    const std::string lab(label);
    emit(detail::right(lab, 54) + " " + detail::left(text, 13), detail::left(text, 13) + " /* " + detail::right(lab, 54),
         79);
  }

  // A choice read as an integer from a new line (mode 1), or derived from the
  // slots (value given, -1 when no choice fits) and listed.
  bool choice_int(const char* label, int derived, int& value) {
    if (failed() || !mode_ok()) return false;
    if (mode == 1) {
      detail::set_prompt(label);
      int st = 0;
      vok::PRSINT(0, value, st);
      if (st != 0) {
        fail();
        return false;
      }
      return true;
    }
    if (derived < 0) return false;
    value = derived;
    PRMOPT(label, std::to_string(derived));
    return !failed();
  }

  // A choice read as a word (its code).
  bool choice_word(const char* label, const char* derived_text, int derived, int& code) {
    if (failed() || !mode_ok()) return false;
    if (mode == 1) {
      detail::set_prompt(label);
      int st = 0;
      vok::PRSTOK(0, code, st);
      if (st != 0) {
        fail();
        return false;
      }
      return true;
    }
    if (derived < 0) return false;
    code = derived;
    PRMOPT(label, derived_text);
    return !failed();
  }

  // The central meridian from a slot: in mode 1 only (the slot's value in
  // radians), or in every mode as the slot holds it.
  void meridian_mode1(int k, bool in_radians = false) {
    if (failed() || mode != 1) return;
    double v = slot(k);
    if (!in_radians) DMSRAD(v);
    PRJPCM(v);
  }
  void meridian(int k) {
    if (!failed()) PRJPCM(slot(k));
  }

  void error(const char* text, bool inform = false) {
    if (inform) vm::INFORM(vm::CFStr(std::string_view(text)));
    else vm::NONFTL(vm::CFStr(std::string_view(text)));
    fail();
  }
};

int derive(double v, std::initializer_list<std::pair<double, int>> table) {
  for (const auto& [slot_value, choice] : table)
    if (v == slot_value) return choice;
  return -1;
}

bool parallels_ok(double p1, double p2, bool two) {
  if (!two) return std::fabs(p1) > kEps && std::fabs(p1) < kHalfPi;
  return std::fabs(p1) < kHalfPi && std::fabs(p2) < kHalfPi && std::fabs(std::fabs(p1) - std::fabs(p2)) > kEps;
}

void conic_choice(Prm& r, const char* label, int& n) {
  const int derived = derive(r.slot(15), {{0.0, 1}, {1.0, 2}});
  if (!r.choice_int(label, derived, n)) {
    if (!r.failed()) r.error("Invalid number of standard parallels.", true);
    return;
  }
  if (n == 1) r.slot(15) = 0.0;
  else if (n == 2) r.slot(15) = 1.0;
  else r.error("Invalid number of standard parallels.", true);
}

void code54(Prm& r) {
  int n = 0;
  conic_choice(r, "Number of standard parallels < 1 | 2 >", n);
  r.PRMDMS("Longitude of the central meridian (DMS)", 3);
  r.PRMDMS("Latitude  of the origin (DMS)", 4);
  if (n == 1) {
    r.PRMDMS("Latitude  of the standard parallel (DMS)", 5);
  } else {
    r.PRMDMS("Latitude  of the 1st standard parallel (DMS)", 5);
    r.PRMDMS("Latitude  of the 2nd standard parallel (DMS)", 6);
  }
  if (!r.failed() && !parallels_ok(r.slot(5), r.slot(6), n == 2))
    r.error("Invalid standard parallel(s).", true);
  r.meridian(3);
}

void code55(Prm& r) {
  int n = 0;
  conic_choice(r, "Number of standard parallels < 1 | 2 >", n);
  if (n == 1) {
    r.PRMDMS("Latitude  of the standard parallel (DMS)", 5);
  } else {
    r.PRMDMS("Latitude  of the 1st standard parallel (DMS)", 5);
    r.PRMDMS("Latitude  of the 2nd standard parallel (DMS)", 6);
  }
  if (!r.failed() && r.mode == 1 && !parallels_ok(r.slot(5), r.slot(6), n == 2))
    r.error("Invalid standard parallel(s).", true);
  r.PRMDMS("Longitude of the central meridian (DMS)", 3);
  r.PRMDMS("Latitude  of the origin (DMS)", 4);
  r.PRMDBL("False easting  (meters)", 7);
  r.PRMDBL("False northing (meters)", 8);
  r.meridian(3);
}

void code10_32(Prm& r) {
  int type = 0;
  const int derived = r.sys == 10 ? 1 : 2;
  if (!r.choice_int("Projection type < 1 | 2 >", derived, type)) return;
  if (type == 1) {
    r.sys = 10;
    r.radius("radius of the sphere of reference", 1);
    r.PRMDMS("longitude of center of projection", 5);
    r.PRMDMS("latitude of center of projection", 6);
    r.fe();
    r.fn();
    r.meridian(5);
  } else if (type == 2) {
    r.sys = 32;
    r.PRMDMS("Longitude of central meridian", 3);
    r.PRMDMS("Latitude of projection's center", 4);
    int view = 0;
    const int d5 = derive(r.slot(5), {{1.0, 3114}, {0.0, 3116}, {-1.0, 3115}});
    const char* dt = d5 == 3114 ? "NORTHPOLE" : d5 == 3116 ? "EQUATORIAL" : "SOUTHPOLE";
    if (!r.choice_word("View <EQUATORIAL | NORTHPOLE | SOUTHPOLE>", dt, d5, view)) {
      if (!r.failed()) r.error("Bad projection type.");
      return;
    }
    if (view == 3114) r.slot(5) = 1.0;
    if (view == 3116) r.slot(5) = 0.0;
    if (view == 3115) r.slot(5) = -1.0;
    if (view == 3116) {
      r.slot(6) = r.slot(4);
      if (r.mode == 1) r.slot(7) = 1.0;
      r.PRMSCL("Scale factor", 7);
    } else {
      r.PRMDMS("Latitude of standard parallel", 6);
      r.slot(7) = 1.0;
    }
    r.meridian(3);
  } else {
    r.error("Bad projection type.");
  }
}

void code20(Prm& r) {
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 >", derive(r.slot(13), {{0.0, 1}, {1.0, 2}}), type)) {
    if (!r.failed()) r.error("Illegal projection type.");
    return;
  }
  if (type == 1) {
    r.slot(13) = 0.0;
    r.PRMSCL("Scale factor at center of projection", 3);
    r.PRMDMS("Latitude of origin of projection", 6);
    r.PRMDMS("Longitude of 1st point of central line ofprojection", 9);
    r.PRMDMS("Latitude of 1st point of central line ofprojection", 10);
    r.PRMDMS("Longitude of 2nd point of central line ofprojection", 11);
    r.PRMDMS("Latitude of 2nd point of central line ofprojection", 12);
    r.fe();
    r.fn();
  } else if (type == 2) {
    r.slot(13) = 1.0;
    r.PRMSCL("Scale factor at center of projection", 3);
    r.PRMDMS("Angle of azimuth east of north for centralline of projection", 4);
    r.PRMDMS("Longitude of point along central line ofprojection at which angle of azimuthis measured", 5);
    r.PRMDMS("Latitude of projection's origin", 6);
    r.fe();
    r.PRMDBL("False northing (meters)", 8);
  } else {
    r.error("Illegal projection type.");
  }
}

void code22(Prm& r) {
  if (r.slot(15) == 0.0) r.slot(15) = 1.0;
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 >", derive(r.slot(15), {{1.0, 1}, {-1.0, 2}}), type)) {
    if (!r.failed()) r.error("Illegal projection type.");
    return;
  }
  if (type == 1) {
    r.slot(15) = 1.0;
    r.PRMSCL("Scale factor at center of projection", 7);
    r.PRMDMS("Latitude of origin of projection", 9);
    r.PRMDMS("Longitude of 1st point of central line of projection", 3);
    r.PRMDMS("Latitude of 1st point of central line of projection", 4);
    r.PRMDMS("Longitude of 2nd point of central line of projection", 5);
    r.PRMDMS("Latitude of 2nd point of central line of projection", 6);
  } else if (type == 2) {
    r.slot(15) = -1.0;
    r.PRMSCL("Scale factor at center of projection", 7);
    r.PRMDMS("Longitude of projection's origin", 8);
    r.PRMDMS("Latitude of projection's origin", 9);
    r.PRMDBL("Azimuth at center of projection", 12);
  } else {
    r.error("Illegal projection type.");
    return;
  }
  r.PRMDBL("False easting (meters)", 10);
  r.PRMDBL("False northing (meters)", 11);
}

void code23(Prm& r) {
  r.PRMDMS("Longitude of point A", 3);
  r.PRMDMS("Latitude of point A", 4);
  r.PRMDMS("Longitude of point B", 5);
  r.PRMDMS("Latitude of point B", 6);
  r.PRMDMS("Longitude of point C", 8);
  r.PRMDMS("Latitude of point C", 9);
  if (vm::PRJ_GET_CMD1() == 1) {
    r.PRMDBL("X coordinate of point A", 10);
    r.PRMDBL("Y coordiante of point A", 11);
    r.PRMDBL("X coordinate of point B", 12);
    r.PRMDBL("Y coordinate of point B", 13);
    r.PRMDBL("X coordinate of point C", 14);
    r.PRMDBL("Y coordinate of point C", 15);
  }
}

void code30(Prm& r) {
  if (r.slot(7) == 0.0) r.slot(7) = 1.0;
  int derived = -1;
  if (r.slot(7) == 1.0 && r.slot(15) == 0.0) derived = 1;
  else if (r.slot(15) == 1.0) derived = 2;
  else if (r.slot(15) == -1.0) derived = 3;
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 | 3 >", derived, type)) {
    if (!r.failed()) r.error("Bad projection type.");
    return;
  }
  if (type == 1) {
    r.slot(7) = 1.0;
    r.slot(15) = 0.0;
    r.PRMDMS("Longitude of central meridian", 3);
    r.PRMDMS("Latitude of standard parallel", 4);
    r.meridian(3);
  } else if (type == 2) {
    r.slot(15) = 1.0;
    r.PRMDMS("Longitude of 1st point", 3);
    r.PRMDMS("Latitude of 1st point", 4);
    r.PRMDMS("Longitude of 2nd point", 5);
    r.PRMDMS("Latitude of 2nd point", 6);
    r.PRMSCL("Scale factor", 7);
  } else if (type == 3) {
    r.slot(15) = -1.0;
    r.PRMDMS("Longitude of the center of projection", 8);
    r.PRMDMS("Latitude of the center of projection", 9);
    r.PRMDBL("Azimuth", 12);
    r.PRMSCL("Scale factor", 7);
    r.meridian(8);
  } else {
    r.error("Bad projection type.");
  }
}

void code36(Prm& r) {
  if (r.slot(15) == 0.0) r.slot(15) = 1.0;
  int n = 0;
  if (!r.choice_int("Number of standard parallels < 1 | 2 >", derive(r.slot(15), {{1.0, 1}, {-1.0, 2}}), n)) {
    if (!r.failed()) r.error("Illegal number of parallels.");
    return;
  }
  if (n == 1) {
    r.slot(15) = 1.0;
    r.PRMDMS("Longitude of projection center", 3);
    r.PRMDMS("Latitude of standard parallel", 4);
  } else if (n == 2) {
    r.slot(15) = -1.0;
    r.PRMDMS("Longitude of projection center", 3);
    r.PRMDMS("Latitude of 1st standard parallel", 4);
    r.PRMDMS("Latitude of 2nd standard parallel", 6);
  } else {
    r.error("Illegal number of parallels.");
    return;
  }
  r.meridian(3);
}

void code38(Prm& r) {
  int pole = 0;
  const int derived = r.slot(6) > 0.0 ? 3114 : 3115;
  if (!r.choice_word("Pole < NORTHPOLE | SOUTHPOLE > ", derived == 3114 ? "NORTHPOLE" : "SOUTHPOLE", derived, pole))
    return;
  if (pole == 3114) r.slot(6) = 810652.3;
  else if (pole == 3115) r.slot(6) = -810652.3;
  else {
    r.error("Illegal Pole.");
    return;
  }
  r.slot(5) = 0.0;
  r.slot(7) = 2000000.0;
  r.slot(8) = 2000000.0;
}

void code39(Prm& r) {
  if (r.slot(3) == 0.0) r.slot(3) = 1.0;
  if (r.slot(4) == 0.0) r.slot(4) = 1.0;
  int vehicle = 0;
  if (!r.choice_int("LANDSAT vehicle ID (1,2,3,4,5)", static_cast<int>(r.slot(3)), vehicle)) return;
  if (vehicle < 1 || vehicle > 5) {
    vm::MESINT(vehicle);
    r.error("%1% is an illegal vehicle ID.");
    return;
  }
  r.slot(3) = vehicle;
  const bool late = vehicle >= 4;
  int path = 0;
  if (!r.choice_int(late ? "Orbital path number (1-233)" : "Orbital path number (1-251)", static_cast<int>(r.slot(4)),
                    path))
    return;
  if (path < 1 || path > (late ? 233 : 251)) {
    vm::MESINT(path);
    r.error("Path %1% is out of range.");
    return;
  }
  r.slot(4) = path;
}

void code47(Prm& r) {
  int option = 0;
  if (!r.choice_int("Enter: Brunei (1) or Malaysia (2) > ", derive(r.slot(15), {{1.0, 1}, {2.0, 2}}), option)) {
    if (!r.failed()) r.error("Illegal option, must be 1 or 2");
    return;
  }
  if (option == 1 || option == 2) {
    r.slot(15) = option;
  } else {
    r.slot(15) = 0.0;
    r.error("Illegal option, must be 1 or 2");
  }
}

void code53(Prm& r) {
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 >", derive(r.slot(13), {{0.0, 1}, {1.0, 2}}), type)) {
    if (!r.failed()) r.error("Illegal projection type.", true);
    return;
  }
  if (type == 1) {
    r.slot(13) = 0.0;
    if (r.mode == 1) r.slot(3) = 1.0;
    r.PRMSCL("Scale factor at the projection's center", 3);
    r.PRMDMS("Latitude  of the projection's center (DMS)", 6);
    r.PRMDMS("Longitude of 1st point on the central line (DMS)", 9);
    r.PRMDMS("Latitude  of 1st point on the central line (DMS)", 10);
    r.PRMDMS("Longitude of 2nd point on the central line (DMS)", 11);
    r.PRMDMS("Latitude  of 2nd point on the central line (DMS)", 12);
  } else if (type == 2) {
    r.slot(13) = 1.0;
    if (r.mode == 1) r.slot(3) = 1.0;
    r.PRMDBL("Scale factor at the projection's center", 3);
    r.PRMDMS("Longitude of the projection's center (DMS)", 5);
    r.PRMDMS("Latitude  of the projection's center (DMS)", 6);
    r.PRMDBL("Azimuth at the projection's center", 4);
  } else {
    r.error("Illegal projection type.", true);
    return;
  }
  r.PRMDBL("False easting  (meters)", 7);
  r.PRMDBL("False northing (meters)", 8);
}

void code8(Prm& r) {
  int n = 0;
  if (!r.choice_int("Number of standard Parallels (1 | 2)", derive(r.slot(9), {{0.0, 1}, {1.0, 2}}), n)) {
    if (!r.failed()) r.error("Illegal number of parallels");
    return;
  }
  if (n == 1) {
    r.slot(9) = 0.0;
    r.PRMDMS("Latitude of standard parallel", 3);
    r.PRMDMS("Central meridian", 5);
    r.PRMDMS("Latitude of projection's origin", 6);
  } else if (n == 2) {
    r.slot(9) = 1.0;
    r.PRMDMS("1st standard parallel", 3);
    r.PRMDMS("2nd standard parallel", 4);
    r.PRMDMS("central meridian", 5);
    r.PRMDMS("latitude of projection's origin", 6);
  } else {
    r.error("Illegal number of parallels");
    return;
  }
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

// Runs the routine of the code; false when the code has none.
bool run_code(Prm& r) {
  switch (r.sys) {
    case 0: case 2: case 24: case 27: case 44: case 45: case 49:
      return true;
    case 1:
      if (r.zone <= 0) {
        r.PRMDMS("longitude", 3);
        r.PRMDMS("latitude", 4);
      }
      return true;
    case 3: case 4:
      r.PRMDMS("1st standard parallel", 3);
      r.PRMDMS("2nd standard parallel", 4);
      r.PRMDMS("central meridian", 5);
      r.PRMDMS("latitude of projection's origin", 6);
      r.fe();
      r.fn();
      r.meridian_mode1(5);
      return true;
    case 5: case 6:
      r.PRMDMS("longitude of central meridian", 5);
      r.PRMDMS("latitude of true scale", 6);
      r.fe();
      r.fn();
      r.meridian_mode1(5);
      return true;
    case 7:
      r.PRMDMS("longitude of central meridian", 5);
      r.PRMDMS("latitude of projection's origin", 6);
      r.fe();
      r.fn();
      r.meridian_mode1(5);
      return true;
    case 8:
      code8(r);
      return true;
    case 9:
      if (r.mode == 1) r.slot(3) = 1.0;
      r.PRMSCL("scale factor at central meridian", 3);
      r.PRMDMS("longitude of central meridian", 5);
      r.PRMDMS("latitude of origin", 6);
      r.fe();
      r.fn();
      r.meridian_mode1(5);
      return true;
    case 10: case 32:
      code10_32(r);
      return true;
    case 11: case 12: case 13: case 14: case 15:
      r.radius("radius of the sphere of reference", 1);
      if (r.sys == 15) r.PRMDBL("height of perspective point above sphere", 3);
      r.PRMDMS("longitude of center of projection", 5);
      r.PRMDMS("latitude of center of projection", 6);
      r.fe();
      r.fn();
      r.meridian_mode1(5);
      return true;
    case 16: case 17: case 18: case 19:
      r.radius("radius of the sphere of reference", 1);
      r.PRMDMS("longitude of central meridian", 5);
      if (r.sys == 17) r.PRMDMS("latitude of standard parallel", 6);
      r.fe();
      r.fn();
      r.meridian_mode1(5);
      return true;
    case 20:
      code20(r);
      return true;
    case 22:
      code22(r);
      return true;
    case 23:
      code23(r);
      return true;
    case 25:
      r.PRMDMS("Longitude of point A", 3);
      r.PRMDMS("Latitude of point A", 4);
      r.PRMDMS("Longitude of point B", 5);
      r.PRMDMS("Latitude of point B", 6);
      return true;
    case 26: case 28: case 31: case 33: case 34: case 35: case 37:
      r.PRMDMS("Longitude of projection center", 3);
      r.meridian(3);
      return true;
    case 29:
      r.PRMDMS("Longitude of central meridian", 3);
      r.fe(10);
      r.fn(11);
      r.meridian(3);
      return true;
    case 30:
      code30(r);
      return true;
    case 36:
      code36(r);
      return true;
    case 38:
      code38(r);
      return true;
    case 39:
      code39(r);
      return true;
    case 40:
      r.radius("Radius of the sphere of reference in meters", 1);
      r.PRMDMS("Longitude of projection center", 3);
      r.PRMDBL("False easting (meters)", 10);
      r.PRMDBL("False northing (meters)", 11);
      r.meridian(3);
      return true;
    case 41: case 46:
      r.PRMDMS("Longitude of projection center", 3);
      r.PRMDMS("Latitude of projection center", 4);
      r.PRMDBL("False easting (meters)", 10);
      r.PRMDBL("False northing (meters)", 11);
      r.meridian(3);
      return true;
    case 42:
      PRJPCM(173.0 * 0.017453292519943295);
      return true;
    case 43:
      r.slot(3) = 0.9996012449264526;
      r.slot(5) = -20000.0;
      r.slot(6) = 490000.0;
      r.slot(7) = 400000.0;
      r.slot(8) = -100000.0;
      r.meridian_mode1(5);
      return true;
    case 47:
      code47(r);
      return true;
    case 48:
      if (r.mode == 1) PRJPCM(-2.6179938779914944);
      return true;
    case 50:
      r.PRMDMS("Longitude of the Origin (D M S)", 8);
      r.PRMDMS("Latitude  of the Origin (D M S)", 9);
      return true;
    case 51:
      r.radius("Radius of the Reference Sphere (Meters)", 1, 6370997.2);
      r.PRMDMS("Longitude of Central Meridian (D M S)", 5);
      r.PRMDBL("False Easting  (Meters)", 10);
      r.PRMDBL("False Northing (Meters)", 11);
      r.meridian_mode1(5, true);
      return true;
    case 52:
      r.PRMDMS("Longitude of Central Meridian (D M S)", 5);
      r.meridian_mode1(5, true);
      return true;
    case 53:
      code53(r);
      return true;
    case 54:
      code54(r);
      return true;
    case 55:
      code55(r);
      return true;
    default:
      return false;
  }
}

bool drops_rest(int sys) {
  switch (sys) {
    case 0: case 1: case 2: case 42: case 43: case 44: case 45: case 48: case 49:
      return false;
    default:
      return true;
  }
}

}  // namespace

void DMSRAD(double& value) {
  const double p = value;
  const double b = std::trunc(p / 10000.0);
  const double r = p - b * 10000.0;
  const double c = std::trunc(r / 100.0);
  const double s = r - c * 100.0;
  value = (b + (s / 3600.0 + c / 60.0)) * 0.017453292519943;
}

void RADDMS(double& value) {
  const double g = value * 57.29577951308;
  double b = std::trunc(g);
  const double a = g * 3600.0 - b * 3600.0;
  double c = std::trunc(a / 60.0);
  double d = a - c * 60.0;
  if (d < 60.0 && d > 59.999999) {
    c += 1.0;
    d = 0.0;
    if (c == 60.0) {
      c = 0.0;
      b += 1.0;
    }
  }
  value = c * 100.0 + b * 10000.0 + d;
}

void DMSTXT(const int& sys, const double& value, vm::FStr text) {
  const bool negative = value < 0.0;
  double v = std::fabs(value);
  if (radian_code(sys)) RADDMS(v);
  const double degrees = std::trunc(v / 10000.0);
  const double r = v - degrees * 10000.0;
  const double minutes = std::trunc(r / 100.0);
  const double seconds = std::fabs(r - minutes * 100.0);
  std::string t = negative ? "-" : "";
  t += std::to_string(static_cast<long long>(degrees)) + " " + detail::left(std::to_string(static_cast<long long>(minutes)), 2) +
       " " + detail::left(detail::fixed(seconds, 3), 6);
  text.assign(t);
}

void PRJPRM(int& sys, std::span<double, 15> pparm, const int& zone, const int& mode, const int& unit,
            int& status) {
  Prm r{sys, pparm, zone, mode, unit};
  if (mode < 1 || mode > 3 || (mode == 3 && (unit <= 0 || !detail::unit_open(unit)))) {
    status = -1;
    return;
  }
  const int code = sys;
  if (!run_code(r)) {
    status = -1;
    return;
  }
  status = r.status;
  if ((mode == 1 || parser_build().drop_rest_in_every_mode) && drops_rest(code)) {
    // Words after the last value of the last line (such as a label) go.
    for (int guard = 0; guard < vok::kLineLen; ++guard) {
      int kind = 0, st = 0;
      vok::PRSPEK(1, kind, st);
      if (st != 0 || kind == kEndOfLine) break;
      vok::PRSSKP();
    }
  }
}

}  // namespace prj
