// Annotation of coverages:
//   vokdev ann compile COVERAGE SUB N [--piece K] [--margin M]
//       the outline of annotation record N of subclass SUB ("-" for none):
//       "count N box X1 Y1 X2 Y2" and the points "x y" (ANNCPL). Map units
//       are page inches; text symbol 1 is a template symbol.
//   vokdev ann capture COVERAGE SUB LEVEL SYMBOL SETUP TEXT X Y [X Y...]
//       capture on at LEVEL with symbol SYMBOL (made from SETUP as "vokdev
//       text box" reads it), the annotation of SUB open for writing: TEXT
//       handed over as drawn at one position or along the points (ANNPUT).
//   vokdev ann along SETUP OUT TEXT X Y X Y... [--back]
//       TEXT along the points onto a PostScript page (cmd_ann_along.cpp).
//   vokdev ann draw COVERAGE SUB OUT SETUP [--levels L,...] [--reading A]
//       the subclass's annotation onto a PostScript page (cmd_ann_draw.cpp).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ann_draw.hpp"
#include "ann_page.hpp"
#include "mapcomp/mapcomp.hpp"
#include "text_box.hpp"
#include "vplib/kernel.hpp"
#include "vmfeat/coverage.hpp"
#include "vokdev.hpp"
#include "vplib/annput/annput.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/ctxsys/ctxsys.hpp"

namespace {

bool integer(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0';
}
bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

int usage() {
  std::fprintf(stderr,
               "usage: vokdev ann compile COVERAGE SUB N [--piece K] [--margin M]\n"
               "       vokdev ann capture COVERAGE SUB LEVEL SYMBOL SETUP TEXT X Y [X Y...]\n"
               "       vokdev ann along SETUP OUT TEXT X Y X Y... [--back]\n"
               "       vokdev ann draw COVERAGE SUB OUT SETUP [--levels L,...] [--reading A]\n");
  return 2;
}

std::string sub_of(const std::string& s) { return s == "-" ? std::string() : s; }

// Record N of the subclass's annotation, checked; false with a message.
bool read_record(const std::string& cov, const std::string& sub, int n, vm::AnnoRecord& rec) {
  const int unit = vm::annopnC(cov.c_str(), sub_of(sub).c_str(), 1, 1);
  if (unit <= 0) {
    std::fprintf(stderr, "vokdev ann: no annotation %s in %s\n", sub.c_str(), cov.c_str());
    return false;
  }
  const int st = vm::annrdrC(unit, n, &rec);
  vm::annclsC(unit);
  if (st != 0) {
    std::fprintf(stderr, "vokdev ann: annotation record %d cannot be read\n", n);
    return false;
  }
  std::string why;
  if (!vp::annotation_record_ok(rec, why)) {
    std::fprintf(stderr, "vokdev ann: record %d: %s\n", n, why.c_str());
    return false;
  }
  return true;
}

// A map of the page's 10 by 7.5 inches whose map units are page inches,
// made current (map type 2).
void map_in_inches() {
  mc::MAPEXT(0, 0, 10, 7.5);
  mc::MAPLMT(0.0f, 0.0f, 10.0f, 7.5f);
  int st = 0;
  mc::CUNITS(2, st);
}

int compile(const std::vector<std::string>& a) {
  long n = 0, piece = 0;
  double margin = 0;
  if (a.size() < 4 || !integer(a[3], n)) return usage();
  for (std::size_t i = 4; i < a.size(); ++i) {
    if (a[i] == "--piece" && i + 1 < a.size() && integer(a[i + 1], piece)) ++i;
    else if (a[i] == "--margin" && i + 1 < a.size() && number(a[i + 1], margin)) ++i;
    else return usage();
  }
  auto rec = std::make_unique<vm::AnnoRecord>();
  if (!read_record(a[1], a[2], static_cast<int>(n), *rec)) return 1;
  vokdev_text::start_page();
  int status = 0;
  vp::ctx_define_template(1, status);
  vp::CTXSYM(1);
  vp::CTXSCL(1.0f);
  map_in_inches();
  std::vector<double> points(2 * 8000);
  std::array<double, 4> box{};
  int count = 0;
  vp::ANNCPL(*rec, margin, static_cast<int>(piece), count, points, box);
  std::printf("count %d box %.9g %.9g %.9g %.9g\n", count, box[0], box[1], box[2], box[3]);
  for (int i = 0; i < count; ++i) std::printf("%.9g %.9g\n", points[2 * i], points[2 * i + 1]);
  return 0;
}

int capture(const std::vector<std::string>& a) {
  long level = 0, symbol = 0;
  if (a.size() < 9 || (a.size() - 7) % 2 != 0 || !integer(a[3], level) || !integer(a[4], symbol) || symbol < 1 ||
      symbol > vp::kTextSymbols)
    return usage();
  std::vector<double> pts;
  for (std::size_t i = 7; i < a.size(); ++i) {
    double v = 0;
    if (!number(a[i], v)) return usage();
    pts.push_back(v);
  }
  vokdev_text::start_page();
  if (!vokdev_text::symbol_from(a[5], static_cast<int>(symbol))) {
    std::fprintf(stderr, "vokdev ann: cannot read the set-up \"%s\"\n", a[5].c_str());
    return 2;
  }
  vp::CTXSCL(1.0f);
  map_in_inches();
  int unit = vm::annopnC(a[1].c_str(), sub_of(a[2]).c_str(), 2, 1);
  if (unit <= 0) unit = vm::anncreC(a[1].c_str(), sub_of(a[2]).c_str());
  if (unit <= 0) {
    std::fprintf(stderr, "vokdev ann: the annotation %s of %s cannot be opened\n", a[2].c_str(), a[1].c_str());
    return 1;
  }
  vp::AnnCmn& c = vp::anncmn;
  c.level = static_cast<int>(level);
  c.symbol = static_cast<int>(symbol);
  c.unit = unit;
  const int n = static_cast<int>(pts.size() / 2);
  // As a text plotting routine hands it over: one position is drawn with
  // position code 1 at angle 0.
  if (n == 1) {
    vp::CTXPOS(1);
    vp::TXANGL(0.0f);
    mc::CMOVE(pts[0], pts[1]);
  }
  vp::ANNPUT(static_cast<int>(a[6].size()), a[6], n, pts);
  vm::annclsC(unit);
  c = vp::AnnCmn{};
  return 0;
}

int ann(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  if (a[0] == "compile") return compile(a);
  if (a[0] == "capture") return capture(a);
  if (a[0] == "along") {
    const int rc = ann_along(a);
    return rc == -2 ? usage() : rc;
  }
  if (a[0] == "draw") {
    const int rc = ann_draw(a);
    return rc == -2 ? usage() : rc;
  }
  return usage();
}

}  // namespace

VOKDEV_COMMAND("ann", ann, "annotation: compile, capture, along, draw");
