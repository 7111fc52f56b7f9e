// The PostScript driver's options, page set-up and document structure:
// open, begin (header, prolog and set-up), end (trailer and the rewrite of
// the bounding box in file mode), file inclusion and the box accumulator.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/unitfile.hpp"
#include "voklib/page_state.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/picsys.hpp"
#include "pstcmn.hpp"

namespace vp {

// State shared by all the calls below. PSTOPN fills it from the options, PSTBGN and PSTHDR read it
// while the header is written, and PSTEND closes what it holds.
PstCommon pstcmn;

namespace {

// These equal the lengths of the placeholder lines PSTHDR writes: 14 characters of keyword, four
// times 7 and a final 2 make 44; the mirror line has 30. PSTEND overwrites those lines in place,
// so change a placeholder and its width together.
constexpr int kBoxWidth = 44;
constexpr int kMirrorWidth = 30;

void error_opening(const std::string& name) {
  vm::meschrC(name.c_str());
  vm::nonftlC("Error opening %1%.");
}

std::string fmt(const char* f, double a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// "%%BoundingBox: %1% %2% %3% %4%" with four integers, packed.
std::string box_line(const char* head, int a, int b, int c, int d) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s %d %d %d %d", head, a, b, c, d);
  std::string s(buf);
  vm::CHRPAK(vm::FStr(s, static_cast<int>(s.size())));
  return vm::base::trim_end(s);
}

std::string date_text() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%d-%b-%y %H:%M:%S", &tm);
  return vm::base::upper(buf);
}

}  // namespace

