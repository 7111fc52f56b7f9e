// The surface interpolation session: one description of the surface in
// lattice terms for TINs and lattices alike, one value routine, numbered
// information items, a search of nearby points, a z factor and a virtual
// surface resampled into a temporary lattice.
#include "voklib/surface_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/prjsup.hpp"
#include "vmbase/statusline.hpp"
#include "vmfeat/geometry.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/nodata.hpp"
#include "surface_interp.hpp"
#include "surface_records.hpp"
#include "voklib/addons.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

ZInter zinter;

namespace {

// The most columns ZGEINI samples in one strip; it also bounds the row buffer there.
constexpr int kStripWidth = 1024;

void show(const char* text) {
  const int n = static_cast<int>(std::strlen(text));
  vm::MESSTR(vm::CFStr(text, n), n);
}
// Only the length of the text is passed on, so callers give the same string they gave to show.
void take_back(const char* text) { vm::MESBAK(static_cast<int>(std::strlen(text))); }

// The full name of a surface: its path, lower case; "NONE" as given.
std::string full_name(vm::CFStr surface) {
  // When ANAME reports an error the name comes back as given, case included. Otherwise the
  // lower-case path lets the session compare surfaces by plain string equality.
  const std::string given = surface.str();
  if (given == "NONE") return given;
  char full[vm::kPathWidth];
  const int code = 0;
  vm::FStr f(full);
  if (vm::ANAME(surface, f, code) != 0) return given;
  vm::CHRFLW(f);
  return f.str();
}

// There is one saved slot, so a second save overwrites the first. ZGEINI saves a TIN's description
// before the temporary lattice's figures replace it, and ZGEEND restores it.
void save_description() {
  zinter.saved.ncols = zinter.ncols;
  zinter.saved.nrows = zinter.nrows;
  zinter.saved.zmin = zinter.zmin;
  zinter.saved.zmax = zinter.zmax;
  zinter.saved.extent = {zinter.xmin, zinter.ymin, zinter.xmax, zinter.ymax};
  zinter.saved.cellx = zinter.cellx;
  zinter.saved.celly = zinter.celly;
}

void restore_description() {
  zinter.ncols = zinter.saved.ncols;
  zinter.nrows = zinter.saved.nrows;
  zinter.zmin = zinter.saved.zmin;
  zinter.zmax = zinter.saved.zmax;
  zinter.xmin = zinter.saved.extent[0];
  zinter.ymin = zinter.saved.extent[1];
  zinter.xmax = zinter.saved.extent[2];
  zinter.ymax = zinter.saved.extent[3];
  zinter.cellx = zinter.saved.cellx;
  zinter.celly = zinter.saved.celly;
}

// Applies while no window has been set: the window then follows the surface's own extent.
void window_from_description() { zinter.window = {zinter.xmin, zinter.ymin, zinter.xmax, zinter.ymax}; }

// A load that failed after the session's surface had been given back leaves
// the session without a surface.
void forget_surface() {
  // With method 0, ZINFO answers 0 for every item, so ZSETIN and ZGEINI report that no surface has
  // been specified.
  zinter.method = 0;
  zinter.tinFlag = zinter.latticeFlag = 0;
  zinter.surface.clear();
}

// Ends the TIN interpolator of a method.
void end_interpolator(int method) {
  // Lattice methods and negative methods have no TIN interpolator running, so nothing happens for
  // them.
  if (method == 2) BIVEND();
  if (method == 1) LINEND();
}

// Closes whichever lattice zinter.channel currently refers to, be it the surface or the temporary
// one.
void close_lattice(const char* fatal) {
  int st = 0;
  vm::LATCLS(zinter.channel, st);
  if (st != 0) vm::fatalC(fatal);
}

// Clears the name only; the caller resets tempExists.
void delete_temporary(const char* fatal) {
  int st = 0;
  vm::LATDEL(vm::CFStr(zinter.temporary), st);
  if (st != 0) vm::fatalC(fatal);
  zinter.temporary.clear();
}

// The value at a point by the session's method, without the window test.
float value_by_method(double x, double y, const char* fatal) {
  // A temporary lattice in use takes precedence over the method, which still names the
  // interpolator of the surface underneath.
  if (zinter.tempInUse != 0) return ZLAINT(x, y);
  float v = ZNODAT;
  switch (zinter.method) {
    case 2:
      TINSEL();
      v = BIVINT(x, y);
      TINRSL();
      break;
    case 1:
      TINSEL();
      v = LININT(x, y);
      TINRSL();
      break;
    case 3:
    case 4: v = ZLAINT(x, y); break;
    // A TIN loaded with method -1 or -2 has no interpolator yet and ends up here. ZSETIN with
    // method 0 has to start it before values are read.
    default: vm::fatalC(fatal);
  }
  return v;
}

// Applies the factor to values read directly from a lattice. A TIN receives it through
// ApplyTinZFactor, and a temporary lattice is filled with values that already carry it: with
// factor 2, a lattice value 5 is stored there as 10 and must be read back as 10. ZNODAT is left
// unmultiplied so that callers can still recognise it by equality.
float scaled(float v) {
  if (zinter.zfactorFlag != 0 && v != ZNODAT && zinter.latticeFlag != 0 && zinter.tempInUse == 0) {
    v = v * zinter.zfactor;
  }
  return v;
}

}  // namespace

