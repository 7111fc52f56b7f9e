// Drawing a coverage's features, and captured drawings:
//   vokdev draw cover COVERAGE [--class arcs|polys|nodes|labels|routes:SYS|anno:SUB] [--symbol N]
//                    [--colour RRGGBB] [--and COVERAGE CLASS RRGGBB]...
//                    [--capture] [--gri FILE] [--png OUT.png --size W H] [--display]
//       draws the coverage's features (arcs by default; routes:SYS the
//       routes of route system SYS in line mode; anno:SUB the annotation
//       of subclass SUB, "*" every one, "-" the default one) into a map of the
//       coverage's box on the kernel's test device (10 by 7.5 inches, 100
//       units an inch), printing each request the device receives as
//       "vokdev gk run" does, then "status S". Line symbol N (default 1) is a
//       plain line of dash pattern N - 1, marker symbol N character N of font
//       0. --capture records the drawing per feature (in device units: lines
//       as segments, markers as the filled 3 by 3 square they draw) and
//       prints "capture feature N" as each feature starts and, after the
//       drawing, per feature in record order "feature N box YMIN XMIN YMAX
//       XMAX"; --gri saves the capture in a graphic image file. --png draws
//       the requests into a W x H image, device unit for pixel, y up.
//       --colour gives the picture's pen (hex red, green, blue; default
//       black); each --and draws the CLASS of one more COVERAGE onto the same
//       map after the first, in its colour (not with --capture or
//       --display); the map's extent holds every coverage's box.
//       --display draws on the window display instead (its canvas 1000 by
//       750 pixels; no requests are printed): with --capture the window
//       system's own drawing commands are recorded. Shown on an X display
//       (no input script), the map stays until its window is closed.
//   vokdev draw gri FILE [--commands]
//       reads a graphic image file and prints per feature, cover entry by
//       cover entry in record order, "feature N box YMIN XMIN YMAX XMAX"
//       (with --commands also "commands S W1 W2 ... 0", the command area
//       down to its 0 word)
//   vokdev draw query FILE YMIN XMIN YMAX XMAX
//       the record numbers a window query of each cover entry's display list
//       finds, in order, one a line
// A file that does not read prints the messages and "status S" (exit 1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/entry.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/display_workstation.hpp"
#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/hidden.hpp"
#include "selsys/selected_sets.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/anndraw/coverage_annotation.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "text_box.hpp"
#include "vokdev.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/gri.hpp"
#include "vplib/displaylist/window_capture.hpp"
#include "vplib/featdraw/feature_drawing.hpp"
#include "vplib/featdraw/route_drawing.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/workstations.hpp"
#include "win32/gdi.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev draw cover COVERAGE [--class arcs|polys|nodes|labels|routes:SYS|anno:SUB] [--symbol N]\n"
               "                  [--colour RRGGBB] [--and COVERAGE CLASS RRGGBB]...\n"
               "                  [--capture] [--gri FILE] [--png OUT.png --size W H] [--display]\n"
               "       vokdev draw gri FILE [--commands]\n"
               "       vokdev draw query FILE YMIN XMIN YMAX XMAX\n");
  return 2;
}

void in_order(const vp::AVLNode* n, std::vector<const vp::FeatureEntry*>& out) {
  // The number index is balanced: its depth stays small.
  if (!n) return;
  in_order(n->left.get(), out);
  out.push_back(n->feature.get());
  in_order(n->right.get(), out);
}

bool read(const std::string& file) {
  int scale = 0, status = 0;
  vp::cap_gri_read(file, scale, status);
  if (status != 0) std::printf("status %d\n", status);
  return status == 0;
}

void print_feature(const vp::FeatureEntry& f, bool commands) {
  std::printf("feature %d box %d %d %d %d\n", f.recno, f.ymin, f.xmin, f.ymax, f.xmax);
  if (!commands) return;
  std::string line = "commands";
  // The area is known to be well formed: it ends at its 0 word.
  std::size_t end = 1;
  while (end < f.commands.size() && f.commands[end] != 0) {
    const int op = f.commands[end++];
    if ((op >= 1 && op <= 4) || op == 8 || op == 9) end += 1;
    else if (op == 6) end += 4;
    else if (op == 7 || op == 10) end += 1 + 2 * static_cast<std::size_t>(f.commands[end]);
  }
  for (std::size_t k = 0; k <= end && k < f.commands.size(); ++k) line += " " + std::to_string(f.commands[k]);
  std::printf("%s\n", line.c_str());
}

