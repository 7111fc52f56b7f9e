// Shading of coverage polygons read from their polygon and arc files, and
// the primitives the polygon dicer draws with.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "polydice/polydice.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace mc {

namespace {

// Where the rings of a polygon go: the kernel's polygon stream or the dicer.
struct RingSink {
  // Chosen once by the caller. The status belongs to the dicer and stays 0 on the kernel's stream,
  // whose calls here report nothing, so begin, add and close can give false for the dicer alone.
  bool dicer = false;
  int status = 0;
  bool begin() {
    if (!dicer) {
      vp::POLSTR();
      return true;
    }
    vp::polydice_begin(status);
    return status == 0;
  }
  bool add(float x, float y) {
    if (!dicer) {
      vp::POLEDG(x, y);
      return true;
    }
    vp::polydice_addpt(x, y, status);
    return status == 0;
  }
  bool close() {
    if (!dicer) {
      vp::POLCHK();
      return true;
    }
    vp::polydice_close(status);
    return status == 0;
  }
};

// Walks the arc list of polygon POLY into SINK. Gives the status of
// CSHPLS; the sink keeps the dicer's.
int walk_polygon(int palch, int arcch, int poly, RingSink& sink, bool band_weeding) {
  // Results: -1 when the polygon's record or a further block of it can't be read, -2 for an arc,
  // -4 for an empty list, -5 for a polygon CVIS finds not visible. The last two are settled before
  // the sink is begun.
  auto pal = std::make_unique<vm::PalRecord>();
  int st = 0;
  vm::PALRDR(palch, poly, *pal, st);
  if (st != 0) return -1;
  Box box{pal->box[0], pal->box[1], pal->box[2], pal->box[3]};
  int visible = 1;
  CVIS(box, visible);
  if (visible == 0) return -5;
  const int entries = pal->n;
  if (entries < 1 || pal->e[0] == 0) return -4;

  const int weed = static_cast<int>(vp::VALCLN(12));
  const float given = vp::VALCLN(11);
  // -1 from VALCLN(11) means no tolerance was given. That, or a negative one, falls back to the
  // pen's value, converted by TRNDIS in the same way.
  double tolerance = given != -1.0f ? TRNDIS(given) : -1.0;
  if (tolerance < 0.0) tolerance = TRNDIS(vp::PENGET());
  const bool band = band_weeding && static_cast<int>(vp::VALCLN(30)) == 2;

  // A sink that fails ends the walk with 0, here and below, so a caller using the dicer must look
  // at sink.status as well.
  if (!sink.begin()) return 0;
  auto arc = std::make_unique<vm::ArcRecord>();
  std::vector<int> kept;
  for (int i = 1; i <= entries; ++i) {
    // The record holds one block of entries at a time. At the first entry past a block the next
    // one is read over it, and the index below starts again from 0.
    if (i > vm::kPalBlock && (i - 1) % vm::kPalBlock == 0) {
      vm::PALRDM(palch, i, *pal, st);
      if (st != 0) return -1;
    }
    // Each entry takes three values, the first being the arc's number; its sign gives the
    // direction.
    const int number = pal->e[3 * ((i - 1) % vm::kPalBlock)];
    // A zero entry ends a ring. The walk does not close the last ring, so CSHPLS and CSHPLD do it
    // afterwards.
    if (number == 0) {
      if (!sink.close()) return 0;
      continue;
    }
    vm::ARCRDR(arcch, std::abs(number), *arc, st);
    if (st != 0) return -2;
    // The same polygon on both sides means the arc is no part of the boundary.
    if (arc->lpoly == arc->rpoly) continue;
    int n = std::clamp(arc->n, 0, vm::kArcMaxVertices);
    std::span<double> xy(arc->xy, static_cast<std::size_t>(2 * n));
    int parts = 0;
    prj::Pieces pieces{};
    prj::TRNPRJ(xy, n, 1, 1, parts, pieces, st);
    if (parts > 0) n = std::clamp(pieces[0][1], 0, n);
    // Weeding works on the arc as stored, before any reversal, so two neighbours drawn with the
    // same settings get the same vertices along their shared arc.
    if (weed == 1 && n > 2) {
      kept.assign(static_cast<std::size_t>(n), 0);
      if (band) vm::REDBND(arc->xy, n, tolerance, kept.data());
      else vm::REDUCE(arc->xy, n, tolerance, kept.data());
    }
    for (int k = 0; k < n; ++k) {
      // A negative number runs the arc backwards: with n = 4, k = 0 to 3 takes vertices 3, 2, 1,
      // 0.
      const int p = number < 0 ? n - 1 - k : k;
      double px = 0, py = 0;
      TRNPGE(arc->xy[2 * p], arc->xy[2 * p + 1], px, py, 0);
      if (!sink.add(static_cast<float>(px), static_cast<float>(py))) return 0;
    }
  }
  return 0;
}

void tile_fill(const ShadeRow& row) {
  std::array<char, 16> name = row.tile;
  int slot = 0;
  CSHTLD(name, slot);
  vp::SHDCLR(row.colour);
  vp::TILBCL(row.background);
  vp::FILPAN(0, 0);
  // The tile's type is carried by the number: slot 5 goes out as -5 for type 9, 5 for type 10 and
  // 10005 for type 11.
  vp::TILPAN(row.type == 9 ? -slot : row.type == 10 ? slot : slot + 10000, 0);
  vp::TILSIZ(row.size[0], row.size[1]);
}

}  // namespace