// A text as a PostScript string: its delimiters and backslashes escaped, so
// a name from outside cannot end the string and run as PostScript.
std::string ps_string(std::string_view text) {
  std::string out = "(";
  for (char ch : text) {
    // For example a(1) becomes (a\(1\)).
    if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + ")";
}

namespace {

// Truncates towards zero, so 7.9 gives 7 and -0.5 gives 0. NaN gives 0 and the clamp keeps the
// value inside a 32-bit int, because casting a double that does not fit is undefined.
int trunc_int(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

void write_all(const std::string& s) { PSTWRT(0, s); }

// Extent of the document's drawing (inches) and the numbers of the box lines.
struct Extent {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Extent g_extent;
// Kept apart from the scale in pstcmn, which PSTOPN never leaves at 0. Here 0 still means "fit to
// the page", and filter_box and PSTHDR test for it later.
float g_scale_option = 1;  // SCALE as read

// The four numbers of the filter-mode box before the offsets.
void filter_box(int& x1, int& y1, int& x2, int& y2) {
  const auto& d = pstcmn;
  x1 = trunc_int(g_extent.x1 * d.scale * 72);
  y1 = trunc_int(g_extent.y1 * d.scale * 72);
  // Inches become points, and the upper corner is rounded to the nearest point. Both margins are
  // added here and the lower corner stays put: 5 inches at scale 1 with a margin of 42 give 360 +
  // 84 = 444.
  x2 = trunc_int(g_extent.x2 * d.scale * 72 + 2 * d.margin_x + 0.5);
  y2 = trunc_int(g_extent.y2 * d.scale * 72 + 2 * d.margin_y + 0.5);
  // A fitted drawing is placed on the layout's paper, so the box moves with it. PSTHDR writes the
  // matching translate under the same condition; keep the two in step.
  if (g_scale_option == 0 && d.paper_x1 != -1) {
    x1 += d.paper_x1;
    x2 += d.paper_x1;
    y1 += d.paper_y1;
    y2 += d.paper_y1;
  }
}

// Copies one section of the layout file to the output. The layout must be open, which is why
// PSTBGN opens the model before it calls PSTHDR.
void copy_section(const std::string& header) {
  long cursor = 0;
  std::string line;
  int copied = 0;
  while (lay_section_line(header.c_str(), cursor, line) == 0) {
    write_all(line);
    ++copied;
  }
  // A layout without lines for the negative still has to give one, so the plain inverting transfer
  // function stands in.
  if (header == "*NEGATIVE" && copied == 0) write_all("{ 1 exch sub } settransfer");
}

// Looks for a procset first as given, then in the installation's place.
std::string procset_path(const std::string& name) {
  const std::string here = vm::base::aname(name, 0);
  // An empty expansion leaves this at not found, so the name falls through to the installation's
  // place.
  int status = vm::kNotFound;
  if (!here.empty()) vm::MEXIST(vm::CFStr(here), status);
  if (status == 0) return here;
  return vm::base::aname(name, -23);
}

}  // namespace

// Call this before PSTOPN: the value 1 selects filter mode there even when an output name is
// given, and it survives the reset of the common block.
void PSTBOX(int value) { pstcmn.fixed_box = value; }

// Widens the box by one point, in PostScript points, since PSTEND compares it with the page limits
// in that unit. In filter mode the box comes from the drawing's extent instead, so the call does
// nothing.
void PSTBPT(double x, double y) {
  auto& d = pstcmn;
  if (d.filter) return;
  d.box_x1 = std::min(d.box_x1, x);
  d.box_y1 = std::min(d.box_y1, y);
  d.box_x2 = std::max(d.box_x2, x);
  d.box_y2 = std::max(d.box_y2, y);
}

// Resets the state, reads the options, then works out extent, page size, layout and scale in that
// order, because each step uses the results before it. The opened flag is set only on the last
// line, so the early returns for a missing INPUT or a layout that will not open leave without
// setting it.
void PSTOPN(int type, vm::CFStr name) {
  // These two are set ahead of the open and must outlive the reset on the next line.
  const int fixed_box = pstcmn.fixed_box, pass_memory = pstcmn.pass_memory;
  pstcmn = PstCommon{};
  auto& d = pstcmn;
  d.fixed_box = fixed_box;
  d.pass_memory = pass_memory;
  // Anything other than 3 is treated as type 2.
  d.type = type == 3 ? 3 : 2;
  d.page_output = d.type == 2 ? 1 : 0;
  d.step = d.type == 2 ? 300 : 500;
  d.output = name.str();
  d.angles.fill(0.0f);
  // In filter mode the header gets its final box at once. Otherwise PSTHDR writes placeholders,
  // and PSTEND fills them in when the drawn points are known.
  d.filter = d.output.empty() || d.fixed_box == 1;
  std::fill(updcmn.input, updcmn.input + 128, ' ');
  if (d.filter) {
    std::string input;
    if (opt_get_text("INPUT", input) != 0) return;
    // A bare name lies in the installation's graphic place (else here); a
    // name with a folder is taken as given.
    std::string full = vm::base::aname(input, input.find('/') == std::string::npos ? -35 : 0);
    if (input.find('/') == std::string::npos && !vm::base::is_file(full)) full = vm::base::aname(input, 0);
    vm::FStr(updcmn.input, 128).assign(full);
  }
  std::string text;
  auto get_text = [&](const char* key, std::string& out) {
    // A missing option leaves the variable as it was, so the defaults set before these calls
    // stand. The numeric readers below work the same way, and text is cut to 127 characters.
    if (opt_get_text(key, text) == 0) out = text.substr(0, 127);
  };
  auto get_int = [](const char* key, int& out) { opt_get_int(key, out); };
  auto get_real = [](const char* key, double& out) {
    float r = 0;
    if (opt_get_real(key, r) == 0) out = r;
  };
  get_text("DEVICE", d.device);
  double scale = 1;
  get_real("SCALE", scale);
  get_text("MODEL", d.model);
  get_text("PAPER", d.paper);
  get_int("STEPSIZE", d.step);
  if (d.step <= 0) d.step = d.type == 2 ? 300 : 500;  // a step size must divide
  d.stepr = d.step;
  {
    std::string spot;
    opt_get_pass(d.pass, spot, d.angles, d.includes);
    clrfile_normalize_name(spot, d.spots);
  }
  double screen = -1;
  get_real("SCREEN", screen);
  d.screen = static_cast<float>(screen);
  get_int("LANDSCAPE", d.landscape);
  get_int("REGISTRATION", d.registration);
  get_int("CROP", d.crop);
  get_int("BAR", d.bar);
  get_int("INFORMATION", d.information);
  double mark = 0.25;
  get_real("MARKDISTANCE", mark);
  get_int("EMULSION", d.emulsion);
  get_int("NEGATIVE", d.negative);
  get_int("MONOTHRESH", d.monothresh);
  get_text("CALIBR", d.calibration);
  get_real("SETPAGE", d.setpage);
  double xo = 0, yo = 0;
  get_real("XOFFSET", xo);
  get_real("YOFFSET", yo);
  get_int("UCR", d.ucr);
  get_int("COMPRESS", d.compress);
  get_int("IMGBITS", d.imgbits);
  get_int("EXCLUSIVE", d.exclusive);
  get_int("VOKPRESS", d.vokpress);
  get_int("TRANSIMG", d.transimg);
  // This has to follow the reading of LANDSCAPE, which it overrides.
  if (d.vokpress) d.landscape = 0;
  // Options come in inches and the output works in points: the default 0.25 gives 18.
  d.mark_distance = mark * 72;
  d.xoffset = xo * 72;
  d.yoffset = yo * 72;
  // Fitting needs the drawing's extent, which file mode knows only at the
  // end: there the scale stays 1.
  g_scale_option = static_cast<float>(scale);
  if (!d.filter && g_scale_option == 0) scale = 1;
  // With SCALE 0 in filter mode updcmn keeps the 0, while the common block holds 1 until the fit
  // further down replaces it.
  updcmn.scale = d.filter ? g_scale_option : static_cast<float>(scale);
  updcmn.pass = d.pass;
  d.scale = scale == 0 ? 1 : scale;

  // extent in inches
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, units = 1;
  if (d.filter) {
    std::array<float, 2> rec{1, 1};
    int status = 0;
    GRAEXT(vm::CFStr(updcmn.input, 128).str(), x1, y1, x2, y2, rec, status);
    // A drawing whose extent cannot be read counts as empty, and the fit below then leaves the
    // scale at 1.
    if (status != 0) x1 = y1 = x2 = y2 = 0;
    units = rec[1];
  } else {
    UPDPAG(x1, y1, x2, y2);
    units = static_cast<float>(vok::VALPGE(4));
  }
  // The extent is divided by this to give inches, so a zero must not get through.
  if (units == 0) units = 1;
  x1 /= units;
  y1 /= units;
  x2 /= units;
  y2 /= units;
  float width = 0, height = 0;
  GRAPLM(g_scale_option, width, height, units);
  if (d.filter) GRAPL2(x1, y1, x2, y2, units);
  g_extent = {x1, y1, x2, y2};
  // Caps the page at 1000 inches, counted in steps: 300000 at 300 steps per inch.
  const double limit = 1000.0 * d.step;
  d.page_width = trunc_int(std::min(limit, d.stepr * width));
  d.page_height = trunc_int(std::min(limit, d.stepr * height));
  if (d.registration || d.crop || d.bar || d.information) {
    // Room for the marks on each side: the mark distance plus 24 points, so 18 + 24 = 42 by
    // default. Without marks the margin is left alone.
    d.margin_x = d.margin_y = trunc_int(d.mark_distance + 24);
  }
  if (d.filter) {
    d.box_x1 = x1;
    d.box_y1 = y1;
    d.box_x2 = x2;
    d.box_y2 = y2;
  } else {
    // An inverted box, so that the first point given to PSTBPT sets the lower corner.
    d.box_x1 = d.box_y1 = 1.0e9;
    d.box_x2 = d.box_y2 = 0;
  }
  if (d.pass >= 0) d.pass_memory = -1;

  if (!d.model.empty()) {
    int second = 0, third = 0;
    std::string word;
    second = d.layout_colour;
    if (lay_open(d.model.c_str(), d.layout_resolution, second, word, third) != 0) {
      error_opening(d.model);
      d.model.clear();
      d.paper.clear();
      return;
    }
    d.layout_colour = second;
    if (!d.paper.empty()) {
      int px1 = 0, py1 = 0, px2 = 0, py2 = 0;
      if (lay_paper(d.paper.c_str(), px1, py1, px2, py2) != 0) {
        d.paper.clear();
      } else {
        d.paper_x1 = px1;
        d.paper_y1 = py1;
        d.paper_x2 = px2;
        d.paper_y2 = py2;
        if (g_scale_option == 0) {
          // Paper corners are inclusive points, hence the 1: from 0 to 611 is 612 points, which at
          // 300 steps per inch gives 2550 steps.
          d.page_width = trunc_int((px2 - px1 + 1.0) * d.step / 72);
          d.page_height = trunc_int((py2 - py1 + 1.0) * d.step / 72);
        }
      }
    }
    if (d.screen > 0) {
      std::array<float, 5> freq{}, ang{};
      if (lay_screen(d.step, trunc_int(d.screen), freq, ang) == 0) {
        d.frequencies = freq;
        // The layout's angles fill in only when none were chosen, which -1 in the first entry
        // marks. The frequencies are taken either way; a -1 in their first entry makes PSTHDR fall
        // back to the SCREEN value.
        if (d.angles[0] == -1.0f)
          for (std::size_t i = 0; i < 5; ++i) d.angles[i] = ang[i];
      } else {
        d.frequencies[0] = -1;
      }
    }
    lay_close();
  } else {
    d.paper.clear();
  }
  if (d.landscape) {
    // Each printable side is taken from the other page side before the swap. A page of 2550 by
    // 3300 steps at 300 per inch gives 10.987 by 8.487 inches.
    d.printable_width = d.page_height / d.stepr - 0.013;
    d.printable_height = d.page_width / d.stepr - 0.013;
    std::swap(d.page_width, d.page_height);
  } else {
    d.printable_width = d.page_width / d.stepr - 0.013;
    d.printable_height = d.page_height / d.stepr - 0.013;
  }
  if (d.filter && g_scale_option == 0) {
    if (g_extent.x2 > 0 && g_extent.y2 > 0) {
      // Fits the drawing, measured from the origin to its upper corner. On 8 by 10 inches, a 16 by
      // 5 drawing gives 0.5, a 4 by 4 one grows to 2, and a 4 by 20 one starts from 1 and is held
      // to 0.5 by its height.
      const double r = d.printable_width / g_extent.x2;
      double s =
          (g_extent.x2 > d.printable_width || g_extent.y2 > d.printable_height) ? std::min(r, 1.0) : std::max(r, 1.0);
      d.scale = std::min(s, d.printable_height / g_extent.y2);
    } else {
      d.scale = 1;
    }
  }
  if (!d.calibration.empty()) {
    int status = 0;
    CALRDF(vm::CFStr(d.calibration), status);
  }
  if (!d.device.empty()) {
    int status = 0;
    vm::MEXIST(vm::CFStr(d.device), status);
    // An existing file of that name is removed before the output is opened.
    if (status == 0) vm::MDELET(vm::CFStr(d.device), status);
    int channel = -1;
    psout_open(vm::CFStr(d.device), channel);
    if (channel < 0) {
      error_opening(d.device);
    } else {
      d.channels[0] = channel;
      d.enabled[0] = 1;
    }
  }
  d.opened = true;
}

// Hands the page values to the caller, opens the output if PSTOPN did not, and writes the header.
// It relies on PSTOPN having run; the width and height are those after the landscape swap.
void PSTBGN(DeviceValues& v) {
  auto& d = pstcmn;
  v = {static_cast<float>(d.page_width),
       static_cast<float>(d.page_height),
       static_cast<float>(d.step),
       0,
       1,
       0,
       static_cast<float>(d.page_output),
       1,
       1,
       1,
       1,
       0,
       0,
       0,
       0,
       1400,
       1};
  // A DEVICE file was already opened by PSTOPN. Without one, the output name is opened here only
  // when a pass of 0 or more is set.
  if (d.device.empty() && d.pass >= 0) {
    int channel = -1;
    psout_open(vm::CFStr(d.output), channel);
    if (channel < 0) {
      error_opening(d.output);
      return;
    }
    d.channels[0] = channel;
    d.enabled[0] = 1;
  }
  psimg_reset();
  // Comes after the opening above, so that the image writer is given the real channel numbers.
  psimg_channels(std::span<const int>(d.channels.data(), static_cast<std::size_t>(d.channel_count)));
  if (!d.model.empty()) {
    int r = 0, s = 0, t = 0;
    std::string w;
    // PSTOPN closed the layout after reading its values. It is opened again for the sections
    // PSTHDR copies, and its returned values are dropped because they are already stored.
    lay_open(d.model.c_str(), r, s, w, t);
  }
  d.group_open = 0;
  int status = 0;
  PSTHDR(status);
  // The remembered pen, colours and clip get values such as -1 that no real setting has, so the
  // first real one differs from what is remembered.
  d.path_x = -10000;
  d.line_width = -1;
  d.width_from_pen = 0;
  d.line_colour = d.fill_colour = {-1, -1, -1};
  d.clip_pending = 0;
  std::fill(d.clip_applied, d.clip_applied + 4, -1.0);
  d.tile_mode = 0;
  d.restore_line = 0;
  d.line_suppressed = d.fill_suppressed = 0;
  d.line_spot_seen = d.fill_spot_seen = 0;
  ps_text_reset();
  int imgres = 0;
  // The image reduction is a whole number of steps: IMGRES 100 at 300 steps gives 3, while 200
  // gives 1 and is ignored.
  if (opt_get_int("IMGRES", imgres) == 0 && imgres >= 1 && d.step / imgres > 1) imgres_set(d.step / imgres);
}

// Writes comments, prolog and set-up in the order the document structure needs. Type 3 stops after
// its short set-up; type 2 goes on with screens, pass, transformations and marks.
void PSTHDR(int& status) {
  auto& d = pstcmn;
  const bool t2 = d.type == 2;
  status = 0;
  write_all("%!PS-Adobe-2.0 EPSF-1.2");
  write_all(d.vokpress ? "%%Creator: VOK/MERO Version 7.1.1 API" : "%%Creator: VOK/MERO Version 7.1.1");
  write_all("%%CreationDate: " + date_text());
  static const char* kSets[] = {"encapsulate", "illustrator_emulate", "film_marks", "image", "separate"};
  if (t2) {
    for (int twice = 0; twice < 2; ++twice) {
      write_all(std::string(twice ? "%%DocumentSuppliedProcSets: " : "%%DocumentProcSets: ") + "VOK/MERO_7.1.1_" +
                kSets[0] + " 0 0");
      for (int i = 1; i < 5; ++i) write_all(std::string("%%+ VOK/MERO_7.1.1_") + kSets[i] + " 0 0");
    }
  } else {
    write_all("%%DocumentProcessColors: Cyan Magenta Yellow Black");
    write_all("%%DocumentProcSets: Adobe_packedarray 1.0 0");
    write_all("%%DocumentProcSets: Adobe_cmykcolor 1.1 0");
    write_all("%%DocumentProcSets: Adobe_cshow 1.1 0");
    write_all("%%DocumentProcSets: Adobe_customcolor 1.0 0");
    write_all("%%DocumentProcSets: Adobe_Illustrator88 1.19 0");
  }
  write_all("%%ColorUsage: Color");
  int bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  if (d.filter) {
    filter_box(bx1, by1, bx2, by2);
    const int xo = trunc_int(d.xoffset), yo = trunc_int(d.yoffset);
    int n[4] = {bx1 + xo, by1 + yo, bx2 + xo, by2 + yo};
    // Landscape exchanges the axes of the box but not the offsets: a box of 0 0 360 720 with
    // offsets 10 and 20 becomes 10 20 730 380.
    if (d.landscape) {
      n[0] = by1 + xo;
      n[1] = bx1 + yo;
      n[2] = by2 + xo;
      n[3] = bx2 + yo;
    }
    write_all(box_line("%%BoundingBox:", n[0], n[1], n[2], n[3]));
    write_all(box_line("%%TemplateBox:", n[0], n[1], n[2], n[3]));
  } else {
    // Take the position directly before the placeholders. It is read from the first channel, yet
    // PSTEND seeks to it in every channel, so all of them need the same bytes up to here.
    psout_tell(d.channels[0], d.box_position);
    write_all("%%BoundingBox: ###### ###### ###### ###### %");
    write_all("%%TemplateBox: ###### ###### ###### ###### %");
  }
  write_all("%%EndComments");
  write_all("%%BeginProlog");
  if (d.transimg) {
    // Redefines the image operator: one-bit images go through imagemask, which paints the 0 bits
    // black and leaves the rest transparent. Other depths have their operands put back in order
    // and reach the system operator.
    write_all("/image{3 -1 roll dup 1 eq");
    write_all("{pop false 3 1 roll 0 setgray imagemask}");
    write_all("{3 1 roll systemdict /image get exec}ifelse}bind def");
  }
  if (t2) {
    for (const char* f : {"encapsul.pps", "illustr.pps", "filmmrks.pps", "image.pps", "separate.pps"}) {
      int st = 0;
      PSTINC(vm::CFStr(procset_path(f)), 0, st);
    }
  }
  write_all("%%EndProlog");
  if (!t2) {
    write_all("%%BeginSetup");
    // PSTEND terminates these sets in the reverse order, so a change to this list needs one there
    // too.
    for (const char* s :
         {"Adobe_packedarray", "Adobe_cmykcolor", "Adobe_cshow", "Adobe_customcolor", "Adobe_Illustrator88"})
      write_all(std::string(s) + " /initialize get exec");
    write_all("%%EndSetup");
    return;
  }
  write_all("%%BeginSetup");
  // PSTEND answers with "PSSAVE restore", after an "end" that closes the dictionary begun below.
  write_all("/PSSAVE save def");
  if (!d.includes[0].empty()) {
    int st = 0;
    PSTINC(vm::CFStr(d.includes[0]), 0, st);
  }
  if ((d.screen > 0 || d.angles[0] != -1.0f) && d.pass != 0) {
    const double screen = d.screen > 0 ? d.screen : 80;
    // Passes 1 to 5 index entries 0 to 4, and a negative pass uses the first. Pass 3 takes the
    // third angle and, if the layout gave frequencies, the third of those.
    const int c = std::clamp(d.pass, 1, 5);
    double angle = d.angles[static_cast<std::size_t>(c - 1)];
    if (angle == -1) angle = 0;
    const double freq = d.frequencies[0] != -1 ? d.frequencies[static_cast<std::size_t>(c - 1)] : screen;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %s { dup mul exch dup mul add 1 exch sub } setscreen", fmt("%g", freq).c_str(),
                  fmt("%g", angle).c_str());
    write_all(buf);
  }
  write_all("newpath");
  switch (d.pass) {
    case 1: write_all("CynPass"); break;
    case 2: write_all("MagPass"); break;
    case 3: write_all("YelPass"); break;
    case 4: write_all("BlkPass"); break;
    case 5: write_all(ps_string(d.spots) + " CustPass"); break;
    default: break;
  }
  if (g_scale_option == 0 && d.paper_x1 != -1) {
    write_all(std::to_string(d.paper_x1) + " " + std::to_string(d.paper_y1) + " translate");
  }
  if (d.xoffset != 0 || d.yoffset != 0) {
    psline_reset();
    psline_real(d.xoffset, 2);
    psline_real(d.yoffset, 2);
    psline_token("translate");
    write_all(psline_get());
  }
  // The marks and the mirror below use the box without the offsets, because the translate above
  // has already moved the origin.
  if (d.filter) filter_box(bx1, by1, bx2, by2);
  if (d.filter && d.setpage >= 0) {
    // A positive SETPAGE is a length in inches, so 11 gives 792 points; 0 takes the top of the
    // box, and a negative value writes no request.
    const int h = d.setpage > 0 ? trunc_int(d.setpage * 72) : by2;
    write_all("statusdict begin " + std::to_string(h) + " " + std::to_string(bx2) + " 0 0 setpageparams end");
  }
  // Moves the origin to the right edge of the clip area and turns the axes by 90 degrees. The two
  // pops drop the unused lower corner, and newpath clears the clip path from the current path.
  if (d.landscape) write_all("clippath pathbbox pop 0 translate pop pop 90 rotate newpath");
  if (d.emulsion) {
    if (d.filter) {
      // Mirrors the page inside its own box: x becomes bx1 + bx2 - x, so in a box from 10 to 110
      // the edges change places. File mode does not know the sum yet and leaves a placeholder for
      // PSTEND.
      write_all("-1 1 scale " + std::to_string(-(bx1 + bx2)) + " 0 translate");
    } else {
      psout_tell(d.channels[0], d.mirror_position);
      write_all("-1 1 scale ####### 0 translate");
    }
  }
  if (!d.model.empty()) copy_section(d.negative ? "*NEGATIVE" : "*POSITIVE");
  else if (d.negative) write_all("{ 1 exch sub } settransfer");
  if (!d.model.empty() && d.layout_resolution != d.step) copy_section("*DPI " + std::to_string(d.step));
  write_all("%%EndSetup");
  write_all("512 dict begin");
  if (!d.ucr) write_all("/ucrem {} def");
  // Must follow the transfer function set above: white run through an inverting transfer comes out
  // black, which darkens the whole background.
  if (d.negative) write_all("gsave 1 setgray clippath fill grestore");
  if (d.filter) {
    // The mark distance is points with a fraction: each corner is truncated
    // after it is added.
    const double dd = d.mark_distance;
    // With a 5 inch drawing, margin 42 and distance 18, the box runs from 0 to 444 and the marks
    // are set from 24 and 420.
    const int mx1 = trunc_int(bx1 + d.margin_x - dd), my1 = trunc_int(by1 + d.margin_y - dd);
    const int mx2 = trunc_int(bx2 - d.margin_x + dd), my2 = trunc_int(by2 - d.margin_y + dd);
    auto mark = [](int x, int y, const char* op) { write_all(std::to_string(x) + " " + std::to_string(y) + " " + op); };
    if (d.registration) {
      mark(mx1 - 14, my1 + 36, "regmrk");
      mark(mx1 + 36, my1 - 14, "regmrk");
      mark(mx1 - 14, my2 - 36, "regmrk");
      mark(mx1 + 36, my2 + 14, "regmrk");
      mark(mx2 + 14, my2 - 36, "regmrk");
      mark(mx2 - 36, my2 + 14, "regmrk");
      mark(mx2 + 14, my1 + 36, "regmrk");
      mark(mx2 - 36, my1 - 14, "regmrk");
    }
    if (d.crop) {
      mark(mx1 - 1, my1 - 1, "crpmrk_ll");
      mark(mx1 - 1, my2 + 1, "crpmrk_ul");
      mark(mx2 + 1, my2 + 1, "crpmrk_ur");
      mark(mx2 + 1, my1 - 1, "crpmrk_lr");
    }
    if (d.bar) mark(mx1 - 20, (my2 + my1) / 2 - 88, "barmrk");
    if (d.information) {
      static const char* kPass[] = {" (Color Comp)", " (Cyan)", " (Magenta)", " (Yellow)", " (Black)", " (Spot)"};
      std::string label = vm::CFStr(updcmn.input, 128).str();
      if (d.pass >= 0 && d.pass <= 5) label += kPass[d.pass];
      const int n = static_cast<int>(label.size());
      write_all("gsave 0 setgray /Courier findfont 7 scalefont setfont");
      // The matrix turns the label to run down the right side. Allowing 5 points a character, it
      // starts half its length above the middle: 20 characters start 50 points up.
      write_all("[0 -1 1 0 " + std::to_string(mx2 + 20) + " " + std::to_string((my2 + my1) / 2 + n * 5 / 2) +
                "] concat");
      write_all("0 0 moveto " + ps_string(label) + " show grestore");
    }
  }
  // This has no grestore of its own in the trailer; the restore of PSSAVE undoes it.
  write_all("gsave");
  write_all("0 j");
  write_all("0 J");
  write_all("3.85 M");
  write_all("0.72 w");
}

// Finishes open drawing first, then writes the trailer, and only then goes back to fill the
// placeholders, since the box depends on all the points drawn.
void PSTEND() {
  auto& d = pstcmn;
  ps_end_stroke();
  if (d.group_open) {
    write_all("U");
    d.group_open = 0;
  }
  // Switches every channel on if the first is open, so that the trailer reaches all of them.
  for (int i = 0; i < d.channel_count; ++i) d.enabled[static_cast<std::size_t>(i)] = d.channels[0] >= 0;
  std::string box, templ, mirror;
  if (!d.filter) {
    float px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    UPDPAG(px1, py1, px2, py2);
    double units = vok::VALPGE(4);
    if (units == 0) units = 1;
    // Turns page units into points; with 2.54 units to the inch the factor is about 28.35. The
    // drawn box is then limited to the page.
    const double k = 72.0 / units;
    const int x1 = trunc_int(std::max(d.box_x1, px1 * k)), y1 = trunc_int(std::max(d.box_y1, py1 * k));
    const int x2 = trunc_int(std::min(d.box_x2, px2 * k) + 0.5), y2 = trunc_int(std::min(d.box_y2, py2 * k) + 0.5);
    box = box_line("%%BoundingBox:", x1, y1, x2, y2);
    templ = box_line("%%TemplateBox:", x1, y1, x2, y2);
    mirror = "-1 1 scale " + std::to_string(-(x1 + x2)) + " 0 translate";
  }
  if (d.type == 2) {
    for (const char* s : {"showpage", "end", "PSSAVE restore", "%%PageTrailer", "%%Trailer", "%%EOF"}) write_all(s);
  } else {
    for (const char* s : {"%%Trailer", "Adobe_Illustrator88 /terminate get exec",
                          "Adobe_customcolor /terminate get exec", "Adobe_cshow /terminate get exec",
                          "Adobe_cmykcolor /terminate get exec", "Adobe_packedarray /terminate get exec", "%%EOF"})
      write_all(s);
  }
  for (int i = 0; i < d.channel_count; ++i) {
    const int ch = d.channels[static_cast<std::size_t>(i)];
    if (ch < 0) continue;
    if (!d.filter && d.box_position >= 0) {
      int written = 0;
      long end = 0;
      psout_tell(ch, end);
      psout_seek(ch, d.box_position, 0);
      // The two box lines are adjacent, so one seek serves both, provided the first write fills
      // exactly the room of its placeholder.
      psout_write_line(ch, box, kBoxWidth, written);
      psout_write_line(ch, templ, kBoxWidth, written);
      if (d.emulsion && d.type == 2 && d.mirror_position >= 0) {
        psout_seek(ch, d.mirror_position, 0);
        psout_write_line(ch, mirror, kMirrorWidth, written);
      }
      // Back to the end of the trailer before closing.
      psout_seek(ch, end, 0);
    }
    psout_close(ch);
    d.channels[static_cast<std::size_t>(i)] = -1;
    d.enabled[static_cast<std::size_t>(i)] = 0;
  }
  if (d.vokpress) psimg_side_close();
  if (!d.model.empty()) lay_close();
  OFSDEV(0);
}

// Copies a file line by line to the output under the given selector. Status is 0 on success, -1 if
// the file does not exist and -2 if it cannot be opened; both failures also give a message.
void PSTINC(vm::CFStr name, int selector, int& status) {
  const std::string full = vm::base::aname(name.str(), -17);
  int exists = vm::kNotFound;
  if (!full.empty()) vm::AEXIST(vm::CFStr(full), exists);
  if (exists != 0) {
    vm::meschrC(name.str().c_str());
    vm::nonftlC("Include file %1% does not exist");
    status = -1;
    return;
  }
  std::FILE* f = std::fopen(full.c_str(), "r");
  if (!f) {
    vm::meschrC(name.str().c_str());
    vm::nonftlC("Cannot open include file %1%");
    status = -2;
    return;
  }
  // 80-character records: a longer line is cut, its rest skipped.
  char buf[4096];
  std::string line;
  bool cut = false;
  while (std::fgets(buf, sizeof buf, f)) {
    std::string part(buf);
    // A line longer than the buffer arrives in several pieces, and only the piece with the newline
    // ends it. Until then cut stays set, so a 5000-character line still yields one record of 80.
    const bool complete = !part.empty() && part.back() == '\n';
    if (complete) part.pop_back();
    // Drops the carriage return of files with CR LF line ends.
    if (!part.empty() && part.back() == '\r') part.pop_back();
    if (!cut) line += part;
    if (line.size() > 80) {
      line.resize(80);
      cut = true;
    }
    if (complete) {
      PSTWRT(selector, line);
      line.clear();
      cut = false;
    }
  }
  // A last line without a newline has not been written by the loop.
  if (!line.empty()) PSTWRT(selector, line);
  std::fclose(f);
  status = 0;
}

}  // namespace vp

namespace vp {
// Gives other code the geometry without the common block. The values are meaningful once PSTOPN
// has set them; step is the real-valued copy of the step size.
void ps_page_geometry(double& step, int& margin_x, int& margin_y, int& type) {
  step = pstcmn.stepr;
  margin_x = pstcmn.margin_x;
  margin_y = pstcmn.margin_y;
  type = pstcmn.type;
}
}  // namespace vp
