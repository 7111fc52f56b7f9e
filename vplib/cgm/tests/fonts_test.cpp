// Fonts and text: the search path, the font configuration and its
// resolution, stroke font files and their damage, glyph metrics, text
// alignment, restricted text and appended text drawn through a recording
// host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/cgm.hpp"
#include "vplib/cgm_dump.hpp"

namespace {

using namespace vp::cgm;

// A font file in the interpreter's layout.
struct FontSpec {
  int first = 32, last = 126, width = 10, flags = 1, body = 30, top = 25, cap = 20, half = 10, base = 0, bottom = -5;
  // Glyphs that have strokes (codes); each is a box from its left to its
  // right extent and from the base to the cap line.
  std::string drawn = "ABCDTx";
  int narrow = 'x';  // extents 0..6 instead of 0..width
};

std::vector<unsigned char> font_bytes(const FontSpec& f) {
  std::vector<int> w = {f.first, f.last, f.width, f.flags, f.body, f.top, f.cap, f.half, f.base, f.bottom};
  const int n = f.last - f.first + 1;
  auto right_of = [&](int code) { return code == f.narrow ? 6 : f.width; };
  if (f.flags & 1)
    for (int c = f.first; c <= f.last; ++c) w.insert(w.end(), {0, right_of(c)});
  std::vector<int> strokes, points;
  for (int c = f.first; c <= f.last; ++c) {
    if (f.drawn.find(static_cast<char>(c)) == std::string::npos) {
      w.insert(w.end(), {0, 0});
      continue;
    }
    w.insert(w.end(), {1, static_cast<int>(strokes.size() / 2)});
    strokes.insert(strokes.end(), {5, static_cast<int>(points.size() / 2)});
    const int r = right_of(c);
    points.insert(points.end(), {0, f.base, r, f.base, r, f.cap, 0, f.cap, 0, f.base});
  }
  (void)n;
  w.push_back(static_cast<int>(strokes.size() / 2));
  w.insert(w.end(), strokes.begin(), strokes.end());
  w.push_back(static_cast<int>(points.size() / 2));
  w.insert(w.end(), points.begin(), points.end());
  std::vector<unsigned char> out;
  for (int v : w) {
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    out.push_back(static_cast<unsigned char>(v & 0xff));
  }
  return out;
}

// An installation whose "cgm" directory holds the given files; VOKHOME
// points at it while the object lives.
struct Installation {
  testkit::TempDir dir;
  std::string old_home;
  bool had_home = false;
  Installation() {
    if (const char* h = std::getenv("VOKHOME")) {
      old_home = h;
      had_home = true;
    }
    testkit::run_shell("mkdir -p " + cgm());
    ::setenv("VOKHOME", dir.path().c_str(), 1);
  }
  ~Installation() {
    if (had_home) {
      ::setenv("VOKHOME", old_home.c_str(), 1);
    } else {
      ::unsetenv("VOKHOME");
    }
  }
  std::string cgm() const { return dir / "vokstorm/cgm"; }
  void font(const std::string& name, const FontSpec& f = {}) const {
    testkit::write_bytes(cgm() + "/" + name, font_bytes(f));
  }
  void text(const std::string& name, const std::string& t) const { testkit::spit(cgm() + "/" + name, t); }
};

CgmContext* new_context() {
  int argc = 1, st = 0;
  CgmCell cell;
  return cgx_control(nullptr, 0, argc, std::span<CgmCell>(&cell, 1), st);
}
void destroy(CgmContext* ctx) {
  int argc = 0, st = 0;
  cgx_control(ctx, 6, argc, {}, st);
}

TEST(CgmSearchPath, FirstDirectoryHoldingTheFile) {
  testkit::TempDir dir;
  testkit::run_shell("mkdir -p " + dir / "a" + " " + dir / "b" + " " + dir / "c");
  testkit::spit(dir / "b/f", "x");
  testkit::spit(dir / "c/f", "x");
  const std::string a = dir / "a", b = dir / "b/", c = dir / "c";
  EXPECT_EQ(cgx_find_file(std::vector<std::string>{a, b, c}, "f", "r"), b + "f");
  EXPECT_EQ(cgx_find_file(std::vector<std::string>{a, c}, "f", "rq"), c + "/f");
  EXPECT_EQ(cgx_find_file(std::vector<std::string>{a, "", c}, "f", "r"), "");  // the list ends at ""
  EXPECT_EQ(cgx_find_file(std::vector<std::string>{}, "f", "r"), "");
  // A name never leads out of the directories.
  EXPECT_EQ(cgx_find_file(std::vector<std::string>{a}, "../b/f", "r"), "");
  EXPECT_EQ(cgx_find_file(std::vector<std::string>{dir.path()}, "b/f", "r"), "");
}

TEST(CgmFontConfig, ResolvesIndexesAndNames) {
  Installation inst;
  inst.text("fonts.cfg",
            "# host fonts\n"
            "\n"
            "index 1 \"Roman\" 0.8 1.2\n"
            "index 2 \"Plain\"\n"
            "match \"HELVETICA\" \"Swiss\"\n"
            "keyword bold,italic \"SwissBI\"\n"
            "match \"TIMES\" \"*\" 2 3\n"
            "default \"First\"\n"
            "default \"Fallback\"\n");
  CgmContext* ctx = new_context();
  ASSERT_NE(ctx, nullptr);
  int st = 0;
  cgx_read_font_config(*ctx, nullptr, st);
  ASSERT_EQ(st, 0);
  ctx->font_names = {"x", "y", "Helvetica", "Helvetica-BoldItalic", "Times", "Courier"};
  struct Case {
    int index;
    const char* name;
    double wf, hf;
  } cases[] = {
      {1, "Roman", 0.8, 1.2}, {2, "Plain", 1, 1},    {3, "Swiss", 1, 1},     {4, "SwissBI", 1, 1},
      {5, "Times", 2, 3},     {6, "Fallback", 1, 1}, {40, "Fallback", 1, 1},  // outside FONT LIST
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    double wf = 0, hf = 0;
    EXPECT_EQ(cgx_resolve_font(*ctx, c.index, wf, hf), c.name);
    EXPECT_DOUBLE_EQ(wf, c.wf);
    EXPECT_DOUBLE_EQ(hf, c.hf);
  }
  // Cached: a changed FONT LIST does not change a resolved index.
  ctx->font_names[2] = "Other";
  double wf = 0, hf = 0;
  EXPECT_EQ(cgx_resolve_font(*ctx, 3, wf, hf), "Swiss");
  // 128 indexes fill the cache; the next is resolved every time it is used.
  for (int i = 100; i < 300; ++i) cgx_resolve_font(*ctx, i, wf, hf);
  EXPECT_EQ(ctx->font_cache.size(), 128u);
  EXPECT_EQ(cgx_resolve_font(*ctx, 299, wf, hf), "Fallback");
  destroy(ctx);
}

TEST(CgmFontConfig, MissingAndBrokenFiles) {
  Installation inst;
  CgmContext* ctx = new_context();
  int st = 0;
  // The default file may be absent: every font is DefaultFont.
  cgx_read_font_config(*ctx, nullptr, st);
  EXPECT_EQ(st, 0);
  double wf = 0, hf = 0;
  EXPECT_EQ(cgx_resolve_font(*ctx, 1, wf, hf), "DefaultFont");
  // A file the host names must exist.
  cgx_read_font_config(*ctx, "mine.cfg", st);
  EXPECT_EQ(st, -59);
  // Syntax errors name the file and the line; a keyword line without words
  // ends the reading with the same status but no message (line 0 here).
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"index 1 \"A\"\nsize 3\n", 2}, {"index x \"A\"\n", 1}, {"match \"A\" \"B\n", 1},
      {"keyword \"A\"\n", 0},         {"default A\n", 1},     {"# c\n\nkeyword , \"B\"\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    inst.text("bad.cfg", c.text);
    testing::internal::CaptureStdout();
    cgx_read_font_config(*ctx, "bad.cfg", st);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, -44);
    EXPECT_EQ(out, c.line == 0 ? std::string()
                               : "Syntax error in font configuration file " + inst.cgm() + "/bad.cfg at line " +
                                     std::to_string(c.line) + "\n");
  }
  // The entries before a keyword line without words stay.
  inst.text("bad.cfg", "index 1 \"Roman\"\nkeyword \"A\"\nindex 2 \"Swiss\"\n");
  cgx_read_font_config(*ctx, "bad.cfg", st);
  EXPECT_EQ(st, -44);
  ASSERT_EQ(ctx->font_config.size(), 1u);
  EXPECT_EQ(ctx->font_config[0].font, "Roman");
  destroy(ctx);
}

