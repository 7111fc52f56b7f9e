// vokdev tin breakline, edges, triangles --xy, modify and nodtri: breaklines
// forced into a TIN, its breakline sides and triangle corners listed, the
// polygons of a break record file applied, and the node-triangle index.
#include "cmd_tin_breaklines.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "general/tin_break_files.hpp"
#include "general/tin_modify.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_breakline.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace tin_breaklines {
namespace {

using namespace vok;

int usage() {
  std::fprintf(stderr,
               "usage: vokdev tin breakline TIN LINES.gen [--swap] [--type T]\n"
               "       vokdev tin edges TIN\n"
               "       vokdev tin triangles TIN --xy\n"
               "       vokdev tin modify TIN BREAKS [--hull GEN]\n"
               "       vokdev tin nodtri TIN NODE\n");
  return 2;
}

// Accepts s only if the whole of it is a decimal number: "12x" fails because the parse stops at
// the x, and "" because nothing was parsed. The range test comes before the cast since a long may
// be wider than an int; it is symmetric, so -2147483648 is refused as well. v keeps its old value
// on failure.
bool integer(const char* s, int& v) {
  char* end = nullptr;
  errno = 0;
  const long l = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || errno == ERANGE || l < -2147483647L || l > 2147483647L) return false;
  v = static_cast<int>(l);
  return true;
}

// Every line of a generate file of lines, as (x, y, z) vertices.
struct Line {
  std::vector<TinPoint> points;
};

// Appends the file's lines to the vector, each BFREAD result becoming one Line. If reading breaks
// off, the lines already appended stay there, so callers must look at the result before using
// them.
bool read_lines(const char* path, std::vector<Line>& lines) {
  BFINIT();
  std::string sftype = "HARDLINE";
  sftype.resize(128, ' ');
  int ch = 0, st = 0;
  BFOPEN(ch, vm::CFStr(std::string_view(path)), 1, vm::FStr(sftype, 128), vm::CFStr(""), st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev tin: cannot read %s\n", path);
    return false;
  }
  // Sized for the largest piece BFREAD delivers, two coordinates and one z per point, and reused
  // for each read; the points are copied out before the next call overwrites them.
  std::vector<double> xy(2 * static_cast<std::size_t>(kBreakPiece) + 4);
  std::vector<float> z(static_cast<std::size_t>(kBreakPiece) + 2);
  int id = 0, npts = 0;
  for (;;) {
    BFREAD(ch, id, xy, z, npts, st);
    if (st != 0) break;
    Line l;
    for (int i = 0; i < npts; ++i) {
      const auto k = static_cast<std::size_t>(i);
      l.points.push_back(TinPoint{xy[2 * k], xy[2 * k + 1], z[k]});
    }
    lines.push_back(std::move(l));
  }
  BFCLOS(ch);
  // Only -1 means that the end was reached; another status means the content could not be read as
  // lines.
  if (st != -1) {
    std::fprintf(stderr, "vokdev tin: %s is not a generate file of lines (%d)\n", path, st);
    return false;
  }
  return true;
}

// Opens a TIN for update as the current TIN of the handle layer.
bool open_current(const char* name, int& handle) {
  int st = 0;
  OpenTinUpdate(vm::CFStr(std::string_view(name)), handle, 1, st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev tin: cannot open %s\n", name);
    return false;
  }
  return true;
}

// Saves and then closes whatever the outcome, so the handle must not be used after this call. Only
// a negative status counts as a failed save; a positive one passes.
bool save_current(int handle, const char* name) {
  int st = 0;
  SaveTin(handle, vm::CFStr(std::string_view(name)), st);
  CloseTin(handle);
  if (st < 0) {
    std::fprintf(stderr, "vokdev tin: saving %s failed (%d)\n", name, st);
    return false;
  }
  return true;
}

// Prints the message itself and returns null on failure, so callers just leave with 1. A TIN it
// returns is the caller's to close with TIN_CloseTin.
TIN_Object* open_tin(const char* name) {
  TIN_Object* tin = TIN_OpenTin(name, nullptr, 0);
  if (tin == nullptr) std::fprintf(stderr, "vokdev tin: cannot open %s\n", name);
  return tin;
}

}  // namespace

