// The entries that take values. Doubles bound for routines that keep singles
// are rounded to single precision here.
#include "mapcomp/value_entries.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "mapcomp/symbol_windows.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/zepaids.hpp"
#include "voklib/dataset_names.hpp"
#include "vplib/displaylist/display_list.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

// Gives the mapping routines entries with plain arguments: pointers to arrays, null-terminated
// strings and a status as the return value. Each entry copies its input into the fixed-size types
// the routines take, calls one of them, and copies the results out where the caller gave a
// pointer. Values for routines that work in single precision are rounded on the way, so 16777217
// arrives as 16777216. The last functions work out the map extent of the page and the map limits,
// and pass on the display list's failure mark.
float single(double v) { return static_cast<float>(v); }

// A null pointer gives a box of zeros; otherwise four values are read.
Box box_of(const double* b) { return b ? Box{b[0], b[1], b[2], b[3]} : Box{}; }

// A null pointer gives a matrix of six zeros, not the identity.
Matrix matrix_of(const double* m) {
  Matrix r{};
  if (m) std::copy(m, m + 6, r.begin());
  return r;
}

// A null target drops the result, so callers may leave out outputs they do not need.
void put(const Matrix& m, double* out) {
  if (out) std::copy(m.begin(), m.end(), out);
}

}  // namespace

void redrawC(int) { vok::REDRAW(vm::CFStr("")); }

int valcanC(int code) { return vp::VALCAN(code); }

// The title need not end in a null character, but length must not go beyond the characters it
// holds. A negative length counts as 0.
void cansp2C(const char* title, int length, const int* position, const int* size, double x1, double y1, double x2,
             double y2, int cls, EventRoutine event, int* window_id) {
  // The title goes with the length given.
  const std::string_view t = title ? std::string_view(title, static_cast<std::size_t>(std::max(length, 0))) : "";
  CanvasPlace place;
  // A null position or size leaves the defaults of CanvasPlace in force.
  if (position) place.position = {position[0], position[1]};
  if (size) place.size = {size[0], size[1]};
  int id = 0;
  CANSP2(t, 0, place, x1, y1, x2, y2, cls, event, id);
  if (window_id) *window_id = id;
}

void caninfC(int window_id, const char* title) { CANINF(window_id, title ? title : ""); }

int cankurC(int canvas) {
  int status = 0;
  CANKUR(canvas, status);
  return status;
}

// A null list is taken as an empty one. SYWOPN accepts that: a list window then has no cells and a
// pick window shows "None".
int sywopnC(int kind, const char* list, int mode, int numbering, int window_id) {
  int status = 0;
  SYWOPN(kind, list != nullptr ? std::string_view(list) : std::string_view(), mode, numbering, window_id, status);
  return status;
}

int sywsetC(int kind, const char* list, int mode, int numbering, int window_id) {
  int status = 0;
  SYWSET(kind, list != nullptr ? std::string_view(list) : std::string_view(), mode, numbering, window_id, status);
  return status;
}

// The bounds are collected in locals first, so any of the four pointers may be null.
void gtobndC(int cls, double* x1, double* y1, double* x2, double* y2) {
  double a = 0, b = 0, c = 0, d = 0;
  GTOBND(cls, a, b, c, d);
  if (x1) *x1 = a;
  if (y1) *y1 = b;
  if (x2) *x2 = c;
  if (y2) *y2 = d;
}

// The canvas number is handed out whatever the status, so callers should test the returned status
// before using it.
int cancinC(int window_id, int cls, EventRoutine event, int* canvas) {
  int n = 0, status = 0;
  CANCIN(window_id, cls, event, n, status);
  if (canvas) *canvas = n;
  return status;
}

int cancotC(int canvas) {
  int status = 0;
  CANCOT(canvas, status);
  return status;
}

int cancurC(int window_id) {
  int status = 0;
  CANCUR(window_id, status);
  return status;
}

void cangbxC(double* box) {
  Box b{};
  CANGBX(b);
  if (box) std::copy(b.begin(), b.end(), box);
}

void cansbdC(int cls, const double* box) { CANSBD(cls, box_of(box)); }

void mapkurC(int window) { MAPKUR(window); }

// Canvases of class 1 are drawn again by the command that redraws them
// (an empty routine in this system); the command channel is then closed and
// opened again, so that what the command wrote so far goes out first.
void rdwcanC(int canvas) {
  // The range test comes first because the canvas number is used as an index into the class table.
  if (canvas > 0 && canvas <= kWindows && cancmn.cls[canvas] == 1) redrawC(canvas);
  vm::CMCLOS();
  vm::CMOPEN();
}

void maplmtC(double x1, double y1, double x2, double y2) { MAPLMT(single(x1), single(y1), single(x2), single(y2)); }

// CANSBX leaves its status as the caller set it: 0 here.
int cansbxC(const double* box) {
  int status = 0;
  CANSBX(box_of(box), status);
  return status;
}

int canwinC(int window_id) {
  int status = 0;
  CANWIN(window_id, status);
  return status;
}