// Puts the record back to its starting values. No lattice is closed or deleted by the assignments
// here; ZEND and ZGEDEL do that for a live session.
void ZRESET() {
  ZRSHOOK();
  const std::array<double, 4> zero{};
  zinter.method = 0;
  zinter.latticeMethod = 0;
  zinter.tinFlag = zinter.latticeFlag = 0;
  zinter.surface.clear();
  zinter.temporary.clear();
  zinter.tempExists = zinter.tempInUse = 0;
  zinter.zfactor = 1.0f;
  // No cell size of zero or more equals -1, so ZGEINI cannot take an earlier temporary lattice for
  // a match.
  zinter.prevCell = -1.0;
  zinter.prevWindow = zero;
  zinter.nrows = zinter.ncols = 0;
  zinter.xmin = zinter.ymin = zinter.xmax = zinter.ymax = 0;
  zinter.fullExtent = zero;
  zinter.cellx = zinter.celly = 0;
  zinter.zmin = zinter.zmax = 0;
  zinter.xyUnits = zinter.zUnits = 0;
  zinter.xyFactor = zinter.zFileFactor = 0;
  zinter.compat = 0;
  zinter.windowSet = zinter.zfactorFlag = zinter.searchArmed = 0;
}

void ZOPTIN(vm::CFStr surface, int& status) {
  status = 0;
  TINOPI(surface, status);
  if (status != 0) {
    // The interpolation TIN has been ended: no value is read from it.
    if (zinter.tinFlag != 0) forget_surface();
    return;
  }
  // The quintic's limits come from the same two TIN items that ZRDTIN stores as zmin and zmax.
  SetSurfaceZLimits(TinItemFloat(9), TinItemFloat(10));
}