int breakline(int argc, char** argv) {
  if (argc < 4) return usage();
  bool swap = false;
  int type = 1;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--swap") == 0) {
      swap = true;
    } else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
      if (!integer(argv[++i], type)) return usage();
    } else {
      return usage();
    }
  }
  std::vector<Line> lines;
  // The lines are read before the TIN is opened for update, so an unreadable file leaves the TIN
  // untouched.
  if (!read_lines(argv[3], lines)) return 1;
  int handle = 0;
  if (!open_current(argv[2], handle)) return 1;
  if (swap) SetTinSwapOption();
  // Item 3 is the node count; taking it before the first insertion lets the final message report
  // the difference.
  const int nodesBefore = TinItemInt(3);
  int segments = 0;
  const int hard = 0;
  for (const Line& l : lines) {
    // Consecutive points form the segments: four points give three, while a line of one point or
    // none gives none. Writing i + 1 < size() avoids the unsigned wraparound that size() - 1 would
    // have on an empty line.
    for (std::size_t i = 0; i + 1 < l.points.size(); ++i) {
      const TinPoint& a = l.points[i];
      const TinPoint& b = l.points[i + 1];
      int n1 = 0, n2 = 0;
      AddTinBreakline(a.x, a.y, a.z, b.x, b.y, b.z, type, hard, n1, n2);
      ++segments;
    }
  }
  std::printf("lines %zu segments %d nodes added %d\n", lines.size(), segments, TinItemInt(3) - nodesBefore);
  return save_current(handle, argv[2]) ? 0 : 1;
}

// Collects the sides whose edge code is negative, one text line each, and prints them sorted.
// Codes of zero or more are skipped as sides without a breakline.
int edges(int argc, char** argv) {
  if (argc != 3) return usage();
  TIN_Object* tin = open_tin(argv[2]);
  if (tin == nullptr) return 1;
  std::vector<std::string> out;
  char buf[160];
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t n[3], e[3];
    TIN_GetTriangle(tin, t, n);
    TIN_GetEdges(tin, t, e);
    for (int k = 1; k <= 3; ++k) {
      const std::int32_t c = e[k - 1];
      if (c >= 0) continue;
      const TinSide across = TIN_DecodeCode(c);
      // Each side once: from the lower-numbered triangle of the two.
      if (across.triangle != 0 && across.triangle < t) continue;
      // Apart from the two named border codes, which are soft, the value decides: -5 is above
      // -0x3FFFFFFE (-1073741822) and so soft, while -1073741900 is below it and so hard.
      const bool soft = c == kSoftBorder || c == kSoftBorderMark || (c >= -0x3FFFFFFE);
      double a[2], b[2];
      TIN_GetNodeXY(tin, n[k - 1], a);
      TIN_GetNodeXY(tin, n[TIN_PrevSide(k) - 1], b);
      // Puts the end with the smaller x first, or the smaller y when x is equal, so the printed
      // text does not depend on the triangle's direction: a side from (5,1) to (2,9) prints as 2 9
      // 5 1.
      if (b[0] < a[0] || (b[0] == a[0] && b[1] < a[1])) std::swap(a, b);
      std::snprintf(buf, sizeof buf, "%s %.17g %.17g %.17g %.17g", soft ? "soft" : "hard", a[0], a[1], b[0], b[1]);
      out.emplace_back(buf);
    }
  }
  TIN_CloseTin(tin);
  // Sorted as text, not by number: hard sides come before soft ones, and a coordinate 10 before 9.
  // The output thus does not follow the triangle numbering.
  std::sort(out.begin(), out.end());
  for (const auto& s : out) std::printf("%s\n", s.c_str());
  return 0;
}

