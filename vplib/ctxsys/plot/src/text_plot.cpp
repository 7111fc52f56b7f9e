// The text-symbol plotting: a text written with the current text symbol at
// the current position, line by line, in every canvas that shows the map.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp/text_plotting.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/ftext.hpp"
#include "vplib/annput/annput.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/ovpsys/ovptxt.hpp"
#include "vplib/symdraw/route_class.hpp"
#include "vplib/uio/uio.hpp"
#include "text_plot_internal.hpp"

namespace vp {

using namespace plot_detail;

namespace {

// Draws a string with the current symbol at the current position, reached through CTXPLT. It
// brings the map to units and an angle it can work in, measures the box, turns and offsets it,
// lets overposting shift or refuse it, and then runs one line-drawing pass per canvas. What it
// switched is noted in a record that has no destructor, so a return after a switch has to call it.
// When the text-along-line routines have set the loop flag in ctxcmn, it draws a single pass and
// writes no annotation.
struct Pt {
  double x = 0, y = 0;
};

// Counter-clockwise about a fixed point, with the cosine and sine supplied by the caller: (3, 0)
// about (0, 0) by 90 degrees gives (0, 3).
Pt turned(Pt p, Pt about, double ca, double sa) {
  const double dx = p.x - about.x, dy = p.y - about.y;
  return {about.x + dx * ca - dy * sa, about.y + dx * sa + dy * ca};
}

bool upper_equals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts are needed because toupper is undefined for a negative char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The non-empty lines of a text as the text boxes count them: a backslash
// ends a line, two stand for one backslash.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The pair has to be tested first, or a doubled backslash would be taken as two line ends.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      line += '\\';
      ++i;
    } else if (text[i] != '\\') {
      line += text[i];
    } else {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    }
  }
  // A text of line ends alone still gives one empty line, so the result is not empty.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

double width_of(std::string_view line) {
  std::array<double, 4> b{};
  int lines = 0;
  LineMap map{};
  // Doubled again: the box reads two backslashes as one.
  std::string work;
  for (char c : line) {
    work += c;
    if (c == '\\') work += c;
  }
  CTXBOX(static_cast<int>(work.size()), work, 0, b, lines, map);
  return b[2] - b[0];
}

// What the plotting switched and gives back at the end, in the reverse
// order.
struct Restore {
  int start_type = 0;
  bool units = false;
  bool rotated = false;
  double map_angle = 0;
  bool clipping = false;
  float cursor = 0;
  void operator()() const {
    const int c = static_cast<int>(cursor);
    // The cursor stays 0 until it has been read, so a restore before that point leaves the
    // kernel's cursor alone.
    if (c >= 1 && c <= 9) TXICUR(c);
    if (rotated) {
      MAPANG(map_angle);
      mc::MAPCLP(clipping ? 1 : 0);
    }
    if (units) {
      int st = 0;
      mc::CUNITS(start_type, st);
    }
  }
};

