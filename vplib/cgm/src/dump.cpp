// A recording host: every host slot the interpreter calls prints one line,
// and every status it reports prints its text. Used by the developer tool
// and the fuzz target.
#include <cinttypes>
#include <cstring>

#include "vplib/cgm.hpp"
#include "vplib/cgm_dump.hpp"

namespace vp::cgm {

namespace {

struct Recorder {
  std::FILE* out;
  CgmContext* ctx = nullptr;
  int worst = 0;  // highest severity reported
};

void print_cell(std::FILE* out, const CgmCell& c) {
  switch (c.kind) {
    case CgmCell::Int: std::fprintf(out, " %" PRId64, c.i); break;
    case CgmCell::Real: std::fprintf(out, " %.6g", c.r); break;
    case CgmCell::Text: std::fprintf(out, " \"%s\"", c.p ? static_cast<const char*>(c.p) : ""); break;
    case CgmCell::Addr: std::fprintf(out, " @"); break;
  }
}

template <int N>
void record(void* data, std::span<CgmCell> args, int& status) {
  auto* r = static_cast<Recorder*>(data);
  status = 0;
  std::fprintf(r->out, "slot %d", N);
  for (const CgmCell& c : args) print_cell(r->out, c);
  if constexpr (N == 15) {
    // line type, repeat length, count, values
    const auto* v = static_cast<const std::int32_t*>(args[3].p);
    for (std::int64_t k = 0; k < args[2].i; ++k) std::fprintf(r->out, " %d", v[k]);
  } else if constexpr (N == 23 || N == 24 || N == 25 || N == 26 || N == 34 || N == 38) {
    // The points of a drawing call, in device coordinates.
    const std::size_t count = N == 23 || N == 24 ? 2 : (N == 38 ? 2 : 1);
    const std::size_t at = N == 38 ? 3 : count + 1;
    const auto* xy = static_cast<const double*>(args[at].p);
    const std::int64_t n = args[count].i;
    std::fprintf(r->out, " :");
    for (std::int64_t k = 0; xy && k < n; ++k) std::fprintf(r->out, " %.6g,%.6g", xy[2 * k], xy[2 * k + 1]);
  } else if constexpr (N == 59) {
    const auto* v = static_cast<const double*>(args[3].p);
    const std::int64_t n = args[1].i * args[2].i * (args[4].i == 1 ? 3 : 1);
    for (std::int64_t k = 0; k < n; ++k) std::fprintf(r->out, " %.6g", v[k]);
  }
  std::fputc('\n', r->out);
}

void report(void* data, std::span<CgmCell> args, int& status) {
  auto* r = static_cast<Recorder*>(data);
  status = 0;
  std::fprintf(r->out, "slot 78");
  for (const CgmCell& c : args) print_cell(r->out, c);
  std::fputc('\n', r->out);
  const int code = static_cast<int>(args[0].i);
  std::fprintf(r->out, "status %d: %s", code, cgmtrn(*r->ctx, code));
  if (!*cgmtrn(*r->ctx, code) || cgmtrn(*r->ctx, code)[std::strlen(cgmtrn(*r->ctx, code)) - 1] != '\n')
    std::fputc('\n', r->out);
  const int sev = cgx_severity(*r->ctx, code);
  if (sev > r->worst) r->worst = sev;
}

template <int... N>
void fill(CgmHostCallbacks& host, std::integer_sequence<int, N...>) {
  ((host.slot[N] = &record<N>), ...);
}

}  // namespace

int cgm_dump(std::FILE* stream, std::FILE* out, int trace_level) {
  Recorder rec{out};
  CgmHostCallbacks host;
  // No text slots (27, 35, 37, 41): text is drawn by the interpreter's
  // stroke fonts and shows as the polylines of its glyphs.
  fill(host, std::integer_sequence<int, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31,
                                   32, 33, 34, 36, 38, 40, 53, 54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66, 67, 68,
                                   69, 70, 72, 73, 74, 75, 76, 77>{});
  host.slot[78] = &report;

  int status = 0;
  int argc = 2;
  CgmCell cells[8];
  cells[0] = CgmCell::of_addr(out);
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, status);
  if (!ctx) {
    std::fprintf(out, "status %d: %s", status, "Interpreter limit exceeded: Out of dynamic memory.\n");
    return 1;
  }
  rec.ctx = ctx;
  ctx->trace_stream = out;
  ctx->trace_level = trace_level;

  int encoding = 1;
  std::FILE* file = stream;
  status = cgx_detect_stream(*ctx, file, encoding);
  int exit_code = 0;
  if (status != 0) {
    std::fprintf(out, "status %d: %s", status, cgmtrn(*ctx, status));
    exit_code = cgx_severity(*ctx, status) >= 3 ? 1 : 0;
  }
  if (status == 0) {
    argc = 5;
    cells[0] = CgmCell::of_text("4.18");
    cells[1] = CgmCell::of_addr(&host);
    cells[2] = CgmCell::of_addr(&rec);
    cells[3] = CgmCell::of_int(1);
    cells[4] = CgmCell::of_int(1);
    cgx_control(ctx, 2, argc, cells, status);
    if (status == 0) {
      argc = 3;
      cells[0] = CgmCell::of_addr(file);
      cells[1] = CgmCell::of_int(encoding);
      cells[2] = CgmCell::of_int(80);
      cgx_control(ctx, 1, argc, cells, status);
      if (status == 0 || cgx_severity(*ctx, status) < 2) {
        argc = 2;
        cells[0] = CgmCell::of_int(1);
        cells[1] = CgmCell::of_int(0);
        cgx_control(ctx, 3, argc, cells, status);
      }
    }
    if (status && cgx_severity(*ctx, status) >= 3) exit_code = 1;
    if (rec.worst >= 3) exit_code = 1;
    argc = 0;
    cgx_control(ctx, 4, argc, cells, status);
  }
  argc = 0;
  cgx_control(ctx, 6, argc, cells, status);
  return exit_code;
}

}  // namespace vp::cgm
