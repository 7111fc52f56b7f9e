/*
 * Reads the statements that describe a map projection into a ProjectionDefinition, and turns
 * stored codes back into words. PRJPRS loops over the input lines and picks a handler by the code
 * of the first word; the handler reads the rest of the line and fills in the definition that Parse
 * refers to. Spheroid axes and datum shifts go to the shared datcmn instead, under the command
 * side. Statement order matters: SPHEROID is checked against the datum and projection given so
 * far, and a PROJECTION that changes the system clears the parameters. A PARAMETERS statement that
 * passes its checks lets PRJPRM read the projection's own values and ends the parse.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gctp/projection.hpp"
#include "prjio.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prjsup.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"
#include "vmbase/text.hpp"

namespace prj {
namespace {

using vok::tok::kEndOfLine;
using vok::tok::kInteger;
using vok::tok::kReal;

// Statement codes of the projection vocabulary.
enum : int {
  kQuit = 1,
  kUnits = 200,
  kShow = 413,
  kProjection = 715,
  kFlip = 2065,
  kComment = 2003,
  kFeet = 2005,
  kMeters = 2006,
  kNone = 2901,
  kXshift = 3003,
  kYshift = 3004,
  kQuadrant = 3005,
  kZunits = 3006,
  kZone = 3007,
  kDatum = 3008,
  kParameters = 3009,
  kFipszone = 3012,
  kFormat = 3013,
  kSpheroid = 3014,
  kDensify = 3015,
  kGeneralize = 3016,
  kNad27 = 3019,
  // A spheroid's number is its code less this base, so kNad83 (3028) is number 8, GRS1980. The
  // datum words from kHpgn to kAlaskanIslands lie in the same range, which is why kSpheroids has
  // rows without a keyword there.
  kSpheroidBase = 3020,
  kNad83 = 3028,
  kHpgn = 3048,
  kUserDefined = 3049,
  kCnt = 3050,
  kNadcon = 3051,
  kSeven = 3052,
  kThree = 3053,
  kOldHawaiian = 3054,
  kAlaskanIslands = 3055,
  kSpheroidLast = 3058,
  kYes = 3100,
  kNo = 3101,
  // The quadrants, like the units from kDs to kDms, are handled as a run of consecutive codes.
  // Renumbering one word breaks the subtraction in its handler.
  kNe = 3110,
  kNw = 3113,
  kRadians = 3160,
  kDs = 3163,
  kDms = 3166,
  // The system number is the code less this base: 3222 stands for system 2.
  kProjectionBase = 3220,
};

// The position in kSpheroids is the spheroid number that definitions store, so rows cannot be
// moved or removed. A row without a keyword may still have axes, but PRJKWD reports failure for
// it.
struct Spheroid {
  const char* keyword;  // nullptr: no keyword text
  double a;
  double inv_f;  // 0: a sphere; -1: no axes
};

// Spheroid numbers 0 to 38.
constexpr std::array<Spheroid, 39> kSpheroids{{
    {"CLARKE1866", 6378206.4, 294.9786982},
    {"CLARKE1880", 6378249.145, 293.465},
    {"BESSEL", 6377397.155, 299.1528015136719},
    {"INTERNATIONAL1967", 6378157.5, 298.24961539},
    {"INTERNATIONAL1909", 6378388.0, 297.0},
    {"WGS1972", 6378135.0, 298.26},
    {"EVEREST", 6377276.345, 300.8017},
    {"WGS1966", 6378145.0, 298.25},
    {"GRS1980", 6378137.0, 298.257222101},
    {"AIRY", 6377563.396, 299.3249646},
    {"MODIFIEDEVEREST", 6377304.063, 300.8017},
    {"MODAIRY", 6377340.189, 299.3249646},
    {"WALBECK", 6376896.0, 302.78},
    {"SOUTHEASTASIA", 6378155.0, 298.3},
    {"AUSTRALIANNATIONAL", 6378160.0, 298.25},
    {"KRASOVSKY", 6378245.0, 298.3},
    {"HOUGH", 6378270.0, 297.0},
    {"MERCURY1960", 6378166.0, 298.3},
    {"MERCURY1968", 6378150.0, 298.3},
    {"SPHERE", 6370997.2, 0.0},
    {"SPHERE=VOLUME", 6370997.2, 0.0},
    {"SPHERE=RADIUS", 6370997.2, 0.0},
    {"FISCHER1960", 6378166.0, 298.25},
    {"FISCHER1968", 6378150.0, 298.25},
    {"HELMERT1906", 6378200.0, 298.3},
    {"MODIFIEDFISCHER1960", 6378155.0, 298.3},
    {"SOUTHAMERICAN1969", 6378160.0, 298.25},
    {"WGS84", 6378137.0, 298.257223563},
    {nullptr, 6378137.0, 298.257223563},
    {nullptr, 0.0, -1.0},
    {nullptr, 0.0, -1.0},
    {nullptr, 0.0, -1.0},
    {nullptr, 0.0, -1.0},
    {nullptr, 0.0, -1.0},
    {nullptr, 6378206.4, 294.9786982},
    {nullptr, 6378206.4, 294.9786982},
    {"EVEREST1956", 6377301.243, 300.801},
    {"EVEREST1969", 6377295.664, 300.801},
    {"EVEREST_SS", 6377298.556, 300.801},
}};

// c is an index into kSpheroids. The flattening values are kept apart because some differ from
// that table: number 2 has 299.1528128 here and 299.1528015136719 there, far more than DBLEQL
// tolerates.
struct KnownSpheroid {
  int c;
  double a;
  double inv_f;
};

// Spheroids recognised from the axes of a datum record.
constexpr std::array<KnownSpheroid, 19> kRecognised{{
    {0, 6378206.4, 294.9786982},
    {1, 6378249.145, 293.465},
    {2, 6377397.155, 299.1528128},
    {4, 6378388.0, 297.0},
    {5, 6378135.0, 298.26},
    {6, 6377276.345, 300.8017},
    {8, 6378137.0, 298.257222101},
    {9, 6377563.396, 299.3249646},
    {10, 6377304.063, 300.8017},
    {11, 6377340.189, 299.3249646},
    {15, 6378245.0, 298.3},
    {16, 6378270.0, 297.0},
    {24, 6378200.0, 298.3},
    {25, 6378155.0, 298.3},
    {26, 6378160.0, 298.25},
    {27, 6378137.0, 298.257223563},
    {36, 6377301.243, 300.80169677734375},
    {37, 6377295.664, 300.80169677734375},
    {38, 6377298.556, 300.80169677734375},
}};

// Indexed by Iunit. Code 7, a numeric factor held in Runit, has no text here.
constexpr std::array<const char*, 7> kUnitTexts{{"RADIANS", "FEET", "METERS", "DS", "DD", "DM", "DMS"}};
constexpr std::array<const char*, 4> kQuadrantTexts{{"NE", "SE", "SW", "NW"}};

// The parse in progress.
struct Parse {
  ProjectionDefinition& def;
  int mode;
  // Index into the arrays of datcmn; PRJPRS makes sure that it is 1 or 2.
  int command_side;
  // System of the last PROJECTION statement in this parse. Starting at -1 makes the first such
  // statement clear the parameters, even when the definition passed in already had that system.
  int last_sys = -1;
};

void report(const char* text) { vm::INFORM(vm::CFStr(std::string_view(text))); }

// Works on the token the scanner holds at the moment, so it has to be called before the next word
// is read.
std::string token_as_typed() {
  const vok::Prscmn& t = vok::prscmn;
  return std::string(t.text, static_cast<std::size_t>(std::clamp(t.length, 0, vok::kLineLen)));
}

// The word stays unread: a handler that recognises it must still call PRSSKP or a reading routine.
// For a vocabulary word, kind is the word's own code, which the handlers compare directly. The 1
// passed on continues the current line, where 0 would start a new one.
int peek(int& kind) {
  int st = 0;
  vok::PRSPEK(1, kind, st);
  return st;
}

bool is_number(int kind) { return kind == kInteger || kind == kReal; }

// FLIP, QUADRANT and the like: the next word's code.
int next_code(int& code) {
  int st = 0;
  vok::PRSTOK(1, code, st);
  return st;
}

bool read_double(double& v) {
  int st = 0;
  vok::PRSDBL(1, v, st);
  return st == 0;
}

bool stmt_flip(Parse& p) {
  int code = 0;
  if (next_code(code) == 0 && (code == kYes || code == kNo)) {
    // Stored as 1 for YES and 2 for NO; 0 is left to mean not set, which PRJPRS turns into 2.
    p.def.flip = code == kYes ? 1 : 2;
    return true;
  }
  report("Incorrect FLIP option");
  detail::usage("FLIP", {"<NO | YES>"});
  return false;
}

bool stmt_shift(Parse& p, bool x) {
  double v = 0.0;
  if (read_double(v)) {
    (x ? p.def.Xshift : p.def.Yshift) = v;
    return true;
  }
  detail::usage(x ? "XSHIFT" : "YSHIFT", {"<distance>"});
  return false;
}

bool stmt_quadrant(Parse& p) {
  int code = 0;
  if (next_code(code) == 0 && code >= kNe && code <= kNw) {
    // Quadrants count from 1, so NW gives 3113 - 3110 + 1 = 4. PRJKWD takes the 1 off again.
    p.def.Quadrant = code - kNe + 1;
    return true;
  }
  report("Incorrect QUADRANT option");
  detail::usage("QUADRANT", {"<NE | SE | SW | NW>"});
  return false;
}

bool stmt_projection(Parse& p) {
  int code = 0;
  if (next_code(code) == 0 && code >= kProjectionBase &&
      code - kProjectionBase < static_cast<int>(gctp::registry().size())) {
    ProjectionDefinition& d = p.def;
    d.Sys = code - kProjectionBase;
    // System 2 without a datum gets datum 1, NAD27. This in turn makes stmt_spheroid insist on
    // CLARKE1866.
    if (d.Sys == 2 && d.Idat == 0) d.Idat = 1;
    // Naming the same system again keeps the values already given; another system must not inherit
    // them, as the slots mean different things for each projection.
    if (d.Sys != p.last_sys) {
      d.Pparm.fill(0.0);
      d.Pparm[2] = parser_build().cleared_parameter3;
      p.last_sys = d.Sys;
    }
    // These two grids have a fixed spheroid, AIRY (9) for 43 and INT1909 (4) for 42. stmt_spheroid
    // rejects others for them.
    if (d.Sys == 43) d.Sphere = 9;
    if (d.Sys == 42) d.Sphere = 4;
    return true;
  }
  report("Incorrect PROJECTION option");
  detail::usage("PROJECTION",
                {"< UNKNOWN | ALASKA_E | ALASKA_GRID | ALBERS |", "  AZIMUTHAL | BIPOLAR_OBLIQUE | BONNE | CASSINI |",
                 "  CHAMBERLIN | CRASTER_PARABOLIC | CYLINDRICAL |", "  ECKERT4 | ECKERT6 | EQUIDISTANT |",
                 "  EQUIRECTANGULAR | FLAT_POLAR_QUARTIC |", "  GALL_STEREOGRAPHIC | GEOCENTRIC | GEOGRAPHIC |",
                 "  GNOMONIC | GREATBRITAIN_GRID | GRINTEN |", "  HAMMER-AITOFF | LAMBERT | LAMBERT_AZIMUTH |",
                 "  LOCAL | MERCATOR | MILLER | MOLLWEIDE |", "  NEWZEALAND_GRID | OBLIQUE_MERCATOR |",
                 "  ORTHOGRAPHIC | PERSPECTIVE | POLAR |", "  POLYCONIC | ROBINSON | RSO | SIMPLE_CONIC |",
                 "  SINUSOIDAL | SPACE_OBLIQUE_MERCATOR |", "  STATEPLANE | STEREOGRAPHIC | TIMES |",
                 "  TRANSVERSE | TWO_POINT_EQUIDISTANT |", "  UNIVERSAL_POLAR_STEREOGRAPHIC | UTM >"});
  return false;
}

// DENSIFY and GENERALIZE.
bool stmt_distance(Parse& p, bool densify) {
  int& on = densify ? p.def.Ideni : p.def.Igener;
  double& dist = densify ? p.def.Densif : p.def.Gener;
  int kind = 0;
  peek(kind);
  if (is_number(kind)) {
    double v = 0.0;
    if (read_double(v)) {
      dist = v;
      if (v >= 0.0) {
        on = 1;
        return true;
      }
      report(densify ? "DENSIFY units must NOT be less then 0.0" : "GENERALIZE units must NOT be less then 0.0");
    }
  } else {
    int code = 0;
    if (next_code(code) == 0 && code == kNo) {
      on = 0;
      dist = 0.0;
      return true;
    }
    report(densify ? "INcorrect DENSIFY option" : "Incorrect GENERALIZE option");
  }
  detail::usage(densify ? "DENSIFY" : "GENERALIZE", {"<NO | distance>"});
  return false;
}

bool stmt_zone(Parse& p, bool fips) {
  int v = 0, st = 0;
  vok::PRSINT(1, v, st);
  if (st == 0) {
    // The offset of 10000 keeps FIPS zones apart from plain zones in the one field: FIPSZONE 3101
    // is stored as 13101.
    p.def.Zone = fips ? 10000 + v : v;
    return true;
  }
  if (fips) {
    detail::usage("FIPSZONE", {"<zone_number>"});
  } else {
    detail::usage("ZONE", {"<zone number>"});
  }
  return false;
}

// A positive number is kept as a factor in Runit under code 7. A word sets Iunit alone and leaves
// Runit as it was. Zero and negative factors are refused.
bool stmt_units(Parse& p) {
  int kind = 0;
  peek(kind);
  if (is_number(kind)) {
    double v = 0.0;
    if (read_double(v) && v > 0.0) {
      p.def.Runit = v;
      p.def.Iunit = 7;
      return true;
    }
  } else {
    int code = 0;
    next_code(code);
    int unit = -1;
    if (code == kRadians) unit = 0;
    if (code == kFeet) unit = 1;
    if (code == kMeters) unit = 2;
    // The codes 3163 to 3166 map to units 3 to 6: 3164 gives 3164 - 3163 + 3 = 4, which is DD in
    // kUnitTexts.
    if (code >= kDs && code <= kDms) unit = code - kDs + 3;
    if (unit >= 0) {
      p.def.Iunit = unit;
      return true;
    }
  }
  report("Incorrect UNITS option");
  detail::usage("UNITS", {"<DD | RADIANS | FEET | METERS | DS | DM |", " DMS | Units_per_meter >"});
  return false;
}

// Unlike UNITS, this accepts words it does not know: they are kept as typed in Czunit under code
// 9. A misspelt METERS is therefore stored as a unit name and not reported.
bool stmt_zunits(Parse& p) {
  int kind = 0;
  peek(kind);
  if (is_number(kind)) {
    double v = 0.0;
    if (read_double(v) && v > 0.0) {
      p.def.Rzunit = v;
      p.def.Izunit = 7;
      return true;
    }
    report("Incorrect ZUNITS option");
  } else if (kind == kNo || kind == kFeet || kind == kMeters) {
    vok::PRSSKP();
    p.def.Izunit = kind == kNo ? 0 : (kind == kFeet ? 1 : 2);
    return true;
  } else if (kind != kEndOfLine && kind != vok::tok::kEndOfInput) {
    // The word has to be consumed first, because token_as_typed() returns the scanner's current
    // token.
    vok::PRSSKP();
    p.def.Czunit = token_as_typed().substr(0, kCzunitLen);
    p.def.Izunit = 9;
    return true;
  }
  detail::usage("ZUNITS", {"< NO | METERS | FEET | Units_per_meter | Other >"});
  return false;
}

void spheroid_usage() {
  detail::usage(
      "SPHEROID",
      {"< AIRY | AUSTRALIAN | BESSEL | CLARKE1866 |", "  CLARKE1880 | EVEREST | EVEREST1956 | EVEREST1969 |",
       "  EVEREST_SS | FISCHER1960 | FISCHER1968 | GRS80 |", "  HAYFORD | HAYFORD1909 | HELMERT1906 | HOUGH |",
       "  INT1909 | INT1924 | INT1967 | KRASOVSKY |", "  MERCURY1960 | MERCURY1968 | MODAIRY | MODEVEREST |",
       "  MODIFIEDFISCHER1960 | NAD83 | SEASIA | SPHERE |", "  SOUTHAMERICAN1969 | WALBECK | WGS66 | WGS72 |",
       "  WGS84 >"});
}

void set_axes(int side, double a, double inv_f) {
  // An inverse flattening of 0 marks a sphere and must not be divided by; f = 0 makes both axes
  // equal. For CLARKE1866, 6378206.4 and 294.9786982 give a minor axis of about 6356583.8.
  const double f = inv_f > 0.0 ? 1.0 / inv_f : 0.0;
  datcmn.spheroid[static_cast<std::size_t>(side)] = {a, (1.0 - f) * a};
}

bool stmt_spheroid(Parse& p) {
  int code = 0;
  next_code(code);
  const int c = code - kSpheroidBase;
  // The words of datum methods fall in the spheroid range but have no axes.
  if (code < kSpheroidBase || code > kSpheroidLast || kSpheroids[static_cast<std::size_t>(c)].inv_f < 0.0) {
    report("incorrect SPHEROID option");
    spheroid_usage();
    return false;
  }
  // The index is in range here: the test above checks both ends of the code range before it looks
  // at the table.
  const Spheroid& s = kSpheroids[static_cast<std::size_t>(c)];
  set_axes(p.command_side, s.a, s.inv_f);
  ProjectionDefinition& d = p.def;
  const char* need = nullptr;
  // At most one rule is reported, and the datum's demand comes before the projection's. With NAD27
  // (Idat 1), for example, only number 0 passes.
  if (d.Idat == 1 && c != 0) need = "CLARKE1866 spheroid is required for NAD27 datum";
  else if (d.Idat == 2 && c != 8) need = "GRS1980 spheroid is required for NAD83 datum";
  else if (d.Sys == 43 && c != 9) need = "AIRY spheroid is required for GREATBRITAIN_GRID";
  else if (d.Sys == 42 && c != 4) need = "INT1909 spheroid is required for NEWZEALAND_GRID";
  if (need) {
    vm::NONFTL(vm::CFStr(std::string_view(need)));
    return false;
  }
  // The number is stored negated, so GRS1980 becomes -8. PRJKWD takes the absolute value and finds
  // the same name.
  d.Sphere = -c;
  // Axes from an earlier PARAMETERS statement must not outlive the new spheroid, whose axes are in
  // datcmn.
  d.Pparm[0] = 0.0;
  d.Pparm[1] = 0.0;
  return true;
}

void datum_usage() {
  detail::usage("DATUM", {"<name> {method}"});
  detail::usage("DATUM", {"USER_DEFINED <dx dy dz> {rx ry rz ds}"});
}

// Takes three numbers or seven, nothing between: a fourth number makes the remaining three
// compulsory. With three, the last four stay 0. The values are gathered locally and copied to
// datcmn only when complete, so a syntax error leaves the earlier shift in place.
bool read_user_datum(Parse& p) {
  std::array<double, 7> v{};
  for (std::size_t i = 0; i < 3; ++i) {
    int kind = 0;
    peek(kind);
    if (!is_number(kind) || !read_double(v[i])) {
      report("Invalid DATUM syntax.");
      datum_usage();
      return false;
    }
  }
  int kind = 0;
  peek(kind);
  if (kind != kEndOfLine) {
    for (std::size_t i = 3; i < 7; ++i) {
      peek(kind);
      if (!is_number(kind) || !read_double(v[i])) {
        report("Incorrect DATUM syntax.");
        datum_usage();
        return false;
      }
    }
  }
  datcmn.params[static_cast<std::size_t>(p.command_side)] = v;
  // PARAMETERS looks for this code and then demands spheroid axes, since a user-defined datum
  // brings none.
  p.def.Idat = -9999;
  return true;
}

// Compares the flattenings, not their inverses, and returns the first match, or current when
// nothing fits. A sphere has f = 0 and so matches no row.
int recognised_spheroid(double a, double inv_f, int current) {
  const double f = inv_f != 0.0 ? 1.0 / inv_f : 0.0;
  for (const KnownSpheroid& k : kRecognised) {
    if (DBLEQL(a, k.a) && DBLEQL(f, 1.0 / k.inv_f)) return k.c;
  }
  return current;
}

std::string upper(std::string s) { return vm::base::upper(s); }

// The whole text must be a finite number. "1.5E3" passes, but "1.5D3", "12m", "inf" and an empty
// value fail, which ends the search for a datum.
bool to_double(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

// A datum of the datum parameter file.
bool read_named_datum(Parse& p) {
  char buf[vok::kLineLen];
  int len = 0, st = 0;
  vok::PRSSTR(1, buf, vok::kLineLen, len, st);
  if (st != 0) {
    datum_usage();
    return false;
  }
  // At most 16 characters count, in upper case, so the case of the typed name does not matter.
  std::string wanted = upper(std::string(buf, static_cast<std::size_t>(std::clamp(len, 0, 16))));
  bool three = false;
  int kind = 0;
  peek(kind);
  if (kind == vok::tok::kEndOfInput) kind = kEndOfLine;
  if (kind != kEndOfLine) {
    vok::PRSSKP();
    if (kind == kThree) {
      three = true;
    } else if (kind != kSeven) {
      report("Invalid <method>.");
      datum_usage();
      return false;
    }
  }
  Datcmn& dc = datcmn;
  // Cleared before the search, so that a failed lookup does not leave the previous datum's name
  // behind.
  dc.name.clear();
  const std::string path = detail::datum_file_path();
  std::vector<std::string> values;
  // The names the writer uses for WGS72 and WGS84 stay readable when the
  // datum file has no entry for them.
  const auto world_datum = [&] {
    if (wanted != "WGS84" && wanted != "WGS72") return false;
    // This way out sets no axes, shift values or spheroid number; the codes 8400 and 7200 alone
    // carry the choice. It is tried after the file, so an entry there wins.
    p.def.Idat = wanted == "WGS84" ? 8400 : 7200;
    return true;
  };
  if (!detail::read_free_format(path, values)) {
    if (world_datum()) return true;
    vm::MESCHR(path);
    vm::INFORM("Cannot open file %1%.");
    return false;
  }
  // The typed and the stored name are both padded to 16 characters, so trailing blanks make no
  // difference.
  const std::string key = vm::padded(wanted, 16);
  bool found = false;
  double a = 0.0, inv_f = 0.0;
  std::array<double, 7> params{};
  std::string name;
  // Records of ten values; reading stops at the first one that cannot be read.
  for (std::size_t r = 0; r < 9999 && (r + 1) * 10 <= values.size(); ++r) {
    // A record is a name, the major axis, the inverse flattening and seven shift values. For r = 2
    // the name is values[20] and the numbers are values[21] to values[29]. One value missing from
    // the file shifts every record after it.
    std::array<double, 9> num{};
    bool ok = true;
    for (std::size_t k = 0; k < 9 && ok; ++k) ok = to_double(values[r * 10 + 1 + k], num[k]);
    if (!ok) break;
    if (vm::padded(upper(values[r * 10]), 16) == key) {
      found = true;
      name = values[r * 10].substr(0, 16);
      a = num[0];
      inv_f = num[1];
      std::copy(num.begin() + 2, num.end(), params.begin());
      break;
    }
  }
  if (!found) {
    if (world_datum()) return true;
    report("Invalid <name>.");
    datum_usage();
    return false;
  }
  dc.name = name;
  set_axes(p.command_side, a, inv_f);
  // The three-parameter method keeps the first three values and clears the other four.
  if (three) std::fill(params.begin() + 3, params.end(), 0.0);
  dc.params[static_cast<std::size_t>(p.command_side)] = params;
  p.def.Idat = -8888;
  const std::string head = upper(name.substr(0, 3));
  // Spheroids 14 and 26 have the same axes, 6378160.0 and 298.25, so recognition by axes would
  // return 26, SOUTHAMERICAN1969. The names that begin this way are given 14, AUSTRALIANNATIONAL,
  // instead.
  if (head == "AUA" || head == "AUG" || head == "ANO") {
    p.def.Sphere = 14;
  } else {
    p.def.Sphere = recognised_spheroid(a, inv_f, p.def.Sphere);
  }
  return true;
}

// Only peeks at the first word, since a name outside the vocabulary must still be unread when
// read_named_datum() fetches its text. The known words are skipped in their own cases.
bool stmt_datum(Parse& p) {
  int kind = 0;
  peek(kind);
  ProjectionDefinition& d = p.def;
  switch (kind) {
    case kEndOfLine:
    case vok::tok::kEndOfInput: datum_usage(); return false;
    case kNone:
      vok::PRSSKP();
      d.Idat = -10;
      return true;
    case kUserDefined: vok::PRSSKP(); return read_user_datum(p);
    case kHpgn:
      vok::PRSSKP();
      d.Idat = 3;
      d.Sphere = -8;
      return true;
    case kOldHawaiian:
    case kAlaskanIslands:
      vok::PRSSKP();
      d.Idat = kind == kOldHawaiian ? 4 : 5;
      d.Sphere = 0;
      return true;
    case kNad27:
    case kNad83: {
      vok::PRSSKP();
      d.Idat = kind == kNad27 ? 1 : 2;
      d.Sphere = kind == kNad27 ? 0 : -8;
      int method = 0;
      peek(method);
      if (method == kEndOfLine || method == vok::tok::kEndOfInput) return true;
      vok::PRSSKP();
      if (method == kNadcon) return true;
      if (method == kCnt) {
        // The CNT method is marked by adding 10, giving 11 for NAD27 and 12 for NAD83. NADCON,
        // like no method at all, leaves 1 or 2.
        d.Idat += 10;
        return true;
      }
      datum_usage();
      return false;
    }
    default: return read_named_datum(p);
  }
}

bool stmt_format(Parse& p) {
  int kind = 0;
  peek(kind);
  if (kind != kEndOfLine && kind != vok::tok::kEndOfInput) {
    char buf[vok::kLineLen];
    int len = 0, st = 0;
    vok::PRSSTR(1, buf, vok::kLineLen, len, st);
    if (st == 0) {
      // The text is stored as typed, cut to kFormatLen characters, and its syntax is not checked
      // here.
      p.def.Format = std::string(buf, static_cast<std::size_t>(std::clamp(len, 0, kFormatLen)));
      return true;
    }
  }
  detail::usage("FORMAT", {"<Fortran format>"});
  return false;
}

void show_usage() {
  detail::usage("SHOW",
                {"<PROJECTION | UNITS | SPHEROID | ZONE | FIPSZONE |", " XSHIFT | YSHIFT | DATUM | QUADRANT | FORMAT |",
                 " PARAMETERS | DENSIFY | GENERALIZE | FLIP | ZUNITS >"});
}

// The word is read as text because PRJSHOW wants it in that form. It is then scanned a second time
// on its own, to single out PARAMETERS, which is listed through PRJPRM.
bool stmt_show(Parse& p) {
  char buf[vok::kLineLen];
  int len = 0, st = 0;
  vok::PRSSTR(1, buf, vok::kLineLen, len, st);
  if (st != 0) {
    show_usage();
    return false;
  }
  const std::string word(buf, static_cast<std::size_t>(std::clamp(len, 0, vok::kLineLen)));
  vok::DINSTR(word);
  int kind = 0, ival = 0;
  double rval = 0.0;
  char text[vok::kLineLen];
  int tlen = 0;
  vok::DINTOK(kind, text, tlen, ival, rval);
  if (kind == kParameters) {
    const ProjectionDefinition& d = p.def;
    if (d.Pparm[0] > 0.0) {
      vm::MESDBL(d.Pparm[0], 3);
      vm::MESDBL(d.Pparm[1], 3);
      vm::INFORM("Parameters  %1% %2%");
    } else {
      vm::INFORM("Parameters");
    }
    // The listing works on copies, because PRJPRM takes the system and the slots by reference and
    // may change them.
    std::array<double, 15> copy = d.Pparm;
    int sys = d.Sys, pst = 0;
    PRJPRM(sys, copy, d.Zone, 2, 0, pst);
    // The listing leaves its last label as the prompt, so the prompt for statements is set again,
    // on failure too.
    detail::set_prompt("Project");
    if (pst != 0) {
      show_usage();
      return false;
    }
    return true;
  }
  std::string answer(128, ' ');
  int sst = 0;
  PRJSHOW(vm::FStr(answer, 128), word, sst);
  if (sst != 0) {
    show_usage();
    return false;
  }
  // PRJSHOW is given 128 characters to fill, but the message shows the first 32.
  answer.resize(32);
  vm::MESCHR(answer);
  vm::INFORM("%1%");
  return true;
}

void parameters_usage() { detail::usage("PARAMETERS", {"{semi-major axis} {semi-minor axis}"}); }

}  // namespace

bool DBLEQL(const double& x, const double& y) {
  if (x == y) return true;
  if (!((x > 0.0 && y > 0.0) || (x < 0.0 && y < 0.0))) return false;
  // The tolerance is 2^-52 of the larger value, about one step between doubles. Near 6378137
  // neighbours are 2^-30 apart and the tolerance is about 1.52 times that, so only the next value
  // on either side still counts as equal. Zero equals nothing but zero.
  return std::fabs(x - y) <= std::max(std::fabs(x), std::fabs(y)) * 0x1p-52;
}

ProjectionDefinition unknown_definition() { return ProjectionDefinition{}; }

void PRJSCD(const int& side) { vm::PRJ_SET_CMD1(side); }
void PRJGCD(int& side) { side = vm::PRJ_GET_CMD1(); }

// Returns 0 for a valid pair, -1 for a mismatch and -2 for a unit code outside 0 to 7. An unknown
// system passes with whatever unit code it has, as that test comes first.
void PRJUCK(const int& sys, const int& iunit, const int& /*unused*/, int& status) {
  status = 0;
  if (sys == kUnknownSys) return;
  if (iunit < 0 || iunit > 7) {
    // No definition holds such a code: the run ends.
    status = -2;
    vm::MESRTN("PRJUCK");
    vm::FATAL("Invalid units option (PRJGET)");
    return;
  }
  const bool angular = iunit == 0 || (iunit >= 3 && iunit <= 6);
  // System 0 needs angular units and the others need linear ones. System 0 with METERS (2)
  // compares false with true and fails; with DD (4) both sides are true. The numeric factor, code
  // 7, counts as linear.
  if (angular != (sys == 0)) {
    vm::NONFTL("Invalid UNITS-PROJECTION combination");
    status = -1;
  }
}