// Loads a TIN for ZINI. When only the method differs, the TIN stays open and just the interpolator
// is replaced. tinFlag, latticeFlag and method still describe the previous session throughout,
// because ZINI sets them after a successful return.
void ZRDTIN(vm::CFStr surface, const int& method, int& status) {
  status = 0;
  const std::string full = full_name(surface);
  const bool changed = full != zinter.surface;
  // Settled before anything is closed: it tells the failure path below whether the old TIN is
  // already gone.
  const bool closesOld = changed && zinter.tinFlag != 0 && zinter.method > 0;
  if (zinter.tinFlag != 0 && zinter.method > 0) {
    TINSEL();
    // The interpolator works on the open TIN, so it is ended before TINCLO.
    end_interpolator(zinter.method);
    TINRSL();
    if (changed) {
      TINSEL();
      TINCLO();
      TINRSL();
    }
  }
  if (changed) {
    TINSEL();
    TINSTA();
    TINRSL();
    show("Loading TIN data structures...");
    ZOPTIN(surface, status);
    if (status != 0) {
      if (closesOld) forget_surface();
      return;
    }
    take_back("Loading TIN data structures...");
  }
  TINSEL();
  // A negative method loads the TIN without an interpolator, leaving its set-up to a later ZSETIN.
  if (method > 0) {
    show("Initializing interpolation...");
    const int one = 1;
    if (method == 2) {
      BIVINI(one);
    } else if (method == 1) {
      LININI(one);
    } else {
      vm::fatalC("Bad interpolation parameter set (ZRDTIN).");
    }
    take_back("Initializing interpolation...");
  }
  if (zinter.latticeFlag != 0) {
    // The lattice of the old session is given back.
    if (zinter.tempInUse == 0) ZLAEND();
    save_description();
  }
  double box[4] = {0, 0, 0, 0};
  GetTinParam(6, box);
  TINRSL();
  zinter.xmin = box[0];
  zinter.ymin = box[1];
  zinter.xmax = box[2];
  zinter.ymax = box[3];
  zinter.fullExtent = {box[0], box[1], box[2], box[3]};
  // A TIN has no cells, so SPACNG derives columns, rows and one square cell size from its extent.
  // ZNEAR rounds to this virtual grid, and ZGEINI uses its cell when called with cell size 0.
  const int resolution = 100;
  double cell = 0;
  SPACNG(resolution, zinter.xmin, zinter.ymin, zinter.xmax, zinter.ymax, zinter.ncols, zinter.nrows, cell);
  zinter.cellx = zinter.celly = cell;
  TINSEL();
  zinter.zmin = TinItemFloat(9);
  zinter.zmax = TinItemFloat(10);
  TINRSL();
  SetSurfaceZLimits(zinter.zmin, zinter.zmax);
  zinter.tempInUse = 0;
  if (zinter.latticeFlag == 0) save_description();
  // A temporary lattice left at this point was sampled under the previous session, so it is closed
  // and then deleted.
  if (zinter.tempExists != 0) {
    close_lattice("Unable to close lattice (ZRDTIN).");
    delete_temporary("Unable to delete temporary lattice (ZRDTIN).");
    zinter.tempExists = 0;
  }
}

void ZRDLAT(vm::CFStr surface, const int& method, int& status) {
  status = 0;
  // Evaluated before the closes below, so that a failed read can tell whether the session still
  // has its surface.
  const bool closesOld = zinter.latticeFlag != 0 || (zinter.tinFlag != 0 && zinter.method > 0);
  if (zinter.tempExists != 0 || zinter.latticeFlag != 0) close_lattice("Unable to close lattice (ZRDLAT).");
  if (zinter.tempExists != 0) delete_temporary("Unable to delete temporary lattice (ZRDLAT).");
  if (zinter.tinFlag != 0 && zinter.method > 0) {
    TINSEL();
    end_interpolator(zinter.method);
    TINCLO();
    TINRSL();
  }
  show("Reading lattice...");
  ZLAINI(surface, method, status);
  if (status != 0) {
    // The old lattice or TIN and any temporary lattice have been given back.
    if (closesOld) forget_surface();
    zinter.tempExists = zinter.tempInUse = 0;
    return;
  }
  double box[4];
  if (zinter.windowSet != 0) {
    std::copy(zinter.window.begin(), zinter.window.end(), box);
  } else {
    // ZNODAT in the first element stands for no window, the same convention ZEXTNT accepts.
    box[0] = box[1] = ZNODAT;
    box[2] = box[3] = 0;
  }
  ZLAWIN(box);
  take_back("Reading lattice...");
  zinter.fullExtent = {zinter.xmin, zinter.ymin, zinter.xmax, zinter.ymax};
  zinter.tempExists = zinter.tempInUse = 0;
}

