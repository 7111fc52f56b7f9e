// Line symbols:
//   vokdev sym interval PATTERN INTERVAL TOLERANCE X Y X Y ...
// fits the pattern interval to the line as the line-symbol drawers do and
// prints "interval V" and "periods P" (the line's length in pattern periods).
//   vokdev sym line [--png OUT.png --size W H] SYMFILE LINE...
// defines the symbols of SYMFILE and draws each LINE ("S x y x y ...", page
// inches) with symbol S on the kernel's test device, printing the requests
// the device receives; --png also draws them into a W x H image at 100
// pixels an inch, y up, black on white. A LINE may also be a pattern
// routine by its name with its arguments in order, lists as X,Y,... words:
//   CLNSYM S | BRKUP TEXT | INTADJ INTERVAL TOTAL TOLERANCE N XY
//   GENLIN N XY | GENOUT NB IB XY | WRKOUT N XY
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "voklib/page_state.hpp"
#include "vokdev.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/pattern.hpp"
#include "vplib/symbols/symbol_file.hpp"
#include "win32/gdi.hpp"

namespace {

bool real_of(const std::string& s, double& v) {
  try {
    std::size_t used = 0;
    v = std::stod(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

int sym_interval(const std::vector<std::string>& args) {
  if (args.size() < 7 || (args.size() - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: vokdev sym interval PATTERN INTERVAL TOLERANCE X Y X Y ...\n");
    return 1;
  }
  double interval = 0, tolerance = 0;
  std::vector<double> xy(args.size() - 3);
  bool ok = real_of(args[1], interval) && real_of(args[2], tolerance);
  for (std::size_t i = 3; i < args.size() && ok; ++i) ok = real_of(args[i], xy[i - 3]);
  if (!ok) {
    std::fprintf(stderr, "vokdev sym interval: not a number among the arguments\n");
    return 1;
  }
  vp::Dlscmn pattern;
  vp::set_pattern(pattern, args[0]);
  const int n = static_cast<int>(xy.size() / 2);
  vp::INTADJ(interval, pattern.total, tolerance, n, xy);
  double length = 0;
  for (int i = 1; i < n; ++i) length += std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
  std::printf("interval %.6f\n", interval);
  const double period = interval * pattern.total;
  if (period > 0) std::printf("periods %.6f\n", length / period);
  return 0;
}

// X,Y,... as numbers; false on a word that is not one.
bool list_of(const std::string& word, std::vector<double>& out) {
  std::istringstream in(word);
  for (std::string item; std::getline(in, item, ',');) {
    double v = 0;
    if (!real_of(item, v) || !std::isfinite(v)) return false;
    out.push_back(v);
  }
  return true;
}

// A pattern routine by its name: 1 done, 0 another word, -1 a line it
// cannot run (N beyond the points given, a break outside them).
int pattern_routine(const std::string& l) {
  std::istringstream words(l);
  std::string name, w1, w2;
  if (!(words >> name)) return 0;
  auto pairs = [](const std::vector<double>& xy) { return static_cast<int>(xy.size() / 2); };
  std::vector<double> xy;
  if (name == "CLNSYM") {
    int sym = 0;
    if (!(words >> sym)) return -1;
    vp::CLNSYM(sym);
    std::printf("CLNSYM\n");
  } else if (name == "BRKUP") {
    if (!(words >> w1)) return -1;
    std::array<int, 16> counts{};
    vp::BRKUP(w1, counts);
    std::string out = "BRKUP";
    for (int c : counts) out += " " + std::to_string(c);
    std::printf("%s\n", out.c_str());
  } else if (name == "INTADJ") {
    double interval = 0, tolerance = 0;
    int total = 0, n = 0;
    if (!(words >> interval >> total >> tolerance >> n >> w1) || !list_of(w1, xy) || n < 0 || n > pairs(xy)) return -1;
    vp::INTADJ(interval, total, tolerance, n, xy);
    std::printf("INTADJ %.9g\n", interval);
  } else if (name == "GENLIN" || name == "WRKOUT") {
    int n = 0;
    if (!(words >> n >> w1) || !list_of(w1, xy) || std::abs(n) > pairs(xy)) return -1;
    if (name == "GENLIN") {
      if (n < 0) return -1;
      vp::GENLIN(n, xy);
    } else {
      vp::WRKOUT(n, xy);
    }
    std::printf("%s\n", name.c_str());
  } else if (name == "GENOUT") {
    int nb = 0;
    std::vector<double> breaks;
    if (!(words >> nb >> w1 >> w2) || !list_of(w1, breaks) || !list_of(w2, xy) || nb < 0 ||
        nb > static_cast<int>(breaks.size()))
      return -1;
    std::vector<int> ib;
    for (double b : breaks) {
      if (b < 1 || b > pairs(xy)) return -1;
      ib.push_back(static_cast<int>(b));
    }
    vp::GENOUT(nb, ib, xy);
    std::printf("GENOUT\n");
  } else {
    return 0;
  }
  if (const int e = vp::IERRNM(1); e != 0) std::printf("error %d\n", e);
  return 1;
}

constexpr const char* kLineUsage = "usage: vokdev sym line [--png OUT.png --size W H] SYMFILE LINE...\n";

// The device requests drawn into an image as they are printed: moves and
// draws (primitives 1 and 2) and polylines (42), in device units.
struct Picture {
  win32::HDC dc = nullptr;
  int height = 0;
  bool have = false;
  int x = 0, y = 0;
  int px(double gx, double gy, int& row) const {
    float wx = 0, wy = 0;
    vp::REVTRN(static_cast<float>(gx), static_cast<float>(gy), wx, wy);
    row = height - 1 - static_cast<int>(std::lround(wy * 100.0));
    return static_cast<int>(std::lround(wx * 100.0));
  }
  void to(double gx, double gy, bool draw) {
    int row = 0;
    const int col = px(gx, gy, row);
    if (draw && have) {
      win32::MoveToEx(dc, x, y, nullptr);
      win32::LineTo(dc, col, row);
      win32::SetPixel(dc, col, row, win32::RGB(0, 0, 0));
    }
    x = col;
    y = row;
    have = true;
  }
};

void print_and_draw(const std::string& line, void* data) {
  std::printf("%s\n", line.c_str());
  auto* pic = static_cast<Picture*>(data);
  if (pic == nullptr || pic->dc == nullptr || line.rfind("DEV G ", 0) != 0) return;
  std::istringstream in(line.substr(6));
  int code = 0, n = 0;
  in >> code >> n;
  std::vector<double> v;
  double d = 0;
  while (in >> d) v.push_back(d);
  if ((code == 1 || code == 2) && v.size() >= 2) pic->to(v[0], v[1], code == 2);
  if (code == 42)
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) pic->to(v[i], v[i + 1], i > 0);
}

int sym_line(const std::vector<std::string>& args) {
  std::string png, file;
  int width = 0, height = 0;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--png" && i + 1 < args.size()) {
      png = args[++i];
    } else if (args[i] == "--size" && i + 2 < args.size()) {
      try {
        width = std::stoi(args[i + 1]);
        height = std::stoi(args[i + 2]);
      } catch (const std::exception&) {
        width = height = 0;
      }
      i += 2;
      if (width < 1 || height < 1 || width > 20000 || height > 20000) {
        std::fprintf(stderr, "vokdev sym line: --size takes two whole numbers 1..20000\n");
        return 1;
      }
    } else if (file.empty()) {
      file = args[i];
    } else {
      lines.push_back(args[i]);
    }
  }
  if (file.empty() || (!png.empty() && width == 0) || (png.empty() && width != 0)) {
    std::fprintf(stderr, "%s", kLineUsage);
    return 1;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<vp::SymbolFileLayer> layers;
  std::string error;
  if (!vp::read_line_symbol_file(text.str(), layers, error) || !vp::define_line_symbols(layers, error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  Picture pic;
  win32::HBITMAP bitmap = nullptr;
  win32::HGDIOBJ old = nullptr;
  if (!png.empty()) {
    win32::HDC screen = win32::GetDC(nullptr);
    bitmap = win32::CreateCompatibleBitmap(screen, width, height);
    pic.dc = win32::CreateCompatibleDC(screen);
    win32::ReleaseDC(nullptr, screen);
    old = win32::SelectObject(pic.dc, bitmap);
    win32::PatBlt(pic.dc, 0, 0, width, height, win32::WHITENESS);
    win32::SelectObject(pic.dc, win32::GetStockObject(win32::BLACK_PEN));
    pic.height = height;
  }
  vp::UIOINI();
  // One device unit an inch, room for a page of 100 inches.
  vp::test_device_configure("cm=254");
  vp::test_device_sink(print_and_draw, &pic);
  vp::test_device_open();
  vp::INCHES();
  vp::TRIDNT(1);
  vok::pgecmn.values[0] = 1.0;
  vok::pgecmn.values[1] = vp::iglsta.device_width / vp::iglsta.page_units;
  vok::pgecmn.values[2] = vp::iglsta.device_height / vp::iglsta.page_units;
  int rc = 0;
  for (const std::string& l : lines) {
    if (const int done = pattern_routine(l); done != 0) {
      if (done > 0) continue;
      std::fprintf(stderr, "vokdev sym line: cannot run %s\n", l.c_str());
      rc = 1;
      break;
    }
    std::istringstream words(l);
    std::string w;
    std::vector<double> xy;
    int sym = 0;
    bool ok = static_cast<bool>(words >> sym);
    while (ok && words >> w) {
      double v = 0;
      ok = real_of(w, v) && std::isfinite(v);
      xy.push_back(v);
    }
    if (!ok || xy.size() % 2 != 0) {
      std::fprintf(stderr, "vokdev sym line: a line is S x y x y ...: %s\n", l.c_str());
      rc = 1;
      break;
    }
    vp::CLNSYM(sym);
    int status = 0;
    vp::CLINE(static_cast<int>(xy.size() / 2), xy, status);
    std::printf("CLINE %d status %d\n", sym, status);
    if (const int e = vp::IERRNM(1); e != 0) std::printf("error %d\n", e);
  }
  std::fflush(stdout);
  vp::test_device_sink(nullptr, nullptr);
  if (pic.dc != nullptr) {
    std::string why;
    const bool saved = win32::SavePng(pic.dc, png, why);
    win32::SelectObject(pic.dc, old);
    win32::DeleteDC(pic.dc);
    win32::DeleteObject(bitmap);
    if (!saved) {
      std::fprintf(stderr, "cannot write %s: %s\n", png.c_str(), why.c_str());
      return 1;
    }
  }
  return rc;
}

int sym(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "interval") return sym_interval({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "line") return sym_line({args.begin() + 1, args.end()});
  std::fprintf(stderr, "usage: vokdev sym interval PATTERN INTERVAL TOLERANCE X Y X Y ...\n%s", kLineUsage);
  return 1;
}

}  // namespace

VOKDEV_COMMAND("sym", sym,
               "interval PATTERN INTERVAL TOLERANCE X Y X Y ... | line [--png OUT.png --size W H] SYMFILE LINE...");
