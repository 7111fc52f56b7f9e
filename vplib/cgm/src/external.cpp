// Escape (class 6), external (class 7) and segment (class 8) elements, and
// the pause at the end of a picture.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Reads a string of at most keep characters into text; a longer or
// continued one has its rest skipped and cut is set. Returns 1 when a
// string was present, 0 when none, or a status.
int read_kept(CgmContext& ctx, std::size_t keep, std::string& text, bool& cut) {
  text.clear();
  cut = false;
  std::int32_t cells[1024];
  for (bool first = true;; first = false) {
    int length = 0, st = 0;
    read_string(ctx, 1024, length, cells, st);
    if (st < 0) return st;
    if (st == 0) return first ? 0 : 1;
    for (int k = 0; k < length; ++k) {
      if (text.size() < keep) text.push_back(static_cast<char>(cells[k]));
      else cut = true;
    }
    if (st == 1) return 1;
    cut = cut || text.size() >= keep;
  }
}

int read_int(CgmContext& ctx, int type, int& out) {
  float v = 0;
  const int got = read_parameters(ctx, type, 1, &v);
  if (got == 1) out = cgx_int(v);
  return got;
}

int escape(CgmContext& ctx) {
  if (ctx.cdopid == 3) {
    float v[2];
    const int got = read_parameters(ctx, kInteger, 2, v);
    if (got < 0) return got;
    if (got < 2) return -35;
    ctx.domain_ring[0] = cgx_int(v[0]);
    ctx.domain_ring[1] = cgx_int(v[1]);
    return 0;
  }
  int id = 0;
  int got = read_int(ctx, kInteger, id);
  if (got < 0) return got;
  if (got < 1) return -35;
  bool cut = false;
  got = read_kept(ctx, 2000, ctx.escape_text, cut);
  if (got < 0) return got;
  if (got == 0) return -12;
  if (cut) return -21;
  if (cgx_has(ctx, 10)) {
    CgmCell a[4] = {CgmCell::of_int(id), CgmCell::of_int(static_cast<std::int64_t>(ctx.escape_text.size())),
                    CgmCell::of_text(ctx.escape_text.c_str()), CgmCell::of_int(1)};
    const int st = cgx_call(ctx, 10, a);
    if (st) return st;
    if (a[3].i == 0) return 0;
  }
  if (id == -301) {
    ctx.drawing_enabled = false;
  } else if (id == -302) {
    double w[4];
    const char* p = ctx.escape_text.c_str();
    int n = 0;
    while (n < 4) {
      while (*p == ' ' || *p == ',') ++p;
      float f = 0;
      int used = 0;
      if (std::sscanf(p, "%f%n", &f, &used) != 1) break;
      w[n++] = f;
      p += used;
    }
    if (n == 4) {
      std::memcpy(ctx.escape_window, w, sizeof w);
      ctx.escape_window_set = true;
    }
  }
  return 0;
}

}  // namespace

int cgx_escape(CgmContext& ctx) { return escape(ctx); }

int cgx_external(CgmContext& ctx) {
  if (ctx.cdopid == 1) {
    int action = 0;
    int got = read_int(ctx, kEnum, action);
    if (got < 0) return got;
    if (got < 1) return -35;
    bool cut = false;
    got = read_kept(ctx, 1999, ctx.escape_text, cut);
    if (got < 0) return got;
    if (got == 0) return -12;
    if (cgx_has(ctx, 53)) {
      CgmCell a[2] = {CgmCell::of_int(static_cast<unsigned char>(action)), CgmCell::of_text(ctx.escape_text.c_str())};
      return cgx_call(ctx, 53, a);
    }
    std::fprintf(stderr, "%s%s\n%s", "CGM Message: ", ctx.escape_text.c_str(),
                 action ? "Action Required. Hit Return to Continue." : "");
    if (action && !ctx.workstations.empty() && ctx.workstations[0]->kind == 1) {
      char line[81];
      if (!std::fgets(line, sizeof line, stdin)) line[0] = '\0';
    }
    return 0;
  }
  if (ctx.cdopid == 2) {
    int id = 0;
    int got = read_int(ctx, kInteger, id);
    if (got < 0) return got;
    if (got < 1) return -35;
    bool cut = false;
    got = read_kept(ctx, 1999, ctx.escape_text, cut);
    if (got < 0) return got;
    if (got == 0) return -12;
    CgmCell a[3] = {CgmCell::of_int(id), CgmCell::of_int(static_cast<std::int64_t>(ctx.escape_text.size())),
                    CgmCell::of_text(ctx.escape_text.c_str())};
    return cgx_call(ctx, 67, a);
  }
  return -2;
}

int cgx_segment(CgmContext& ctx) {
  switch (ctx.cdopid) {
    case 1:
    case 4: {
      int id = 0;
      int got = read_int(ctx, kName, id);
      if (got < 0) return got;
      if (got < 1) return -35;
      float t[6];
      got = read_parameters(ctx, kReal, 4, t);
      if (got < 0) return got;
      if (got < 4) return -35;
      got = read_parameters(ctx, kVdc, 2, t + 4);
      if (got < 0) return got;
      if (got < 2) return -35;
      CgmCell a[8] = {CgmCell::of_int(id),    CgmCell::of_real(t[0]), CgmCell::of_real(t[1]), CgmCell::of_real(t[2]),
                      CgmCell::of_real(t[3]), CgmCell::of_real(t[4]), CgmCell::of_real(t[5]), CgmCell::of_int(0)};
      if (ctx.cdopid == 4) return cgx_call(ctx, 77, std::span<CgmCell>(a, 7));
      int flag = 0;
      got = read_int(ctx, kEnum, flag);
      if (got < 0) return got;
      if (got < 1) return -35;
      a[7] = CgmCell::of_int(flag);
      return cgx_call(ctx, 75, a);
    }
    case 2: {
      std::int32_t values[100];
      int count = 0;
      while (count < 100) {
        float v = 0;
        const int got = read_parameters(ctx, kEnum, 1, &v);
        if (got < 0) return got;
        if (got < 1) break;
        values[count++] = cgx_int(v);
      }
      if (count < 2) return -35;
      CgmCell a[3] = {CgmCell::of_addr(values), CgmCell::of_int(count - 1), CgmCell::of_int(values[count - 1])};
      return cgx_call(ctx, 76, a);
    }
    case 3:
    case 5:
    case 6:
    case 7: return 0;
    default: return -2;
  }
}

void cgx_end_pause(CgmContext& ctx, int& status) {
  status = 0;
  if (cgx_has(ctx, 54)) {
    CgmCell a[2] = {CgmCell::of_int(1), CgmCell::of_int(ctx.pause_seconds)};
    status = cgx_call(ctx, 54, a);
    return;
  }
  if (ctx.workstations.empty() || ctx.workstations[0]->kind != 1) return;
  if (ctx.pause_seconds < 0) {
    std::printf("Hit Return for next picture\n");
    char line[81];
    if (!std::fgets(line, sizeof line, stdin)) line[0] = '\0';
  } else if (!ctx.picture_empty) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000LL * ctx.pause_seconds));
  }
}

}  // namespace vp::cgm
