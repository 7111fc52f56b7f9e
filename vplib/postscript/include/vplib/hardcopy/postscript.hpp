// The PostScript driver of device types 2 (page description on our own
// procedure sets) and 3 (encapsulated PostScript in the illustration-program
// format), its output channels and line builder, and its image writer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/iglsta.hpp"

namespace vp {

// ---- output channels and line builder ----
inline constexpr int kPsChannels = 16;
void psout_open(vm::CFStr name, int& channel);
void psout_close(int channel);
void psout_tell(int channel, long& position);
void psout_seek(int channel, long position, int origin);
void psout_write(int channel, const void* bytes, int count, int& written);
void psout_write_line(int channel, std::string_view text, int n, int& written);
// Bytes written to a channel so far, and whether it ever moved by a seek
// (tests of the filter mode, which must not seek on the standard output).
long psout_seeks(int channel);
void PSTWRT(int selector, std::string_view text);
void psout_line_all(const char* text);
void psout_line_chan(int channel, const char* text, int n);
void psline_reset();
void psline_real(double value, int decimals);
void psline_int(int value);
void psline_token(std::string_view text);
std::string psline_get();

// ---- driver ----
void PSTOPN(int type, vm::CFStr name);
void PSTBGN(DeviceValues& values);
void PSTEND();
void PSTBOX(int value);
void PSTHDR(int& status);
void PSTINC(vm::CFStr name, int selector, int& status);
void PSTBPT(double x, double y);

void PSTGRB();
void PSTGRE();
void PSTLIN(int n, Vertices xy);
void PSTLWD(int width);
void PSTCAP(int style);
void PSTJON(int style);
void PSTLCL(const Colour& colour);
void PSTFCL(const Colour& colour);
void PSTFPT(int pattern);
void PSTPNB(int value);
void PSTPLG(int n, Vertices xy);
void PSTRNG(int n, std::span<const std::int32_t> x, std::span<const std::int32_t> y);
void PSTTLD(int tile, int width, int height, std::span<const std::uint8_t> bits);
void PSTSTL(int tile, int width, int height, const Colour& line, const Colour& fill);
int PSTCLP(int x1, int y1, int x2, int y2);
void PSTCLA();
void PSTDOT(int x, int y, int diameter, const Colour& colour);
struct PsColour {
  float c = 0, m = 0, y = 0, k = 0;  // fractions, -1 absent
  float tint = -1;                   // spot tint, -1 process colour
  std::string spot;                  // normalised spot name
  int mask = 1;                      // -1 with the mask flag
  float pen_width = -1;              // inches, from a PEN line
  std::string pen_name;
};
void PSTCOL(const Colour& colour, PsColour& out, int& status);
void PSTCEQ(const Colour& a, const Colour& b, int& result);
void PSTTXT(std::string_view text, int count, int spacing, float size, float height, float rotation, float slant,
            float ratio, const Colour& colour, int x, int y);
void PSTFNT(int font, int& status);
int PSTHTX(int x1, int y1, int x2, int y2);
// Outline pieces of characters (codes 0 move, 1 line, 2 quadratic, 3 cubic),
// written (PSTGLY) or measured into the running character box (PSTBBX).
void PSTGLY(int n, std::span<const std::int32_t> points, int q, std::span<const std::int16_t> codes);
void PSTBBX(int n, std::span<const std::int32_t> points, int q, std::span<const std::int16_t> codes);
// A character bitmap (rows of 16-bit words, high bit leftmost) as an image
// mask in the colour at (x, y) device units.
void PSTPFL(const std::uint16_t* bits, int words, int rows, const Colour& colour, int x, int y);
void PSTFNM(int font, std::string& name, int& status);
void PSTFRS(const std::string& name, int& status);
void PSTFIN(int font, int& status);
void PSTKRN(std::string_view text, int length, int count, int spacing, float size, float height, float slant,
            float ratio, int& status);
std::string psout_octal(unsigned char c);
using PsMatrix = std::array<double, 6>;
void ps_text_matrix(double rotation, double x, double y, double ratio, PsMatrix& m);
void ps_matrix_mul(const PsMatrix& a, const PsMatrix& b, PsMatrix& product);

void PSTIMB(int mode, int columns, int rows, int width, int height, int x, int y);
void PSTIMG(int columns, int rows, std::span<const std::uint32_t> pixels);
void PSTEPB(int x, int y, float scale);
void PSTEPD(int words, std::span<const std::int32_t> text);
void PSTEPE();

// ---- image writer ----
void psimg_channels(std::span<const int> channels);
void psimg_begin(double x, double y, double w, double h, int columns, int rows, int mode, int transparent,
                 int threshold, int compression, int bits);
void psimg_rows(int columns, int rows, std::span<const std::uint32_t> pixels);
int psimg_packbits(std::span<const std::uint8_t> bytes, std::uint8_t* out);
void psimg_mask(int x, int y, int w, int h, int per_row, int rows, std::span<const std::uint8_t> bits, int transparent);
// The same at a position and size in points with two decimals.
void psimg_mask_real(double x, double y, double w, double h, int per_row, int rows, std::span<const std::uint8_t> bits,
                     int transparent);
void psimg_tile(int tile, int width, int height, std::span<const std::uint8_t> bits);
void psimg_side_open(std::string& path, int& status);
void psimg_side_begin(double x, double y, double w, double h, int columns, int rows, int mode);
void psimg_side_rows(int columns, int rows, std::span<const std::uint32_t> pixels);
void psimg_side_close();
void psimg_put(int transparent, std::span<const std::uint8_t> bytes);
int imgres_value(int n);
void imgres_set(int n);
// Resets the image writer (a new document).
void psimg_reset();

}  // namespace vp

namespace vp {
// The page mapping of the open document: device units per inch, the margins
// in points and the device type (for drawing the same page elsewhere).
void ps_page_geometry(double& step, int& margin_x, int& margin_y, int& type);
}  // namespace vp