// Opens a surface, or keeps the one already loaded when full name and method both match. Factor,
// flags and default window are renewed in either case. On a failed load it returns before storing
// the new name, method or flags.
void ZINI(vm::CFStr surface, const int& kind, const int& method, float& zfactor, int& status) {
  status = 0;
  if (method < -4 || method > 4 || method == 0) vm::fatalC("Invalid interpolation option (ZINI).");
  const int m = std::abs(method);
  // A TIN with a positive lattice method ends in ZRDTIN; the other pairings
  // would read a surface of the other kind.
  if ((kind == 1 && method < -2) || (kind == 2 && m < 3)) {
    vm::MESINT(method);
    vm::nonftlC(kind == 1 ? "Interpolation method %1% is not one for a TIN (ZINI)."
                          : "Interpolation method %1% is not one for a lattice (ZINI).");
    status = -3;
    return;
  }
  int st = 0;
  // The factor is passed by reference, so everything below uses the value this call leaves in it.
  // Kind 1, a TIN, is passed as 2, and a lattice as 3.
  vm::CALLUNIPRJ(surface, kind == 1 ? 2 : 3, zfactor, st);
  const std::string full = full_name(surface);
  if (full != zinter.surface || method != zinter.method) {
    if (kind == 1) {
      ZRDTIN(surface, method, status);
    } else if (kind == 2) {
      ZRDLAT(surface, m, status);
      if (status == 0 && zinter.windowSet != 0) {
        double box[4];
        std::copy(zinter.window.begin(), zinter.window.end(), box);
        ZLAWIN(box);
      }
    } else {
      vm::fatalC("Invalid surface type (ZINI).");
    }
    if (status != 0) return;
  }
  if (m == 3 || m == 4) {
    // Lattices store the method without its sign, since ZRDLAT has opened them for reading
    // already. latticeMethod counts from 1: method 3 becomes 1 and method 4 becomes 2.
    zinter.method = m;
    zinter.latticeMethod = m - 2;
  } else {
    zinter.method = method;
  }
  zinter.surface = full;
  zinter.temporary.clear();
  zinter.tinFlag = kind == 1 ? 1 : 0;
  zinter.latticeFlag = kind == 1 ? 0 : 1;
  zinter.zfactor = zfactor;
  // Factors 0 and 1 both mean that values are used as they are.
  zinter.zfactorFlag = (zfactor != 0.0f && zfactor != 1.0f) ? 1 : 0;
  if (kind == 1) {
    TINSEL();
    const TIN_Object* t = CurrentTin();
    // Compared before ApplyTinZFactor runs, while the TIN's previous factor can still be read.
    const bool rescaled = t != nullptr && zfactor != 0.0f && zfactor != t->zFactor;
    ApplyTinZFactor(zfactor);
    // The quintic was set up on the TIN's z before the factor: its
    // derivatives and z limits are taken again from the scaled z.
    if (rescaled && zinter.method == 2 && intenv.setUp != 0) {
      SetSurfaceZLimits(TinItemFloat(9), TinItemFloat(10));
      INIBIV();
    }
    TINRSL();
  } else if (zfactor != 1.0f) {
    vm::MESRL(zfactor);
    vm::informC("Applying z_factor of %1%...");
  }
  // A window the caller has set outlives a change of surface; otherwise the new extent becomes the
  // window.
  if (zinter.windowSet == 0) window_from_description();
}

// Answers whether a request differs from the session in name, kind, signed method or factor.
// "NONE" counts as a change whatever is loaded, and a session without a surface has kind 0, which
// matches neither a TIN nor a lattice.
bool ZCHANG(vm::CFStr surface, const int& kind, const int& method, float& zfactor) {
  int st = 0;
  vm::CALLUNIPRJ(surface, kind == 1 ? 2 : 3, zfactor, st);
  if (surface.str() == "NONE") return true;
  const int sessionKind = zinter.tinFlag != 0 ? 1 : zinter.latticeFlag != 0 ? 2 : 0;
  return !(full_name(surface) == zinter.surface && kind == sessionKind && method == zinter.method &&
           zfactor == zinter.zfactor);
}

float ZINT(const double& x, const double& y) {
  const auto& w = zinter.window;
  // Points on the window's edge are inside. NaN needs its own test because every ordered
  // comparison with it is false.
  if (x < w[0] || x > w[2] || y < w[1] || y > w[3] || std::isnan(x) || std::isnan(y)) return ZNODAT;
  return scaled(value_by_method(x, y, "Invalid interpolation method (ZINT)."));
}

