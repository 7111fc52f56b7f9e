// The map-graphics host of the interpreter: draws a metafile's polylines and
// filled polygons through the graphics kernel at a scale and offset, or only
// measures the extent of its pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vplib/cgm.hpp"
#include "vplib/kernel.hpp"

namespace vp::cgm {

namespace {

// Runs one metafile through the interpreter and turns what comes back into kernel calls.
// cgmimp_draw creates the context and the device record, fills the callback table, opens the file
// and steers the run with numbered cgx_control requests, while the slot routines receive the
// results. slot_extent sets the picture's transform, which page applies to the points, and
// slot_colour fills the table that cgmimp_colour_words looks up. The slots and cgmimp_draw share
// the single g_host, so one draw must end before another begins. finish takes down whatever had
// been set up when the run ends.
struct HostState {
  CgmContext* ctx = nullptr;
  bool measure_only = false;
  // The caller's transform, and the one of the current picture.
  float caller_scale = 1, caller_x = 0, caller_y = 0;
  float scale = 1, xoff = 0, yoff = 0;
  int scaling_mode = 0;
  // The raw values of the latest slot_extent call, which cgmimp_draw converts again after the run
  // to return the extent.
  double metric = 0;
  double vdc[4] = {0, 0, 0, 0};
  std::array<Rgb, 256> table{};
  // Marks the entries set during this run. The table itself is not cleared between runs, so an
  // entry counts only while its mark is set.
  std::array<bool, 256> defined{};
  CgmHostCallbacks callbacks;
};
HostState g_host;

using DeviceRecord = CgmDeviceRecord;

// The device record routines in the form of table slots; the record is the
// first cell, the options routine takes the flags and the stream next.
void slot_device_init(void*, std::span<CgmCell> a, int& status) {
  cgmimp_device_init(static_cast<DeviceRecord*>(const_cast<void*>(a[0].p)), status);
}
void slot_device_close(void*, std::span<CgmCell> a, int& status) {
  cgmimp_device_close(static_cast<DeviceRecord*>(const_cast<void*>(a[0].p)), status);
}
// Creation hands the record out through a[0], which becomes null when memory ran out.
void slot_device_create(void*, std::span<CgmCell> a, int& status) {
  a[0] = CgmCell::of_addr(cgmimp_device_create(status));
}
void slot_device_destroy(void*, std::span<CgmCell> a, int& status) {
  cgmimp_device_destroy(static_cast<DeviceRecord*>(const_cast<void*>(a[0].p)), status);
}
void slot_device_options(void*, std::span<CgmCell> a, int& status) {
  auto* stream = static_cast<std::FILE*>(const_cast<void*>(a[2].p));
  a[2] = CgmCell::of_addr(cgmimp_device_options(static_cast<DeviceRecord*>(const_cast<void*>(a[0].p)),
                                                static_cast<int>(a[1].i), stream, status));
}

// The kernel's three colour words from six values: the halves of each
// word exchanged, so that the first of a pair lies in the high half.
Colour pack(const std::int16_t v[6]) {
  Colour w{};
  for (int i = 0; i < 3; ++i) {
    // Going through uint16 keeps a negative half from spreading its sign over the other one: the
    // pair -1, 8000 gives 0xFFFF1F40.
    const std::uint32_t hi = static_cast<std::uint16_t>(v[2 * i]), lo = static_cast<std::uint16_t>(v[2 * i + 1]);
    w[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((hi << 16) | lo);
  }
  return w;
}

Colour words_of(const Rgb& rgb, int index) {
  std::int16_t v[6];
  cgmimp_colour_words(rgb, index, v);
  return pack(v);
}

// Both vectors are resized to n, so a caller can reuse them from batch to batch. The sums are
// formed in double and narrowed to float at the end.
void page(const double* xy, int n, std::vector<float>& x, std::vector<float>& y) {
  x.resize(static_cast<std::size_t>(n));
  y.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>(xy[2 * i] * g_host.scale + g_host.xoff);
    y[static_cast<std::size_t>(i)] = static_cast<float>(xy[2 * i + 1] * g_host.scale + g_host.yoff);
  }
}

void lines(const LineAttributes& rec, const double* xy, int n) {
  LINCLR(words_of(rec.rgb, rec.colour_index));
  const float w = static_cast<float>(rec.width * g_host.scale);
  PENSIZ(w, w);
  std::vector<float> x, y;
  // Batches hold at most 256 points and overlap by one, so the line has no gap between them: 300
  // points go out as 0 to 255 and then 255 to 299. The test on start + 1 leaves out a batch of a
  // single point, which has no segment.
  for (int start = 0; start + 1 < n; start += 255) {
    int count = std::min(256, n - start);
    page(xy + 2 * start, count, x, y);
    LINE(count, x, y);
  }
}

// The cells are the attribute record, the point count, the points as x, y pairs, and a result that
// is set to 0.
void slot_polyline(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  const auto* rec = static_cast<const LineAttributes*>(a[0].p);
  lines(*rec, static_cast<const double*>(a[2].p), static_cast<int>(a[1].i));
  a[3].i = 0;
}

void slot_polygon(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  a[4].i = 0;
  const auto* fill = static_cast<const FillAttributes*>(a[1].p);
  const int n = static_cast<int>(a[2].i);
  const auto* xy = static_cast<const double*>(a[3].p);
  // Hollow areas are drawn as their boundary, empty ones not at all.
  if (fill->interior_style == 4) return;
  if (fill->interior_style == 0) {
    LineAttributes outline;
    outline.rgb = fill->rgb;
    outline.colour_index = fill->colour_index;
    // A fill record gives no line width here, so the outline takes the context's nominal one, or 0
    // without a context.
    outline.width = g_host.ctx ? g_host.ctx->line_dev.nominal : 0;
    lines(outline, xy, n);
    return;
  }
  SHDCLR(words_of(fill->rgb, fill->colour_index));
  FILPAN(0, 0);
  std::vector<float> x, y;
  // Unlike lines, the polygon goes to the kernel in one piece, since batches would be filled as
  // separate areas.
  page(xy, n, x, y);
  PANEL(n, x, y);
}

void slot_colour(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  const std::int64_t i = a[0].i;
  // Indexes outside the 256 entries are dropped without an error, so the run goes on.
  if (i < 0 || i > 255) return;
  g_host.table[static_cast<std::size_t>(i)] = Rgb{a[1].r, a[2].r, a[3].r};
  g_host.defined[static_cast<std::size_t>(i)] = true;
}

void slot_update(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  // The result cell is the ninth, and a shorter span is accepted without touching it.
  if (a.size() >= 9) a[8].i = 0;
}

void slot_viewport(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  a[0] = CgmCell::of_real(0);
  a[1] = CgmCell::of_real(0);
  a[2] = CgmCell::of_real(1);
  a[3] = CgmCell::of_real(1);
}

// A white page and black ink: the colours of the lowest and highest values.
void slot_colour_capability(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  auto* cap = static_cast<ColourCapability*>(const_cast<void*>(a[1].p));
  for (int k = 0; k < 3; ++k) cap->min_rgb[k] = 1, cap->max_rgb[k] = 0;
}

// Receives the scaling mode, the metric factor and the four extent values, and derives the offset
// and scale for the points that follow. The caller's own values are kept apart and read afresh
// here, so the transforms of successive pictures do not pile up.
void slot_extent(void*, std::span<CgmCell> a, int& status) {
  HostState& h = g_host;
  h.scaling_mode = static_cast<int>(a[0].i);
  h.metric = a[1].r;
  for (int k = 0; k < 4; ++k) h.vdc[k] = a[2 + k].r;
  // In mode 0 the picture gets a box of 8 by 8: a caller scale of 2 gives a scale of 16 and leaves
  // the offset at the caller's. In other modes the box is the extent in inches, so 0 to 254 with a
  // metric factor of 1 becomes 10 inches wide.
  double box[4] = {0, 0, 8, 8};
  if (h.scaling_mode != 0)
    for (int k = 0; k < 4; ++k) box[k] = h.vdc[k] * h.metric / 25.4 + 0.00001;
  // Each picture starts from the caller's transform.
  h.xoff = static_cast<float>(h.caller_x + h.caller_scale * box[0]);
  h.yoff = static_cast<float>(h.caller_y + h.caller_scale * box[1]);
  // The longer side sets the scale for both axes, which keeps the proportions of the picture.
  h.scale = static_cast<float>(h.caller_scale * std::max(box[2] - box[0], box[3] - box[1]));
  // When only measuring, -1001 refuses the picture once its extent is stored. cgx_severity rates
  // it 2 unless a host slot says otherwise, below the 4 at which cgmimp_draw gives up.
  status = h.measure_only ? -1001 : 0;
  a[6].i = 1;
}

int severity(CgmContext* ctx, int status) { return ctx ? cgx_severity(*ctx, status) : 3; }

// Pass close_first when the input was opened but request 4 has not been issued yet; it has to come
// before the stream is closed. stream and dev may be null for exits before they exist.
void finish(CgmContext* ctx, std::FILE* stream, DeviceRecord* dev, bool close_first) {
  int argc = 0, st = 0;
  CgmCell none[1];
  if (close_first) cgx_control(ctx, 4, argc, none, st);
  if (stream) std::fclose(stream);
  if (dev) {
    cgmimp_device_detach(dev, st);
    cgmimp_device_close(dev, st);
  }
  cgmimp_device_destroy(dev, st);
  argc = 1;
  CgmCell c[1] = {CgmCell::of_addr(stderr)};
  cgx_control(ctx, 6, argc, c, st);
  // Polygon outlines read this pointer, so it must not outlive the context.
  g_host.ctx = nullptr;
}

}  // namespace

CgmDeviceRecord* cgmimp_device_create(int& status) {
  void* mem = cgx_alloc(sizeof(CgmDeviceRecord));
  if (!mem) {
    status = -28;
    return nullptr;
  }
  status = 0;
  // The record is built in memory from cgx_alloc, so it must go back through
  // cgmimp_device_destroy, which runs the destructor and then cgx_free, and not through delete.
  return new (mem) CgmDeviceRecord();
}

void cgmimp_device_init(CgmDeviceRecord* d, int& status) {
  // Clears just the four option bits that cgmimp_device_options manages.
  d->options &= ~0xfu;
  d->stream = stdout;
  status = 0;
}

std::FILE* cgmimp_device_options(CgmDeviceRecord* d, int flags, std::FILE* value, int& status) {
  // The flags do not map to bits in order: flags of 10, that is 2 and 8, set bits 2 and 1 and
  // clear bits 0 and 3. Option bits above these four are left alone.
  constexpr std::pair<int, unsigned> kBits[] = {{1, 1u << 0}, {2, 1u << 2}, {4, 1u << 3}, {8, 1u << 1}};
  for (const auto& [flag, bit] : kBits) {
    if (flags & flag) d->options |= bit;
    else d->options &= ~bit;
  }
  d->stream = value;
  status = 0;
  return value;
}

void cgmimp_device_close(CgmDeviceRecord*, int& status) { status = 0; }
void cgmimp_device_detach(CgmDeviceRecord*, int& status) { status = 0; }
void cgmimp_device_name(CgmDeviceRecord*, const char*, int& status) { status = 0; }

void cgmimp_device_destroy(CgmDeviceRecord* d, int& status) {
  if (d) {
    d->~CgmDeviceRecord();
    cgx_free(d);
  }
  status = 0;
}

// Fills v with either a plain colour index in v[0], or -1 followed by cyan, magenta, yellow and
// black on a scale of 0 to 32000. The index form is used when neither the direct colour nor a
// defined table entry applies.
void cgmimp_colour_words(const Rgb& rgb, int index, std::int16_t v[6]) {
  for (int k = 0; k < 6; ++k) v[k] = 0;
  const Rgb* c = nullptr;
  // A negative red marks a direct colour as not given, and an index above 1 takes precedence over
  // a direct colour.
  if (rgb.r >= 0 && index <= 1) c = &rgb;
  else if (index >= 0 && index <= 255 && g_host.defined[static_cast<std::size_t>(index)])
    c = &g_host.table[static_cast<std::size_t>(index)];
  if (!c) {
    v[0] = static_cast<std::int16_t>(index);
  } else {
    v[0] = -1;
    v[1] = static_cast<std::int16_t>(std::clamp((1 - c->r) * 32000, 0.0, 32000.0));
    v[2] = static_cast<std::int16_t>(std::clamp((1 - c->g) * 32000, 0.0, 32000.0));
    v[3] = static_cast<std::int16_t>(std::clamp((1 - c->b) * 32000, 0.0, 32000.0));
    // The share common to all three inks moves into black: red 0.75, green 0.5, blue 0.25 gives
    // 8000, 16000, 24000, and then 0, 8000, 16000 with black 8000.
    const std::int16_t k = std::min({v[1], v[2], v[3]});
    if (v[4] + k <= 32000) {
      v[1] = static_cast<std::int16_t>(v[1] - k);
      v[2] = static_cast<std::int16_t>(v[2] - k);
      v[3] = static_cast<std::int16_t>(v[3] - k);
      v[4] = static_cast<std::int16_t>(v[4] + k);
    }
  }
}

// Returns 0, or a number telling which stage failed; the extent stays zero on failure. Errors of
// severity below 4 while opening or running the metafile do not fail the draw.
int cgmimp_draw(const char* path, double scale, double xoff, double yoff, double& x1, double& y1, double& x2,
                double& y2, bool measure_only) {
  HostState& h = g_host;
  h.measure_only = measure_only;
  h.defined.fill(false);
  h.caller_scale = h.scale = static_cast<float>(scale);
  h.caller_x = h.xoff = static_cast<float>(xoff);
  h.caller_y = h.yoff = static_cast<float>(yoff);
  // A metafile whose pictures never reach the set-up measures nothing.
  h.scaling_mode = 0;
  h.metric = 0;
  x1 = y1 = x2 = y2 = 0;

  int argc = 1, status = 0;
  CgmCell cells[8];
  cells[0] = CgmCell::of_addr(stderr);
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, status);
  if (!ctx) return 1;
  if (status) {
    argc = 0;
    cgx_control(ctx, 6, argc, cells, status);
    return 1;
  }
  h.ctx = ctx;
  (void)cgx_version(status);
  if (status) {
    finish(ctx, nullptr, nullptr, false);
    return 2;
  }
  DeviceRecord* dev = cgmimp_device_create(status);
  if (!dev) {
    finish(ctx, nullptr, nullptr, false);
    return 3;
  }
  cgmimp_device_init(dev, status);
  if (status) {
    finish(ctx, nullptr, dev, false);
    return 4;
  }
  // Slots not assigned below stay empty, and cgx_call takes an empty slot as success.
  h.callbacks = CgmHostCallbacks{};
  h.callbacks.slot[0] = &slot_device_init;
  h.callbacks.slot[1] = &slot_device_close;
  h.callbacks.slot[2] = &slot_device_create;
  h.callbacks.slot[3] = &slot_device_destroy;
  h.callbacks.slot[8] = &slot_device_options;
  h.callbacks.slot[14] = &slot_colour;
  h.callbacks.slot[19] = &slot_update;
  h.callbacks.slot[23] = &slot_polygon;
  h.callbacks.slot[25] = &slot_polyline;
  h.callbacks.slot[40] = &slot_viewport;
  h.callbacks.slot[44] = &slot_colour_capability;
  h.callbacks.slot[72] = &slot_extent;

