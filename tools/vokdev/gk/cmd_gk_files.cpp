// The graphic-file routines for "vokdev gk run": drawing plot files,
// capture files, picture directories and metafiles into the page, and their
// kind and extent; the picture directory and the plot-file library; and the
// kernel routines the main table lacks (option values, device requests,
// journal records, the environment save, the terminal drivers' entries and
// the image replay).
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/codepage.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vplib/hardcopy/update_workstation.hpp"
#include "vplib/kernel.hpp"
#include "vplib/picdir.hpp"
#include "vplib/picsys.hpp"
#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace gkscript {

const Table& graphic_file_routines() {
  // clang-format off
  static const Table table{
      {"FDWPLT", [](Call& c) {
         const std::string name = c.text();
         const float s = c.real(), x = c.real(), y = c.real(), f = c.real();
         int st = 0;
         vp::FDWPLT(name, s, x, y, f, st);
         c.out(st);
       }},
      // the plot-file workstation's entries: DC1039 CODE N [DATA],
      // DG1039 CODE N [VALUES], DO1039 FUNCTION N [INTS] [REALS]
      {"DC1039", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         const std::vector<double> a = c.array();
         mc::DC1039(code, n, a);
       }},
      {"DG1039", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         const std::vector<double> a = c.array();
         mc::DG1039(code, n, a);
       }},
      {"DO1039", [](Call& c) {
         const int function = c.integer(), n = c.integer();
         const std::vector<std::int32_t> ints = c.ints();
         const std::vector<float> reals = c.reals();
         mc::DO1039(function, n, ints, reals);
       }},
      // the hardcopy workstation's entries: DCUPDD CODE N [DATA],
      // DIUPDD CODE N: COUNT STATUS [BUTTONS] [POINTS], DGUPDD CODE N
      // [VALUES], DOUPDD FUNCTION N [INTS] [REALS], DSUPDD
      {"DCUPDD", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         const std::vector<double> a = c.array();
         vp::DCUPDD(code, n, a);
       }},
      {"DIUPDD", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         int count = 0, status = 0;
         std::vector<int> buttons(static_cast<std::size_t>(std::clamp(n, 1, 1024)), 0);
         std::vector<float> points(2 * buttons.size(), 0.0f);
         vp::DIUPDD(code, n, count, buttons, points, status);
         c.out(count); c.out(status);
         buttons.resize(static_cast<std::size_t>(count));
         points.resize(2 * static_cast<std::size_t>(count));
         c.out_array(buttons); c.out_array(points);
       }},
      {"DGUPDD", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         const std::vector<double> a = c.array();
         vp::DGUPDD(code, n, a);
       }},
      {"DOUPDD", [](Call& c) {
         const int function = c.integer(), n = c.integer();
         const std::vector<std::int32_t> ints = c.ints();
         const std::vector<float> reals = c.reals();
         vp::DOUPDD(function, n, ints, reals);
       }},
      {"DSUPDD", [](Call&) { vp::DSUPDD(); }},
      // the replay's base services: CPGCNVTUN "TEXT" LENGTH: "TEXT" COUNT;
      // SWI4BN [WORDS]: [WORDS] with each word's bytes reversed
      {"CPGCNVTUN", [](Call& c) {
         std::string t = c.text();
         const int length = c.integer();
         if (length < 0 || static_cast<std::size_t>(length) > t.size())
           throw std::runtime_error("a length of 0 to the text's was expected");
         int count = 0;
         vm::CPGCNVTUN(t, length, count);
         c.out_text(t);
         c.out(count);
       }},
      {"SWI4BN", [](Call& c) {
         std::vector<std::int32_t> w = c.ints();
         std::vector<int> v(w.begin(), w.end());
         vm::SWI4BN(v.data(), static_cast<int>(v.size()));
         c.out_array(v);
       }},
      {"REPLAY", [](Call& c) {
         const std::string name = c.text();
         const float f = c.real(), x = c.real(), y = c.real();
         vp::REPLAY(name, f, x, y, c.integer());
       }},
      {"GRAPLT", [](Call& c) {
         const std::string name = c.text();
         const float s = c.real(), x = c.real(), y = c.real();
         int st = 0;
         vp::GRAPLT(name, s, x, y, st);
         c.out(st);
       }},
      {"GRAEXI", [](Call& c) {
         int kind = 0;
         vp::GRAEXI(c.text(), kind);
         c.out(kind);
       }},
      {"GRAEXT", [](Call& c) {
         float b[4] = {0, 0, 0, 0};
         std::array<float, 2> scale{};
         int st = 0;
         vp::GRAEXT(c.text(), b[0], b[1], b[2], b[3], scale, st);
         for (float v : b) c.out(v);
         c.out(scale[0]);
         c.out(scale[1]);
         c.out(st);
       }},
      // picture directories and metafiles
      {"GRAPLM", [](Call& c) {
         const float scale = c.real();
         float w = 0, h = 0;
         vp::GRAPLM(scale, w, h, c.real());
         c.out(w);
         c.out(h);
       }},
      {"GRAPL2", [](Call& c) {
         const std::vector<double> b = c.numbers(4);
         float x1 = static_cast<float>(b[0]), y1 = static_cast<float>(b[1]), x2 = static_cast<float>(b[2]),
               y2 = static_cast<float>(b[3]);
         vp::GRAPL2(x1, y1, x2, y2, c.real());
         c.out_array(std::vector<float>{x1, y1, x2, y2});
       }},
      {"GRAPL1", [](Call& c) {
         const float scale = c.real();
         float x = 0, y = 0;
         vp::GRAPL1(scale, x, y, c.real());
         c.out(x);
         c.out(y);
       }},
      {"cgmplt", [](Call& c) {
         const std::string name = c.text();
         const float s = c.real(), x = c.real(), y = c.real(), f = c.real();
         int st = 0;
         vp::cgmplt(name, s, x, y, f, st);
         c.out(st);
       }},
      {"PICPLT", [](Call& c) {
         float b[4] = {0, 0, 0, 0};
         int st = 0;
         vp::PICPLT(c.text(), b[0], b[1], b[2], b[3], st);
         c.out_array(std::vector<float>(b, b + 4));
         c.out(st);
       }},
      {"epsbox", [](Call& c) {
         int box[4] = {0, 0, 0, 0};
         int st = 0;
         vp::epsbox(c.text(), box, st);
         c.out_array(std::vector<int>(box, box + 4));
         c.out(st);
       }},
      {"fexist", [](Call& c) { int st = 0; vp::fexist(c.text(), st); c.out(st); }},
      {"PIESTA", [](Call& c) { int open = 0, flagged = 0; vp::PIESTA(open, flagged); c.out(open); c.out(flagged); }},
      {"PICEXI", [](Call& c) { int st = 0; vp::PICEXI(c.text(), st); c.out(st); }},
      {"PICENT", [](Call& c) {
         std::string element;
         int kind = 0, st = 0;
         vp::PICENT(c.integer(), element, kind, st);
         c.out_text(element);
         c.out(kind);
         c.out(st);
       }},
      {"PICNAM", [](Call& c) { vp::PICNAM(c.text()); }},
      {"PICGNM", [](Call& c) { std::string name; vp::PICGNM(name, 128); c.out_text(name); }},
      // the plot-file library
      {"PLTINI", [](Call&) { mc::PLTINI(); }},
      {"PLTOPN", [](Call& c) { int st = 0; mc::PLTOPN(c.text(), st); c.out(st); }},
      {"PLTCLS", [](Call&) { mc::PLTCLS(); }},
      {"PLTBEG", [](Call&) { mc::PLTBEG(); }},
      {"PLTPLT", [](Call& c) { const float x = c.real(), y = c.real(); mc::PLTPLT(x, y, c.integer()); }},
      {"PLTPEN", [](Call& c) { mc::PLTPEN(c.integer()); }},
      {"PLTSYM", [](Call& c) {
         const float x = c.real(), y = c.real(), h = c.real();
         const std::string t = c.text();
         const float a = c.real();
         mc::PLTSYM(x, y, h, t, a, c.integer());
       }},
  };
  // clang-format on
  return table;
}

