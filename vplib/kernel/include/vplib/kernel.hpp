// The graphics kernel's routines: errors and inquiry, the device switches,
// the journal, transformations and clipping, the line path and the kernel
// file units. Arrays are passed as spans; reals are single precision.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vplib/fontidx/fontidx.hpp"
#include "vplib/iglsta.hpp"

namespace vp {

// ---- errors and inquiry ----
void IGLERR(int f, int e);
int IERRNM(int iclear);
void ERRCNV(int fold, int fnew);
// Records error E of function F as found by a kernel routine (origin 1).
void kernel_error(int f, int e);
void DUMTRM();
float VALOF(int key);
void VALOFS(int key, float& value);

// ---- neighbours: colours, page, canvas, hardcopy, recording holds ----
void HDWCLR(int index, Colour& words, int& status);
void CLRHDW(const Colour& words, int& index, int& status);
int VALCAN(int key);
int VALHC(int code);
void OVPRST(int option);
void RGLEND();
void PLTHLD(int flag);
void PLTRHL();
void REMOVE();
void APPEAR();

// What the map composition layer adds to the kernel: the canvas and hardcopy
// queries, the recording hold, the rgl release, whether dynamic panning is
// on (EDGE then leaves the display's clip box unbounded), the hand-over of
// the device matrices that NEWTRN computes to the window system and the dot
// drawing of the marker library. An entry
// left null keeps the kernel's own least answer.
struct MapComposition {
  int (*valcan)(int key) = nullptr;
  int (*valhc)(int code) = nullptr;
  void (*plthld)(int flag) = nullptr;
  void (*pltrhl)() = nullptr;
  void (*rglend)() = nullptr;
  int (*dynamic_panning)() = nullptr;
  void (*device_matrices)(const Matrix& forward, const Matrix& inverse) = nullptr;
  void (*cmappg)() = nullptr;
  // The name of the plot file being written (blank when none).
  void (*plot_file_name)(std::string& name) = nullptr;
  // The dot of the marker library (DRWDOT), which a replayed dot record
  // draws; without it the record draws nothing.
  void (*dot)(float x, float y, float size, const Colour& colour) = nullptr;
  // The reset of the shade-tile name table (CSHTCL), run by GRANUL.
  void (*shade_tiles_reset)() = nullptr;
};
// Installs the layer (nullptr removes it); the record must outlive its use.
void set_map_composition(const MapComposition* layer);
const MapComposition* map_composition();

// ---- device switch ----
using Words = std::span<const double>;
struct WorkstationDriver {
  void (*control)(int icode, int n, Words array) = nullptr;
  void (*graphics)(int icode, int n, Words array) = nullptr;
  void (*output)(int function, int count, std::span<const std::int32_t> ints, std::span<const float> reals) = nullptr;
  void (*send)() = nullptr;
};
// Installs the driver a device switch number selects (nullptr removes it).
// Number 102 is the plot-file driver that plot copying also reaches.
void set_workstation(int device_switch, const WorkstationDriver* driver);
// The driver of a device switch number (nullptr when none is installed).
const WorkstationDriver* workstation(int device_switch);
void DDCNTL(int icode, int n, Words array);
void DDGRPH(int icode, int n, Words array);
inline void DDGRPH(int icode, int n) { DDGRPH(icode, n, Words{}); }
void DDOUT(int function, int count, std::span<const std::int32_t> ints, std::span<const float> reals);
void DDSEND();
// The terminal line: N character codes written as one line of up to 132.
void COMMOT(int n, std::span<const std::int32_t> codes);
// Terminal-line entries: the line is what set_terminal_line (tektronix.hpp)
// installs; without one output goes nowhere and input reads nothing.
void ASYOPN(std::string_view name, int& status);
void ASYINP(int n, std::span<std::int32_t> codes, int& count);
void ASYOUT(int n, std::string_view text);
// Output and send entries of the storage-tube terminals (devices 1 and 2;
// tektronix.hpp has the rest).
void DO010(int function, int count, std::span<const std::int32_t> ints, std::span<const float> reals);
void DO014(int function, int count, std::span<const std::int32_t> ints, std::span<const float> reals);
void DS010();
void DS014();
// The state of kernel file UNIT 1..16 in twelve values: open (-1) or not (0),
// host unit, six name codes, file type, current record, record count and
// record length.
void HFENQ(int unit, std::span<std::int32_t, 12> values);
// Draws an arc (or spiral) from the current position: angle A1 to A2
// (radians), radius R1 to R2 around (XC, YC).
void EMARC(float a1, float r1, float a2, float r2, float xc, float yc);
// Appends N byte codes to the terminal's byte buffer (the prefix first after
// a flush), sending it first when they do not fit; a request larger than the
// whole buffer goes out in pieces. IFLUSH sends the buffer afterwards.
void DDBUFF(int n, std::span<const std::int32_t> codes, int iflush);
void NEWPAG();
void CLRNUL();

// ---- journal ----
// The image replay of the drawing library, called by IMGREP with the device
// mode, the channel, the transformation applied after the image's own, the
// fill flag and a status out; without one the image's records stay in the
// file for the caller.
using ImageReplay = void (*)(const int& mode, const int& channel, const double* r, const int& fill, int& status);
void set_image_replay(ImageReplay replay);
ImageReplay image_replay_routine();
// The escape entry of the hardcopy update drivers, to which DEVESC hands its
// escape number and text; without one the escape is only journalled.
using DeviceEscape = void (*)(int number, std::string_view text);
void set_device_escape(DeviceEscape escape);
DeviceEscape device_escape();
void PSCAP(int opcode, int nint, std::span<const std::int32_t> ivals, int nreal, std::span<const float> rvals);
// Releases journal_owner at the end of a journalled routine.
struct JournalScope {
  int opcode;
  explicit JournalScope(int op) : opcode(op) {}
  ~JournalScope();
  JournalScope(const JournalScope&) = delete;
  JournalScope& operator=(const JournalScope&) = delete;
};
// Writes a record without integers (or without reals).
void journal(int opcode, std::span<const std::int32_t> ivals, std::span<const float> rvals);

// Creates capture file NAME (".GRA" added unless it ends in it): a version
// 05 header with the drawing state and the whole environment, made the
// current capture file; capture_on and capture_open are set. 0 on success.
int capture_create(std::string_view name);
// Closes the current capture file (end marker and bounds).
void capture_close();

// ---- environment save (whole environment) ----
void SVEGRA(int n, std::span<float> a);
void SVETRN(int n, std::span<float> a);
void SVETXT(int n, std::span<float> a);
void SVEALL(int nmax, std::span<float> a);

// ---- transformations and clipping ----
void NEWTRN();
void WINDOW(float x1, float x2, float y1, float y2);
void VWPORT(float x1, float x2, float y1, float y2);
void MTRAN(const Matrix& a, int mode);
void PIVOT(float x, float y);
void TRIDNT(int iflag);
void TRANSL(float dx, float dy);
void ROTATE(float ax, float ay);
void IGLPGU(float f);
void INCHES();
void MODELT();
void SCALE(float sx, float sy);
void EDGE(float x1, float x2, float y1, float y2);
void TRAN2(float x, float y, float& dx, float& dy);
void TRAN3(int n, std::span<const float> x, std::span<const float> y, std::span<float> p);
void REVTRN(float dx, float dy, float& x, float& y);
void WHERE(float& x, float& y);
void DS2GDU(float dist, float& g);
void GETTRN(Matrix& t, std::array<int, 4>& irect);
void GETTRR(Matrix& t, int& ih, std::array<int, 4>& irect);
void CLIP();
void NOCLIP();
void CLIP2(float& x1, float& y1, float& x2, float& y2, int& in1, int& in2, int& out);
// X and Y have room for the result (at most 5000 vertices are kept).
void CLIPAN(int& n, std::span<float> x, std::span<float> y, float s, int idir);

// ---- line path ----
void SKIP();
void MOVE(float x, float y);
void DRAW(float x, float y);
void EMDASH(float x1, float y1, float x2, float y2);
void DASHPT(int n);
void LINCLR(const Colour& colour);
void MRKCLR(const Colour& colour);
void PENSIZ(float w1, float w2);
void PENCAP(int i);
void PENLJN(int i);
void GRPBEG();
void GRPEND();

// ---- polylines, panels, hatching and streamed polygons ----
// N is read and may be rewritten (more than 500 points are cut to 500).
void LINE(int& n, std::span<const float> x, std::span<const float> y);

// ---- markers ----
// Draws marker NUMBER of the marker font centred at (X, Y) in world units.
void MARKER(float x, float y, int number);
void MRKFNT(int font);
void MRKSIZ(float width, float height);
void MRKANG(float angle);
void MRKMSK(int mode, float size, const Colour& colour);
void GRAIN(float g);
void LINE2(int& n, std::span<const float> xy);
void POLY(int n, std::span<const float> x, std::span<const float> y);
// N world points as (x, y) pairs into P as (x, y) pairs in GDU.
void TRAN4(int n, std::span<const float> xy, std::span<float> p);
void PANEL(int n, std::span<const float> x, std::span<const float> y);
void SHDCLR(const Colour& colour);
void TILBCL(const Colour& colour);
void FILPAN(int ipat, int iflag);
void TILPAN(int itile, int iflag);
void TILSIZ(float w, float h);
// Fills the multi-ring list X, Y (device units, overwritten) with hatch
// lines; WORK holds MAXX crossings.
void EMPANL(int n, std::span<float> x, std::span<float> y, int maxx, std::span<float> work);
void POLSTR();
void POLEDG(float x, float y);
void POLCHK();
void POLEND();
// The map graphics' panel primitive and shade-symbol drawing, as the dicer
// reaches them.
void VM_PANEL(int n, std::span<const float> x, std::span<const float> y);
void CSHDRW(int n, std::span<float> x, std::span<float> y, void* arg, int& status);

// ---- text attributes and environment ----
// Makes FONT usable, or replaces it by 0 (with a message when MSG is not 0).
void FNTGET(int& font, int msg);
void TX2GDU(int idir, float w, float h, float a, float s, float& wo, float& ho, float& ao, float& so);
void TXFONT(int font);
void TXSIZE(int k, float w, float h);
void TXANGL(float ang);
void TXSLNT(float sl);
void TXGAP(float xg, float yg);
void TXCONS();
void TXPROP();
void TXKRN1();
void TXKRN2();
void TXTCLR(const Colour& colour);
void TXTMSK(int mode, float width, const Colour& colour);
void TXICUR(int mode);
void TXTDIR(int direction);
void MARGIN(float width);
void TXENVT();
// The outline text engine as the kernel reaches it: the engine sits above
// the kernel and installs its entries here (vp::install_outline_text). Until
// it does, OFEXIS answers 1 (no font is an outline font), OFSALN does
// nothing, and text in every font is the kernel's own stroke text.
struct OutlineText {
  // OFEXIS: RESULT 0 when FONT is a usable outline font or font set.
  void (*exists)(int font, int& result) = nullptr;
  // OFSALN: the writing direction 0..4.
  void (*direction)(int direction) = nullptr;
  // OFFNTS: makes font number FONT the current font set; STATUS 0 when done.
  void (*select)(int font, int& status) = nullptr;
  // OFLDFN: the font of NUMBER, file NAME, is to be used.
  void (*load)(int font, std::string_view name, int& status) = nullptr;
  // OFSSTA: background mode and width, two reals, background and text
  // colours, the device resolution, its height in raster units and its
  // device number.
  void (*state)(int mode, float width, float r1, float r2, const Colour& background, const Colour& text,
                float resolution, float raster_height, float device) = nullptr;
  // OFMEAS: the width of N codes (inches) at sizes HEIGHT and WIDTH (inches).
  void (*measure)(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float slant,
                  float angle, float gap, float& length, int& status) = nullptr;
  // OFTEXT: N codes drawn at (X, Y) through PANEL and LINE, sizes and place
  // in the units of which RESOLUTION device units make 100.
  void (*text)(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float angle,
               float slant, float gap, float x, float y, float resolution, int& status) = nullptr;
  // OFTXRT: one code as a symbol centred at (X, Y), turned by ANGLE.
  void (*symbol)(int code, float height, float width, float angle, float x, float y, int& status) = nullptr;
  // OFSSYM: FLAG 1 takes codes as symbol codes of the font set, 0 through
  // the code set again.
  void (*symbol_mode)(int flag) = nullptr;
};
// Installs the engine's entries (nullptr: none again).
void set_outline_text(const OutlineText* entries);
const OutlineText* outline_text();
void OFEXIS(int font, int& result);
void OFSALN(int direction);
// Restores a saved environment or block; a block running past A is refused.
void RESTOR(std::span<const float> a);

// ---- arcs and fat strokes ----
void ARC3PT(float x2, float y2, float x3, float y3);
// Moves or draws to DISTANCE and ANGLE (angle unit) about the pivot;
// relative mode adds them to the current polar position.
void DPOLAR(float distance, float angle);
// An arc of RADIUS from angle A1 to A2 about the current position, which
// stays the current position.
void ARC(float radius, float a1, float a2);
void FATLIN(int n, std::span<const float> x, std::span<const float> y, int k, float s, int type);

// ---- mode, unit and attribute commands ----
void PENTYP(int type, float value);
void ATXESC(int code);
void TXESC(std::string_view character);
void TXSCRN();
void TXWORL();
void TXFCUR(int value);
void TXQUAL(int quality);
void PNQUAL(int quality);
void PATERN(int pattern, float angle, float spacing);
void VECABS();
void VECREL();
void GDUNIT();
void MILLIM();
void DAZ_RASTER();
void RADIAN();
void DEGREE();
void GRADS();
void PIRAD();
void VIEWT();
void SETGIN(int value);
int graphic_input_setting();
void HOSTVW();
void ASPECT();

// ---- text output, drawing and type-setting ----
// N = -1 takes the whole string. TEXT and TYPSET leave a string they are
// given to change converted to the journal's code page.
void TEXT(int n, std::string& string);
void TEXT(int n, std::string_view string);
void TYPSET(int n, std::string& string);
void TYPSET(int n, std::string_view string);
// The text box of N characters at the current position: BOX is xmin, ymin,
// xmax, ymax and XC, YC the corners lower-left, lower-right, upper-right,
// upper-left (world coordinates).
void TXBOX(int n, std::string_view string, std::array<float, 4>& box, std::array<float, 4>& xc,
           std::array<float, 4>& yc);
// FIXMAP, the character values of the first N bytes of a string through the
// code set: vplib/fontidx/fontidx.hpp.
// The extent of the first N characters of STRING at the current position
// (world coordinates, not rotated, not justified): from the position to its
// width in the current font and the character height further. MODE 0
// counts the gap after the last character (TXTENT), 1 leaves it out. N
// above 320 is cut there (function 628, warning 21); a negative N is error
// 1 of function 628 (severe).
void TXTENT(int n, std::string_view string, float& x1, float& y1, float& x2, float& y2);
void TXTENT2(int n, std::string_view string, int mode, float& x1, float& y1, float& x2, float& y2);
// Moves BOX (xmin, ymin, xmax, ymax) so that (X, Y) sits at the box's
// place that the current text symbol's position code names (the kernel's
// text cursor mode when it is 0): 1 to 3 along the bottom, 4 to 6 the
// middle, 7 to 9 the top, left to right; any other code is taken as 7.
void TXTLOC(double x, double y, std::span<double, 4> box);
// The length (GDU) of N codes in the current font; NFIT the number that fit
// into MAXLEN (all of them when MAXLEN is not above 0).
void LINSIZ(int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len);
void LINSIZ2(int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len);
void ATEXT(int n, std::span<const std::int32_t> codes);
void EMTEXT(int n, std::span<const std::int32_t> codes);
void TXLEFT();
void TXRITE();
void TXCENT();
void TXBOTH();
void ATYPST(int n, std::span<const std::int32_t> codes);
// Appends the first N characters of TEXT to the type-setting buffer and
// lays out its complete lines without drawing: their box in world
// coordinates (the current position when nothing was laid out). An "END"
// cuts the buffer there: the line that holds it is not laid out. The
// environment and the current position are those of before.
void TYPENT(int n, std::string_view text, float& xmin, float& ymin, float& xmax, float& ymax);
// One escape at the start of CODES: KIND 0 an ordinary code, -1 incomplete,
// 1..22 the keyword; LEN the codes it takes.
void TYPPAR(int n, std::span<const std::int32_t> codes, int& kind, float& value, int& len);
// Reads a number from at most COUNT (1 to 25) codes: sign, digits, fraction
// and an E or D exponent, blanks skipped anywhere. USED is the 1-based index
// of the code that stopped it (warning 21; 23 when no digit came before),
// COUNT + 1 when the codes ran out. A count outside 1..25 is error 1, an
// exponent past 75 error 22 (both severe; function 554).
void CVA2R(int count, std::span<const std::int32_t> codes, float& value, int& used);
// Measures the next type-set line of CODES.
void TYPUTL(int n, std::span<const std::int32_t> codes, int& status, int& next, int& ntabs, float& len, float& stretch,
            float& pitch);

// ---- stroke-font store and font commands ----
void INIFNT();
void ADDFNT(int font, int unit, int xmin, int xmax, int ymin, int ymax, int first, int last);
void AADDCH(int font, int code, int k, std::span<const std::int32_t> words);
void ADDCHR(int font, std::string_view character, int k, std::span<const std::int32_t> words);
void ADELCH(int font, int code);
void DELCHR(int font, std::string_view character);
void DELFNT(int font);
void DEVFNT(int font, int device_font);
// Makes room for WORDS words at the store's next free word, compacting the
// store when needed; OK 0 when the room cannot be made.
void TXTCOR(int words, int& ok);
// Compacts the stroke-font store, sliding every live block down in place.
void GARBC();
// The store index of character CODE of FONT, paged in from the font's file
// on first use; 0 when none is available.
void TXTPAG(int code, int font, int& ptr);
// The highest font number of the store, whether FONT is in it, and loading
// stroke font FONT (1 to 40) from its own file or else from "IGLFNT": the
// kernel error of the last reading (0 when it was loaded), TRIED the file
// last tried.
int stroke_font_highest();
bool stroke_font_defined(int font);
int stroke_font_load(int font, std::string& tried);
// The state of stroke fonts 1 to 40: 0 not tried, 1 loaded or in use, -1 its
// loading failed (then it is font 0 until the store is made again).
struct FontSlots {
  std::array<int, 40> state{};
  int error = 0;  // the kernel error of the last loading that failed
};
FontSlots& font_slots();
void font_slots_init();
// Word INDEX of the store (0 outside it) and its next free word.
int stroke_store_word(int index);
int stroke_store_next_free();

// ---- stroke-font files ----
// NAME is a text of 6 characters. FLAG not 0 leaves the characters in the
// file until they are needed.
void RDFONT(std::string_view name, int nrec, int file_font, int store_font, int flag);
void INIFIL(std::string_view name, int nrec, int highest);
void WTFONT(std::string_view name, int nrec, int store_font, int file_font);

// ---- kernel file units ----
void UIOINI();
void UIOOPN(int iunit, std::string_view name, int itype, int nrec, int lrec);
void UIOCLS(int iunit, int idelete);
void UIORDL(int iunit, int n, std::string& line, int& ieof);
void UIOWRL(int iunit, int n, std::string_view line);
void UIORDU(int iunit, int n, std::span<std::int32_t> buf, int& ieof);
void UIOWRU(int iunit, int n, std::span<const std::int32_t> buf);
int UIORDR(int iunit, int irec, std::span<float> buf);
int UIOWRR(int iunit, int irec, std::span<float> buf);
void UIOKEY(int iunit, std::string_view name);
void UIOITA(int ivalue, int n, std::span<std::int32_t> codes);
void UIOATI(int n, std::span<const std::int32_t> codes, int& ivalue, int& ipos);
void UIOSTI(int n, std::string_view text, std::span<std::int32_t> codes);
void UIOITS(int n, std::span<const std::int32_t> codes, std::string& text);
void UIOFLS();
void UIOMRK();
void UIOREG(int& istatus);
void UIOSUP(std::string_view name);
// 1 while the terminal line (unit 0) is open.
int terminal_line_open();

// ---- the recording test device (switch 99) ----
// CONFIG is KEY=VALUE,... with the keys polylines, dashes, fills, tiles,
// clips, groups, dots, limit, res, width, height, cm, quality (Q1/Q2/Q3/Q4),
// number (the device number it reports, 99 unless given),
// and for text cell=W/H/GAP/LINEGAP (GDU), sizes=F1/F2/..., rotates, scales,
// slants, gaps, fonts (highest device font). Returns an
// empty text, or the key that is not understood.
std::string test_device_configure(std::string_view config);
// Each request the device receives, one line: "DEV C|G|O|S code n values".
void test_device_sink(void (*sink)(const std::string& line, void* data), void* data);
// Selects switch 99 and opens it (control 17).
void test_device_open();

}  // namespace vp
