#include "vplib/annput/annput.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/layers/lyrent.hpp"

namespace vp {

AnnCmn anncmn;

void ANNZZZ(const int& sw) { anncmn.output = sw; }

void ANNPUT(const int& count, std::string_view text, const int& npts, std::span<const double> points) {
  AnnCmn& c = anncmn;
  const int n = std::clamp(count, 0, std::min(static_cast<int>(text.size()), vm::kAnnoMaxChars));
  if (c.level == 0 || (c.unit <= 0 && c.layer_switch == 0) || c.output != 0) return;
  if (text.substr(0, static_cast<std::size_t>(n)).find_first_not_of(' ') == std::string_view::npos) return;
  const int type = static_cast<int>(std::lround(prj::VALMAP(5)));
  if (type != 2 && type != 3) return;
  const int given = npts >= 2 ? npts : 1;
  if (npts < 1 || static_cast<std::size_t>(2 * given) > points.size() || given + 1 > vm::kAnnoMaxPoints) return;

  auto rec = std::make_unique<vm::AnnoRecord>();
  std::memset(rec.get(), 0, sizeof *rec);
  std::memset(rec->text, ' ', sizeof rec->text);
  rec->level = c.level;
  mc::CTXIGL();
  double x0 = 0, y0 = 0;
  mc::CWHERE(x0, y0);
  const float angle = VALOF(35);
  int st = 0;
  mc::CUNITS(2, st);
  TXANGL(0.0f);
  std::array<double, 4> m{};
  CTXENT(1, "M", m);
  rec->height = m[3] - m[1];
  if (npts >= 2) {
    rec->npts = npts + 1;
    rec->pts[0] = points[0];
    rec->pts[1] = points[1];
    std::copy_n(points.begin(), 2 * npts, rec->pts + 2);
  } else {
    std::array<double, 4> e{};
    CTXENT(n, text, e);
    int j = static_cast<int>(VALOF(7));
    if (j < 1 || j > 9) j = 1;
    const int h = j % 3, v = (j - 1) / 3;
    const double dx = h == 1 ? 0 : h == 2 ? (e[2] - e[0]) / 2 : e[2];
    const double dy = v == 0 ? 0 : v == 1 ? (e[3] - e[1]) / 2 : e[3];
    const double a = angle / 57.2958, ca = std::cos(a), sa = std::sin(a);
    rec->npts = 3;
    rec->pts[0] = points[0];
    rec->pts[1] = points[1];
    rec->pts[2] = points[0] - dx * ca + dy * sa;
    rec->pts[3] = points[1] - dx * sa - dy * ca;
    rec->pts[4] = rec->pts[2] + (e[2] - e[0]) * ca;
    rec->pts[5] = rec->pts[3] + (e[2] - e[0]) * sa;
  }
  rec->gap = static_cast<float>(VALCTX(11));
  rec->symbol = c.symbol;
  rec->nchar = n;
  std::memcpy(rec->text, text.data(), static_cast<std::size_t>(n));
  rec->nskip = 0;
  rec->narrow = 0;
  rec->ppw[0] = 1;
  rec->word = static_cast<std::int32_t>(VALCTX(30));
  if (c.unit > 0) {
    int number = 0;
    vm::ANNWT(c.unit, number, *rec);
    if (c.table > 0) {
      std::vector<std::int32_t> buf(1024);
      vm::MERIBF(c.table, reinterpret_cast<char*>(buf.data()), 4096);
      buf[0] = number;
      buf[1] = rec->id;
      int mst = 0;
      vm::MERPUT(c.table, number, reinterpret_cast<const char*>(buf.data()), mst);
      if (mst != 0) vm::FATAL(vm::CFStr("Writing annotation attributes"));
    }
  }
  if (c.layer_switch != 0) {
    int feature = 0, lst = 0;
    LYRANP(vm::CFStr(c.layer), rec.get(), 136 + 4 * rec->npts, feature, lst);
  }
  mc::CUNITS(type, st);
  mc::CMOVE(x0, y0);
  TXANGL(angle);
}

}  // namespace vp