// Lists the unmasked triangles in a form that two TINs can be compared by: corners sorted within a
// triangle, then the triangles sorted, so neither node numbers nor triangle numbers show.
int triangles_xy(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[3], "--xy") != 0) return usage();
  TIN_Object* tin = open_tin(argv[2]);
  if (tin == nullptr) return 1;
  std::vector<std::array<std::array<double, 2>, 3>> tris;
  tris.reserve(static_cast<std::size_t>(tin->triangleCount));
  for (int t = 1; t <= tin->triangleCount; ++t) {
    if (!TIN_Unmasked(tin, t)) continue;
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    std::array<std::array<double, 2>, 3> c;
    for (int k = 0; k < 3; ++k) TIN_GetNodeXY(tin, n[k], c[static_cast<std::size_t>(k)].data());
    // Orders the corners by x, then y. This drops the triangle's starting corner and its turning
    // direction.
    std::sort(c.begin(), c.end());
    tris.push_back(c);
  }
  TIN_CloseTin(tin);
  std::sort(tris.begin(), tris.end());
  for (const auto& c : tris) {
    std::printf("%.17g %.17g %.17g %.17g %.17g %.17g\n", c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1]);
  }
  return 0;
}

int modify(int argc, char** argv) {
  if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--hull") == 0)) return usage();
  std::vector<double> hull;
  if (argc == 6) {
    std::vector<Line> lines;
    if (!read_lines(argv[5], lines)) return 1;
    if (lines.empty()) {
      std::fprintf(stderr, "vokdev tin: %s holds no polygon\n", argv[5]);
      return 1;
    }
    // Only the first line of the file serves as the hull, and its z values are dropped.
    for (const TinPoint& p : lines.front().points) {
      hull.push_back(p.x);
      hull.push_back(p.y);
    }
  }
  INIWRK();
  int handle = 0;
  if (!open_current(argv[2], handle)) return 1;
  TINNDV();
  const int option = 1, unused = 0;
  const int hullFlag = hull.empty() ? 0 : 1;
  // Flag and count are taken before the resize below: a hull of 5 points has 10 values and count
  // 5, and then grows to 14 values. Taken afterwards, the count would include the padding, and the
  // flag would be 1 even without a hull.
  const int hullCount = static_cast<int>(hull.size() / 2);
  hull.resize(hull.size() + 4, 0.0);  // room for closing the ring
  MODTIN(unused, unused, option, vm::CFStr(std::string_view(argv[3])), hullFlag, hull.data(), hullCount);
  // These items are read from the current TIN, so they must be printed before save_current closes
  // it.
  std::printf("data triangles %d data nodes %d\n", TinItemInt(13), TinItemInt(14));
  const bool ok = save_current(handle, argv[2]);
  ENDWRK();
  return ok ? 0 : 1;
}

int nodtri(int argc, char** argv) {
  int node = 0;
  if (argc != 4 || !integer(argv[3], node)) return usage();
  INIWRK();
  int handle = 0, st = 0;
  OpenTin(vm::CFStr(std::string_view(argv[2])), handle, 1, st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev tin: cannot open %s\n", argv[2]);
    return 1;
  }
  // The range can only be checked now, since the node count comes from the opened TIN; node
  // numbers start at 1.
  if (node < 1 || node > TinItemInt(3)) {
    std::fprintf(stderr, "vokdev tin: node %d is not in 1..%d\n", node, TinItemInt(3));
    CloseTin(handle);
    return 1;
  }
  std::string name = std::string(argv[2]) + "/nodtri";  // the index file goes inside the TIN
  name.resize(128, ' ');
  const int unused = 0;
  // Builds the index that IDXNOD reads below, so it has to succeed before any node is looked up.
  NODTRI(vm::CFStr(name), unused, st);
  if (st != 0) {
    CloseTin(handle);
    return 1;
  }
  std::vector<int> list;
  int count = 0;
  IDXNOD(node, list, count);
  std::printf("node %d triangles %d\n", node, count);
  for (int i = 0; i < count; ++i) std::printf("%d\n", list[static_cast<std::size_t>(i)]);
  IDXEND();
  CloseTin(handle);
  ENDWRK();
  return 0;
}

}  // namespace tin_breaklines