// Arms the neighbour search of ZINTNB. A distance that is zero, negative or NaN selects a default:
// for a lattice with 30 unit cells, a 3000 by 6000 extent and no window, d is 1.5 and the step is
// min(0.3, 0.15) = 0.15. A TIN of that extent gets 0.00015.
void ZNBRON(const double& distance) {
  double s = distance;
  if (!(distance > 0)) {
    double d = 0;
    if (ZINFO(21) == 1.0) {
      d = 0.005 * std::min(zinter.window[2] - zinter.window[0], zinter.window[3] - zinter.window[1]);
    } else {
      d = 0.0005 * std::min(ZINFO(5) - ZINFO(3), ZINFO(6) - ZINFO(4));
    }
    if (zinter.tinFlag != 0) {
      s = 0.0001 * d;
    } else {
      s = std::min(0.01 * std::min(zinter.cellx, zinter.celly), 0.1 * d);
    }
  }
  // The eight offsets start at +y and go clockwise. Diagonal ones lie farther away by a factor of
  // the square root of 2. The order matters, as ZINTNB stops at the first offset that yields a
  // value.
  const double ox[8] = {0, s, s, s, 0, -s, -s, -s};
  const double oy[8] = {s, s, 0, -s, -s, -s, 0, s};
  for (int i = 0; i < 8; ++i) {
    zinter.dx[static_cast<std::size_t>(i)] = ox[i];
    zinter.dy[static_cast<std::size_t>(i)] = oy[i];
  }
  zinter.searchArmed = 1;
}

void ZNBROF() { zinter.searchArmed = 0; }

// Tries the point itself first, and the neighbours only if the search is armed and the point gave
// ZNODAT. When all eight fail the result is still ZNODAT.
float ZINTNB(const double& x, const double& y) {
  float v = ZINT(x, y);
  if (zinter.searchArmed == 0 || v != ZNODAT) return v;
  for (std::size_t i = 0; i < 8 && v == ZNODAT; ++i) {
    if (zinter.tinFlag != 0 && zinter.tempInUse == 0) {
      TINSEL();
      int count = 0;
      TinSectionSegment(x, y, x + zinter.dx[i], y + zinter.dy[i], count);
      // A section of two points or fewer is passed over. The first point is read only to get past
      // it; the z of the second becomes the value.
      if (count > 2) {
        double sx = 0, sy = 0;
        float sz = 0;
        NextTinSectionPoint(sx, sy, sz);
        NextTinSectionPoint(sx, sy, sz);
        v = sz;
      }
      TINRSL();
    } else {
      v = ZINT(x + zinter.dx[i], y + zinter.dy[i]);
    }
  }
  return v;
}

void ZINTR(const double& x, const double& y, float& z) { z = ZINTNB(x, y); }

// Rounds the point to a column and row and evaluates at the position CRXY returns for them, so
// points falling in the same cell share one value. Unlike ZINT it does not test the window.
float ZNEAR(const double& x, const double& y) {
  int col = 0, row = 0;
  vm::XYCR(x, y, zinter.xmin, zinter.ymin, zinter.cellx, zinter.celly, zinter.nrows, col, row);
  double px = 0, py = 0;
  vm::CRXY(col, row, zinter.xmin, zinter.ymin, zinter.cellx, zinter.celly, zinter.nrows, px, py);
  return scaled(value_by_method(px, py, "Invalid interpolation method (ZNEAR)."));
}

double ZINFO(const int& item) {
  // Comes before the switch, so without a method even an unknown item number returns 0 instead of
  // ending the run.
  if (zinter.method == 0) return 0.0;
  // The z range of a temporary lattice belongs to values that are already scaled. Otherwise items
  // 7 and 8 multiply here: zmin 100 with factor 0.5 is reported as 50.
  const bool factorApplies = zinter.zfactorFlag != 0 && zinter.tempInUse == 0;
  switch (item) {
    case 1: return zinter.ncols;
    case 2: return zinter.nrows;
    case 3: return zinter.xmin;
    case 4: return zinter.ymin;
    case 5: return zinter.xmax;
    case 6: return zinter.ymax;
    case 7: return factorApplies ? static_cast<double>(zinter.zmin * zinter.zfactor) : zinter.zmin;
    case 8: return factorApplies ? static_cast<double>(zinter.zmax * zinter.zfactor) : zinter.zmax;
    case 9: return zinter.cellx;
    case 10: return zinter.celly;
    case 11: return zinter.tinFlag != 0 ? 1.0 : zinter.latticeFlag != 0 ? 2.0 : 0.0;
    // Method 3 is reported as 4. A negative method passes through unchanged, and ZGEINI relies on
    // that sign to see that the interpolator has not been started.
    case 12: return zinter.method == 3 ? 4.0 : zinter.method;
    case 13: return zinter.zfactor;
    case 14: return zinter.tempExists != 0 ? 1.0 : 0.0;
    case 15: return zinter.xyUnits;
    case 16: return zinter.xyFactor;
    case 17: return zinter.zUnits;
    case 18: return zinter.zFileFactor;
    case 19: return zinter.compat;
    case 20: return zinter.channel;
    case 21: return zinter.windowSet != 0 ? 1.0 : 0.0;
    case 22:
    case 23:
    case 24:
    // Items 22 to 25 are xmin, ymin, xmax and ymax of the window; item 24, for instance, reads
    // element 2. Items 26 to 29 index the full extent the same way.
    case 25: return zinter.window[static_cast<std::size_t>(item - 22)];
    case 26:
    case 27:
    case 28:
    case 29: return zinter.fullExtent[static_cast<std::size_t>(item - 26)];
    default: vm::fatalC("Bad KINFO parameter (ZINFO).");
  }
}