void plot(int count, std::string_view text) {
  const int n = std::clamp(count, 0, static_cast<int>(text.size()));
  // The map scripts' trace of written text, as the least form keeps it.
  mc::record_call("CTEXT " + std::to_string(count) + " " + std::string(text.substr(0, static_cast<std::size_t>(n))));
  if (n == 0 || VALCTX(5) < 1.0 || VALCTX(1) < 0.0) return;
  text = text.substr(0, static_cast<std::size_t>(n));
  CtxCmn& t = ctxcmn;

  // Map units: an unprojected map in its own units, a projected one in
  // projected units.
  Restore restore;
  int type = static_cast<int>(std::lround(prj::VALMAP(5)));
  restore.start_type = type;
  // The local type follows the switch, so the rotation test below sees the new units: type 4 goes
  // on as 1 and is not turned, type 2 goes on as 3.
  if (type == 4 || (type == 2 && prj::VALPRJ(1, 1) != -1)) {
    const int to = type == 4 ? 1 : 3;
    int st = 0;
    mc::CUNITS(to, st);
    // A plain return is enough here, as nothing has been switched yet.
    if (st != 0) return;
    restore.units = true;
    type = to;
  }

  mc::CTXIGL();
  if (t.current_kind < 0) {
    restore();
    return;
  }
  Pt P;
  // Read after the change of units, so that P and the box share them.
  mc::CWHERE(P.x, P.y);
  restore.cursor = VALOF(7);
  TXICUR(1);

  const double map_angle = prj::VALMAP(6);
  if ((type == 2 || type == 3) && map_angle != 0.0) {
    restore.rotated = true;
    restore.map_angle = map_angle;
    // The clipping state has to be read before MAPCLP(0) overwrites it.
    restore.clipping = prj::VALMAP(16) > 0.0;
    mc::MAPCLP(0);
    MAPANG(0.0);
    const double r = map_angle / kDegrees;
    // With the map set to angle 0, P is turned by the old map angle about the map's centre values
    // so that it keeps its place.
    P = turned(P, {prj::VALMAP(14), prj::VALMAP(15)}, std::cos(r), std::sin(r));
  } else {
    mc::CMAP();
  }

  // The box, its lines and where it sits for the position code.
  const bool typeset = static_cast<int>(VALCTX(1)) == 1;
  // Only the measured text gets the extra blank; the lines drawn come from the text as given.
  const std::string_view measured = typeset && upper_equals(text, "!LIN;") ? std::string_view(" !LIN;") : text;
  std::array<double, 4> box{};
  int count_lines = 0;
  LineMap map{};
  CTXBOX(static_cast<int>(measured.size()), measured, 0, box, count_lines, map);
  const std::vector<std::string> lines = lines_of(text);
  // At least 1, because the line height is the box height divided by it.
  const int L = std::max({count_lines, 1});
  const double A = VALCTX(2);
  const bool turned_text = A != 0.0;
  const double ra = A / kDegrees, ca = std::cos(ra), sa = std::sin(ra);
  const double ox = TRNDIS2(VALCTX(13), P.x, P.y), oy = TRNDIS2(VALCTX(14), P.x, P.y);
  // TXTLOC has to place the box before the corners are turned about P. The offsets are added after
  // the turn, so they do not turn with the text.
  TXTLOC(P.x, P.y, box);
  auto place = [&](Pt q) { return turned_text ? turned(q, P, ca, sa) : q; };
  Pt anchor = place({box[0], box[1]});
  anchor = {anchor.x + ox, anchor.y + oy};

  // Overposting may move the box or refuse the text.
  const bool overposting = mc::QOVPST() != 0;
  double dx = 0, dy = 0;
  std::array<double, 5> px{}, py{};
  if (overposting) {
    const std::array<Pt, 4> corners{Pt{box[0], box[1]}, Pt{box[2], box[1]}, Pt{box[2], box[3]}, Pt{box[0], box[3]}};
    for (std::size_t i = 0; i < 4; ++i) {
      const Pt c = place(corners[i]);
      px[i] = c.x + ox;
      py[i] = c.y + oy;
    }
    px[4] = px[0];
    py[4] = py[0];
    const double x0 = px[0], y0 = py[0];
    int st = 0;
    OVPTXT(5, px.data(), py.data(), st);
    // A refused text returns before GRPBEG, so only the map and cursor settings need giving back.
    if (st != 0) {
      restore();
      return;
    }
    // The shift is read off the first corner: moved from (2, 2) to (5, 2), it gives dx = 3 and dy
    // = 0.
    dx = px[0] - x0;
    dy = py[0] - y0;
  }

  GRPBEG();
  const int start = VALCAN(2);
  const bool loop = t.canvas_loop == 0 && VALCAN(4) != 1 && VALCAN(3) != 0;
  bool held = false;
  const double W = box[2] - box[0], line_height = (box[3] - box[1]) / L;
  const int justification = static_cast<int>(VALCTX(30));
  const int position = static_cast<int>(VALCTX(7));
  const int kind = static_cast<int>(VALCTX(29));
  auto pass = [&](bool first, bool current) {
    if (first && t.canvas_loop == 0) {
      TXANGL(static_cast<float>(A));
      ANNPUT(n, text, 1, std::array<double, 2>{anchor.x, anchor.y});
    }
    mc::CTXIGL();
    TXICUR(1);
    for (int i = 1; i <= static_cast<int>(lines.size()); ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i - 1)];
      double w = W;
      // The width W of the box holds only for a text of one line on the starting canvas; otherwise
      // the line is measured again.
      if (!current || L > 1 || line.size() < text.size()) w = width_of(line);
      double off = 0;
      // With a box 10 wide and a line of 6, the offsets are 0 for left, 4 for right and 2 for
      // centred.
      switch (justification) {
        case 1: off = 0; break;
        case 2: off = W - w; break;
        case 3: off = (W - w) / 2; break;
        default:
          // Without a fixed justification a moved text is set flush on the side facing its old
          // place: left when moved right, right when moved left.
          if (dx > 0) off = 0;
          else if (dx < 0) off = W - w;
          else off = position == 2 || position == 5 || position == 8 ? (W - w) / 2 : 0;
          break;
      }
      // Lines count down from the top of the box: with two lines in a box from 0 to 4 they start
      // at 2 and 0.
      Pt s = place({box[0] + off, box[3] - i * line_height});
      s = {s.x + dx + ox, s.y + dy + oy};
      mc::CMOVE(s.x, s.y);
      TXANGL(static_cast<float>(A));
      if (typeset) {
        MARGIN(-1.0f);
        const std::string work = "!LIN-1;" + line + "!BAK9!LIN;";
        // The 17 is the length of the wrapping, 7 characters before the line and 10 after it, and
        // has to change with it.
        TYPSET(static_cast<int>(line.size()) + 17, std::string_view(work));
      } else if (kind == 4 || kind == 2 || kind == 3) {
        const std::vector<std::int32_t> codes = codes_of(line);
        double x = s.x, y = s.y;
        TXANGL(static_cast<float>(kind == 4 ? 0.0 : A + 90.0));
        // CTXPLTV moves x and y along, but they are copies; the next line starts from the box
        // again.
        CTXPLTV(1, static_cast<int>(codes.size()), codes, A, x, y, kind == 4 ? 1 : 0);
      } else {
        TEXT(static_cast<int>(line.size()), std::string_view(line));
      }
    }
    if (overposting) LDRPOL(P.x, P.y, 5, px, py);
  };
  if (loop) {
    mc::CANDRW(0);
    int passes = 0;
    for (int c = 1; c <= VALCAN(1); ++c) {
      int st = 0;
      mc::CANKUR(c, st);
      if (st != 0 || VALCAN(6) != 1) continue;
      // The hold is set once, at the second canvas drawn, and stays on until the group is closed.
      if (passes == 1) {
        PLTHLD(1);
        held = true;
      }
      pass(passes == 0, c == start);
      ++passes;
    }
    mc::CANDRW(1);
    int st = 0;
    mc::CANKUR(start, st);
  } else {
    // Without a canvas of its own (0) the single pass is the map's only one.
    pass(start <= 1, true);
  }
  GRPEND();
  if (held) PLTHLD(0);
  // Comes last, when the starting canvas is current again, so the settings go back to the map they
  // were taken from.
  restore();
}

}  // namespace

void CTXPLT(int count, std::string_view text) { plot(count, text); }

void install_text_plotting() { mc::set_text_plotting(&CTXPLT); }

}  // namespace vp