// kind picks the set of words. The sign of the code is dropped, because definitions hold negated
// spheroid numbers and -10 for no datum. On failure, kinds 1 to 3 leave text alone, while kinds 4
// to 7 write a BAD text along with status -1.
void PRJKWD(const int& code, vm::FStr text, const int& kind, int& status) {
  const int c = std::abs(code);
  const char* t = nullptr;
  status = -1;
  switch (kind) {
    case 1:
      if (const gctp::ProjectionInfo* info = gctp::projection(c); info && *info->keyword) t = info->keyword;
      break;
    case 2:
      if (c < static_cast<int>(kUnitTexts.size())) t = kUnitTexts[static_cast<std::size_t>(c)];
      break;
    case 3:
      if (c < static_cast<int>(kSpheroids.size())) t = kSpheroids[static_cast<std::size_t>(c)].keyword;
      break;
    case 4:
      t = c >= 1 && c <= 4 ? kQuadrantTexts[static_cast<std::size_t>(c - 1)] : "BAD QUADNO";
      text.assign(t);
      status = c >= 1 && c <= 4 ? 0 : -1;
      return;
    case 5:
      // A numeric Z factor has no word: this succeeds without writing text, so the caller has to
      // print the factor itself.
      if (c == 7) {
        status = 0;
        return;
      }
      t = c == 0 ? "NO" : c == 1 ? "FEET" : c == 2 ? "METERS" : c == 9 ? "UNKNOWN" : nullptr;
      text.assign(t ? t : "BAD Z-UNITS");
      status = t ? 0 : -1;
      return;
    case 6:
      t = c == 1 ? "NAD27" : c == 2 ? "NAD83" : c == 3 ? "HPGN" : c == 10 ? "NONE" : nullptr;
      text.assign(t ? t : "BAD DATUM");
      status = t ? 0 : -1;
      return;
    case 7:
      t = c == 1 ? "YES" : c == 2 ? "NO" : nullptr;
      text.assign(t ? t : "BAD FLIP");
      status = t ? 0 : -1;
      return;
    default: return;
  }
  if (t) {
    text.assign(t);
    status = 0;
  }
}

