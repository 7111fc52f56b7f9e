// The control entry of the interpreter: create, open, set output, draw and
// list pictures, close and destroy.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "vmbase/dirservices.hpp"
#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

constexpr const char* kVersion = "4.18";

void reset_masks(CgmContext& ctx) {
  ctx.word_bits = 32;
  for (int k = 0; k <= 32; ++k) ctx.low_mask[static_cast<std::size_t>(k)] = k >= 32 ? 0xffffffffu : ((1u << k) - 1);
}

CgmContext* create(CgmCell* cells, int argc, int& status) {
  void* mem = cgx_alloc(sizeof(CgmContext));
  if (!mem) {
    status = -28;
    return nullptr;
  }
  auto* ctx = new (mem) CgmContext();
  try {
    ctx->colour_table.assign(256, ColourEntry{});
    ctx->colour_changed.assign(256, 0);
    ctx->defaults.colours.assign(256, ColourEntry{});
    ctx->device_colours.assign(256, Rgb{0, 0, 0});
    ctx->operand_buffer.assign(280000, 0);
    ctx->point_buffer.assign(280000, 0.0);
  } catch (const std::bad_alloc&) {
    status = -28;
    return ctx;
  }
  // The pools of the ordered lists of the polygon fill.
  if (list_pools_create() != 0) {
    status = -28;
    return ctx;
  }
  ctx->list_pools = true;
  ctx->error_stream = argc > 0 ? static_cast<std::FILE*>(const_cast<void*>(cells[0].p)) : nullptr;
  ctx->pause_seconds = -1;
  ctx->trace_stream = stdout;
  {
    char dir[160] = {0};
    if (vm::anameC("cgm", dir, -6) == 0) ctx->font_directory = dir;
  }
  ctx->trace_level = 0;
  ctx->send_colour_table = true;
  reset_masks(*ctx);
  return ctx;
}

void destroy(CgmContext* ctx) {
  if (!ctx) return;
  if (ctx->list_pools) list_pools_destroy();
  for (WorkstationDescription* w : ctx->workstations) {
    w->~WorkstationDescription();
    cgx_free(w);
  }
  ctx->~CgmContext();
  cgx_free(ctx);
}

}  // namespace

int cgx_describe_workstations(CgmContext& ctx) {
  ctx.primary_workstation = nullptr;
  for (WorkstationDescription* w : ctx.workstations) {
    const std::int32_t type = w->type;
    *w = WorkstationDescription{};
    w->type = type;
    CgmCell args[2] = {CgmCell::of_int(w->type), CgmCell::of_addr(w)};
    if (const int st = cgx_call(ctx, 43, args)) return st;
    if (!ctx.primary_workstation && (w->kind == 0 || w->kind == 1)) ctx.primary_workstation = w;
  }
  return 0;
}

