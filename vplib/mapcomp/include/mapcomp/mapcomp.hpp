// Map composition: twenty windows, each a canvas with its page, map, graph
// and pair of transformation matrices; the set-up of those transformations,
// window selection, drawing units, canvas windows and the map and page
// setters.
//
// Boxes are xmin, ymin, xmax, ymax. A 2x3 matrix holds six values in column
// order (a, d, b, e, c, f) for x' = a x + b y + c, y' = d x + e y + f.
// Window-indexed fields are arrays of 21 used from 1 (index 0 is unused);
// class-indexed fields arrays of 11 used from 1.
//
// The queries by code are reached through the routines other libraries
// already call: VALMAP (the projection driver), VALPGE and PLTQHL (the
// library services), VALCAN, VALHC, PLTHLD, PLTRHL and RGLEND (the graphics
// kernel). install() points those at this library; the initialisers run it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vplib/iglsta.hpp"
#include "vplib/kernel.hpp"

namespace mc {

inline constexpr int kWindows = 20;
inline constexpr int kClasses = 10;
inline constexpr double kUndefined = 9.99e35;

using Box = std::array<double, 4>;
using BoxF = std::array<float, 4>;
using Matrix = std::array<double, 6>;
template <class T>
using PerWindow = std::array<T, kWindows + 1>;
template <class T>
using PerClass = std::array<T, kClasses + 1>;

inline constexpr Box kUndefinedBox{kUndefined, kUndefined, -kUndefined, -kUndefined};
inline constexpr Matrix kIdentity{1, 0, 0, 1, 0, 0};

struct CanCmn {
  int current = 1;
  int linked = 1;
  int in_use = 1;
  PerWindow<int> cls{0, 1};
  PerWindow<int> window_id{0, 9999};
  PerClass<int> interface_type{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  PerClass<int> zoom{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int loop_position = -1;
  int saved_linked = -1;
  int saved_current = -1;
  int loop_end = -1;
  int recorded = 1;
  PerClass<Box> default_box;
  CanCmn() { default_box.fill(Box{0, 0, 1, 1}); }
};

struct TrnCmn {
  PerWindow<Matrix> forward;
  PerWindow<Matrix> inverse;
  int current = 1;
  TrnCmn() {
    forward.fill(kIdentity);
    inverse.fill(kIdentity);
  }
};

struct Page {
  std::array<float, 2> size{0, 0};
  BoxF extent{0, 0, 0, 0};
  float units_factor = 1.0f;
  float scale = 1.0f;
  std::array<float, 2> origin{0, 0};
  std::array<float, 2> device{0, 0};
  BoxF limits{0, 0, 0, 0};
  int limits_mode = 1;
  std::array<int, 2> messages{0, 0};  // flags 1 and 2
  int size_mode = 1;
  int extent_mode = 1;
  int units_code = 1;
};
struct PgeCmn {
  PerWindow<Page> w;
  int current = 1;
};

struct Map {
  Box extent = kUndefinedBox;
  double scale = 1.0;
  double units_factor = 0.0;
  std::array<double, 2> anchor{0, 0};
  std::array<double, 2> given_anchor{0, 0};
  double angle = 0.0;
  Matrix warp = kIdentity;
  int warp_flag = 0;
  Box clip{0, 0, 0, 0};
  double scale_factor = 1.0;
  BoxF limits{0, 0, 0, 0};
  std::array<float, 2> page_anchor{0, 0};
  std::array<float, 2> given_page_anchor{0, 0};
  std::array<double, 2> x_shift{0, 0};  // page units, map units
  std::array<double, 2> y_shift{0, 0};
  Box visible{0, 0, 0, 0};
  std::array<double, 2> offset{0, 0};
  Box clip_override{0, 0, 0, 0};
  Box extent_override{0, 0, 0, 0};
  int scale_mode = 1;
  int units_code = 1;
  int anchor_code = 2;
  int page_anchor_code = 2;
  int drawing_units = 1;
  int limits_mode = 1;
  int previous_units = 0;
  std::array<int, 4> messages{0, 0, 0, 0};
  int clipping = 1;
  int image = 0;
  int clip_override_flag = 0;
  int extent_override_flag = 0;
};
struct MapCmn {
  PerWindow<Map> w;
  int current = 1;
  int visibility_off = 0;
};

struct Graph {
  Box extent = kUndefinedBox;
  std::array<double, 2> offset{0, 0};
  double x_scale = 0.0;
  double y_scale = 0.0;
  BoxF limits{0, 0, 0, 0};
  int limits_mode = 1;
  int clipping = 1;
  int messages = 0;
};
struct GraCmn {
  PerWindow<Graph> w;
  int current = 1;
};

// The plot-file values this library sets or reads.
struct MetaFl {
  std::string name;  // blank when no plot file is open
  int channel = -1;
  float scale = 1.0f;
  int drawn = 0;
  int held = 0;
  int holds = 0;
  // Kept by the plot-file library (PLTBEG resets them).
  float last_angle = -9.9e-20f;
  float last_height = -9.9e-20f;
  float xmin = 9.9e20f, xmax = -9.9e20f, ymin = 9.9e20f, ymax = -9.9e20f;
  float text_cos = 1.0f, text_sin = 0.0f;
};

extern CanCmn cancmn;
extern TrnCmn trncmn;
extern PgeCmn pgecmn;
extern MapCmn mapcmn;
extern GraCmn gracmn;
extern MetaFl metafl;
// The six hardcopy words VALHC reads (1..6 at index 0..5).
extern std::array<int, 6> hccmn;
// The last point given to CMOVE, in the caller's drawing units.
extern std::array<double, 2> movdrw;

// Points VALMAP, VALPGE, PLTQHL and the kernel's neighbours at this library.
void install();

// ---- the current text symbol (the table is vplib/ctxsys) ----
// Applies the current text symbol to the kernel's text attributes.
void CTXIGL();
// Sets the current text symbol's colour to a device colour index.
void CTXCLR(int index);
// The draping hooks: nothing to drape onto, status 0.
void DRPSET(int mode, int& status);
void DRPTXT(int count, std::string_view text);
// Writes COUNT characters with the current text symbol at the current
// position (the symbol library's text plotting, in its least form).
void CTXPLT(int count, std::string_view text);
// Fills the text symbols' call table with the routines above.
void install_text_hooks();

// ---- state records ----
void CANINI();
void PGEINI();
void GRAINI();
void MAPINI();
void TRNINI();
void TRNCLR(int n);
void TRNCPY(int n);

// ---- queries (also reached as VALMAP, VALPGE and VALCAN) ----
double map_value(int code);
float page_value(int code);
void VALPGS(int code, float& value);
int canvas_value(int code);
int hardcopy_value(int option);

// ---- plot recording hold (PLTQHL is the library services') ----
void plot_hold(int flag);
void plot_release_all();
void PLTSCL(float factor);
void PLTGNM(std::string& name, int length);
void PLTQDR(int& drawn);
void PLTQD2(int& drawn);

// ---- the plot-file library ----
void PLTINI();
void PLTOPN(std::string_view name, int& status);
void PLTCLS();
void PLTBEG();
void PLTPLT(float x, float y, int code);
void PLTPEN(int pen);
void PLTSYM(float x, float y, float height, std::string_view text, float angle, int n);
// Registers the plot-file workstation (device switch 102) with the kernel.
void install_plot_workstation();
// The plot-file workstation's entries (device switch 102): control,
// graphics and output.
void DC1039(int icode, int n, vp::Words v);
void DG1039(int icode, int n, vp::Words v);
void DO1039(int function, int n, std::span<const std::int32_t> ints, std::span<const float> reals);

// ---- the plot-file workstation's colour table ----
// Sets the table up (entries 0-4 white, black, red, green, blue; as many
// entries as the saved display colour count, 0 giving 1024, below 5 giving
// 5); status -1 when it cannot be, 0 otherwise (also when disabled).
void DEVCLI(int& status);
// Entry INDEX becomes the process colour WORDS (halves in native order);
// device indices and entries outside the table are ignored.
void DEVCLD(int index, const vp::Colour& words);
// The index of colour WORDS, given with the halves of each word swapped
// (they are swapped back in place): a device index as it is, a process
// colour its nearest entry (marked used); 1 when disabled; the colour's
// bytes in packed-bytes mode.
void DEVCLX(vp::Colour& words, int& result);
// Disables the table before it is set up (status -1 after).
void devcl_disable(int& status);
void devcl_bytes_on();
void devcl_bytes_off();
// 1 when a process colour was matched to entry INDEX.
int devcl_entry_used(int index);
// Forgets the table and its switches (for a new run of the tool and tests).
void devcl_reset();

// ---- the window's transformation in the kernel ----
void CMAP();
void CMAPPG();
void CMAPMP();
void CMAPGR();
void MMULT(const Matrix& a, const Matrix& b, Matrix& r);

// ---- page and map set-up ----
void PGECHK(int& status);
void MAPSET(int& status);
void IGLRESIZE(int width, int height, int window_id);

// ---- window selection and transformations ----
void TRNKUR(int n);
void CANCUR(int window_id, int& status);
void CANKUR(int n, int& status);
void PGEKUR(int n);
void GRAKUR(int n);
void TRNMAP(double x, double y, double& xo, double& yo, int mode);
void TRNPGE(double x, double y, double& xo, double& yo, int mode);
void TRNPGS(int n, const double* in, double* out, int mode);
void TRNPG2(int n, const double* in, float* out, int mode);
double TRNDIS(double d);
void CANSBX(const Box& box, int& status);
void CANRBX(Box& box);
void CANGBX(Box& box);

// ---- drawing position and units ----
void CMOVE(double x, double y);
void CWHERE(double& x, double& y);
void CUNITS(int units, int& status);
void CANDRW(int flag);
void RGLINI();
void rgl_end();

// ---- canvas windows ----
// The routine the window system calls with a window id to redraw it.
using EventRoutine = void (*)(int window_id);
struct CanvasPlace {
  std::array<int, 2> position{-99999, 0};
  std::array<int, 2> size{0, 0};
};
void CANCRE(std::string_view title, int reserved, const CanvasPlace& place, int cls, EventRoutine event, int& canvas,
            int& status);
void CANSP2(std::string_view title, int reserved, const CanvasPlace& place, double x1, double y1, double x2, double y2,
            int cls, EventRoutine event, int& window_id);
void CANCIN(int window_id, int cls, EventRoutine event, int& canvas, int& status);
void CANCLR(int window_id);
void CANCOT(int n, int& status);
void CANWIN(int window_id, int& status);
void CANFND(std::string_view title, int& window_id);
void CANUNI(int cls, int type);
void CANGZM(int cls, int& zoom);
void CANGUI(int cls, int& type);
void CANSBD(int cls, const Box& box);
void GTOBND(int cls, double& x1, double& y1, double& x2, double& y2);
void CANPN2(int window_id, double x, double y);
void CANZM2(int window_id, int mode, double x1, double y1, double x2, double y2);
void CANS12(int window_id, int keep_centre, double x, double y);
void CANINF(int window_id, std::string_view title);
void CANIN2(int window_id, std::string_view title, std::string& line, int length);
void CANLOP(int mode, int& more);

// ---- map and page setters ----
void MAPKUR(int n);
void MAPLMT(float x1, float y1, float x2, float y2);
void MAPEXT(double x1, double y1, double x2, double y2);
void MAPPOS(int map_code, double mx, double my, int page_code, float px, float py);
void MAPCLP(int flag);
void MAPSCL(double scale);
void MAPSHT(int type, double dx, double dy);
void MAPCPY();
void PGESIZ(float width, float height);
void PGEEXT(float x1, float y1, float x2, float y2);
void PGELMT(float x1, float y1, float x2, float y2);
void PGECPY();
void CVIS(const Box& box, int& visible);
void TRNRAS(Matrix& m, std::array<int, 4>& kernel_arg);
// The raster transformation of the kernel: the kernel's page-to-device
// matrix (y axis flipped) as it stands and as P, the device row from which
// hardcopy output counts upwards, and the page window in device pixels.
void TRNRS2(Matrix& kernel, Matrix& p, int& base_row, std::array<int, 4>& window);
void TRNRST(Matrix& window, Matrix& kernel, int& a, std::array<int, 4>& b);
float SYMSCL(float size);

// ---- graphs, map images ----
void GRASET(int& status);
void TRNGPH(double x, double y, double& gx, double& gy, int mode);
void MAPIMG(int flag);

// ---- stand-ins for absent subsystems ----
// The definition of ITEM (16 characters) in the open table: start, width,
// type and decimals; IER is the feature library's status.
void DUMEXI(int table, std::string_view item, std::array<int, 4>& def, int& ier);
// 32010 for code 4, 0 for 0 to 3; any other code ends the program.
int VALAED(int code);

}  // namespace mc