namespace {

// Selects the vocabulary `old` again when it leaves scope.
class VocabularyRestore {
 public:
  // Takes the vocabulary number to return to, not the current one, so it can be created after the
  // switch. Copying is disabled because a copy would restore a second time.
  explicit VocabularyRestore(int old) : old_(old) {}
  ~VocabularyRestore() { vok::LNTVOC(old_); }
  VocabularyRestore(const VocabularyRestore&) = delete;
  VocabularyRestore& operator=(const VocabularyRestore&) = delete;

 private:
  int old_;
};

}  // namespace

// Mode 2 edits the definition passed in; the other modes start from an unknown one. Mode 1 gives
// up at the first bad statement, while the others report it and read on. Status is 0 only when a
// PARAMETERS statement got through; QUIT and the end of the input give -1.
void PRJPRS(ProjectionDefinition& def, const int& mode_in, int& status) {
  const int mode = mode_in == 1 || mode_in == 2 ? mode_in : 0;
  const int old_voc = vok::CURVOC();
  vok::LNTVOC(2);
  // When NVW() returns 0 after the switch, the caller's vocabulary is used for the statements
  // instead.
  if (vok::NVW() == 0) vok::LNTVOC(old_voc);
  // The caller's vocabulary comes back on every way out.
  const VocabularyRestore restore{old_voc};
  const std::string saved_prompt = detail::prompt().substr(0, 32);

  Parse p{def, mode, vm::PRJ_GET_CMD1()};
  if (p.command_side != 1 && p.command_side != 2) p.command_side = 1;
  // Zero axes mean that no spheroid was given in this parse; the PARAMETERS check for a
  // user-defined datum relies on it.
  datcmn.spheroid[static_cast<std::size_t>(p.command_side)] = {0.0, 0.0};

  int lines = 0;
  status = 0;
  // These defaults, NO, METERS and NE, take effect in mode 2 only, as the other modes replace the
  // whole definition just below.
  if (def.flip == 0) def.flip = 2;
  if (def.Iunit == 0) def.Iunit = 2;
  if (def.Quadrant == 0) def.Quadrant = 1;
  if (mode != 2) {
    def = unknown_definition();
    def.Pparm[2] = parser_build().cleared_parameter3;
  }

  bool install = true;
  for (;;) {
    // PRJINI receives the definition at the start and after each accepted statement or comment.
    // Empty lines and rejected statements go round without it.
    if (install) {
      int ist = 0;
      PRJINI(def, prjcmn.Flip == 2 ? 2 : 1, ist);
    }
    install = false;
    int code = 0, st = 0;
    vok::PRSTOK(0, code, st);
    // Counts empty and comment lines too, so the number in the error message matches the statement
    // lines read.
    ++lines;
    bool ok = false;
    if (st == vok::kEndOfInputStatus) {
      // The input ended before PARAMETERS: nothing more can come.
      status = -1;
      return;
    }
    if (st != 0) {
      ok = false;
    } else if (code == kEndOfLine) {
      continue;
    } else {
      // Codes above 8000 are brought back to the plain statement code: 8715 is handled as 715.
      if (code > 8000) code -= 8000;
      if (code == kComment) {
        install = true;
        continue;
      }
      if (code == kQuit) {
        status = -1;
        return;
      }
      switch (code) {
        case kFlip: ok = stmt_flip(p); break;
        case kXshift: ok = stmt_shift(p, true); break;
        case kYshift: ok = stmt_shift(p, false); break;
        case kQuadrant: ok = stmt_quadrant(p); break;
        case kProjection: ok = stmt_projection(p); break;
        case kDensify: ok = stmt_distance(p, true); break;
        case kGeneralize: ok = stmt_distance(p, false); break;
        case kZone: ok = stmt_zone(p, false); break;
        case kFipszone: ok = stmt_zone(p, true); break;
        case kUnits: ok = stmt_units(p); break;
        case kZunits: ok = stmt_zunits(p); break;
        case kSpheroid: ok = stmt_spheroid(p); break;
        case kDatum: ok = stmt_datum(p); break;
        case kFormat: ok = stmt_format(p); break;
        case kShow: ok = stmt_show(p); break;
        case kParameters: {
          int kind = 0;
          peek(kind);
          bool good = true;
          if (kind != kEndOfLine && kind != vok::tok::kEndOfInput) {
            double a = 0.0, b = 0.0;
            // The second axis is read only if the first is a positive number, and nothing is
            // stored unless both reads succeed.
            good = read_double(a) && a > 0.0 && read_double(b);
            if (good) {
              def.Pparm[0] = a;
              def.Pparm[1] = b;
              datcmn.spheroid[static_cast<std::size_t>(p.command_side)] = {a, b};
            } else {
              parameters_usage();
            }
          }
          if (good && def.Idat == -9999 && datcmn.spheroid[static_cast<std::size_t>(p.command_side)][0] == 0.0) {
            report("Spheroid parameters must be specified for the USER_DEFINED datum.");
            good = false;
          }
          int ust = 0;
          if (good) {
            PRJUCK(def.Sys, def.Iunit, 0, ust);
            good = ust == 0;
          }
          if (good) {
            // Clears the -1 that an earlier rejected statement left in the modes that read on. If
            // PRJPRM fails below, the code after the switch sets it again.
            status = 0;
            if (def.Sys == -1) {
              report("The PROJECTION is not defined");
              return;
            }
            int pst = 0;
            // Mode 1 makes PRJPRM ask for the values. It may also change def.Sys, so the spheroid
            // adjustments have to come after it.
            PRJPRM(def.Sys, def.Pparm, def.Zone, 1, 0, pst);
            std::string pr = saved_prompt;
            // The first character keeps its case and the rest become lower case: PROJECT returns
            // as Project.
            for (std::size_t i = 1; i < pr.size(); ++i)
              pr[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(pr[i])));
            detail::set_prompt(pr);
            if (pst == 0) {
              // Systems 21 to 37 except 32 are given the plain SPHERE when the number lies between
              // -19 and 19. System 25 with -8 ends up with 19, while 27 is kept.
              if (def.Sys > 20 && def.Sys < 38 && def.Sys != 32 && def.Sphere > -20 && def.Sphere < 20) def.Sphere = 19;
              // Set again because a DATUM statement after PROJECTION may have changed the number:
              // HPGN, for one, stores -8 whatever the system is.
              if (def.Sys == 43) def.Sphere = 9;
              if (def.Sys == 42) def.Sphere = 4;
              return;
            }
          }
          ok = false;
          break;
        }
        default:
          vm::MESINT(lines);
          vm::INFORM("PROJECT ERROR : Line %1% - Unrecognized keyword");
          ok = false;
          break;
      }
    }
    if (ok) {
      install = true;
      continue;
    }
    // Outside mode 1 the loop goes on after an error, so a corrected statement can follow. The -1
    // stands until a PARAMETERS statement passes its checks.
    status = -1;
    if (mode == 1) {
      return;
    }
  }
}

}  // namespace prj
