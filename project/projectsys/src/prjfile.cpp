#include <algorithm>
#include <string>

#include "prjio.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/prjsup.hpp"
#include "vmbase/text.hpp"

namespace prj {
namespace {

constexpr std::size_t kStatementWidth = 80;

std::string statement(std::string_view keyword, std::string_view value) {
  return vm::padded(detail::left(keyword, 13) + " " + std::string(value), kStatementWidth);
}

std::string keyword(int code, int kind, bool& ok) {
  char text[32];
  std::fill(std::begin(text), std::end(text), ' ');
  int st = 0;
  PRJKWD(code, text, kind, st);
  if (st != 0) ok = false;
  return std::string(vm::CFStr(text).trimmed());
}

// The datum's text after the keyword; empty when no Datum line is written.
std::string datum_text(int idat) {
  switch (idat) {
    case 1: return "NAD27";
    case 2: return "NAD83";
    case 3: return "HPGN";
    case 4: return "OLD_HAWAIIAN";
    case 5: return "ALASKAN_ISLANDS";
    case 11: return "NAD27   CNT";
    case 12: return "NAD83   CNT";
    case -10: return "NONE";
    case 7200: return "WGS72";
    case 8400: return "WGS84";
    case -8888: return datcmn.name.substr(0, 16);
    default: return {};
  }
}

bool has_separator(std::string_view s) { return s.find_first_of(" ,\t") != std::string_view::npos; }

// A text value as the reader will read it back: bare when it is one word,
// else quoted.
bool quoted_value(std::string_view s, std::string& out) {
  if (!has_separator(s)) {
    out = std::string(s);
    return true;
  }
  const char q = s.find('"') == std::string_view::npos ? '"' : '\'';
  if (s.find(q) != std::string_view::npos) return false;
  out = q + std::string(s) + q;
  return true;
}

std::string trimmed(const std::string& s) { return vm::base::trim_end(s); }

}  // namespace

void PRJGET(vm::CFStr name, const int& kind, ProjectionDefinition& def, int& status) {
  def = ProjectionDefinition{};
  def.flip = 0;
  def.Quadrant = 0;
  def.Sys = 0;
  def.Iunit = 0;
  status = 0;
  const std::string path = vm::base::projection_path(name.view(), kind);
  if (!path.empty() && !vm::base::exists(path, vm::base::PathKind::regular)) {
    def = unknown_definition();
    return;
  }
  if (!path.empty() && detail::line_source_file(path) == 0) {
    int st = 0;
    PRJPRS(def, 1, st);
    detail::line_source_restore();
    if (st == 0) {
      int ust = 0;
      PRJUCK(def.Sys, def.Iunit, 0, ust);
      if (ust == 0) return;
    }
  }
  vm::MESCHR(name);
  vm::MESRTN("PRJGET");
  vm::NONFTL("PROJECT error for %1% defaulting to Projection UNKNOWN");
  status = -1;
  def = unknown_definition();
}

void PRJCRE(vm::CFStr name, const int& kind, const ProjectionDefinition& def, int& status) {
  status = 0;
  const std::string path = vm::base::projection_path(name.view(), kind);
  int ust = 0;
  PRJUCK(def.Sys, def.Iunit, 0, ust);
  if (ust != 0 || path.empty()) {
    status = -1;
    return;
  }
  // A z unit the reader cannot take back, or a datum without its name, would
  // give a file that reads as UNKNOWN: nothing is written.
  const std::string czunit = trimmed(def.Czunit.substr(0, kCzunitLen));
  const bool zunit_ok = def.Izunit == 0 || def.Izunit == 1 || def.Izunit == 2 || def.Izunit == 7 ||
                        (def.Izunit == 9 && !czunit.empty() && !has_separator(czunit) &&
                         czunit.find_first_of("'\"") == std::string::npos);
  const bool datum_ok = def.Idat != -8888 || !trimmed(datcmn.name).empty();
  if (!zunit_ok || !datum_ok) {
    status = -1;
    return;
  }
  const int unit = detail::create_unit(path);
  if (unit < 0) {
    status = -1;
    return;
  }
  bool ok = true;
  const std::string sys_text = keyword(def.Sys, 1, ok);
  const std::string sphere_text = keyword(def.Sphere, 3, ok);
  const std::string quadrant_text = keyword(def.Quadrant, 4, ok);
  std::string units_text;
  if (def.Iunit == 7) {
    units_text = detail::fixed(def.Runit, 10);
  } else {
    units_text = keyword(def.Iunit, 2, ok);
  }
  std::string format_text;
  const std::string format = trimmed(def.Format.substr(0, kFormatLen));
  if (!format.empty() && !quoted_value(format, format_text)) ok = false;
  if (!ok) {
    detail::close_unit(unit, false);
    status = -1;
    return;
  }
  const auto put = [unit](const std::string& line) { detail::write_unit(unit, line); };
  put(statement("Projection", sys_text));
  if (def.Sys == 1 || def.Sys == 2) {
    if (def.Zone > 0 && def.Zone < 10000) put(statement("Zone", std::to_string(def.Zone)));
    if (def.Zone >= 10000) put(statement("Fipszone", std::to_string(def.Zone - 10000)));
  }
  if (def.Sphere != 19) {
    if (def.Idat == -9999) {
      const auto& v = datcmn.params[2];
      std::string line = "Datum USER_DEFINED";
      for (std::size_t i = 0; i < 7; ++i) line += " " + detail::fixed(v[i], i < 3 ? 3 : 4);
      put(vm::padded(line, kStatementWidth));
    } else {
      const std::string text = trimmed(datum_text(def.Idat));
      if (!text.empty()) put(statement("Datum", text));
    }
  }
  const char* zunits = def.Izunit == 0 ? "NO" : def.Izunit == 1 ? "FEET" : def.Izunit == 2 ? "METERS" : nullptr;
  put(statement("Zunits", zunits ? std::string(zunits) : def.Izunit == 7 ? detail::fixed(def.Rzunit, 10) : czunit));
  put(statement("Units", units_text));
  if (!(def.Pparm[0] > 0.0)) put(statement("Spheroid", sphere_text));
  put(statement("Xshift", detail::fixed(def.Xshift, 10)));
  put(statement("Yshift", detail::fixed(def.Yshift, 10)));
  if (def.Ideni != 0) put(statement("Densify", detail::fixed(def.Densif, 10)));
  if (def.Igener != 0) put(statement("Generalize", detail::fixed(def.Gener, 10)));
  if (def.Quadrant > 1) put(statement("Quadrant", quadrant_text));
  if (!format.empty()) put(statement("Format", format_text));
  if (def.flip == 1) put(statement("Flip", "YES"));
  if (def.Pparm[0] > 0.0) {
    put(vm::padded("Parameters " + detail::fixed(def.Pparm[0], 10) + "  " + detail::fixed(def.Pparm[1], 10),
                   kStatementWidth));
  } else {
    put(vm::padded("Parameters", kStatementWidth));
  }
  int sys = def.Sys, pst = 0;
  std::array<double, 15> pparm = def.Pparm;
  PRJPRM(sys, pparm, def.Zone, 3, unit, pst);
  status = pst;
  if (detail::close_unit(unit, pst == 0) != 0) status = -1;
}

}  // namespace prj
