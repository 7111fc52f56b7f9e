// Text boxes, text location and type-setting escapes:
//   vokdev text box SETUP TEXT [--mode 0|1]
//       SETUP "font=F width=W height=H gap=C,L spacing=S typeset=0|1" (page
//       units; map units are page units) makes text symbol 1 current; prints
//       "lines N bits B... box 0 0 W H" (CTXBOX).
//   vokdev text loc CODE X Y XMIN YMIN XMAX YMAX
//       the box moved to (X, Y) by position code CODE: "box ..." (TXTLOC).
//   vokdev text parse TEXT
//       "key K value V length L" for each escape of TEXT (escape "!").
//   vokdev text typeset TEXT
//       the box of TEXT laid out as type-set text and the kernel's error,
//       on one line: "box X1 Y1 X2 Y2 error N" (TYPENT).
#include "text_box.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/bitmap.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxbox/text_page.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"

namespace vokdev_text {

namespace {

bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && *end == '\0';
}

}  // namespace

// The test device with world units its own, no projection.
void start_page() {
  vp::start_text_page();
  // Text symbol sizes in page units, as the annotation tools take them (a
  // scale of 0 would make every size 0, the device's own cell).
  vp::CTXSCL(1.0f);
  vp::ATXESC('!');
}

namespace {

std::vector<std::int32_t> codes_of(const std::string& text) {
  std::vector<std::int32_t> codes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) codes[i] = static_cast<unsigned char>(text[i]);
  return codes;
}

}  // namespace

// Text symbol NUMBER from SETUP, made current; false when a field cannot be
// read.
bool symbol_from(const std::string& setup, int symbol) {
  int status = 0;
  vp::ctx_define_template(symbol, status);
  if (status != 0) return false;
  vp::CtxCmn& t = vp::ctxcmn;
  const int slot = t.slot_of[static_cast<std::size_t>(symbol)];
  std::istringstream in(setup);
  for (std::string field; in >> field;) {
    const std::size_t eq = field.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
    double a = 0, b = 0;
    if (key == "gap") {
      const std::size_t comma = value.find(',');
      if (comma == std::string::npos || !number(value.substr(0, comma), a) || !number(value.substr(comma + 1), b))
        return false;
      t.gaps[static_cast<std::size_t>(slot)] = {static_cast<float>(a), static_cast<float>(b)};
      continue;
    }
    if (!number(value, a)) return false;
    if (key == "font") t.font[static_cast<std::size_t>(slot)] = static_cast<int>(a);
    else if (key == "width") t.sizes[static_cast<std::size_t>(slot)][0] = static_cast<float>(a);
    else if (key == "height") t.sizes[static_cast<std::size_t>(slot)][1] = static_cast<float>(a);
    else if (key == "spacing") t.spacing[static_cast<std::size_t>(slot)] = static_cast<int>(a);
    else if (key == "typeset") t.typesetting[static_cast<std::size_t>(slot)] = static_cast<int>(a);
    else return false;
  }
  vp::CTXSYM(symbol);
  return true;
}

namespace {

int box(const std::vector<std::string>& a) {
  if (a.size() != 3 && !(a.size() == 5 && a[3] == "--mode")) return 2;
  const int mode = a.size() == 5 ? std::atoi(a[4].c_str()) : 0;
  start_page();
  if (!symbol_from(a[1])) {
    std::fprintf(stderr, "vokdev text box: cannot read the set-up \"%s\"\n", a[1].c_str());
    return 2;
  }
  vp::LineMap map{};
  vm::INIMAP(map.data(), vp::kLineMapBits);
  std::array<double, 4> b{};
  int lines = 0;
  vp::CTXBOX(static_cast<int>(a[2].size()), a[2], mode, b, lines, map);
  std::printf("lines %d bits", lines);
  for (int i = 0; i < vp::kLineMapBits; ++i)
    if (vm::GETMAP(map.data(), i, 1) != 0) std::printf(" %d", i);
  std::printf("\nbox %.9g %.9g %.9g %.9g\n", b[0], b[1], b[2], b[3]);
  return 0;
}

int loc(const std::vector<std::string>& a) {
  if (a.size() != 8) return 2;
  double v[7];
  for (int i = 0; i < 7; ++i)
    if (!number(a[static_cast<std::size_t>(i) + 1], v[i])) return 2;
  vp::ctxcmn.position = static_cast<int>(v[0]);
  std::array<double, 4> b{v[3], v[4], v[5], v[6]};
  vp::TXTLOC(v[1], v[2], b);
  std::printf("box %.9g %.9g %.9g %.9g\n", b[0], b[1], b[2], b[3]);
  return 0;
}

int parse(const std::vector<std::string>& a) {
  if (a.size() != 2) return 2;
  start_page();
  const std::vector<std::int32_t> codes = codes_of(a[1]);
  const int n = static_cast<int>(codes.size());
  for (int i = 0; i < n;) {
    int key = 0, length = 0;
    float value = 0;
    vp::TYPPAR(n - i, std::span<const std::int32_t>(codes).subspan(static_cast<std::size_t>(i)), key, value, length);
    if (codes[static_cast<std::size_t>(i)] == '!') std::printf("key %d value %.9g length %d\n", key, value, length);
    i += std::max(length, 1);
  }
  return 0;
}

int typeset(const std::vector<std::string>& a) {
  if (a.size() != 2) return 2;
  start_page();
  vp::TXSIZE(0, 0.1f, 0.1f);
  vp::IERRNM(1);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  vp::TYPENT(static_cast<int>(a[1].size()), a[1], x1, y1, x2, y2);
  std::printf("box %.9g %.9g %.9g %.9g error %d\n", x1, y1, x2, y2, vp::IERRNM(1));
  return 0;
}

}  // namespace

int text_box(const std::vector<std::string>& a) {
  if (a.empty()) return 2;
  if (a[0] == "box") return box(a);
  if (a[0] == "loc") return loc(a);
  if (a[0] == "parse") return parse(a);
  if (a[0] == "typeset") return typeset(a);
  return -1;
}

}  // namespace vokdev_text