void ZVALDP(const int& item, double& value) { value = ZINFO(item); }

std::string ZSURF() { return zinter.surface; }

std::string ZINTMP() {
  if (zinter.tempExists == 0) vm::fatalC("No temporary lattice active (ZINTMP).");
  return zinter.temporary;
}

// Sets the window that ZINT tests and ZGEINI samples, or drops it when the first element is
// ZNODAT. A window entirely off the surface draws a warning but is still put in force.
void ZEXTNT(const double (&box)[4]) {
  if (box[0] == ZNODAT) {
    zinter.windowSet = 0;
    window_from_description();
    return;
  }
  zinter.windowSet = 1;
  zinter.window = {box[0], box[1], box[2], box[3]};
  const double extent[4] = {zinter.xmin, zinter.ymin, zinter.xmax, zinter.ymax};
  int rel = 0;
  vm::BOXCMP(box, extent, rel);
  if (rel == 2) vm::warnC("WARNING: The SurfaceExtent is completely outside the BND of the current surface.");
  if (zinter.latticeFlag != 0) {
    double b[4] = {box[0], box[1], box[2], box[3]};
    ZLAWIN(b);
  }
}

void ZFULEX() {
  zinter.xmin = zinter.fullExtent[0];
  zinter.ymin = zinter.fullExtent[1];
  zinter.xmax = zinter.fullExtent[2];
  zinter.ymax = zinter.fullExtent[3];
  // The saved copy is changed too; otherwise the next restore_description would bring the narrower
  // extent back.
  zinter.saved.extent = zinter.fullExtent;
}

// Changes the interpolation method of the loaded surface. Method 0 keeps the stored one without
// its sign, which is how a TIN loaded with -1 or -2 gets its interpolator started.
void ZSETIN(const int& method, int& status) {
  status = 0;
  if (ZINFO(11) == 0.0) {
    vm::nonftlC("No surface has been specified.");
    status = -1;
    return;
  }
  if (zinter.method == 0 && method == 0) {
    vm::nonftlC("Interpolator not defined.");
    status = -2;
    return;
  }
  TINSEL();
  // The neighbour search does not survive this call; ZNBRON has to arm it again.
  zinter.searchArmed = 0;
  const int m = method == 0 ? std::abs(zinter.method) : method;
  if (zinter.tinFlag != 0 && zinter.tempInUse == 0) {
    const int one = 1;
    // Skipped for method 0, and for methods 3 and 4, which start no TIN interpolator and so leave
    // the present one running.
    if (method != 0 && (m == 1 || m == 2)) end_interpolator(zinter.method);
    if (m == 2) {
      show("Initializing quintic interpolation...");
      BIVINI(one);
      take_back("Initializing quintic interpolation...");
      zinter.method = 2;
    } else if (m == 1) {
      show("Initializing linear interpolation...");
      LININI(one);
      take_back("Initializing linear interpolation...");
      zinter.method = 1;
    }
  } else if (zinter.tempInUse == 0) {
    if (zinter.method != m) {
      zinter.method = m;
      zinter.latticeMethod = m - 2;
    }
  } else {
    // While the temporary lattice is in use only latticeMethod changes; zinter.method keeps the
    // surface's own method for the time after ZGEEND.
    zinter.latticeMethod = m - 2;
  }
  TINRSL();
}