// ---- draw cover ----

constexpr int kDeviceWidth = 1000, kDeviceHeight = 750;  // pixels, 100 an inch

// Each device request: printed, drawn into the picture and, while a
// feature is captured, recorded as segments in device pixels.
struct CoverSink {
  bool capture = false;
  win32::HDC dc = nullptr;
  int height = 0;
  bool have = false;
  int x = 0, y = 0;
  win32::COLORREF colour = win32::RGB(0, 0, 0);
  // The device's requests come in its own units, 100 an inch: pixels. (The
  // world transform is not asked: software text draws under a transform of
  // its own.)
  static void pixel(double gx, double gy, int& px, int& py) {
    px = std::clamp(static_cast<int>(std::lround(gx)), 0, kDeviceWidth);
    py = std::clamp(static_cast<int>(std::lround(gy)), 0, kDeviceHeight);
  }
  void to(double gx, double gy, bool draw) {
    int nx = 0, ny = 0;
    pixel(gx, gy, nx, ny);
    if (draw && have) {
      if (capture && vp::capture_state().feature) vp::CaptureTwoPointCommand(vp::kOpSegment, x, y, nx, ny);
      if (dc != nullptr) {
        win32::MoveToEx(dc, x, height - 1 - y, nullptr);
        win32::LineTo(dc, nx, height - 1 - ny);
        win32::SetPixel(dc, nx, height - 1 - ny, colour);
      }
    }
    x = nx;
    y = ny;
    have = true;
  }
};

void cover_request(const std::string& line, void* data) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  auto* sink = static_cast<CoverSink*>(data);
  if (sink->have && line.rfind("DEV O 1 ", 0) == 0) {
    // The device's own characters (the markers): a dot of 3 by 3 pixels at
    // the pen, drawn and captured alike (a captured marker is that square
    // filled, so a point's feature holds its place).
    if (sink->dc != nullptr)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          win32::SetPixel(sink->dc, sink->x + dx, sink->height - 1 - sink->y + dy, sink->colour);
    if (sink->capture && vp::capture_state().feature) {
      const int x0 = std::max(sink->x - 1, 0), x1 = std::min(sink->x + 1, kDeviceWidth);
      const int y0 = std::max(sink->y - 1, 0), y1 = std::min(sink->y + 1, kDeviceHeight);
      const std::int32_t square[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
      vp::CaptureMultiPointCommand(vp::kOpPolygon, 4, square);
    }
    return;
  }
  if ((!sink->capture && sink->dc == nullptr) || line.rfind("DEV G ", 0) != 0) return;
  std::istringstream in(line.substr(6));
  int code = 0, n = 0;
  in >> code >> n;
  std::vector<double> v;
  for (double d = 0; in >> d;) v.push_back(d);
  if ((code == 1 || code == 2) && v.size() >= 2) sink->to(v[0], v[1], code == 2);
  if (code == 42)
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) sink->to(v[i], v[i + 1], i > 0);
}