  cgmimp_device_name(dev, "Default", status);
  if (status) {
    finish(ctx, nullptr, dev, false);
    return 6;
  }
  argc = 5;
  cells[0] = CgmCell::of_text(cgx_version(status));
  // The table lies in g_host rather than on the stack, so the address stays valid after this call
  // returns.
  cells[1] = CgmCell::of_addr(&h.callbacks);
  cells[2] = CgmCell::of_addr(dev);
  cells[3] = CgmCell::of_int(1);
  cells[4] = CgmCell::of_int(1);
  cgx_control(ctx, 2, argc, cells, status);
  if (status && severity(ctx, status) > 0) {
    finish(ctx, nullptr, dev, false);
    return 7;
  }
  int encoding = 1;
  std::FILE* stream = nullptr;
  status = cgx_open_detect(*ctx, path, encoding, stream);
  if (status || !stream) {
    // finish is given no stream on this path, so a stream opened in spite of an error is closed
    // here.
    if (stream) std::fclose(stream);
    finish(ctx, nullptr, dev, false);
    return 8;
  }
  argc = 3;
  cells[0] = CgmCell::of_addr(stream);
  cells[1] = CgmCell::of_int(encoding);
  cells[2] = CgmCell::of_int(80);
  cgx_control(ctx, 1, argc, cells, status);
  if (status && severity(ctx, status) >= 4) {
    finish(ctx, stream, dev, true);
    return 9;
  }
  argc = 2;
  cells[0] = CgmCell::of_int(1);
  cells[1] = CgmCell::of_int(0);
  cgx_control(ctx, 3, argc, cells, status);
  // Running into the end of the metafile while seeking a picture counts as a normal end.
  if (status == -22) status = 0;
  if (status && severity(ctx, status) >= 4) {
    finish(ctx, stream, dev, true);
    return 10;
  }
  argc = 0;
  cgx_control(ctx, 4, argc, cells, status);
  if (status) {
    finish(ctx, stream, dev, false);
    return 11;
  }
  // Request 4 has just been made, so finish must not repeat it.
  finish(ctx, stream, dev, false);
  if (h.scaling_mode != 0) {
    // The same conversion as in slot_extent, without the caller's scale and offset. With several
    // pictures, the values are those of the last one set up.
    x1 = h.vdc[0] * h.metric / 25.4 + 0.00001;
    y1 = h.vdc[1] * h.metric / 25.4 + 0.00001;
    x2 = h.vdc[2] * h.metric / 25.4 + 0.00001;
    y2 = h.vdc[3] * h.metric / 25.4 + 0.00001;
  }
  return 0;
}

}  // namespace vp::cgm