// Samples the surface over the current window into a temporary lattice and makes that the source
// of all values until ZGEEND. Cell size 0 asks for the surface's own cells, which for a lattice
// means there is nothing to do.
void ZGEINI(const double& cellsize, int& status) {
  status = 0;
  if (ZINFO(11) == 0.0) {
    vm::nonftlC("No surface has been specified.");
    status = -1;
    return;
  }
  if (ZINFO(12) < 0) {
    int st = 0;
    const int zero = 0;
    ZSETIN(zero, st);
    if (st != 0) vm::fatalC("Unable to init interpolator.");
  }
  if (cellsize == 0.0 && zinter.latticeFlag != 0) return;
  // A temporary lattice still in use is given back first, so that the new
  // one is made from the surface itself.
  if (zinter.tempInUse != 0) ZGEEND();
  if (zinter.tinFlag != 0) save_description();
  // With the same cell size and window as last time, the existing temporary lattice is opened
  // again without resampling.
  if (zinter.tempExists != 0 && cellsize == zinter.prevCell && zinter.window == zinter.prevWindow) {
    if (zinter.latticeFlag != 0) ZLAEND();
    int st = 0;
    ZLAINI(vm::CFStr(zinter.temporary), zinter.method, st);
    if (st != 0) vm::fatalC("Unable to open temporary lattice (ZGEINI).");
    zinter.tempInUse = 1;
    return;
  }
  zinter.prevCell = cellsize;
  zinter.prevWindow = zinter.window;
  const double cx = cellsize != 0.0 ? cellsize : zinter.cellx;
  const double cy = cellsize != 0.0 ? cellsize : zinter.celly;
  const auto& w = zinter.window;
  const double spanx = std::trunc((w[2] - w[0]) / cx), spany = std::trunc((w[3] - w[1]) / cy);
  // Written as a negated test so that NaN, from a zero span over a zero cell for example, is
  // refused as well. The upper bound keeps both casts to int in range.
  if (!(spanx >= 0 && spany >= 0 && spanx < 1e7 && spany < 1e7)) {
    vm::nonftlC("Unable to create temporary lattice (ZGEINI)");
    status = -1;
    return;
  }
  // Counts points, not gaps: a window from 0 to 100 with cell 30 gives 1 + 3 = 4 columns at 0, 30,
  // 60 and 90. The last column and top row may therefore fall short of the window's edge.
  const int ncols = 1 + static_cast<int>(spanx);
  const int nrows = 1 + static_cast<int>(spany);
  const double ytop = w[1] + (nrows - 1) * cy;
  const double xright = w[0] + (ncols - 1) * cx;
  zinter.zmin = -ZNODAT;
  zinter.zmax = ZNODAT;
  show("Setting up virtual surface...");
  if (zinter.tempExists != 0) {
    delete_temporary("Unable to delete temporary lattice (ZGEINI).");
    zinter.tempExists = 0;
  }
  char scratch[vm::kPathWidth];
  vm::LATSCR(vm::FStr(scratch));
  zinter.temporary = vm::FStr(scratch).str();
  int channel = 0;
  vm::LATCRE(vm::CFStr(zinter.temporary), ncols, nrows, w[0], w[1], cx, cy, channel, status);
  if (status != 0) {
    vm::nonftlC("Unable to create temporary lattice (ZGEINI)");
    int st = 0;
    vm::LATDEL(vm::CFStr(zinter.temporary), st);
    zinter.temporary.clear();
    return;
  }
  std::vector<float> row(static_cast<std::size_t>(std::min(ncols, kStripWidth)));
  // 2500 columns make strips of 1024, 1024 and 452. With 2048 the third strip has width 0 and is
  // skipped.
  const int strips = ncols / kStripWidth + 1;
  for (int k = 1; k <= strips; ++k) {
    const double x0 = w[0] + static_cast<double>(k - 1) * kStripWidth * cx;
    const int width = k == strips ? ncols % kStripWidth : kStripWidth;
    if (width == 0) continue;
    int rows = nrows, cols = ncols;
    // A single strip covers the whole lattice, so rows and cols keep their full counts and no
    // window is needed.
    if (strips > 1) {
      const double box[4] = {x0, w[1], x0 + (width - 1) * cx, ytop};
      double set[4];
      int st = 0;
      vm::LATWIN(channel, box, rows, cols, set, st);
    }
    for (int i = 0; i < rows; ++i) {
      // Rows are written from the top down, starting at ytop.
      const double y = ytop - i * cy;
      // tempInUse is still 0, so this reads the surface itself, with its z factor and, if armed,
      // the neighbour search.
      for (int j = 0; j < cols; ++j) row[static_cast<std::size_t>(j)] = ZINTNB(x0 + j * cx, y);
      const int unused = 0;
      vm::LATWT(channel, unused, row.data(), cols);
    }
  }
  int st = 0;
  vm::LATBNW(channel, w[0], xright, cx, w[1], ytop, cy, st);
  zinter.cellx = cx;
  zinter.celly = cy;
  // The surface's lattice has to stay open until the last sample has been taken from it.
  if (zinter.latticeFlag != 0) close_lattice("Unable to close lattice (ZGEINI).");
  vm::LATCLS(channel, st);
  const int four = 4;
  ZLAINI(vm::CFStr(zinter.temporary), four, st);
  if (st != 0) vm::fatalC("Unable to open temporary lattice (ZGEINI)");
  take_back("Setting up virtual surface...");
  // Set only after the temporary lattice has been opened, since tempInUse redirects every later
  // value to it.
  zinter.tempExists = zinter.tempInUse = 1;
  zinter.latticeMethod = 2;
}