namespace {

// The words of a device request: N and an [array] of at least N numbers.
std::vector<double> words(Call& c, int& n) {
  n = c.integer();
  std::vector<double> v = c.array();
  if (n < 0 || v.size() < static_cast<std::size_t>(n)) throw std::runtime_error("fewer values than the count");
  return v;
}

}  // namespace

const Table& kernel_more_routines() {
  // clang-format off
  static const Table table{
      {"VALOFS", [](Call& c) { float v = 0; vp::VALOFS(c.integer(), v); c.out(v); }},
      {"DDOUT", [](Call& c) {
         const int function = c.integer(), count = c.integer();
         const std::vector<std::int32_t> ints = c.ints();
         const std::vector<float> reals = c.reals();
         vp::DDOUT(function, count, ints, reals);
       }},
      {"PSCAP", [](Call& c) {
         const int op = c.integer(), ni = c.integer();
         const std::vector<std::int32_t> ints = c.ints(static_cast<std::size_t>(std::max(ni, 0)));
         const int nr = c.integer();
         const std::vector<float> reals = c.reals(static_cast<std::size_t>(std::max(nr, 0)));
         vp::PSCAP(op, ni, ints, nr, reals);
       }},
      {"EMDASH", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real();
         vp::EMDASH(a, b, d, c.real());
       }},
      {"SVEGRA", [](Call& c) {
         const int n = std::clamp(c.integer(), 0, 4096);
         std::vector<float> a(static_cast<std::size_t>(n), 0.0f);
         vp::SVEGRA(n, a);
         c.out_array(a);
       }},
      {"SVETRN", [](Call& c) {
         const int n = std::clamp(c.integer(), 0, 4096);
         std::vector<float> a(static_cast<std::size_t>(n), 0.0f);
         vp::SVETRN(n, a);
         c.out_array(a);
       }},
      {"UIOMRK", [](Call&) { vp::UIOMRK(); }},
      {"DC014", [](Call& c) { const int code = c.integer(); int n = 0; const auto v = words(c, n); vp::DC014(code, n, v); }},
      {"DG014", [](Call& c) { const int code = c.integer(); int n = 0; const auto v = words(c, n); vp::DG014(code, n, v); }},
      {"UTDLOD", [](Call& c) {
         const int model = c.integer();
         int found = 0;
         vp::UTDLOD(model, c.integer(), found);
         c.out(found);
       }},
      {"UTDCTL", [](Call& c) { const int code = c.integer(); int n = 0; const auto v = words(c, n); vp::UTDCTL(code, n, v); }},
      {"IMGREP", [](Call& c) { vp::IMGREP(c.integer()); }},
      {"UTDGRA", [](Call& c) { const int code = c.integer(); int n = 0; const auto v = words(c, n); vp::UTDGRA(code, n, v); }},
      // UTDINP TYPE COUNT: the characters read and the points, then the read and moved counts
      {"UTDINP", [](Call& c) {
         const int type = c.integer(), count = c.integer();
         int read = 0, moved = 0;
         std::vector<std::int32_t> chars(static_cast<std::size_t>(std::clamp(count, 0, 1024)) + 1, 0);
         std::vector<float> points(2 * chars.size(), 0.0f);
         vp::UTDINP(type, count, read, chars, points, moved);
         c.out(read); c.out(moved);
       }},
      // UTDOUT FUNCTION N [INTS] [REALS]
      {"UTDOUT", [](Call& c) {
         const int function = c.integer(), n = c.integer();
         const auto ints = c.ints();
         const auto reals = c.reals();
         vp::UTDOUT(function, n, ints, reals);
       }},
      {"UTDSND", [](Call&) { vp::UTDSND(); }},
  };
  // clang-format on
  return table;
}

}  // namespace gkscript