void CSHPLS(int palch, int arcch, int poly, int& status) {
  RingSink sink;
  status = walk_polygon(palch, arcch, poly, sink, true);
  if (status != 0) return;
  // Closes the last ring, then ends the polygon.
  vp::POLCHK();
  vp::POLEND();
}

void CSHPLD(int palch, int arcch, int poly, const ShadeRow& record, int& status) {
  RingSink sink{true};
  status = walk_polygon(palch, arcch, poly, sink, false);
  if (status == 0 && sink.status == 0) {
    // Closes the last ring; the polygon is shaded if that succeeds too.
    vp::polydice_close(sink.status);
    // The dicer hands its polygon and the record to CSHDRW.
    ShadeRow copy = record;
    if (sink.status == 0) vp::polydice_shade(&copy, sink.status);
  }
  if (status == 0) status = sink.status;
  // Any failure ends the dicer's polygon, including one met before it was begun.
  if (status != 0) vp::polydice_end();
}

void CSHPAL(int palch, int arcch, int poly, float, int row, int& status) {
  const vp::ShadeTable& t = vp::cshcmn;
  status = 0;
  // A row outside the table draws nothing and still leaves status 0.
  if (row < 1 || row > vp::kShadeMax) return;
  ShadeRow rec = shade_row_record(t.entry[static_cast<std::size_t>(row)].rec, SYMSCL(t.scale));
  // A row without a pen of its own takes the current one.
  if (rec.pen <= 0.0f) rec.pen = vp::PENGET();
  record_call("SHADE POLYGON " + std::to_string(poly) + " TYPE " + std::to_string(rec.type));
  if (rec.type == 1 || rec.type == 8) {
    vp::TILPAN(0, 0);
    vp::SHDCLR(rec.colour);
    vp::FILPAN(rec.type == 1 ? rec.pattern : 0, 0);
  } else if (rec.type >= 9 && rec.type <= 11) {
    tile_fill(rec);
  }
  // Types 4 to 7 are cut up by the dicer and drawn through CSHDRW; the others go to the kernel as
  // one polygon with the fill set above.
  if (rec.type >= 4 && rec.type <= 7) CSHPLD(palch, arcch, poly, rec, status);
  else CSHPLS(palch, arcch, poly, status);
}

void CSHPGS(int code, float& value) { value = page_value(code); }
void CSHOFS(int code, float& value) { value = vp::VALOF(code); }

void VM_PANEL(int n, std::span<const float> x, std::span<const float> y) {
  record_call("PANEL " + std::to_string(n));
  vp::PANEL(n, x, y);
}

void VM_CLIPAN(int& n, std::span<float> a, std::span<float> b, float limit, int side) {
  vp::CLIPAN(n, a, b, limit, side);
}

namespace {

void panel_sink(int n, std::span<const float> x, std::span<const float> y, void*) { VM_PANEL(n, x, y); }
// The argument is the record CSHPLD gave to polydice_shade, so it must point to a ShadeRow.
// Without one nothing is drawn and status is left alone.
void shade_sink(int n, std::span<float> x, std::span<float> y, void* arg, int& status, void*) {
  if (arg != nullptr) CSHDRW(n, x, y, *static_cast<const ShadeRow*>(arg), status);
}

}  // namespace

// Has to run before CSHPLD, whose dicer output comes back through these two routines.
void install_dicer_sinks() {
  vp::polydice_panel_sink({panel_sink, nullptr});
  vp::polydice_shade_sink({shade_sink, nullptr});
}

}  // namespace mc