void mapextC(double x1, double y1, double x2, double y2) { MAPEXT(x1, y1, x2, y2); }
void canzm2C(int window_id, int mode, double x1, double y1, double x2, double y2) {
  CANZM2(window_id, mode, x1, y1, x2, y2);
}
void canpn2C(int window_id, double x, double y) { CANPN2(window_id, x, y); }
// Only the page position is rounded to single precision; the map coordinates stay double.
void mapposC(int map_code, double mx, double my, int page_code, double px, double py) {
  MAPPOS(map_code, mx, my, page_code, single(px), single(py));
}
void canuniC(int cls, int interface_type) { CANUNI(cls, interface_type); }
// Any value other than 0 is turned into 1, while candrwC passes its flag on unchanged.
void mapclpC(int flag) { MAPCLP(flag != 0 ? 1 : 0); }
void mapiniC() { MAPINI(); }
void caniniC() { CANINI(); }

int mapsetC() {
  int status = 0;
  MAPSET(status);
  return status;
}

int cunitsC(int units) {
  int status = 0;
  CUNITS(units, status);
  return status;
}

void candrwC(int flag) { CANDRW(flag); }
void mapcpyC() { MAPCPY(); }
void mapsclC(double scale) { MAPSCL(scale); }
void mapshtC(int type, double dx, double dy) { MAPSHT(type, dx, dy); }

void pgechkC(int* status) {
  int s = 0;
  PGECHK(s);
  if (status) *status = s;
}

void pgecpyC() { PGECPY(); }
void pgeextC(double x1, double y1, double x2, double y2) { PGEEXT(single(x1), single(y1), single(x2), single(y2)); }
void pgeiniC() { PGEINI(); }
void pgesizC(double width, double height) { PGESIZ(single(width), single(height)); }

// The result is 0 if VALPGS does not set a value for the code.
float valpgeC(int code) {
  float value = 0.0f;
  VALPGS(code, value);
  return value;
}

int cvisC(const double* box) {
  int visible = 0;
  CVIS(box_of(box), visible);
  return visible != 0 ? 1 : 0;
}

double valmapC(int code) { return map_value(code); }

// Returns 0 or 1, whatever the status of AFFINV, and leaves out untouched on failure. The input is
// copied first, so matrix and out may be the same array.
int affinvC(const double* matrix, double* out) {
  std::array<double, 6> result{};
  int status = 0;
  prj::AFFINV(matrix_of(matrix), result, status);
  if (status == 0) put(result, out);
  return status != 0 ? 1 : 0;
}

// The matrix is output only and needs room for six values. The four integers go in and come back
// changed; a null pointer sends zeros.
void trnrasC(double* matrix, int* kernel_arg) {
  Matrix m{};
  std::array<int, 4> k{};
  if (kernel_arg) std::copy(kernel_arg, kernel_arg + 4, k.begin());
  TRNRAS(m, k);
  put(m, matrix);
  if (kernel_arg) std::copy(k.begin(), k.end(), kernel_arg);
}

// Both matrices are output only, with six values each. The integer at a and the four at b go in
// and come back, with zeros sent for null pointers.
void trnrstC(double* window, double* kernel, int* a, int* b) {
  Matrix w{}, k{};
  int first = a ? *a : 0;
  std::array<int, 4> second{};
  if (b) std::copy(b, b + 4, second.begin());
  TRNRST(w, k, first, second);
  put(w, window);
  put(k, kernel);
  if (a) *a = first;
  if (b) std::copy(second.begin(), second.end(), b);
}

// The product is built in a local matrix, so r may be the same array as a or b.
void mmultC(const double* a, const double* b, double* r) {
  Matrix out{};
  MMULT(matrix_of(a), matrix_of(b), out);
  put(out, r);
}

void GETMAPE(double (&box)[4]) {
  int status = 0;
  MAPSET(status);  // the box follows the fields as they stand when it fails
  const float s = page_value(1), ox = page_value(13), oy = page_value(14), u = page_value(4);
  const float right_edge = vp::VALOF(23), top_edge = vp::VALOF(25);
  // Takes the page edges back to map coordinates: first the page origin and scale are undone, then
  // the map's shift and factor. With s = 2, ox = 1, u = 1, a right edge of 11, dx = 1 and f = 2,
  // left is -0.5 and gives -0.75, and right is 5 and gives 2.
  const float left = -ox / s, bottom = -oy / s;
  const float right = (right_edge * u - ox) / s, top = (top_edge * u - oy) / s;
  const double f = map_value(1), dx = map_value(2), dy = map_value(3);
  // The order is left, bottom, right, top.
  box[0] = (left - dx) / f;
  box[1] = (bottom - dy) / f;
  box[2] = (right - dx) / f;
  box[3] = (top - dy) / f;
}

void GETMAPL(double& x1, double& y1, double& x2, double& y2) {
  // The clipping state is read before it is changed. The limits are then fetched with clipping on,
  // and the caller's state is put back at the end.
  const bool clipping = map_value(16) == 1.0;
  MAPCLP(1);
  x1 = map_value(9);
  y1 = map_value(10);
  x2 = map_value(11);
  y2 = map_value(12);
  MAPCLP(clipping ? 1 : 0);
}

// The mark is the display list's own: its quadtree routines raise it.
int QFailed() { return vp::QErrorTest(); }

void QSetFailed() { vp::QErrorRaise(); }

}  // namespace mc