TEST(CgmStrokeFonts, FileNamesAndFallback) {
  Installation inst;
  inst.font("mdl03.fnt");
  inst.font("mdl13.fnt");
  CgmContext* ctx = new_context();
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"HERSHEY:TRIPLEX_ITALIC", "mdl13.fnt"},
      {"HERSHEY/TRIPLEX_ITALIC", "mdl13.fnt"},
      {"HERSHEY:GOTHIC_GERMAN", "mdl03.fnt"},  // mdl14.fnt is missing
      {"Courier", "mdl03.fnt"},
      {"hershey:triplex_italic", "mdl03.fnt"},
      {"../../etc/passwd", "mdl03.fnt"},
  };
  for (const Case& c : cases) EXPECT_EQ(open_font_file(*ctx, c.name), inst.cgm() + "/" + c.file) << c.name;
  ctx->font_directory.clear();
  EXPECT_EQ(open_font_file(*ctx, "HERSHEY:TRIPLEX_ITALIC"), "");
  ctx->text_rec.font_name = "HERSHEY:TRIPLEX_ITALIC";
  int st = 0;
  select_stroke_font(*ctx, st);
  EXPECT_EQ(st, -64);
  destroy(ctx);
}

TEST(CgmStrokeFonts, LoadsTablesAndReplacesTheOldestSlot) {
  Installation inst;
  for (const char* n : {"mdl01.fnt", "mdl02.fnt", "mdl03.fnt", "mdl04.fnt", "mdl05.fnt"}) inst.font(n);
  CgmContext* ctx = new_context();
  int st = 0;
  StrokeFont f;
  load_font_file(f, inst.cgm() + "/mdl03.fnt", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(f.glyphs.size(), 2u * 95);  // 32 .. 126
  EXPECT_EQ(f.extents.size(), 2u * 95);
  EXPECT_EQ(f.strokes.size(), 2u * 6);
  const char* names[] = {"HERSHEY:CARTOGRAPHIC_ROMAN", "HERSHEY:CARTOGRAPHIC_GREEK", "HERSHEY:SIMPLEX_ROMAN",
                         "HERSHEY:SIMPLEX_GREEK",      "HERSHEY:CARTOGRAPHIC_ROMAN", "HERSHEY:SIMPLEX_SCRIPT"};
  for (const char* n : names) {
    ctx->text_rec.font_name = n;
    select_stroke_font(*ctx, st);
    ASSERT_EQ(st, 0) << n;
  }
  // mdl02 was used longest ago: the fifth file took its slot.
  std::vector<std::string> loaded;
  for (const StrokeFont& s : ctx->font_slots) loaded.push_back(s.name.substr(s.name.size() - 9));
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"mdl01.fnt", "mdl03.fnt", "mdl04.fnt", "mdl05.fnt"}));
  EXPECT_EQ(ctx->current_font->name, inst.cgm() + "/mdl05.fnt");
  destroy(ctx);
}