namespace {

int set_output(CgmContext& ctx, std::span<CgmCell> cells, int argc) {
  if (argc < 4) return -38;
  ctx.interface_version = cells[0].p ? static_cast<const char*>(cells[0].p) : "";
  if (cells[1].p) ctx.host = *static_cast<const CgmHostCallbacks*>(cells[1].p);
  ctx.host_data = const_cast<void*>(cells[2].p);
  std::int64_t n = cells[3].i;
  if (n > 6) n = 6;
  if (n > argc - 4) n = argc - 4;
  for (WorkstationDescription* w : ctx.workstations) {
    w->~WorkstationDescription();
    cgx_free(w);
  }
  ctx.workstations.clear();
  ctx.primary_workstation = nullptr;
  for (std::int64_t k = 0; k < n; ++k) {
    void* mem = cgx_alloc(sizeof(WorkstationDescription));
    if (!mem) return -28;
    auto* w = new (mem) WorkstationDescription();
    w->type = static_cast<std::int32_t>(cells[static_cast<std::size_t>(4 + k)].i);
    ctx.workstations.push_back(w);
  }
  if (const int st = cgx_describe_workstations(ctx)) return st;
  ctx.workstation_count = static_cast<int>(ctx.workstations.size());
  if (ctx.workstation_count < 1) return -26;
  const WorkstationDescription& last = *ctx.workstations.back();
  ctx.colour_cap = ColourCapability{};
  CgmCell c[2] = {CgmCell::of_int(last.type), CgmCell::of_addr(&ctx.colour_cap)};
  int st = cgx_call(ctx, 44, c);
  if (st) return st;
  if (ctx.colour_cap.host_colour_map && cgx_has(ctx, 50)) {
    ctx.host_colour_map = true;
    ctx.colour_matching = 1;
    ctx.tolerance = 0.000001;
    ctx.colour_loading = 2;
    ctx.device_colours.clear();
    ctx.device_colours.shrink_to_fit();
    CgmCell m[1] = {CgmCell::of_addr(&ctx.device_colours)};
    st = cgx_call(ctx, 50, m);
    if (st) return st;
    ctx.host_colour_map_size = ctx.colour_cap.device_colours;
    ctx.usable_colours = ctx.colour_cap.device_colours;
  }
  const double width = last.width;
  ctx.line_cap = WidthCapability{0, width / 1000.0, width, last.pixels_x ? width / last.pixels_x : width};
  ctx.edge_cap = WidthCapability{0, ctx.line_cap.nominal, ctx.line_cap.maximum, ctx.line_cap.minimum};
  const double nominal = 0.01 * width;
  ctx.marker_cap = WidthCapability{0, nominal, 100 * nominal, 0.1 * nominal};
  ctx.fill_cap = FillCapability{};
  if (cgx_has(ctx, 23)) {
    for (int& s : ctx.fill_cap.styles) s = 1;
    ctx.fill_cap.hatches = 16;
    ctx.fill_cap.patterns = 256;
  }
  ctx.text_cap = TextCapability{};
  void* recs[5] = {&ctx.line_cap, &ctx.edge_cap, &ctx.marker_cap, &ctx.fill_cap, &ctx.text_cap};
  for (int k = 0; k < 5; ++k) {
    CgmCell a[2] = {CgmCell::of_int(last.type), CgmCell::of_addr(recs[k])};
    st = cgx_call(ctx, 45 + k, a);
    if (st) return st;
  }
  return 0;
}

int open(CgmContext& ctx, std::span<CgmCell> cells, int argc) {
  if (argc < 3) return -38;
  ctx.file = static_cast<std::FILE*>(const_cast<void*>(cells[0].p));
  ctx.record_length = static_cast<int>(cells[2].i);
  if (cells[1].i >= 1 && cells[1].i <= 3) ctx.encoding = static_cast<int>(cells[1].i);
  ctx.max_colour_index = 63;
  reset_masks(ctx);
  // The host attribute records start unset.
  ctx.line_rec = LineAttributes{};
  ctx.marker_rec = MarkerAttributes{};
  ctx.edge_rec = EdgeAttributes{};
  ctx.fill_rec = FillAttributes{};
  ctx.text_rec = TextAttributes{};
  ctx.stroke_text = 0;
  ctx.attr = Attributes{};
  cgx_set_picture_defaults(ctx);
  cgx_colour_setup(ctx);
  ctx.colour_table_changed = false;
  ctx.in_mdr = false;
  ctx.metafile_version = 0;
  ctx.metafile_state = 1;
  ctx.record_align = 16;
  ctx.element_offset = 0;
  ctx.element_count = 0;
  ctx.picture_count = 0;
  ctx.cbrecn = 0;
  ctx.buffer_origin = 0;
  ctx.bytes_in_buffer = 0;
  ctx.buffer_bits = 0;
  ctx.end_of_input = false;
  cgx_reset_decoder(ctx);
  if (ctx.encoding == 2) char_default_precisions(ctx);
  ctx.drawing_enabled = true;
  ctx.background_changed = false;
  for (std::size_t i = 0; i < ctx.colour_table.size(); ++i) {
    ctx.colour_changed[i] = 0;
    ctx.colour_table[i].rgb = Rgb{};
  }
  ctx.picture_empty = true;
  ctx.defaults.attr = Attributes{};
  cgx_restore_defaults(ctx);
  int status = 0;
  // Binary records hold whole 16-bit words, so that elements keep their
  // alignment from one record to the next.
  if (ctx.record_length < 2 || ctx.record_length > 720 || (ctx.encoding == 3 && ctx.record_length > 180) ||
      (ctx.encoding == 1 && ctx.record_length % 2))
    status = -6;
  else if (!ctx.file) status = -30;
  if (status == 0 && ctx.file) cgx_read_font_config(ctx, ctx.font_config_path.c_str(), status);
  if (status == 0 && ctx.file) cgx_rewind(ctx, status);
  if (status) {
    cgx_report(ctx, status);
    return status;
  }
  ctx.buffer_words = ctx.record_length * 8 / 32;
  cgxtrn(ctx, 1, status);
  return status;
}

int draw(CgmContext& ctx, std::span<CgmCell> cells, int argc) {
  ctx.run_all_pictures = false;
  const std::int64_t k = argc > 0 ? cells[0].i : 0;
  int picture = 0;
  for (std::int64_t r = 1; r <= k && r < argc;) {
    const std::int64_t req = cells[static_cast<std::size_t>(r)].i;
    if (req == 0 || ctx.run_all_pictures) {
      ctx.run_all_pictures = true;
      ++picture;
    } else {
      picture = static_cast<int>(req);
    }
    int status = 0;
    cgx_seek_picture(ctx, picture, status);
    if (status) {
      if (ctx.run_all_pictures && status == -22) {
        ctx.run_all_pictures = false;
        ++r;
        continue;
      }
      cgx_report(ctx, status);
      return status;
    }
    cgxtrn(ctx, 2, status);
    if (status && cgx_severity(ctx, status) > 1) return status;
    if (!ctx.run_all_pictures) ++r;
  }
  return 0;
}

int list(CgmContext& ctx, std::span<CgmCell> cells, int argc) {
  ctx.listing_mode = true;
  if (argc < 3) return -38;
  int status = 0;
  if (cells[0].i == 1) {
    cgx_rewind(ctx, status);
    if (status) return status;
    ctx.last_picture_seen = 0;
  }
  cells[2].i = 0;
  cells[1].i = 1;
  std::int64_t used = 0;
  while (argc - 3 - used > 1025) {
    const int n = ctx.last_picture_seen + 1;
    cgx_seek_picture(ctx, n, status);
    if (status == -22) {
      cells[1].i = 2;
      return 0;
    }
    if (status) return status;
    ctx.last_picture_seen = n;
    const std::size_t base = static_cast<std::size_t>(3 + used);
    cells[base].i = n;
    cells[base + 1].i = static_cast<std::int64_t>(ctx.picture_id.size());
    for (std::size_t c = 0; c < ctx.picture_id.size(); ++c)
      cells[base + 2 + c].i = static_cast<unsigned char>(ctx.picture_id[c]);
    used += 2 + static_cast<std::int64_t>(ctx.picture_id.size());
    ++cells[2].i;
  }
  return 0;
}

}  // namespace

const char* cgx_version(int& status) {
  status = 0;
  return kVersion;
}

CgmContext* cgx_control(CgmContext* ctx, int command, int& argc, std::span<CgmCell> cells, int& status) {
  status = 0;
  if (command == 0) {
    CgmContext* made = create(cells.data(), argc, status);
    if (cells.size() > 1) cells[1] = CgmCell::of_addr(made);
    return made;
  }
  if (!ctx) return nullptr;
  ctx->listing_mode = false;
  const int n = std::min<int>(argc, static_cast<int>(cells.size()));
  switch (command) {
    case 1: status = open(*ctx, cells, n); break;
    case 2:
      status = set_output(*ctx, cells, n);
      if (status) cgx_report(*ctx, status);
      break;
    case 3: status = draw(*ctx, cells, n); break;
    case 4: ctx->font_names.clear(); break;
    case 5:
      ctx->listing_mode = true;
      status = list(*ctx, cells, n);
      break;
    case 6: destroy(ctx); break;
    default: break;
  }
  return nullptr;
}

}  // namespace vp::cgm