bool whole(const std::string& s, int& v) {
  try {
    std::size_t used = 0;
    v = std::stoi(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

// "RRGGBB" as a colour.
bool colour_of(const std::string& s, win32::COLORREF& c) {
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const unsigned long v = std::stoul(s, nullptr, 16);
  c = win32::RGB(static_cast<int>(v >> 16 & 0xff), static_cast<int>(v >> 8 & 0xff), static_cast<int>(v & 0xff));
  return true;
}

bool known_class(const std::string& cls) {
  return cls == "arcs" || cls == "polys" || cls == "nodes" || cls == "labels" ||
         ((cls.rfind("routes:", 0) == 0 || cls.rfind("anno:", 0) == 0) && cls.find(':') + 1 < cls.size());
}

// One coverage's class drawn in one colour.
struct CoverLayer {
  std::string coverage, cls;
  win32::COLORREF colour = win32::RGB(0, 0, 0);
};

// Draws one layer with the current symbols: the drawing routine's status.
int draw_layer(const CoverLayer& l) {
  const vm::CFStr cov(l.coverage);
  int status = 0;
  if (l.cls == "arcs") vp::FDWARC(cov, 0, status);
  else if (l.cls == "polys") vp::FDWPOL(cov, status);
  else if (l.cls == "nodes") vp::FDWNOD(cov, 0, "", status);
  else if (l.cls == "labels") vp::FDWPNT(cov, 0, status);
  else if (l.cls.rfind("anno:", 0) == 0) {
    // Text symbols 1 to 10 in stroke font 1, drawn as lines; each annotation
    // keeps its size.
    for (int n = 1; n <= 10; ++n)
      if (!vokdev_text::symbol_from("font=1", n)) return -1;
    vp::CTXSYM(1);
    vp::TXQUAL(4);
    const std::string sub = l.cls.substr(5) == "-" ? std::string() : l.cls.substr(5);
    vp::ANNTXT(cov, vm::CFStr(sub), vm::CFStr(""), {}, 0, 0.0f, 0, 0, {0, 0, 0}, status);
  } else {
    // The routes of the route system in line mode, through the phases.
    const std::string system = l.cls.substr(7);
    vp::SWOPEN(status);
    if (status == 0) vp::SWINIT(cov, system, status);
    if (status == 0) vp::SWSYMB(status);
    if (status == 0) vp::CDWRLN(cov, system, "", "", "", "", 0, {0, 0, 0}, status);
    vp::SWEND();
  }
  return status;
}

// The box of a coverage (its BND, else its features'): false when it has none.
bool cover_box(const std::string& coverage, double (&box)[4]) {
  const vm::CFStr cov(coverage);
  int st = 0;
  vm::BNDGET(cov, box, st);
  if (st != 0 || !(box[2] > box[0] && box[3] > box[1])) vm::BOXCOV(cov, box, st);
  return st == 0 && box[2] > box[0] && box[3] > box[1];
}

int cover(const std::vector<std::string>& a) {
  const std::string coverage = a[1];
  std::string cls = "arcs", gri, png;
  int symbol = 1, width = 0, height = 0;
  bool capture = false, display = false;
  win32::COLORREF pen = win32::RGB(0, 0, 0);
  std::vector<CoverLayer> more;
  for (std::size_t i = 2; i < a.size(); ++i) {
    if (a[i] == "--class" && i + 1 < a.size()) cls = a[++i];
    else if (a[i] == "--colour" && i + 1 < a.size()) {
      if (!colour_of(a[++i], pen)) return usage();
    } else if (a[i] == "--and" && i + 3 < a.size()) {
      CoverLayer l{a[i + 1], a[i + 2]};
      if (!known_class(l.cls) || !colour_of(a[i + 3], l.colour)) return usage();
      more.push_back(std::move(l));
      i += 3;
    } else if (a[i] == "--symbol" && i + 1 < a.size()) {
      if (!whole(a[++i], symbol) || symbol < 1 || symbol > 999) return usage();
    } else if (a[i] == "--capture") capture = true;
    else if (a[i] == "--display") display = true;
    else if (a[i] == "--gri" && i + 1 < a.size()) gri = a[++i];
    else if (a[i] == "--png" && i + 1 < a.size()) png = a[++i];
    else if (a[i] == "--size" && i + 2 < a.size()) {
      if (!whole(a[i + 1], width) || !whole(a[i + 2], height) || width < 1 || height < 1 || width > 20000 ||
          height > 20000)
        return usage();
      i += 2;
    } else return usage();
  }
  if (!known_class(cls)) return usage();
  if (png.empty() != (width == 0) || (!gri.empty() && !capture) || (display && !png.empty()) ||
      (!more.empty() && (capture || display)))
    return usage();
  double box[4] = {0, 0, 0, 0};
  int st = 0;
  if (!cover_box(coverage, box)) {
    std::fprintf(stderr, "vokdev draw cover: %s is not a coverage with an extent\n", coverage.c_str());
    return 1;
  }
  for (const CoverLayer& l : more) {
    double b[4] = {0, 0, 0, 0};
    if (!cover_box(l.coverage, b)) {
      std::fprintf(stderr, "vokdev draw cover: %s is not a coverage with an extent\n", l.coverage.c_str());
      return 1;
    }
    box[0] = std::min(box[0], b[0]);
    box[1] = std::min(box[1], b[1]);
    box[2] = std::max(box[2], b[2]);
    box[3] = std::max(box[3], b[3]);
  }

  CoverSink sink;
  // On the display the window system records what it draws itself.
  sink.capture = capture && !display;
  win32::HBITMAP bitmap = nullptr;
  win32::HGDIOBJ old = nullptr;
  if (!png.empty()) {
    win32::HDC screen = win32::GetDC(nullptr);
    bitmap = win32::CreateCompatibleBitmap(screen, width, height);
    sink.dc = win32::CreateCompatibleDC(screen);
    win32::ReleaseDC(nullptr, screen);
    old = win32::SelectObject(sink.dc, bitmap);
    win32::PatBlt(sink.dc, 0, 0, width, height, win32::WHITENESS);
    sink.height = height;
  }
  vp::UIOINI();
  if (display) {
    // The display's canvas at the test device's size; a resize makes the
    // kernel's device the canvas.
    mc::install_display_workstation();
    auto& callbacks = wsys::graphics_callbacks();
    callbacks.dvisiz = [](int(&size)[3], int& count) {
      size[0] = 1;
      size[1] = kDeviceWidth;
      size[2] = kDeviceHeight;
      count = 0;
    };
    callbacks.iglresize = [](int& w, int& h, int&) {
      const double size[2] = {static_cast<double>(w), static_cast<double>(h)};
      mc::DCXXXX(35, 0, size);
    };
    int model = 9999;
    vp::NEWDEV(model, 1);
    if (vp::IERRNM(1) != 0) {
      std::fprintf(stderr, "vokdev draw cover: the window display does not open\n");
      return 1;
    }
  } else {
    // Annotation is drawn in the device's character cell: one of 6 by 8
    // pixels keeps names legible.
    const bool text =
        std::any_of(more.begin(), more.end(), [](const CoverLayer& l) { return l.cls.rfind("anno:", 0) == 0; }) ||
        cls.rfind("anno:", 0) == 0;
    vp::test_device_configure(text ? "cm=2.54,width=1000,height=750,cell=6/8/1.5/4" : "cm=2.54,width=1000,height=750");
    vp::test_device_sink(cover_request, &sink);
    vp::test_device_open();
  }
  vp::INCHES();
  vp::TRIDNT(1);
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  mc::PGEINI();
  mc::MAPINI();
  mc::MAPEXT(box[0], box[1], box[2], box[3]);
  mc::MAPLMT(0.5f, 0.5f, 9.5f, 7.0f);
  mc::CUNITS(2, st);
  sel::SELINI();
  const std::string line = "type=8 pattern-number=" + std::to_string(symbol - 1);
  const std::string marker = "size-pair=0.1,0.1 font-number=0 character=" + std::to_string(symbol);
  // Symbol 1000 stands for the chosen one after the first arc.
  for (const int n : {symbol, 1000}) {
    if (const std::string e = mc::symbol_define("LINE", n, line); !e.empty()) {
      std::fprintf(stderr, "vokdev draw cover: %s\n", e.c_str());
      return 1;
    }
  }
  if (const std::string e = mc::symbol_define("MARKER", symbol, marker); !e.empty()) {
    std::fprintf(stderr, "vokdev draw cover: %s\n", e.c_str());
    return 1;
  }
  vp::CLNSYM(symbol);
  mc::CMKSYM(symbol);

  const bool routes = cls.rfind("routes:", 0) == 0;
  const int kind = cls == "arcs" ? 2 : cls == "polys" ? 3 : cls == "nodes" ? 4 : routes ? 8 : 1;
  if (capture) {
    vp::capture_host() = {};
    vp::install_window_capture();
    vp::capture_host().window_size = [](int& w, int& h) { w = kDeviceWidth, h = kDeviceHeight; };
    vp::capture_host().set_capture_feature = [f = vp::capture_host().set_capture_feature](int on) {
      if (on == 1 && vp::capture_state().feature)
        std::printf("capture feature %d\n", vp::capture_state().feature->recno);
      f(on);
    };
    vp::cap_init(1, {box[0], box[1], box[2], box[3]});
    int number = 0;
    vp::cap_clist_init(coverage, kind, 0, "ALL", number, st);
    if (st == 0) vp::cap_cov_start(coverage, "", st);
    if (st != 0) {
      std::printf("status %d\n", st);
      return 1;
    }
    sel::VXSCAP(1);
  }
  // Each layer's pen, kept until the picture is saved.
  std::vector<win32::HPEN> pens;
  int rc = 0;
  more.insert(more.begin(), CoverLayer{coverage, cls, pen});
  for (const CoverLayer& l : more) {
    if (sink.dc != nullptr) {
      pens.push_back(win32::CreatePen(win32::PS_SOLID, 1, l.colour));
      win32::SelectObject(sink.dc, pens.back());
      sink.colour = l.colour;
    }
    sink.have = false;
    const int status = draw_layer(l);
    std::printf("status %d\n", status);
    vp::ERRMSG(status);
    if (status != 0) rc = 1;
  }
  if (capture) {
    vp::cap_cov_env();
    sel::VXSCAP(0);
    for (const auto& e : vp::capture_state().list)
      for (const auto& c : e->covers) {
        std::vector<const vp::FeatureEntry*> features;
        in_order(c->list->avl.get(), features);
        for (const vp::FeatureEntry* f : features) print_feature(*f, false);
      }
    if (!gri.empty()) {
      // The file keeps what display window 1 shows: the whole raster.
      const vp::CaptureState& cs = vp::capture_state();
      for (const auto& e : cs.list)
        for (const auto& c : e->covers) vp::WindowQuery(c->list.get(), 1, {0, 0, cs.height, cs.width});
      vp::cap_gri_write(gri);
    }
  }
  std::fflush(stdout);
  // On a real screen the map stays shown until its window is closed.
  if (display) vokdev::stay_on_display();
  vp::test_device_sink(nullptr, nullptr);
  if (sink.dc != nullptr) {
    std::string why;
    const bool saved = win32::SavePng(sink.dc, png, why);
    win32::SelectObject(sink.dc, old);
    win32::DeleteDC(sink.dc);
    win32::DeleteObject(bitmap);
    for (win32::HPEN p : pens) win32::DeleteObject(p);
    if (!saved) {
      std::fprintf(stderr, "cannot write %s: %s\n", png.c_str(), why.c_str());
      rc = 1;
    }
  }
  return rc;
}

int draw(const std::vector<std::string>& a) {
  if (a.size() < 2) return usage();
  if (a[0] == "cover") return cover(a);
  if (a[0] == "gri") {
    const bool commands = a.size() > 2 && a[2] == "--commands";
    if (a.size() > 3 || (a.size() == 3 && !commands)) return usage();
    if (!read(a[1])) return 1;
    for (const auto& e : vp::capture_state().list)
      for (const auto& c : e->covers) {
        std::vector<const vp::FeatureEntry*> features;
        in_order(c->list->avl.get(), features);
        for (const vp::FeatureEntry* f : features) print_feature(*f, commands);
      }
    return 0;
  }
  if (a[0] == "query") {
    if (a.size() != 6) return usage();
    vp::Rect r{};
    for (int k = 0; k < 4; ++k) {
      try {
        std::size_t used = 0;
        r[static_cast<std::size_t>(k)] = std::stoi(a[2 + static_cast<std::size_t>(k)], &used);
        if (used != a[2 + static_cast<std::size_t>(k)].size()) return usage();
      } catch (const std::exception&) {
        return usage();
      }
    }
    if (!read(a[1])) return 1;
    for (const auto& e : vp::capture_state().list)
      for (const auto& c : e->covers) {
        if (!vp::WindowQuery(c->list.get(), 1, r)) return 1;
        vp::FeatureWalk walk(c->list->window[0].featureTree.get());
        for (const vp::FeatureEntry* f; (f = walk.next());) std::printf("%d\n", f->recno);
      }
    return 0;
  }
  return usage();
}

}  // namespace

VOKDEV_COMMAND(
    "draw", draw,
    "cover COVERAGE [--class arcs|polys|nodes|labels|routes:SYS|anno:SUB] [--symbol N] [--colour RRGGBB] [--and "
    "COVERAGE CLASS RRGGBB]... [--capture] [--gri FILE] [--png OUT.png --size W H] [--display] | gri FILE [--commands] "
    "| query FILE YMIN XMIN YMAX XMAX");