TEST(CgmStrokeFonts, DamagedFilesAreRefused) {
  testkit::TempDir dir;
  const std::vector<unsigned char> good = font_bytes(FontSpec{});
  auto load = [&](const std::vector<unsigned char>& bytes) {
    testkit::write_bytes(dir / "f.fnt", bytes);
    StrokeFont f;
    f.name = "before";
    int st = 0;
    load_font_file(f, dir / "f.fnt", st);
    if (st != 0) {
      EXPECT_EQ(f.name, "before");  // a failure keeps what was there
    }
    return st;
  };
  auto with_word = [&](std::size_t word, int value) {
    std::vector<unsigned char> b = good;
    b[2 * word] = static_cast<unsigned char>(value >> 8);
    b[2 * word + 1] = static_cast<unsigned char>(value & 0xff);
    return b;
  };
  const std::size_t chars = 95, strokes_at = 10 + 4 * chars;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"cut in the header", std::vector<unsigned char>(good.begin(), good.begin() + 12)},
      {"cut in the points", std::vector<unsigned char>(good.begin(), good.end() - 6)},
      {"last character past the file", with_word(1, 40000)},
      {"last before first", with_word(1, 20)},
      {"stroke count past the file", with_word(strokes_at, 60000)},
      {"glyph strokes past the stroke table", with_word(10 + 2 * chars + 2 * ('A' - 32) + 1, 5000)},
      {"empty file", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.bytes), -65) << c.what;
  EXPECT_EQ(load(good), 0);
  std::mt19937 rng(65);
  for (int k = 0; k < 300; ++k) {
    std::vector<unsigned char> b = good;
    if (k % 2) b.resize(rng() % b.size());
    for (int j = 0; j < 4 && !b.empty(); ++j) b[rng() % b.size()] = static_cast<unsigned char>(rng());
    const int st = load(b);
    EXPECT_TRUE(st == 0 || st == -65) << st;
  }
}

