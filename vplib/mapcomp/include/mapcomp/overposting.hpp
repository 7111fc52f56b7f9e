// The overposting state of the page: one overposting class whose occupancy
// grid keeps labels and markers from being drawn over each other, the
// template grid that occupies everything outside the map, and the overflow
// list of labels that could not be placed.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace mc {

// The overflow-text settings (VALOVF codes 1 to 7) and the listing state.
struct OvfCmn {
  float column_width = 0, area_height = 0, area_setting = 0, area_top = 0;
  float number_width = 0, line_spacing = 0;
  int mode = 0;                     // 1 no overflow text; 0 listing when the column and area are set
  std::array<float, 2> position{};  // x of the current column, y of the next line
  int listed = 0;                   // bit map of the feature numbers listed, 0 none
};
extern OvfCmn ovfcmn;

void OVPINI();
// OPTION 0 clears the grid of the class NAME (status -1 when there is none),
// 1 every named class; the grids are remade when the page size changed.
void OVPRST(int option, std::string_view name, int& status);
void OVPTMP(int& status);
int QOVPST();
// Marker of W by H page units at (X, Y) map units, turned by ANGLE degrees:
// status 0 when it may be drawn (X and Y moved when it was shifted to a free
// place), else the grid's status.
void OVPMRK(double& x, double& y, float w, float h, float angle, int& status);
void LDRPNT(double xa, double ya, double xb, double yb);
double VALOVF(int code);
// A label listed in the overflow area, or written at the feature.
void OVFTXT(int id, double x, double y, vm::CFStr text, int nchar);

// ---- the grid routines with names of declared length ----
void OVPGRDINIT();
void OVPGRDCLRALL(int& status);
void OVPGRDCLEAR(vm::CFStr name, int& status);
void OVPGRDDELALL(int& status);
void OVPGRDDELETE(vm::CFStr name, int& status);
void OVPGRDCREATE(vm::CFStr name, float xmin, float ymin, float xmax, float ymax, float cell, int& status);
void OVPGRDMARK(vm::CFStr name, int n, std::span<const float> x, std::span<const float> y, int& status);
void OVPGRDUNMARK(vm::CFStr name, int n, std::span<const float> x, std::span<const float> y, int& status);
void OVPGRDTEST(vm::CFStr name, int n, std::span<const float> x, std::span<const float> y, float dx, float dy,
                int& status);
void OVPGRDTSTBOX(vm::CFStr name, float max_distance, float step, int n, std::span<const float> x,
                  std::span<const float> y, float& dx, float& dy, int& status);
void OVPGRDPLACE(vm::CFStr name, float sx, float sy, int n, std::span<const float> x, std::span<const float> y,
                 float& dx, float& dy, int& status);
void OVPGRDFLAG(int on);

// The neighbours these routines call: the map's neatline polygon, built by
// the routine the neatline library installs (until then none: status -1),
// and the entry of a text, which gives its box.
void NTLPOL(int& n, std::span<float> x, std::span<float> y, int& status);
using NeatlinePolygon = void (*)(int& n, std::span<float> x, std::span<float> y, int& status);
void set_neatline_polygon(NeatlinePolygon routine);
NeatlinePolygon neatline_polygon();
void CTXENT(vm::CFStr text, int nchar, std::array<double, 4>& box);

}  // namespace mc
