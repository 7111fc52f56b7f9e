// The graphic-file routines for "vokdev gk run": drawing plot files,
// capture files, picture directories and metafiles into the page, and their
// kind and extent.
#include <array>
#include <string>

#include "gk_script.hpp"
#include "vplib/picsys.hpp"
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
  };
  // clang-format on
  return table;
}

}  // namespace gkscript