TEST(CgmStrokeFonts, HostFontRecordFromDefaultMetrics) {
  CgmContext* ctx = new_context();
  TextAttributes rec;
  rec.font_name = "Swiss";
  int st = 0;
  host_font_record(*ctx, rec, st);
  ASSERT_EQ(st, 0);
  const StrokeFont& h = *ctx->current_font;
  EXPECT_EQ(h.body, 8192);
  EXPECT_EQ(h.top, 12288);
  EXPECT_EQ(h.cap, 10649);
  EXPECT_EQ(h.half, 6553);
  EXPECT_EQ(h.base, 2457);
  EXPECT_EQ(h.bottom, 0);
  EXPECT_EQ(h.width, 4915);
  EXPECT_EQ(h.flags & 1, 0);
  destroy(ctx);
}

TEST(CgmStrokeFonts, FontKindFromTheBaseVector) {
  CgmContext* ctx = new_context();
  int rotation = 2;
  ctx->host_data = &rotation;
  ctx->host.slot[27] = [](void*, std::span<CgmCell>, int& st) { st = 0; };
  // Font metrics: the default lines, and the host's rotation capability.
  ctx->host.slot[52] = [](void* data, std::span<CgmCell> a, int& st) {
    st = 0;
    static_cast<HostFontMetrics*>(const_cast<void*>(a[1].p))->rotation = *static_cast<int*>(data);
    a[8].i = 0;
  };
  struct Case {
    int rotation;
    double base[2];
    int precision, kind;
  } cases[] = {
      {1, {1, 1}, 2, 1},  // 45 degrees, multiples of 90 only
      {1, {0, 1}, 2, 0},  // 90 degrees
      {0, {0, 1}, 2, 1},  // no rotation at all
      {2, {1, 1}, 2, 0},  // any rotation
      {0, {1, 1}, 0, 0},  // STRING precision: the host draws it
  };
  for (const Case& c : cases) {
    rotation = c.rotation;
    TextAttributes rec;
    rec.font_name = "Swiss" + std::to_string(c.rotation) + std::to_string(c.base[0]);
    rec.precision = c.precision;
    rec.orientation[2] = c.base[0];
    rec.orientation[3] = c.base[1];
    int st = 0;
    choose_font_kind(*ctx, rec, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(ctx->font_kind, c.kind) << c.rotation << " " << c.base[0] << "," << c.base[1];
  }
  TextAttributes hershey;
  hershey.font_name = "HERSHEY:SIMPLEX_ROMAN";
  int st = 0;
  choose_font_kind(*ctx, hershey, st);
  EXPECT_EQ(ctx->font_kind, 2);
  destroy(ctx);
}

TEST(CgmGlyphs, MissingSmallLetterTakesItsCapitalsExtents) {
  // B is narrow (0..6) and b is missing: b is drawn as B within B's extents.
  FontSpec spec;
  spec.narrow = 'B';
  Installation inst;
  inst.font("mdl03.fnt", spec);
  CgmContext* ctx = new_context();
  ctx->font_kind = 2;
  ctx->text_rec.font_name = "X";
  int st = 0;
  select_stroke_font(*ctx, st);
  ASSERT_EQ(st, 0);
  int l = -1, r = -1, s = -1, f = -1;
  char_metrics(*ctx, 'b', l, r, s, f);
  EXPECT_EQ(r, 6);
  EXPECT_EQ(s, 1);
  int bl = -1, br = -1, bs = -1, bf = -1;
  char_metrics(*ctx, 'B', bl, br, bs, bf);
  EXPECT_EQ(f, bf);
  EXPECT_EQ(char_width(*ctx, 'b'), 6.0);
  char_metrics(*ctx, 'q', l, r, s, f);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(s, 0);
  destroy(ctx);
}

TEST(CgmGlyphs, MissingLetterWithoutCapitalKeepsItsOwnExtents) {
  // Only A is drawn and Y is narrow: y, whose capital is missing too, is
  // glyph 0 within its own extents, not Y's.
  FontSpec spec;
  spec.drawn = "A";
  spec.narrow = 'Y';
  Installation inst;
  inst.font("mdl03.fnt", spec);
  CgmContext* ctx = new_context();
  ctx->font_kind = 2;
  ctx->text_rec.font_name = "X";
  int st = 0;
  select_stroke_font(*ctx, st);
  ASSERT_EQ(st, 0);
  int l = -1, r = -1, s = -1, f = -1;
  char_metrics(*ctx, 'y', l, r, s, f);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(s, 0);
  destroy(ctx);
}

TEST(CgmGlyphs, MetricsOfPresentAndMissingCharacters) {
  Installation inst;
  inst.font("mdl03.fnt");
  CgmContext* ctx = new_context();
  ctx->font_kind = 2;
  ctx->text_rec.font_name = "X";
  int st = 0;
  select_stroke_font(*ctx, st);
  ASSERT_EQ(st, 0);
  struct Case {
    int code, left, right, strokes, first;
  } cases[] = {
      {'A', 0, 10, 1, 0},  // drawn
      {'a', 0, 10, 1, 0},  // missing lower case: its capital
      {'x', 0, 6, 1, 5},   // present lower case
      {'Z', 0, 10, 0, 0},  // missing: glyph 0 (space, no strokes), its own extents
      {200, 0, 0, 0, 0},   // outside the font
  };
  for (const Case& c : cases) {
    int l = -1, r = -1, s = -1, f = -1;
    char_metrics(*ctx, c.code, l, r, s, f);
    EXPECT_EQ(l, c.left) << c.code;
    EXPECT_EQ(r, c.right) << c.code;
    EXPECT_EQ(s, c.strokes) << c.code;
    EXPECT_EQ(f, c.first) << c.code;
  }
  EXPECT_DOUBLE_EQ(char_width(*ctx, 'x'), 6);
  destroy(ctx);
}

TEST(CgmTextState, SavesAndRestoresTheTextAttributes) {
  CgmContext ctx;
  ctx.attr.cont_halign = 0.5;
  ctx.attr.char_height = 12.5;
  ctx.attr.orientation[3] = 0.25;
  ctx.attr.text_font = 3;
  text_state(ctx, "STACK", nullptr, nullptr);
  ctx.attr.cont_halign = 0;
  ctx.attr.char_height = 1;
  ctx.attr.text_font = 1;
  text_state(ctx, "RESTORE", nullptr, nullptr);
  EXPECT_DOUBLE_EQ(ctx.attr.cont_halign, 0.5);
  EXPECT_DOUBLE_EQ(ctx.attr.char_height, 12.5);
  EXPECT_EQ(ctx.attr.text_font, 3);
  double out[24];
  out[23] = 99;
  int n = 0;
  text_state(ctx, "GET", out, &n);
  EXPECT_EQ(n, 23);
  EXPECT_DOUBLE_EQ(out[22], 0.25);
  EXPECT_DOUBLE_EQ(out[23], 99);
  text_state(ctx, "XYZ", out, &n);  // other names do nothing
}

// ---------------------------------------------------------------------------
// Text drawn through the recording host.

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  int polylines = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// The box of the polylines each text element of a dump drew (TEXT,
// RESTRICTED TEXT and APPEND TEXT, between their element notices).
std::vector<Box> texts(const std::string& out) {
  std::vector<Box> boxes;
  std::istringstream in(out);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string slot, n;
    int number = 0, phase = 0, id = 0;
    w >> slot >> n;
    if (slot == "slot" && n == "20" && (w >> number >> phase >> id) && id >= 4 && id <= 6) {
      if (phase == 1) boxes.emplace_back();
      inside = phase == 1;
      continue;
    }
    if (!inside || line.rfind("slot 25 ", 0) != 0) continue;
    Box& b = boxes.back();
    ++b.polylines;
    std::istringstream pts(line.substr(line.find(':') + 1));
    std::string p;
    while (pts >> p) {
      const double x = std::strtod(p.c_str(), nullptr), y = std::strtod(p.substr(p.find(',') + 1).c_str(), nullptr);
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  return boxes;
}

std::string dump_clear_text(const std::string& body) {
  testkit::TempDir dir;
  const std::string text = "BEGMF 'm'; MFVERSION 1; VDCTYPE integer; BEGPIC 'p'; VDCEXT 0 0 1000 1000; BEGPICBODY; " +
                           body + " ENDPIC; ENDMF;";
  testkit::spit(dir / "m.txt", text);
  std::FILE* in = std::fopen((dir / "m.txt").c_str(), "rb");
  std::FILE* out = std::tmpfile();
  cgm_dump(in, out, 1);
  std::rewind(out);
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) s.append(buf, n);
  std::fclose(in);
  std::fclose(out);
  return s;
}

TEST(CgmText, AlignmentsPlaceTheTextBox) {
  Installation inst;
  inst.font("mdl03.fnt");  // cap 20, base 0, top 25, bottom -5, body 30, width 10
  // Character height 100 VDC: 5 VDC a glyph unit; "AB" is 100 x 100 VDC.
  // LEFT BASE puts the box's corner on the point; the two texts moved by
  // 100 VDC give the device units of a VDC unit along x and y.
  const auto ref =
      texts(dump_clear_text("CHARHEIGHT 100; TEXTALIGN LEFT BASE 0 0; TEXT 500 500 final 'AB'; "
                            "TEXT 600 500 final 'AB'; TEXT 500 600 final 'AB';"));
  ASSERT_EQ(ref.size(), 3u);
  ASSERT_EQ(ref[0].polylines, 2);
  const double ux = (ref[1].x0 - ref[0].x0) / 100, uy = (ref[2].y0 - ref[0].y0) / 100;
  ASSERT_NE(ux, 0);
  ASSERT_NE(uy, 0);
  EXPECT_NEAR(ref[0].width() / std::fabs(ux), 100, 1e-6);
  EXPECT_NEAR(ref[0].height() / std::fabs(uy), 100, 1e-6);
  struct Case {
    const char* align;
    double dx, dy;  // the box's move from LEFT BASE, VDC
  } cases[] = {
      {"CTR BASE 0 0", -50, 0},
      {"RIGHT BASE 0 0", -100, 0},
      {"LEFT HALF 0 0", 0, -50},
      {"LEFT CAP 0 0", 0, -100},
      {"LEFT TOP 0 0", 0, -125},   // and the 5 units from cap to top
      {"LEFT BOTTOM 0 0", 0, 25},  // the 5 units from base to bottom
      {"CONTHORIZ CONTVERT 0.25 0.75", -25, -75},
      {"CTR HALF 0 0", -50, -50},
      {"NORMHORIZ NORMVERT 0 0", 0, 0},  // path RIGHT: LEFT and BASE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    const auto b =
        texts(dump_clear_text(std::string("CHARHEIGHT 100; TEXTALIGN ") + c.align + "; TEXT 500 500 final 'AB';"));
    ASSERT_EQ(b.size(), 1u);
    // The corner that LEFT BASE puts on the point: smaller x, and the y of
    // the base line.
    const double base_y = uy > 0 ? b[0].y0 : b[0].y1, ref_y = uy > 0 ? ref[0].y0 : ref[0].y1;
    EXPECT_NEAR((b[0].x0 - ref[0].x0) / ux, c.dx, 1e-6);
    EXPECT_NEAR((base_y - ref_y) / uy, c.dy, 1e-6);
  }
}

TEST(CgmText, RestrictedTextFitsItsBox) {
  Installation inst;
  inst.font("mdl03.fnt");
  // "AB" at height 100 is 100 x 100 VDC; the boxes ask for other sizes.
  struct Case {
    int w, h;
  } cases[] = {{400, 200}, {100, 100}, {300, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const auto b = texts(dump_clear_text(
        "CHARHEIGHT 100; TEXTALIGN LEFT BASE 0 0; TEXT 500 500 final 'AB'; RESTRTEXT " + std::to_string(c.w) + " " +
        std::to_string(c.h) + " 500 500 final 'AB'; TEXT 500 500 final 'AB';"));
    ASSERT_EQ(b.size(), 3u);
    const double ux = b[0].width() / 100, uy = b[0].height() / 100;
    EXPECT_NEAR(b[1].width() / ux, c.w, 1e-3);
    EXPECT_NEAR(b[1].height() / uy, c.h, 1e-3);
    // The text after it has the attributes from before the fitting again.
    EXPECT_NEAR(b[2].width(), b[0].width(), 1e-9);
    EXPECT_NEAR(b[2].height(), b[0].height(), 1e-9);
  }
}

TEST(CgmText, AppendTextContinuesTheText) {
  Installation inst;
  inst.font("mdl03.fnt");
  const auto whole = texts(dump_clear_text("CHARHEIGHT 100; TEXT 100 500 final 'ABCD';"));
  const auto pieces = texts(dump_clear_text("CHARHEIGHT 100; TEXT 100 500 notfinal 'AB'; APNDTEXT final 'CD';"));
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(pieces.size(), 2u);
  // Nothing is drawn before the final piece; then all four glyphs, once.
  EXPECT_EQ(pieces[0].polylines, 0);
  EXPECT_EQ(pieces[1].polylines, 4);
  EXPECT_NEAR(pieces[1].x0, whole[0].x0, 1e-9);
  EXPECT_NEAR(pieces[1].x1, whole[0].x1, 1e-9);
  // Each piece in the attributes it was read with: CD twice as high.
  const auto tall =
      texts(dump_clear_text("CHARHEIGHT 100; TEXT 100 500 notfinal 'AB'; CHARHEIGHT 200; APNDTEXT final 'CD';"));
  ASSERT_EQ(tall.size(), 2u);
  EXPECT_NEAR(tall[1].height(), 2 * whole[0].height(), 1e-9);
  EXPECT_GT(tall[1].width(), whole[0].width());
  // An empty final TEXT draws nothing.
  const auto empty = texts(dump_clear_text("TEXT 100 500 final '';"));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].polylines, 0);
}

