// Text along a line on a PostScript page:
//   vokdev ann along SETUP OUT TEXT X Y X Y... [--back]
//       text symbol 1 made from SETUP (as "vokdev text box" reads it), TEXT
//       drawn along the points with TXTPLT, or laid backwards with BTXPLT
//       (--back), onto the type-2 PostScript page OUT. Map units are page
//       inches.
#include "ann_page.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "projectsys/prjcmn.hpp"
#include "vplib/workstations.hpp"
#include "mapcomp/mapcomp.hpp"
#include "text_box.hpp"
#include "vmbase/ftext.hpp"
#include "voklib/page_state.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/update_workstation.hpp"
#include "vplib/iglsta.hpp"
#include "vplib/kernel.hpp"

namespace vokdev_ann {

bool open_postscript_page(const std::string& out) {
  vp::iglsta = vp::IglSta{};
  vp::UIOINI();
  vp::INIFNT();
  vp::install_hardcopy_workstation();
  // A fine step, so that text positions come out to a hundredth of a point.
  vp::opt_clear();
  vp::opt_add_line("STEPSIZE 7200");
  int st = 0;
  vp::UPDOPN(2, vm::CFStr(out), st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev ann: cannot create %s\n", out.c_str());
    return false;
  }
  int model = 1041;
  vp::NEWDEV(model, 1);
  vp::INCHES();
  vp::TRIDNT(1);
  // The text symbols' angles are degrees.
  vp::DEGREE();
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  mc::PGEINI();
  mc::MAPINI();
  // The page is the device surface, in inches, and so is the map.
  const float width = vp::iglsta.device_width / vp::iglsta.page_units;
  const float height = vp::iglsta.device_height / vp::iglsta.page_units;
  vok::pgecmn.values[1] = width;
  vok::pgecmn.values[2] = height;
  vp::ATXESC('!');
  mc::MAPEXT(0, 0, width, height);
  mc::MAPLMT(0.0f, 0.0f, width, height);
  mc::CUNITS(2, st);
  return true;
}

void close_postscript_page() { vp::DDCNTL(15, 0, {}); }

}  // namespace vokdev_ann

namespace {

bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

}  // namespace

int ann_along(const std::vector<std::string>& a) {
  bool back = false;
  std::vector<std::string> args;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--back") back = true;
    else args.push_back(a[i]);
  }
  if (args.size() < 5 || (args.size() - 3) % 2 != 0) return -2;
  std::vector<double> pts;
  for (std::size_t i = 3; i < args.size(); ++i) {
    double v = 0;
    if (!number(args[i], v)) return -2;
    pts.push_back(v);
  }
  if (!vokdev_ann::open_postscript_page(args[1])) return 1;
  if (!vokdev_text::symbol_from(args[0], 1)) {
    std::fprintf(stderr, "vokdev ann: cannot read the set-up \"%s\"\n", args[0].c_str());
    vokdev_ann::close_postscript_page();
    return 2;
  }
  vp::CTXSCL(1.0f);
  const std::string& text = args[2];
  const int n = static_cast<int>(pts.size() / 2);
  if (back) vp::BTXPLT(text, static_cast<int>(text.size()), n, pts);
  else vp::TXTPLT(text, static_cast<int>(text.size()), n, pts);
  vokdev_ann::close_postscript_page();
  return 0;
}
