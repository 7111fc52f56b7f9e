// The update-driver switch: every hardcopy device operation goes to the
// driver of the device type opened last. Types 2 and 3 are the PostScript
// driver, 4 to 6 the CGM driver, 7 and 8 the metafile driver; any other type
// does nothing.
#include <cstring>
#include <string>

#include "vmbase/text_units.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "voklib/page_state.hpp"
#include "mapcomp/device_colours.hpp"
#include "vplib/hardcopy/cgm_driver.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/wmf_driver.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/oftext/oftext.hpp"

namespace vp {

UpdCommon updcmn;

namespace {
bool ps() { return updcmn.device_type == 2 || updcmn.device_type == 3; }
bool cgm() { return updcmn.device_type >= 4 && updcmn.device_type <= 6; }
bool wmf() { return updcmn.device_type == 7 || updcmn.device_type == 8; }
}  // namespace

void UPDOPN(int type, vm::CFStr name, int& status) {
  // The colour module of device 1041 defines its colours in this driver's
  // colour table.
  mc::set_colour_table_sink([](int index, const Colour& colour) { UPDCLT(index, colour); });
  updcmn.device_type = type;
  updcmn.open = 0;
  updcmn.option_flag = 0;
  status = 0;
  if (!name.trimmed().empty()) {
    // The output must be creatable: an old file of that name goes, and the
    // empty file made to try it goes too, before the driver opens its own.
    int unit = 0;
    vm::ACREAT(unit, name, status);
    if (status != 0) return;
    vm::ACLOSE(unit);
    int st = 0;
    vm::ADELET(vm::CFStr(vm::base::resolve(vm::base::lower(vm::base::aname(name.str(), -17)))), st);
  }
  if (ps()) PSTOPN(type, name);
  else if (cgm()) cgm_open(type, name);
  else if (wmf()) WMFOPN(type, name);
}

void UPDBGN(DeviceValues& values) {
  if (ps()) PSTBGN(values);
  else if (cgm()) cgm_begin(values);
  else if (wmf()) WMFBGN(values);
  // The outline text engine draws the drivers' outline text at the device
  // resolution; it is opened here when the program has not opened it.
  int status = 0;
  if (!of_is_open()) OFOPEN(status);
  const int resolution = static_cast<int>(values[2]);
  OFSRES(resolution, resolution, status);
  updcmn.open = 1;
}

void UPDEND() {
  if (!updcmn.open) return;
  if (ps()) PSTEND();
  else if (cgm()) cgm_end();
  else if (wmf()) WMFEND();
  updcmn.open = 0;
}

void UPDFLS() {}
void UPDCLR() {}
void UPDCLT(int index, const Colour& colour) {
  if (cgm()) cgm_colour_table(index, colour);
}
void UPDGRB() {
  if (ps()) PSTGRB();
}
void UPDGRE() {
  if (ps()) PSTGRE();
}
void UPDLIN(int n, Vertices xy) {
  if (ps()) PSTLIN(n, xy);
  else if (cgm()) cgm_polyline(n, xy);
  else if (wmf()) WMFLIN(n, xy);
}
void UPDLCL(const Colour& colour) {
  if (ps()) PSTLCL(colour);
  else if (cgm()) cgm_line_colour(colour);
  else if (wmf()) WMFLCL(colour);
}
void UPDDSH(int) {}
void UPDLWD(int width) {
  if (ps()) PSTLWD(width);
  else if (cgm()) cgm_line_width(width);
  else if (wmf()) WMFLWD(width);
}
void UPDCAP(int style) {
  if (ps()) PSTCAP(style);
  else if (wmf()) WMFCAP(style);
}
void UPDJON(int style) {
  if (ps()) PSTJON(style);
  else if (wmf()) WMFJON(style);
}
void UPDFCL(const Colour& colour) {
  if (ps()) PSTFCL(colour);
  else if (cgm()) cgm_fill_colour(colour);
  else if (wmf()) WMFFCL(colour);
}
void UPDFPT(int pattern) {
  if (ps()) PSTFPT(pattern);
  else if (cgm()) cgm_fill_pattern(pattern);
  else if (wmf()) WMFSFP(pattern);
}
void UPDSTL(int tile, int width, int height, const Colour& line, const Colour& fill) {
  if (ps()) PSTSTL(tile, width, height, line, fill);
  else if (cgm()) cgm_select_tile(tile, width, height, line, fill);
  else if (wmf()) WMFSTL(tile, width, height, line, fill);
}
void UPDPNB(int value) {
  if (ps()) PSTPNB(value);
  else if (cgm()) cgm_panel_begin(value);
}
void UPDPLG(int n, Vertices xy) {
  if (ps()) PSTPLG(n, xy);
  else if (cgm()) cgm_polygon(n, xy);
  else if (wmf()) WMFPLG(n, xy);
}
void UPDTLD(int tile, int width, int height, std::span<const std::uint8_t> bits) {
  if (ps()) PSTTLD(tile, width, height, bits);
  else if (cgm()) cgm_load_tile(tile, width, height, bits);
  else if (wmf()) WMFLTL(tile, width, height, bits);
}
void UPDTXT(std::string_view text, int count, int spacing, float size, float height, float rotation, float slant,
            float ratio, const Colour& colour, int x, int y) {
  if (ps()) PSTTXT(text, count, spacing, size, height, rotation, slant, ratio, colour, x, y);
  else if (cgm()) cgm_text(text, count, spacing, size, height, rotation, slant, ratio, colour, x, y);
  else if (wmf()) WMFTXT(text, count);
}
void UPDFNT(int font, int& status) {
  status = 0;
  if (ps()) PSTFNT(font, status);
  else if (updcmn.device_type >= 4 && updcmn.device_type <= 8) status = -1;
}
void UPDMRK(int x, int y, int marker, int, int) {
  if (cgm()) cgm_marker(x, y, marker);
}
int UPDCLP(int x1, int y1, int x2, int y2) {
  if (ps()) return PSTCLP(x1, y1, x2, y2);
  if (cgm()) cgm_clip_rect(x1, y1, x2, y2);
  if (wmf() && updcmn.option_flag == 1) {
    WMFEXT(x2, y2);
    return 0;
  }
  return 0;
}
int UPDHTX(int x1, int y1, int x2, int y2) {
  if (ps()) return PSTHTX(x1, y1, x2, y2);
  return 0;
}
void UPDINQ(int, int&, int&) {}
void UPDIMB(int mode, int columns, int rows, int width, int height, int x, int y) {
  if (ps()) PSTIMB(mode, columns, rows, width, height, x, y);
}
void UPDIMG(int a1, int a2, int a3, int a4, int columns, int rows, std::span<const std::uint32_t> pixels) {
  if (ps()) PSTIMG(columns, rows, pixels);
  else if (cgm()) cgm_image(a1, a2, a3, a4, columns, rows, pixels);
  else if (wmf()) WMFIMG(a1, a2, a3, a4, columns, rows, pixels);
}
void UPDDOT(int x, int y, int diameter, const Colour& colour) {
  if (ps()) PSTDOT(x, y, diameter, colour);
  else if (wmf()) WMFDOT(x, y, diameter, colour);
}
void UPDEPB(int x, int y, float scale, int) {
  if (ps()) PSTEPB(x, y, scale);
}
void UPDEPD(int words, std::span<const std::int32_t> text) {
  if (ps()) PSTEPD(words, text);
}
void UPDEPE() {
  if (ps()) PSTEPE();
}
void UPDESC(int code, std::string_view text) {
  if (cgm()) cgm_escape(code, text);
}
void UPDFLG(int value) { updcmn.option_flag = value; }
void UPDBOX(int value) { PSTBOX(value); }

void UPDPAG(float& x1, float& y1, float& x2, float& y2) {
  x1 = static_cast<float>(vok::VALPGE(9));
  y1 = static_cast<float>(vok::VALPGE(10));
  x2 = static_cast<float>(vok::VALPGE(11));
  y2 = static_cast<float>(vok::VALPGE(12));
  if (x2 <= 0 || y2 <= 0) {
    x1 = 0;
    y1 = 0;
    x2 = 8.5f;
    y2 = 11.0f;
  }
}

void UPDNOP() {}
void UPDINT(int) {}
void UPDCWD(const Colour& colour) {
  if (cgm()) cgm_marker_colour(colour);
}
void UPDCIN(int value) {
  if (cgm()) cgm_clip_indicator(value);
}
void UPDANY(int& status) { status = -1; }

std::vector<std::int32_t> eps_words(std::string_view line) {
  std::vector<std::int32_t> words((line.size() + 3) / 4, 0x20202020);
  if (!line.empty()) std::memcpy(words.data(), line.data(), line.size());
  return words;
}

}  // namespace vp