TEST(CgmText, NoFontFileEndsTheTextWithItsStatus) {
  Installation inst;  // an empty cgm directory
  const std::string out = dump_clear_text("TEXT 1 1 final 'A';");
  EXPECT_NE(out.find("status -64: Unable to open font files"), std::string::npos) << out;
}

}  // namespace

namespace {

// The start point the host's text slot was given, and the polylines of
// stroke text.
struct TextHost {
  double x = 0, y = 0;
  int texts = 0;
  double left = 1e300;
};

CgmContext* text_context(TextHost& host, bool host_text, const std::vector<int>& off) {
  CgmContext* ctx = new_context();
  ctx->host_data = &host;
  if (host_text) {
    ctx->host.slot[27] = [](void* data, std::span<CgmCell> a, int& st) {
      st = 0;
      auto* h = static_cast<TextHost*>(data);
      h->x = a[1].r;
      h->y = a[2].r;
      ++h->texts;
      a[5].i = 0;
    };
    // The host measures every text 100 wide and 20 high.
    ctx->host.slot[41] = [](void*, std::span<CgmCell> a, int& st) {
      st = 0;
      a[2] = CgmCell::of_real(100);
      a[3] = CgmCell::of_real(20);
      a[4].i = 0;
    };
  }
  ctx->host.slot[25] = [](void* data, std::span<CgmCell> a, int& st) {
    st = 0;
    auto* h = static_cast<TextHost*>(data);
    const auto* xy = static_cast<const double*>(a[2].p);
    for (std::int64_t k = 0; k < a[1].i; ++k) h->left = std::min(h->left, xy[2 * k]);
  };
  ctx->text_cap = TextCapability{};
  for (const int f : off) ctx->text_cap.flags[f] = 0;
  return ctx;
}

}  // namespace