// Returns to the surface itself: a lattice is opened again by name, a TIN gets its saved
// description back. The temporary lattice is not deleted and tempExists stays set, which lets
// ZGEINI reuse it.
void ZGEEND() {
  if (zinter.latticeFlag != 0 && zinter.tempExists != 0) {
    if (zinter.tempInUse != 0) {
      ZLAEND();
      int st = 0;
      ZLAINI(vm::CFStr(zinter.surface), zinter.method, st);
      if (st != 0) vm::fatalC("Unable to read lattice (ZGEEND).");
    }
  } else if (zinter.tinFlag != 0) {
    if (zinter.tempExists != 0 && zinter.tempInUse != 0) ZLAEND();
    restore_description();
  }
  zinter.tempInUse = 0;
}

// Closes the temporary lattice if it is in use, then deletes it. Going back to the surface's own
// lattice or description is left to ZGEEND. Calling this without a temporary lattice does no harm,
// as the name is then empty.
void ZGEDEL() {
  if (zinter.tempExists != 0 && zinter.tempInUse != 0) {
    int st = 0;
    vm::LATCLS(zinter.channel, st);
    if (st != 0) vm::nonftlC("Unable to close lattice (ZGEDEL).");
  }
  if (!zinter.temporary.empty()) {
    bool exists = false;
    vm::LATEXI(vm::CFStr(zinter.temporary), exists);
    int st = 0;
    if (exists) vm::LATDEL(vm::CFStr(zinter.temporary), st);
  }
  zinter.tempExists = zinter.tempInUse = 0;
  zinter.temporary.clear();
}

void ZEND() {
  // If a temporary lattice is in use, ZGEINI or ZGEDEL's counterpart channel applies: the
  // surface's lattice was closed earlier and ZGEDEL closes the temporary one below.
  if (zinter.latticeFlag != 0 && zinter.tempInUse == 0) {
    close_lattice("Unable to close lattice (ZEND).");
  } else if (zinter.tinFlag != 0) {
    TINSEL();
    end_interpolator(zinter.method);
    TINCLO();
    TINRSL();
  }
  ZGEDEL();
  zinter.method = 0;
  zinter.surface.clear();
  zinter.tinFlag = zinter.latticeFlag = 0;
}

// Fills the fields behind ZINFO items 15 to 19. The kind codes are those ZINI passes to
// CALLUNIPRJ, and the unit text in czunit is received but not kept.
void ZPRJUN() {
  const int kind = zinter.tinFlag != 0 ? 2 : 3;
  char czunit[32];
  int st = 0;
  vm::CALLUNIRD(vm::CFStr(zinter.surface), kind, zinter.xyUnits, zinter.xyFactor, zinter.zUnits, zinter.zFileFactor,
                vm::FStr(czunit), st);
  zinter.compat = vm::PRJ_GET_CMPLVL();
}

}  // namespace vok