// An alignment the host cannot draw reaches it as LEFT and BASE in the text
// record; the interpreter then aligns the start point itself, for the text
// the host draws and for stroke text alike.
TEST(CgmText, AlignmentTheHostCannotDrawMovesTheStartPoint) {
  Installation inst;
  inst.font("mdl03.fnt");  // "AB" at height 100: 100 x 100
  struct Case {
    const char* what;
    bool host_text;
    std::vector<int> off;  // text capability flags off
    int halign, valign;
    double dx, dy;  // the start point's move
  } cases[] = {
      {"the host draws CENTRE", true, {}, 2, 4, 0, 0},
      {"the host cannot draw CENTRE", true, {4 + 2}, 2, 4, -50, 0},
      {"the host cannot draw HALF", true, {9 + 3}, 1, 3, 0, -10},
      {"stroke text, CENTRE", false, {}, 2, 4, -50, 0},
      {"stroke text, the host cannot draw CENTRE", false, {4 + 2}, 2, 4, -50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextHost host;
    CgmContext* ctx = text_context(host, c.host_text, c.off);
    ctx->attr.text_precision = 0;
    ctx->attr.char_height = 100;
    ctx->attr.halign = c.halign;
    ctx->attr.valign = c.valign;
    ctx->text_changed = true;
    ctx->text_start[0] = 500;
    ctx->text_start[1] = 500;
    ctx->align_state = 1;
    std::int32_t cells[2] = {'A', 'B'};
    int st = 0;
    draw_text(*ctx, cells, 2, true, st);
    ASSERT_EQ(st, 0);
    if (c.host_text) {
      ASSERT_EQ(host.texts, 1);
      EXPECT_NEAR(host.x - 500, c.dx, 1e-6);
      EXPECT_NEAR(host.y - 500, c.dy, 1e-6);
    } else {
      EXPECT_EQ(ctx->font_kind, 2);
      EXPECT_NEAR(host.left - 500, c.dx, 1e-6);
    }
    destroy(ctx);
  }
}

// A restricted text the host draws itself is aligned within its box when
// the host cannot draw the alignment.
TEST(CgmText, RestrictedTextTheHostDrawsIsAlignedInItsBox) {
  for (const bool can_centre : {true, false}) {
    SCOPED_TRACE(can_centre ? "the host draws CENTRE" : "it cannot");
    TextHost host;
    CgmContext* ctx = text_context(host, true, can_centre ? std::vector<int>{} : std::vector<int>{4 + 2});
    ctx->host.slot[37] = [](void* data, std::span<CgmCell> a, int& st) {
      st = 0;
      auto* h = static_cast<TextHost*>(data);
      h->x = a[1].r;
      h->y = a[2].r;
      ++h->texts;
      a[7].i = 0;
    };
    ctx->attr.text_precision = 0;
    ctx->attr.char_height = 100;
    ctx->attr.halign = 2;
    ctx->attr.valign = 4;
    ctx->text_changed = true;
    ctx->text_start[0] = 500;
    ctx->text_start[1] = 500;
    ctx->align_state = 1;
    ctx->restricted = true;
    ctx->restricted_box[0] = 200;
    ctx->restricted_box[1] = 50;
    std::int32_t cells[2] = {'A', 'B'};
    int st = 0;
    draw_text(*ctx, cells, 2, true, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(host.texts, 1);
    EXPECT_NEAR(host.x, can_centre ? 500 : 400, 1e-6);
    EXPECT_NEAR(host.y, 500, 1e-6);
    destroy(ctx);
  }
}
