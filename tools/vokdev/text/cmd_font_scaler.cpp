// "vokdev font run": the outline font scaling engine's routines by their
// names, on fonts a script loads. A Type 1 font is loaded by
// fs_t1_load "FILE" into a font handle (@N); a TrueType font is read by
// fs_tt_read_font "FILE" into a scaler handle, whose client record the
// fs_tt_ routines take in the order the scaler wants them; a resident font
// is the front's (fri_configure, fri_enter and fri_set_font first), its
// open font the handle that fs_char_request hands back. Outlines handed to
// the engine's sink come back as [step codes] and [points], 0 move, 1
// line, 2 quadratic, 3 cubic. The scan converter scans a polygon of the
// script; the edge-fitting steps fit edges the script gives against the
// resident character decoded last.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <new>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "font_run.hpp"
#include "gk_script.hpp"
#include "resident.hpp"
#include "scan.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/hints.hpp"
#include "vplib/rasterizer/transform.hpp"
#include "vplib/rasterizer/tt_session.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace vokdev {

namespace {

using gkscript::Call;
namespace fr = vp::fr;

// ---- what the engine hands its sink ----

struct Sunk {
  std::vector<int> codes;
  std::vector<std::int32_t> points;
};
Sunk& sunk() {
  static Sunk s;
  return s;
}
int sink_begin(const fr::CharRequest&) { return 0; }
int sink_end(int) { return 0; }
void sink_contour(int) {}
void sink_contour_end() {}
int sink_move(std::int32_t x, std::int32_t y) {
  sunk().codes.push_back(0);
  sunk().points.insert(sunk().points.end(), {x, y});
  return 0;
}
int sink_line(std::int32_t x, std::int32_t y) {
  sunk().codes.push_back(1);
  sunk().points.insert(sunk().points.end(), {x, y});
  return 0;
}
int sink_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  sunk().codes.push_back(2);
  sunk().points.insert(sunk().points.end(), {x1, y1, x2, y2});
  return 0;
}
int sink_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  sunk().codes.push_back(3);
  sunk().points.insert(sunk().points.end(), {x1, y1, x2, y2, x3, y3});
  return 0;
}
// Runs CALL with the recording sink, the engine's own sink put back after
// it: result [codes] [points].
template <class F>
void through_sink(Call& c, F call) {
  const fr::OutlineSink saved = fr::fs_state.sink;
  fr::fs_state.sink = {sink_begin, sink_end,  sink_contour, sink_contour_end,
                       sink_move,  sink_line, sink_quad,    sink_cubic};
  sunk() = {};
  const int r = call();
  fr::fs_state.sink = saved;
  c.out(r);
  c.out_array(sunk().codes);
  c.out_array(sunk().points);
}

// ---- fonts of the script ----

// A Type 1 font loaded by the script, unloaded when the run ends.
struct Type1Font {
  fr::OpenFont font;
  bool loaded = false;
  ~Type1Font() {
    if (loaded) fr::fs_t1_unload(font);
  }
};
std::deque<std::unique_ptr<Type1Font>>& type1_fonts() {
  static std::deque<std::unique_ptr<Type1Font>> kept;
  return kept;
}
// A TrueType font opened by the script through the kind's operations,
// closed when the run ends.
struct TrueTypeFont {
  fr::OpenFont font;
  bool open = false;
  ~TrueTypeFont() {
    if (open) fr::fs_tt_close(font);
  }
};
std::deque<std::unique_ptr<TrueTypeFont>>& truetype_fonts() {
  static std::deque<std::unique_ptr<TrueTypeFont>> kept;
  return kept;
}
// A font file read into an image of its own for one call.
struct FileImage {
  fr::TtFontFile file;
  fr::OpenFont font;
  explicit FileImage(const std::string& path) {
    font.kind_data = &file;
    font.by_name = true;
    font.fd = -1;
    std::snprintf(font.name, sizeof font.name, "%s", path.c_str());
    font.source = font.name;
  }
  ~FileImage() {
    fr::fs_tt_close_file(font);
    fr::fs_tt_free_image(file);
  }
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;
};
std::deque<std::unique_ptr<fr::TtSession>>& tt_sessions() {
  static std::deque<std::unique_ptr<fr::TtSession>> kept;
  return kept;
}

// An open font handle: a Type 1 font of the script or a font of the front.
fr::OpenFont& font_of(Call& c) {
  fr::OpenFont* f = c.handle<fr::OpenFont>();
  if (!f) throw std::runtime_error("a font (@N) was expected");
  return *f;
}
fr::T1Font& type1_of(Call& c) {
  fr::T1Font* t = fr::fs_t1_font(font_of(c));
  if (!t) throw std::runtime_error("a Type 1 font was expected");
  return *t;
}
fr::TtSession& tt_of(Call& c) {
  fr::TtSession* s = c.handle<fr::TtSession>();
  if (!s) throw std::runtime_error("a TrueType scaler (@N) was expected");
  return *s;
}

// The parts the last fs_char_request or fs_find_char found.
fr::CharParts& last_parts() {
  static fr::CharParts parts;
  return parts;
}
void out_parts(Call& c, const fr::CharParts& p) {
  c.out(p.count);
  std::vector<std::int32_t> v;
  for (int i = 0; i < p.count && i < 10; ++i)
    v.insert(v.end(),
             {static_cast<std::int32_t>(p.part[i].code), p.part[i].font, p.part[i].index, p.part[i].dx, p.part[i].dy});
  c.out_array(v);
}
const fr::CharPart& part_of(Call& c) {
  const int i = c.integer();
  if (i < 0 || i >= last_parts().count || i >= 10) throw std::runtime_error("no such part of the last request");
  return last_parts().part[i];
}
// The request record of a build: contours, lines, curves, advance and the
// frame (xmin xmax ymin ymax).
void out_request(Call& c, const fr::CharRequest& r) {
  c.out(r.contours);
  c.out(r.lines);
  c.out(r.curves);
  c.out(r.advance);
  c.out_array(std::vector<std::int32_t>(r.frame, r.frame + 4));
}

// ---- Type 1 ----

// A Type 1 loading step on a font of its own over FILE from OFFSET (the
// reader in the clear, or as fs_t1_load starts it with OFFSET -1), the
// font unloaded after: the step's status, the Subrs count and the declared
// glyph count.
template <class Step>
void type1_step(Call& c, Step step) {
  const std::string path = c.text();
  const int offset = c.integer();
  fr::fr_pool_init();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  fr::OpenFont font;
  font.kind = 0x1000;
  void* p = fr::fr_buffer_alloc(sizeof(fr::T1Font));
  if (!p) {
    ::close(fd);
    throw std::runtime_error("no memory for a font");
  }
  fr::T1Font& t = *new (p) fr::T1Font{};
  font.kind_data = &t;
  int st = 0;
  std::uint8_t six[6];
  if (offset < 0) {
    if (::read(fd, six, 6) != 6) {
      st = -1;
    } else {
      t.hex = six[0] == 128 ? 0 : 1;
      if (t.hex) ::lseek(fd, 0, SEEK_SET);
    }
  } else if (::lseek(fd, offset, SEEK_SET) != offset) {
    st = -1;
  }
  if (st == 0) {
    fr::fs_t1_reader_start(fd, false, 0, false, 0xFFFFFFFFu);
    st = step(t, font);
  }
  ::close(fd);
  fr::fs_t1_reader_start(-1, false, 0, false, 0xFFFFFFFFu);
  c.out(st);
  c.out(t.subr_count);
  c.out(t.declared);
  fr::fs_t1_unload(font);
}

gkscript::Table type1_entries() {
  // clang-format off
  return {
      // fs_t1_load "FILE": result @font
      {"fs_t1_load", [](Call& c) {
         const std::string path = c.text();
         fr::fr_pool_init();
         auto& f = type1_fonts().emplace_back(std::make_unique<Type1Font>());
         f->font.kind = 0x1000;
         f->font.by_name = true;
         const int st = fr::fs_t1_load(path.c_str(), f->font);
         f->loaded = st == 0;
         c.out(st);
         c.out_handle(st == 0 ? &f->font : static_cast<fr::OpenFont*>(nullptr));
       }},
      // fs_t1_parse_font "FILE" -1, fs_t1_read_subrs "FILE" OFFSET,
      // fs_t1_read_charstrings "FILE" OFFSET: STATUS SUBRS GLYPHS
      {"fs_t1_parse_font", [](Call& c) {
         type1_step(c, [](fr::T1Font& t, fr::OpenFont& f) { return fr::fs_t1_parse_font(t, f); });
       }},
      {"fs_t1_read_subrs", [](Call& c) {
         type1_step(c, [](fr::T1Font& t, fr::OpenFont&) { return fr::fs_t1_read_subrs(t); });
       }},
      {"fs_t1_read_charstrings", [](Call& c) {
         type1_step(c, [](fr::T1Font& t, fr::OpenFont&) { return fr::fs_t1_read_charstrings(t); });
       }},
      {"fs_t1_unload", [](Call& c) {
         fr::OpenFont* f = c.release<fr::OpenFont>();
         if (!f) throw std::runtime_error("a font (@N) was expected");
         for (auto& t : type1_fonts())
           if (&t->font == f) t->loaded = false;
         c.out(fr::fs_t1_unload(*f));
       }},
      // fs_t1_setup @font A B C D (16.16)
      {"fs_t1_setup", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const int a = c.integer(), b = c.integer(), cc = c.integer(), d = c.integer();
         c.out(fr::fs_t1_setup(f, a, b, cc, d));
       }},
      {"fs_t1_select_char", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         c.out(fr::fs_t1_select_char(f, static_cast<std::uint32_t>(c.integer())));
       }},
      // fs_t1_build_outline @font: result contours lines curves advance [frame]
      {"fs_t1_build_outline", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         // The engine keeps the record of the last build: it outlives the line.
         static fr::CharRequest r;
         r = {};
         c.out(fr::fs_t1_build_outline(f, r));
         out_request(c, r);
       }},
      {"fs_t1_replay_outline", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const int x = c.integer(), y = c.integer();
         through_sink(c, [&] { return fr::fs_t1_replay_outline(f, x, y); });
       }},
      {"fs_t1_advance", [](Call& c) { c.out(fr::fs_t1_advance(font_of(c))); }},
      {"fs_t1_fetch_glyph", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         c.out(fr::fs_t1_fetch_glyph(f, c.text()));
       }},
      // fs_t1_std_glyph @font CODE: found (1 or 0) and the charstring's length
      {"fs_t1_std_glyph", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const fr::T1CharString* g = fr::fs_t1_std_glyph(f, c.integer());
         c.out(g ? 1 : 0);
         c.out(g ? static_cast<int>(g->count) : 0);
       }},
      // fs_t1_run_charstring @font "GLYPH" WIDTH-ONLY: result and the
      // request the run filled
      {"fs_t1_run_charstring", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const std::string name = c.text();
         const bool width_only = c.integer() != 0;
         // The glyph among those read so far, else read on to it.
         const auto loaded = [&]() -> fr::T1CharString* {
           const fr::T1Font* t = fr::fs_t1_font(f);
           for (int i = 0; t && t->charstrings && i < t->loaded; ++i) {
             fr::T1CharString& e = t->charstrings[i];
             if (e.name && std::string_view(e.name, e.name_length) == name) return &e;
           }
           return nullptr;
         };
         fr::T1CharString* glyph = loaded();
         int st = glyph ? 0 : fr::fs_t1_fetch_glyph(f, name);
         if (!glyph && st == 0) glyph = loaded();
         if (st == 0) st = glyph ? fr::fs_t1_run_charstring(f, *glyph, width_only) : int{fr::kT1GlyphAbsent};
         c.out(st);
         out_request(c, st == 0 ? fr::fs_t1_request() : fr::CharRequest{});
       }},
      // fs_t1_next_token: result kind "text" of the reader's next token
      {"fs_t1_next_token", [](Call& c) {
         c.out(fr::fs_t1_next_token());
         c.out(fr::fs_t1_token().kind);
         c.out_text(std::string(fr::fs_t1_token().view()));
       }},
      {"fs_t1_hints_reset", [](Call& c) {
         fr::fs_t1_hints_reset(type1_of(c));
         c.out(0);
       }},
      {"fs_t1_transform", [](Call& c) {
         const fr::T1Font& t = type1_of(c);
         const int x = c.integer(), y = c.integer();
         std::int32_t ox = 0, oy = 0;
         fr::fs_t1_transform(t, x, y, ox, oy);
         c.out(ox);
         c.out(oy);
       }},
      {"fs_t1_vstem", [](Call& c) {
         const fr::T1Font& t = type1_of(c);
         const int x0 = c.integer(), x1 = c.integer();
         c.out(fr::fs_t1_vstem(t, x0, x1));
       }},
      // fs_t1_vstem3 @font [X0 DX0 X1 DX1 X2 DX2]
      {"fs_t1_vstem3", [](Call& c) {
         const fr::T1Font& t = type1_of(c);
         const std::vector<std::int32_t> v = c.ints(6);
         c.out(fr::fs_t1_vstem3(t, v.data()));
       }},
      {"fs_t1_hstem", [](Call& c) {
         const fr::T1Font& t = type1_of(c);
         const int y0 = c.integer(), y1 = c.integer();
         c.out(fr::fs_t1_hstem(t, y0, y1));
       }},
      // fs_t1_hstem3 @font [Y0 DY0 Y1 DY1 Y2 DY2]
      {"fs_t1_hstem3", [](Call& c) {
         const fr::T1Font& t = type1_of(c);
         const std::vector<std::int32_t> v = c.ints(6);
         c.out(fr::fs_t1_hstem3(t, v.data()));
       }},
      // fs_t1_stem_width @font AXIS P0 P1 (axis 0 font y, 1 font x)
      {"fs_t1_stem_width", [](Call& c) {
         const fr::T1Font& t = type1_of(c);
         const int axis = c.integer(), p0 = c.integer(), p1 = c.integer();
         if (axis != 0 && axis != 1) throw std::runtime_error("an axis of 0 or 1 was expected");
         c.out(fr::fs_t1_stem_width(t, axis, p0, p1));
       }},
      {"fs_t1_hints_finish", [](Call& c) {
         fr::fs_t1_hints_finish(type1_of(c));
         c.out(0);
       }},
  };
  // clang-format on
}

// ---- TrueType ----

// The scaler's inputs and outputs of a call: its sizes, the glyph and
// advance it reports.
void out_report(Call& c, const fr::TtScalerReport& r) {
  c.out_array(std::vector<std::uint32_t>(r.sizes, r.sizes + 5));
  c.out(r.glyph);
  c.out(r.contours);
  c.out(r.advance_width);
}

// A glyph step's status, its points, contours and advance, and the x and y
// of its points (and `extra` points after them, the phantoms).
void out_load(Call& c, int st, const fr::TtGlyphLoad& g, std::uint32_t extra) {
  c.out(st);
  c.out(st == 0 ? g.points : 0);
  c.out(st == 0 ? g.contours : 0);
  c.out(st == 0 ? g.advance : 0);
  std::vector<std::int32_t> xy;
  if (st == 0 && g.x && g.y)
    for (std::uint32_t p = 0; p < g.points + extra; ++p) xy.insert(xy.end(), {g.x[p], g.y[p]});
  c.out_array(xy);
}

gkscript::Table truetype_entries() {
  // clang-format off
  return {
      // fs_tt_read_font "FILE": 1 read (0 not) @scaler
      {"fs_tt_read_font", [](Call& c) {
         const std::string path = c.text();
         auto& s = tt_sessions().emplace_back(std::make_unique<fr::TtSession>());
         const bool ok = s->read(path.c_str());
         c.out(ok ? 1 : 0);
         c.out_handle(ok ? s.get() : static_cast<fr::TtSession*>(nullptr));
       }},
      // fs_tt_open_scaler @scaler: result [the sizes of blocks 0 to 4]
      {"fs_tt_open_scaler", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         c.out(fr::fs_tt_open_scaler(&s.client, &s.report));
         out_report(c, s.report);
       }},
      // fs_tt_init_scaler @scaler: blocks 0 and 1 of the sizes reported
      {"fs_tt_init_scaler", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         s.block(0, s.report.sizes[0]);
         s.block(1, s.report.sizes[1]);
         c.out(fr::fs_tt_init_scaler(&s.client, &s.report));
         out_report(c, s.report);
       }},
      // fs_tt_new_font @scaler PLATFORM ENCODING: the font's callbacks,
      // then blocks 3 and 4 of the sizes reported
      {"fs_tt_new_font", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const int platform = c.integer(), encoding = c.integer();
         s.client.table_access = fr::fs_tt_table_access;
         s.client.table_release = fr::fs_tt_table_release;
         s.client.read_glyph_data = fr::fs_tt_read_glyph_data;
         s.client.release_glyph_data = fr::fs_tt_release_glyph_data;
         s.client.user = &s.font;
         s.client.platform = static_cast<std::uint16_t>(platform);
         s.client.encoding = static_cast<std::uint16_t>(encoding);
         const int st = fr::fs_tt_new_font(&s.client, &s.report);
         if (st == 0) {
           s.block(3, s.report.sizes[3]);
           s.block(4, s.report.sizes[4]);
         }
         c.out(st);
         out_report(c, s.report);
       }},
      // fs_tt_new_transform @scaler A B C D (16.16, the size in them)
      {"fs_tt_new_transform", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const int a = c.integer(), b = c.integer(), cc = c.integer(), d = c.integer();
         c.out(s.size(a, b, cc, d));
       }},
      {"fs_tt_map_char", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         s.client.code = static_cast<std::uint16_t>(c.integer());
         c.out(fr::fs_tt_map_char(&s.client, &s.report));
         c.out(s.report.glyph);
       }},
      // fs_tt_build_glyph @scaler HINTING: result contours [x y of the points]
      {"fs_tt_build_glyph", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const bool hinting = c.integer() != 0;
         const int st = fr::fs_tt_build_glyph(&s.client, &s.report, hinting);
         c.out(st);
         c.out(st == 0 ? s.report.contours : 0);
         std::vector<std::int32_t> xy;
         if (st == 0 && s.report.contours > 0 && s.report.ends && s.report.x && s.report.y)
           for (int p = 0; p <= s.report.ends[s.report.contours - 1]; ++p) xy.insert(xy.end(), {s.report.x[p], s.report.y[p]});
         c.out_array(xy);
       }},
      // fs_tt_read_hmtx @scaler GLYPH: result advance lsb (font units)
      {"fs_tt_read_hmtx", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto glyph = static_cast<std::uint32_t>(c.integer());
         std::uint16_t aw = 0;
         std::int16_t sb = 0;
         c.out(fr::fs_tt_read_hmtx(&s.client, &s.report, glyph, aw, sb));
         c.out(aw);
         c.out(sb);
       }},
      // fs_tt_read_loca @scaler GLYPH: result offset length (bytes in glyf)
      {"fs_tt_read_loca", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto glyph = static_cast<std::uint32_t>(c.integer());
         std::uint32_t offset = 0, length = 0;
         c.out(fr::fs_tt_read_loca(&s.client, &s.report, glyph, offset, length));
         c.out(offset);
         c.out(length);
       }},
      // fs_tt_load_glyph @scaler GLYPH HINTING: result points contours
      // advance [x y of the points and the four phantoms]
      {"fs_tt_load_glyph", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto glyph = static_cast<std::uint32_t>(c.integer());
         const bool hinting = c.integer() != 0;
         fr::TtGlyphLoad g;
         out_load(c, fr::fs_tt_load_glyph(&s.client, &s.report, glyph, hinting, g), g, 4);
       }},
      // fs_tt_load_simple @scaler GLYPH HINTING: as fs_tt_load_glyph
      {"fs_tt_load_simple", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto glyph = static_cast<std::uint32_t>(c.integer());
         const bool hinting = c.integer() != 0;
         fr::TtGlyphLoad g;
         out_load(c, fr::fs_tt_load_simple(&s.client, &s.report, glyph, hinting, g), g, 4);
       }},
      // fs_tt_finish_glyph @scaler POINTS XMIN ADVANCE LSB HINTING: as
      // fs_tt_load_glyph
      {"fs_tt_finish_glyph", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto points = static_cast<std::uint32_t>(c.integer());
         const auto xmin = static_cast<std::int16_t>(c.integer());
         const auto advance = static_cast<std::uint16_t>(c.integer());
         const auto lsb = static_cast<std::int16_t>(c.integer());
         const bool hinting = c.integer() != 0;
         fr::TtGlyphLoad g;
         out_load(c, fr::fs_tt_finish_glyph(&s.client, &s.report, points, xmin, advance, lsb, hinting, g), g, 4);
       }},
      // fs_tt_transform_points @scaler COUNT: result COUNT 0 0 [x y of them]
      {"fs_tt_transform_points", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto count = static_cast<std::uint32_t>(c.integer());
         fr::TtGlyphLoad g;
         out_load(c, fr::fs_tt_transform_points(&s.client, &s.report, count, g), g, 0);
       }},
      {"fs_tt_glyph_metrics", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         c.out(fr::fs_tt_glyph_metrics(&s.client, &s.report));
         c.out_array(std::vector<std::int32_t>(s.report.advance, s.report.advance + 2));
       }},
      {"fs_tt_advance_width", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         c.out(fr::fs_tt_advance_width(&s.client, &s.report, c.integer()));
         c.out(s.report.advance_width);
       }},
      // fs_tt_get_table @scaler TABLE: 1 when the scaler has it, else 0
      {"fs_tt_get_table", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         c.out(fr::fs_tt_get_table(&s.client, c.integer()) != nullptr ? 1 : 0);
       }},
      {"fs_tt_close_scaler", [](Call& c) { c.out(fr::fs_tt_close_scaler(&tt_of(c).client)); }},
      // fs_tt_table_access @scaler OFFSET LENGTH: [the bytes] (none when
      // refused); the table is given back at once (fs_tt_table_release)
      {"fs_tt_table_access", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const auto offset = static_cast<std::uint32_t>(c.integer());
         const auto length = static_cast<std::uint32_t>(c.integer());
         const std::uint8_t* t = fr::fs_tt_table_access(&s.font, offset, length);
         c.out_array(t ? std::vector<std::uint8_t>(t, t + length) : std::vector<std::uint8_t>());
         fr::fs_tt_table_release(t);
       }},
      {"fs_tt_table_release", [](Call& c) {
         (void)tt_of(c);
         fr::fs_tt_table_release(nullptr);
         c.out(0);
       }},
      // fs_tt_read_glyph_data @scaler GLYPH OFFSET LENGTH: [the bytes],
      // released at once (fs_tt_release_glyph_data)
      {"fs_tt_read_glyph_data", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const int glyph = c.integer();
         const auto offset = static_cast<std::uint32_t>(c.integer());
         const auto length = static_cast<std::uint32_t>(c.integer());
         void* block = nullptr;
         const std::uint8_t* d = fr::fs_tt_read_glyph_data(&s.font, glyph, offset, length, &block);
         c.out_array(d ? std::vector<std::uint8_t>(d, d + length) : std::vector<std::uint8_t>());
         fr::fs_tt_release_glyph_data(block);
       }},
      {"fs_tt_release_glyph_data", [](Call& c) {
         (void)tt_of(c);
         fr::fs_tt_release_glyph_data(nullptr);
         c.out(0);
       }},
      // fs_tt_outline_stats @scaler THICKENING: the request of the glyph
      // built last
      {"fs_tt_outline_stats", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         const bool thickening = c.integer() != 0;
         fr::CharRequest r{};
         fr::fs_tt_outline_stats(s.report, r, thickening);
         out_request(c, r);
         c.out(r.extrema);
       }},
      // The font kind's operations. fs_tt_open "FILE" PLATFORM ENCODING:
      // result @font (its style flags in the font's entry flags).
      {"fs_tt_open", [](Call& c) {
         const std::string path = c.text();
         const int platform = c.integer(), encoding = c.integer();
         fr::fr_pool_init();
         auto& f = truetype_fonts().emplace_back(std::make_unique<TrueTypeFont>());
         f->font.by_name = true;
         f->font.fd = -1;
         std::snprintf(f->font.name, sizeof f->font.name, "%s", path.c_str());
         f->font.source = f->font.name;
         f->font.cmap_platform = platform;
         f->font.cmap_encoding = encoding;
         const int st = fr::fs_tt_open(f->font.source, f->font);
         f->open = st == 0;
         c.out(st);
         c.out(st == 0 ? f->font.entry_flags : 0);
         c.out_handle(st == 0 ? &f->font : static_cast<fr::OpenFont*>(nullptr));
       }},
      {"fs_tt_close", [](Call& c) {
         fr::OpenFont* f = c.release<fr::OpenFont>();
         if (!f) throw std::runtime_error("a font (@N) was expected");
         for (auto& t : truetype_fonts())
           if (&t->font == f) t->open = false;
         c.out(fr::fs_tt_close(*f));
       }},
      // fs_tt_release_font @font: what a failed open leaves, the font gone
      {"fs_tt_release_font", [](Call& c) {
         fr::OpenFont* f = c.release<fr::OpenFont>();
         if (!f) throw std::runtime_error("a font (@N) was expected");
         for (auto& t : truetype_fonts())
           if (&t->font == f) t->open = false;
         fr::fs_tt_release_font(*f);
         c.out(0);
       }},
      // fs_set_matrix @font A B C D (16.16)
      {"fs_set_matrix", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const int a = c.integer(), b = c.integer(), cc = c.integer(), d = c.integer();
         c.out(fr::fs_set_matrix(f, a, b, cc, d));
       }},
      {"fs_tt_select_char", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         c.out(fr::fs_tt_select_char(f, static_cast<std::uint32_t>(c.integer())));
       }},
      // fs_tt_build_char @font: result contours lines curves advance [frame]
      {"fs_tt_build_char", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         // The kind keeps the record of the last build: it outlives the line.
         static fr::CharRequest r;
         r = {};
         r.mode = 1;
         c.out(fr::fs_tt_build_char(f, r));
         out_request(c, r);
       }},
      // fs_tt_emit_outline @font X Y: result [codes] [points]
      {"fs_tt_emit_outline", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const int x = c.integer(), y = c.integer();
         through_sink(c, [&] { return fr::fs_tt_emit_outline(f, x, y); });
       }},
      {"fs_tt_advance", [](Call& c) { c.out(fr::fs_tt_advance(font_of(c))); }},
      // fs_tt_read_font_file "FILE": result, image size and glyf length
      {"fs_tt_read_font_file", [](Call& c) {
         const std::string path = c.text();
         fr::fr_pool_init();
         FileImage i(path);
         c.out(fr::fs_tt_read_font_file(i.font));
         c.out(static_cast<double>(i.file.image_size));
         c.out(static_cast<double>(i.file.glyf_length));
       }},
      // fs_tt_style_flags "FILE": the style flags of the font in the file
      {"fs_tt_style_flags", [](Call& c) {
         const std::string path = c.text();
         fr::fr_pool_init();
         FileImage i(path);
         const int st = fr::fs_tt_read_font_file(i.font);
         c.out(st == 0 ? fr::fs_tt_style_flags(i.file) : 0);
       }},
      // fs_tt_alloc BYTES: 1 when the pool had the block (fs_tt_free gives
      // it back at once)
      {"fs_tt_alloc", [](Call& c) {
         void* b = fr::fs_tt_alloc(static_cast<std::uint32_t>(c.integer()));
         c.out(b ? 1 : 0);
         fr::fs_tt_free(b);
       }},
      {"fs_tt_free", [](Call& c) {
         fr::fs_tt_free(nullptr);
         c.out(0);
       }},
  };
  // clang-format on
}

// ---- the engine front, the character build and resident fonts ----

fr::FontRequest& current_request() {
  static fr::FontRequest r;
  return r;
}

// The record the sink entries below began, until their end gives it back.
fr::OutlineRecord*& sink_record() {
  static fr::OutlineRecord* r = nullptr;
  return r;
}

// A record rendered into the cache: result bytes-per-row rows; the record
// goes back to the cache.
template <class Record>
void render(Call& c, int (*make)(Record*&)) {
  Record* r = nullptr;
  sink_record() = nullptr;  // the sink writes the render's record now
  c.out(make(r));
  c.out(r ? r->head.bpr : 0);
  c.out(r ? r->head.rows : 0);
  if (r) fr::fr_cache_free(r);
}

gkscript::Table build_entries() {
  // clang-format off
  return {
      // fs_char_request CODE: result @font parts [code font index dx dy ...]
      {"fs_char_request", [](Call& c) {
         fr::OpenFont* f = nullptr;
         c.out(fr::fs_char_request(static_cast<std::uint32_t>(c.integer()), last_parts(), f));
         c.out_handle(f);
         out_parts(c, last_parts());
       }},
      // fs_find_char @font CODE FONT-INDEX: result parts [...]
      {"fs_find_char", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const auto code = static_cast<std::uint32_t>(c.integer());
         const int index = c.integer();
         c.out(fr::fs_find_char(f, code, last_parts(), index));
         out_parts(c, last_parts());
       }},
      // fs_font_header @font: 1 when the resident font has its data block
      {"fs_font_header", [](Call& c) { c.out(fr::fs_font_header(font_of(c)) != nullptr ? 1 : 0); }},
      // fs_char_index @font: 1 when the resident font has its character index
      {"fs_char_index", [](Call& c) { c.out(fr::fs_char_index(font_of(c)) != nullptr ? 1 : 0); }},
      // fs_select_char REQUEST CODE and fs_make_char REQUEST CODE: result
      // (and the frame: bytes per row, rows, advance)
      {"fs_select_char", [](Call& c) {
         current_request() = font_request(c);
         c.out(fr::fs_select_char(current_request(), static_cast<std::uint32_t>(c.integer())));
       }},
      {"fs_make_char", [](Call& c) {
         current_request() = font_request(c);
         fr::CharFrame frame;
         c.out(fr::fs_make_char(current_request(), static_cast<std::uint32_t>(c.integer()), frame));
         c.out(frame.bpr);
         c.out(frame.rows);
         c.out(frame.advance);
       }},
      {"fs_emit_char", [](Call& c) { through_sink(c, [] { return fr::fs_emit_char(); }); }},
      {"fs_res_frame", [](Call& c) {
         fr::CharFrame frame;
         c.out(static_cast<std::int64_t>(fr::fs_res_frame(frame)));
         c.out(frame.bpr);
         c.out(frame.rows);
       }},
      {"fs_size_outline", [](Call& c) { c.out(fr::fs_size_outline()); }},
      // fs_render_outline and fs_render_bitmap: result and the record's
      // size words (bytes per row, rows); the record goes back to the cache
      {"fs_render_outline", [](Call& c) { render(c, fr::fs_render_outline); }},
      // fs_render_outline_into: result and the advance, written into a
      // record of the size fs_size_outline gives
      {"fs_render_outline_into", [](Call& c) {
         if (const int st = fr::fs_size_outline()) return c.out(st);
         const auto body = static_cast<std::size_t>(std::max<std::int32_t>(fr::fs_request.body_size, 8));
         std::vector<std::uint64_t> room((sizeof(fr::OutlineRecord) + body) / 8 + 2);
         auto* r = ::new (static_cast<void*>(room.data())) fr::OutlineRecord{};
         c.out(fr::fs_render_outline_into(*r));
         c.out(r->advance);
       }},
      {"fs_render_bitmap", [](Call& c) { render(c, fr::fs_render_bitmap); }},
      // The outline sink of outline records on a record of its own:
      // fs_out_begin_char CONTOURS STEPS POINTS MODE (the capacities; the
      // body sized as fs_size_outline sizes it): result; then
      // fs_out_begin_contour ORIENTATION, fs_out_move X Y, fs_out_line X Y,
      // fs_out_quad X1 Y1 X2 Y2, fs_out_cubic X1 Y1 X2 Y2 X3 Y3,
      // fs_out_end_contour; fs_out_end_char: result, body size, contours
      // [steps, points and orientation of each] [step codes] [points], the
      // record then given back to the cache.
      {"fs_out_begin_char", [](Call& c) {
         if (fr::fr_cache_init() != 0 && fr::fr_pool_left(0) == 0 && fr::fr_pool_left(1) == 0) {
           fr::fr_pool_init();
           fr::fr_cache_init();
         }
         fr::CharRequest r;
         r.contours = static_cast<std::int16_t>(c.integer());
         r.step_capacity = static_cast<std::uint16_t>(c.integer());
         r.point_capacity = static_cast<std::uint16_t>(c.integer());
         r.mode = static_cast<std::uint16_t>(c.integer());
         r.body_size = r.step_capacity + 8 * r.point_capacity + (10 * r.contours + 3) + 10;
         // A record of an earlier begin that no end took goes back first.
         if (sink_record() && fr::fs_out_record() == sink_record()) fr::fs_out_release();
         const int st = fr::fs_out_begin_char(r);
         sink_record() = fr::fs_out_record();
         c.out(st);
       }},
      {"fs_out_begin_contour", [](Call& c) {
         fr::fs_out_begin_contour(c.integer());
         c.out(0);
       }},
      {"fs_out_end_contour", [](Call& c) {
         fr::fs_out_end_contour();
         c.out(0);
       }},
      {"fs_out_move", [](Call& c) {
         const int x = c.integer();
         c.out(fr::fs_out_move(x, c.integer()));
       }},
      {"fs_out_line", [](Call& c) {
         const int x = c.integer();
         c.out(fr::fs_out_line(x, c.integer()));
       }},
      {"fs_out_quad", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         c.out(fr::fs_out_quad(int(v[0]), int(v[1]), int(v[2]), int(v[3])));
       }},
      {"fs_out_cubic", [](Call& c) {
         const std::vector<double> v = c.numbers(6);
         c.out(fr::fs_out_cubic(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5])));
       }},
      {"fs_out_end_char", [](Call& c) {
         // Only the record of fs_out_begin_char: one a render handed on is
         // the render's.
         fr::OutlineRecord* before = fr::fs_out_record() == sink_record() ? sink_record() : nullptr;
         const int st = before ? fr::fs_out_end_char(fr::fs_outline_contours(*before)) : 0;
         c.out(st);
         fr::OutlineRecord* r = before ? fr::fs_out_record() : nullptr;
         std::vector<int> table, codes;
         std::vector<std::int32_t> points;
         const int contours = r ? fr::fs_outline_contours(*r) : 0;
         for (int i = 0; i < contours; ++i) {
           const fr::OutlineContour k = fr::fs_outline_contour(*r, i);
           table.insert(table.end(), {k.steps, k.points, k.orientation});
           codes.insert(codes.end(), k.codes, k.codes + k.steps);
           points.insert(points.end(), k.xy, k.xy + 2 * k.points);
         }
         c.out(r ? r->body_size : 0);
         c.out(contours);
         c.out_array(table);
         c.out_array(codes);
         c.out_array(points);
         if (r) fr::fs_out_release();
         sink_record() = nullptr;
       }},
      // fs_read_block "FILE" OFFSET SIZE: 1 read (0 not) [the bytes];
      // fs_load_block "FILE" SIZE OFFSET: [the bytes of the block] (none
      // when it was not made)
      {"fs_read_block", [](Call& c) {
         const std::string path = c.text();
         const auto offset = static_cast<std::uint32_t>(c.integer());
         const int size = c.integer();
         if (size < 0 || size > 65535) throw std::runtime_error("a size from 0 to 65535 was expected");
         std::vector<std::uint8_t> b(static_cast<std::size_t>(size));
         const int fd = ::open(path.c_str(), O_RDONLY);
         const int r = fr::fs_read_block(fd, offset, static_cast<std::uint16_t>(size), b.data());
         if (fd >= 0) ::close(fd);
         c.out(r);
         c.out_array(r ? b : std::vector<std::uint8_t>());
       }},
      {"fs_load_block", [](Call& c) {
         const std::string path = c.text();
         const int size = c.integer();
         const auto offset = static_cast<std::uint32_t>(c.integer());
         if (size < 0 || size > 65535) throw std::runtime_error("a size from 0 to 65535 was expected");
         fr::fr_pool_init();
         const int fd = ::open(path.c_str(), O_RDONLY);
         auto* b = static_cast<std::uint8_t*>(fr::fs_load_block(fd, static_cast<std::uint16_t>(size), offset));
         if (fd >= 0) ::close(fd);
         c.out_array(b ? std::vector<std::uint8_t>(b, b + size) : std::vector<std::uint8_t>());
         if (b) fr::fr_buffer_free(b);
       }},
  };
  // clang-format on
}

gkscript::Table resident_entries() {
  // clang-format off
  return {
      {"fs_res_open", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         c.out(fr::fs_res_open(nullptr, f));
       }},
      {"fs_res_close", [](Call& c) { c.out(fr::fs_res_close(font_of(c))); }},
      {"fs_res_advance", [](Call& c) { c.out(fr::fs_res_advance(font_of(c))); }},
      {"fs_res_find_index", [](Call& c) {
         const fr::OpenFont& f = font_of(c);
         c.out(fr::fs_res_find_index(f, static_cast<std::uint32_t>(c.integer())));
       }},
      {"fs_res_hints_setup", [](Call& c) { c.out(fr::fs_res_hints_setup(font_of(c))); }},
      // fs_res_lookup @font CODE FONT-INDEX: result parts [...]
      {"fs_res_lookup", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const auto code = static_cast<std::uint32_t>(c.integer());
         const int index = c.integer();
         c.out(fr::fs_res_lookup(f, code, last_parts(), index));
         out_parts(c, last_parts());
       }},
      // fs_res_load_char PART (and _hq): part PART of the last request
      // decoded into the character buffer: result contours
      {"fs_res_load_char", [](Call& c) {
         c.out(fr::fs_res_load_char(part_of(c)));
         c.out(fr::fs_rchar.contours);
       }},
      {"fs_res_load_char_hq", [](Call& c) {
         c.out(fr::fs_res_load_char_hq(part_of(c)));
         c.out(fr::fs_rchar.contours);
       }},
      {"fs_res_build_char", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         fr::CharRequest r;
         c.out(fr::fs_res_build_char(f, r));
         out_request(c, r);
       }},
      {"fs_res_emit_outline", [](Call& c) {
         fr::OpenFont& f = font_of(c);
         const int a = c.integer(), b = c.integer();
         through_sink(c, [&] { return fr::fs_res_emit_outline(f, a, b); });
       }},
      {"fs_res_part_setup", [](Call& c) {
         const int p = c.integer();
         c.out(fr::fs_res_part_setup(p, part_of(c)));
       }},
      {"fs_res_fit_part", [](Call& c) { c.out(fr::fs_res_fit_part()); }},
      {"fs_res_map_points", [](Call& c) { c.out(fr::fs_res_map_points()); }},
      {"fs_res_convert", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         through_sink(c, [&] { return fr::fs_res_convert(x, y); });
       }},
  };
  // clang-format on
}

// The raw character data and work area of the decoding routines.
struct Decoding {
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> work = std::vector<std::uint8_t>(fr::kCharBufferSize);
  std::size_t cursor = 0;
};
Decoding& decoding() {
  static Decoding d;
  return d;
}
// Decodes the script's data again (false when it gave none), so that a
// step starts from what decoding leaves; the cursor stays the script's.
bool fresh_decoding() {
  Decoding& d = decoding();
  if (d.raw.empty()) return false;
  const std::size_t cursor = d.cursor;
  fr::fs_res_decode(d.raw, d.work);
  d.cursor = cursor;
  return true;
}
void out_contours(Call& c) {
  fr::ContourView v;
  std::vector<int> points;
  fr::fs_res_contour_reset();
  while (fr::fs_res_contour_next(v)) points.push_back(v.walk);
  c.out_array(points);
}

gkscript::Table decoding_entries() {
  // clang-format off
  return {
      // fs_res_decode [RAW BYTES]: result [points of each contour]
      {"fs_res_decode", [](Call& c) {
         Decoding& d = decoding();
         d.raw.clear();
         for (std::int32_t b : c.ints()) d.raw.push_back(static_cast<std::uint8_t>(b & 0xff));
         d.cursor = 0;
         c.out(fr::fs_res_decode(d.raw, d.work));
         out_contours(c);
       }},
      // The steps of decoding, each on the data of the script's last
      // fs_res_decode and from the state that decoding starts from (the
      // character's own data left by the front is not touched): cursor
      // words of the work area out and in.
      {"fs_res_decode_plain", [](Call& c) {
         std::size_t cursor = 0;
         c.out(fresh_decoding() ? fr::fs_res_decode_plain(cursor) : int{fr::kUnsupportedData});
         c.out(static_cast<std::int64_t>(decoding().cursor = cursor));
       }},
      {"fs_res_decode_packed", [](Call& c) {
         std::size_t cursor = 0;
         c.out(fresh_decoding() ? fr::fs_res_decode_packed(cursor) : int{fr::kUnsupportedData});
         c.out(static_cast<std::int64_t>(decoding().cursor = cursor));
       }},
      {"fs_res_parse_hints", [](Call& c) {
         const int offset = c.integer();
         if (offset < 0) throw std::runtime_error("an offset of 0 or more was expected");
         c.out(fresh_decoding() ? static_cast<std::int64_t>(fr::fs_res_parse_hints(static_cast<std::size_t>(offset)))
                                : std::int64_t{0});
       }},
      // fs_res_parse_table OFFSET: the position after the table, its
      // flagged-point count, m, g1, g2 and g3
      {"fs_res_parse_table", [](Call& c) {
         const int offset = c.integer();
         if (offset < 0) throw std::runtime_error("an offset of 0 or more was expected");
         fr::HintTable t;
         const std::size_t after =
             fresh_decoding() ? fr::fs_res_parse_table(static_cast<std::size_t>(offset), t) : std::size_t{0};
         c.out(static_cast<double>(after));
         c.out_array(std::vector<int>{t.flagged, t.m, t.g1, t.g2, t.g3});
       }},
      // fs_res_parse_packed_table OFFSET M G1 G2: the position after the
      // table and its g3
      {"fs_res_parse_packed_table", [](Call& c) {
         const int offset = c.integer();
         const int m = c.integer(), g1 = c.integer(), g2 = c.integer();
         if (offset < 0 || m < 0 || g1 < 0 || g2 < 0) throw std::runtime_error("counts of 0 or more were expected");
         fr::HintTable t;
         const std::size_t after = fresh_decoding()
                                       ? fr::fs_res_parse_packed_table(t, static_cast<std::size_t>(offset), m, g1, g2)
                                       : std::size_t{0};
         c.out(static_cast<double>(after));
         c.out(t.g3);
       }},
      {"fs_res_index_points", [](Call& c) {
         const std::size_t cursor = decoding().cursor;
         c.out(fresh_decoding() ? fr::fs_res_index_points(cursor) : int{fr::kUnsupportedData});
       }},
      {"fs_res_contour_reset", [](Call& c) {
         fr::fs_res_contour_reset();
         c.out(0);
       }},
      // fs_res_contour_next: 1 and the contour's points, or 0 after the last
      {"fs_res_contour_next", [](Call& c) {
         fr::ContourView v;
         const bool more = fr::fs_res_contour_next(v);
         c.out(more ? 1 : 0);
         c.out(more ? v.walk : 0);
       }},
      {"fs_res_count_steps", [](Call& c) {
         fr::CharRequest r;
         c.out(fr::fs_res_count_steps(r));
         c.out(r.contours);
         c.out(r.lines);
         c.out(r.curves);
       }},
  };
  // clang-format on
}

// ---- the scan converter, bitmaps and the TrueType interpreter ----

// The bitmap of the last fs_scan_glyph, for fs_scan_finish.
struct Scanned {
  std::vector<std::uint8_t> bits, dropout;
  int bpr = 0, rows = 0;
};
Scanned& scanned() {
  static Scanned s;
  return s;
}
// The polygon of the script, emitted as one closed contour.
int emit_polygon(void* context, std::int32_t x, std::int32_t y) {
  const auto& p = *static_cast<const std::vector<std::int32_t>*>(context);
  const fr::OutlineSink& sink = fr::fs_state.sink;
  if (p.size() < 6) return 0;
  if (sink.begin_char) sink.begin_char(fr::CharRequest{});
  if (sink.begin_contour) sink.begin_contour(0);
  if (sink.move_to) sink.move_to(p[0] + x, p[1] + y);
  for (std::size_t i = 2; i + 1 < p.size(); i += 2)
    if (sink.line_to) sink.line_to(p[i] + x, p[i + 1] + y);
  if (sink.line_to) sink.line_to(p[0] + x, p[1] + y);
  if (sink.end_contour) sink.end_contour();
  return sink.end_char ? sink.end_char(1) & 0xFFFF : 0;
}
// A bitmap header of six values: bytes per row, rows, x bit, first row,
// width, height; its bits must be bytes per row times rows.
fr::BitmapHeader header_of(Call& c, std::vector<std::uint8_t>& bits) {
  const std::vector<std::int32_t> h = c.ints(6);
  if (h.size() != 6) throw std::runtime_error("a bitmap header of six values was expected");
  fr::BitmapHeader b{h[0], h[1], h[2], h[3], h[4], h[5]};
  bits.clear();
  for (std::int32_t v : c.ints()) bits.push_back(static_cast<std::uint8_t>(v & 0xff));
  if (b.bpr < 0 || b.rows < 0 || b.bpr > 4096 || b.rows > 4096 ||
      bits.size() != static_cast<std::size_t>(b.bpr) * static_cast<std::size_t>(b.rows))
    throw std::runtime_error("a bitmap of bytes per row times rows bytes was expected");
  return b;
}

gkscript::Table scan_entries() {
  // clang-format off
  return {
      // fs_scan_glyph BPR ROWS PRECISION [X Y ...]: the polygon (sub-pixel
      // units of PRECISION fraction bits) scanned into a cleared bitmap
      {"fs_scan_glyph", [](Call& c) {
         Scanned& k = scanned();
         k.bpr = c.integer();
         k.rows = c.integer();
         const int precision = c.integer();
         const std::vector<std::int32_t> polygon = c.ints();
         if (k.bpr < 1 || k.rows < 1 || k.bpr > 512 || k.rows > 4096)
           throw std::runtime_error("bytes per row from 1 to 512 and rows from 1 to 4096 were expected");
         if (precision < 0 || precision > 8) throw std::runtime_error("a precision from 0 to 8 was expected");
         k.bits.assign(static_cast<std::size_t>(k.bpr) * static_cast<std::size_t>(k.rows), 0);
         k.dropout.assign(static_cast<std::size_t>(k.bpr) * static_cast<std::size_t>(k.rows + 2), 0);
         const fr::EngineState saved = fr::fs_state;
         fr::fs_state.precision = precision;
         fr::ScanTarget target{k.bits, k.dropout, nullptr, k.bpr, k.rows, false};
         auto points = polygon;
         const int st = fr::fs_scan_glyph(target, emit_polygon, &points, 0, 0);
         fr::fs_state = saved;
         c.out(st);
       }},
      // fs_scan_finish: result [the rows of the last scan]
      {"fs_scan_finish", [](Call& c) {
         Scanned& k = scanned();
         c.out(k.bits.empty() ? 0 : fr::fs_scan_finish(k.bits, k.bits, k.bpr, k.rows, k.dropout));
         c.out_array(k.bits);
       }},
      // fs_bitmap_compose [S HEADER] [S BITS] [D HEADER] [D BITS] X Y: [D BITS]
      {"fs_bitmap_compose", [](Call& c) {
         std::vector<std::uint8_t> sbits, dbits;
         const fr::BitmapHeader sh = header_of(c, sbits);
         const fr::BitmapHeader dh = header_of(c, dbits);
         const int x = c.integer(), y = c.integer();
         fr::fs_bitmap_compose(sh, sbits, dh, dbits, x, y);
         c.out_array(dbits);
       }},
      // fs_tt_execute [INSTRUCTIONS]: run as a glyph program on a machine
      // of its own (8 storage and control values, a twilight zone of 4
      // points, a glyph of 5 points and its 4 phantoms at the origin, 1
      // pixel an em of 64 units): result [the storage]
      {"fs_tt_execute", [](Call& c) {
         std::vector<std::uint8_t> code;
         for (std::int32_t b : c.ints()) code.push_back(static_cast<std::uint8_t>(b & 0xff));
         fr::TtMachine m;
         const int st = m.run(code);
         c.out(st);
         c.out_array(m.storage);
       }},
      // fs_tt_init_interpreter: the interpreter block's marker written in a
      // block of its own: 1 when the block is then ready
      {"fs_tt_init_interpreter", [](Call& c) {
         std::vector<std::uint8_t> block(fr::kTtInterpBlockSize, 0xA5);
         fr::fs_tt_init_interpreter(block.data());
         c.out(fr::fs_tt_interpreter_ready(block.data()) ? 1 : 0);
       }},
  };
  // clang-format on
}

// ---- edge fitting of the resident character decoded last ----

// Edges of one dimension from their originals.
std::vector<fr::HintEdge> edges_of(Call& c) {
  std::vector<fr::HintEdge> e;
  for (std::int32_t v : c.ints()) {
    const auto o = static_cast<std::int16_t>(v);
    e.push_back({o, o, o, o, 0});
  }
  if (e.size() > static_cast<std::size_t>(fr::kMaxEdges)) throw std::runtime_error("at most 96 edges a dimension");
  return e;
}
std::vector<std::int16_t> fitted_of(const std::vector<fr::HintEdge>& e) {
  std::vector<std::int16_t> v;
  for (const fr::HintEdge& h : e) v.push_back(h.fitted);
  return v;
}
std::vector<std::int16_t> shorts_of_any(Call& c) {
  std::vector<std::int16_t> v;
  for (std::int32_t x : c.ints()) v.push_back(static_cast<std::int16_t>(x));
  if (v.size() > static_cast<std::size_t>(fr::kMaxEdges)) throw std::runtime_error("at most 96 edges a dimension");
  return v;
}
std::vector<std::int16_t> shorts_of(Call& c, std::size_t n) {
  std::vector<std::int16_t> v = shorts_of_any(c);
  if (v.size() != n) throw std::runtime_error("one value for each edge was expected");
  return v;
}
// The edges of one contour: [X ORIGINALS] [X POSITIONS] [X OTHER] [Y
// ORIGINALS] [Y POSITIONS], for fs_hint_slant and fs_hint_corners.
struct OneContour {
  std::vector<fr::HintEdge> x, y;
  std::vector<std::int16_t> xpos, xother, ypos;
  std::uint8_t xn = 0, yn = 0;
  fr::HintContours k;
  explicit OneContour(Call& c) {
    x = edges_of(c);
    xpos = shorts_of(c, x.size());
    xother = shorts_of(c, x.size());
    y = edges_of(c);
    ypos = shorts_of(c, y.size());
    xn = static_cast<std::uint8_t>(x.size());
    yn = static_cast<std::uint8_t>(y.size());
    k = {1, &xn, &yn, xpos.data(), ypos.data(), xother.data()};
  }
};

// The brackets of a point among one contour's edges at the positions given.
void brackets(Call& c, fr::HintBracket (*step)(const fr::HintSide&, int)) {
  const std::vector<std::int16_t> pos = shorts_of_any(c);
  std::vector<fr::HintEdge> e(pos.size());
  const fr::HintBracket b = step({e.data(), pos.data(), static_cast<int>(pos.size())}, c.integer());
  c.out(b.lower);
  c.out(b.upper);
  c.out(b.at);
}

gkscript::Table hint_entries() {
  // clang-format off
  return {
      // fs_hint_zones [Y ORIGINALS]: [fitted]
      {"fs_hint_zones", [](Call& c) {
         std::vector<fr::HintEdge> y = edges_of(c);
         fr::fs_hint_zones(y.data(), static_cast<int>(y.size()));
         c.out_array(fitted_of(y));
       }},
      // fs_hint_axis 0|1 (x or y) [ORIGINALS] OFFSET: result [fitted]
      {"fs_hint_axis", [](Call& c) {
         const bool x = c.integer() == 0;
         std::vector<fr::HintEdge> e = edges_of(c);
         const int offset = c.integer();
         c.out(fr::fs_hint_axis(x ? fr::fs_rchar.x : fr::fs_rchar.y, fr::fs_globals.zone[x ? 1 : 0],
                                x ? fr::fr_transform.x : fr::fr_transform.y, e.data(), static_cast<int>(e.size()),
                                offset));
         c.out_array(fitted_of(e));
       }},
      // fs_hint_slant ...: [x fitted]; fs_hint_corners ...: [x fitted] [y fitted]
      {"fs_hint_slant", [](Call& c) {
         OneContour k(c);
         fr::fs_hint_slant(k.x.data(), k.y.data(), k.k);
         c.out_array(fitted_of(k.x));
       }},
      {"fs_hint_corners", [](Call& c) {
         OneContour k(c);
         fr::fs_hint_corners(k.x.data(), k.y.data(), k.k);
         c.out_array(fitted_of(k.x));
         c.out_array(fitted_of(k.y));
       }},
      // fs_hint_place 0|1 (x or y) FLAGS PARENT_ORIGINAL PARENT_FITTED Q_ORIGINAL: fitted bias
      // (widths not snapped: the state fs_hint_axis starts with)
      {"fs_hint_place", [](Call& c) {
         const bool x = c.integer() == 0;
         const int flags = c.integer();
         const auto p0 = static_cast<std::int16_t>(c.integer()), pf = static_cast<std::int16_t>(c.integer());
         const auto q0 = static_cast<std::int16_t>(c.integer());
         fr::HintFit fit;
         fit.axis = x ? &fr::fr_transform.x : &fr::fr_transform.y;
         fit.round = fr::fs_scale_coord;
         fr::HintEdge p{p0, p0, pf, p0, 0}, q{q0, q0, q0, q0, 0};
         fr::fs_hint_place(fit, q, p, flags);
         c.out(q.fitted);
         c.out(q.bias);
       }},
      // fs_hint_interpolate 0|1 [ORIGINALS]: result [fitted], by the decoded
      // character's interpolation groups of that dimension
      {"fs_hint_interpolate", [](Call& c) {
         const bool x = c.integer() == 0;
         std::vector<fr::HintEdge> e = edges_of(c);
         c.out(fr::fs_hint_interpolate(x ? fr::fs_rchar.x : fr::fs_rchar.y, e.data(), static_cast<int>(e.size())));
         c.out_array(fitted_of(e));
       }},
      // fs_hint_round_y V: V on the y axis's pixel grid (bias 2)
      {"fs_hint_round_y", [](Call& c) { c.out(fr::fs_hint_round_y(c.integer())); }},
      // fs_hint_edge_span LOWER_ORIGINAL LOWER_FITTED UPPER_ORIGINAL UPPER_FITTED [V...]:
      // o0 f0 do df [mapped V...]
      {"fs_hint_edge_span", [](Call& c) {
         const std::vector<std::int32_t> v = c.ints();
         if (v.size() != 4) throw std::runtime_error("two edges, an original and a fitted value each, were expected");
         const auto e = [&](std::size_t i) {
           const auto o = static_cast<std::int16_t>(v[i]);
           return fr::HintEdge{o, o, static_cast<std::int16_t>(v[i + 1]), o, 0};
         };
         const fr::HintSpan span = fr::fs_hint_edge_span(e(0), e(2));
         c.out(span.o0);
         c.out(span.f0);
         c.out(span.dor);
         c.out(span.df);
         std::vector<std::int32_t> mapped;
         for (std::int32_t p : c.ints()) mapped.push_back(span.map(p));
         c.out_array(mapped);
       }},
      // fs_hint_edge_before / fs_hint_edge_after [POSITIONS] POINT: lower upper at
      {"fs_hint_edge_before", [](Call& c) { brackets(c, fr::fs_hint_edge_before); }},
      {"fs_hint_edge_after", [](Call& c) { brackets(c, fr::fs_hint_edge_after); }},
      // fs_hint_intersect [A0X A0Y A1X A1Y] [B0X B0Y B1X B1Y]: 1 x y, or 0 (a
      // division by zero, or outside the decoded character's box)
      {"fs_hint_intersect", [](Call& c) {
         const std::vector<double> a = c.numbers(4), b = c.numbers(4);
         std::int16_t x = 0, y = 0;
         const bool met = fr::fs_hint_intersect(a.data(), b.data(), fr::fs_rchar.box, x, y);
         c.out(met ? 1 : 0);
         if (met) {
           c.out(x);
           c.out(y);
         }
       }},
  };
  // clang-format on
}

// The key of a session's scaler (after fs_tt_init_scaler).
fr::TtScalerKey& key_of(fr::TtSession& s) {
  auto* key = static_cast<fr::TtScalerKey*>(s.client.blocks[0]);
  if (!key) throw std::runtime_error("the scaler has no key yet (fs_tt_init_scaler makes it)");
  // The callbacks, as every entry refreshes them.
  key->user = s.client.user;
  key->table_access = s.client.table_access;
  return *key;
}
// The global state of a scaler with a size set (fs_tt_new_transform).
fr::TtGlobalState& global_of(fr::TtScalerKey& key) {
  fr::TtGlobalState* gs = fr::fs_tt_check_state(key, fr::kTtSizeSet) == 0 ? fr::fs_tt_global_state(key) : nullptr;
  if (!gs) throw std::runtime_error("the scaler has no size yet (fs_tt_new_transform sets it)");
  return *gs;
}
// A step that may fail through the scaler's error exit: its code (0 done).
template <class F>
int guarded(F f) {
  try {
    f();
    return 0;
  } catch (const fr::TtError& e) {
    return e.code;
  }
}
void out_layout(Call& c, const fr::TtElementLayout& l) {
  c.out_array(std::vector<std::uint32_t>{l.touch, l.starts, l.ends, l.orientation, l.ox_unscaled, l.oy_unscaled, l.ox,
                                         l.oy, l.x, l.y, l.on_curve, l.size});
}

// The steps of the TrueType scaler on a session's key.
gkscript::Table truetype_step_entries() {
  // clang-format off
  return {
      // fs_tt_element_layout BASE POINTS CONTOURS: [touch starts ends
      // orientation ox_unscaled oy_unscaled ox oy x y on_curve size]
      {"fs_tt_element_layout", [](Call& c) {
         const auto base = static_cast<std::uint32_t>(c.integer());
         const auto points = static_cast<std::uint32_t>(c.integer());
         const auto contours = static_cast<std::uint32_t>(c.integer());
         if (points > 65536 || contours > 65536) throw std::runtime_error("at most 65536 points and contours");
         out_layout(c, fr::fs_tt_element_layout(base, points, contours));
       }},
      // fs_tt_check_state @scaler NEED: 0 or 4101
      {"fs_tt_check_state", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         c.out(fr::fs_tt_check_state(key, static_cast<std::uint32_t>(c.integer())));
       }},
      // fs_tt_read_directory @scaler: STATUS [offset length of each table]
      {"fs_tt_read_directory", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         c.out(guarded([&] { fr::fs_tt_read_directory(key); }));
         std::vector<std::uint32_t> v;
         for (int t = 0; t < fr::kTtTableCount; ++t) v.insert(v.end(), {key.table_offset[t], key.table_length[t]});
         c.out_array(v);
       }},
      // fs_tt_table_ptr @scaler TABLE PART LENGTH MUST: STATUS LENGTH (the
      // bytes reached; 0 for none)
      {"fs_tt_table_ptr", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         const int table = c.integer();
         if (table < 0 || table >= fr::kTtTableCount) throw std::runtime_error("a table number of 0 to 12");
         const auto part = static_cast<std::uint32_t>(c.integer()), length = static_cast<std::uint32_t>(c.integer());
         const bool must = c.integer() != 0;
         const std::uint8_t* p = nullptr;
         c.out(guarded([&] { p = fr::fs_tt_table_ptr(key, table, part, length, must); }));
         c.out(p == nullptr ? 0 : length == 0 && part == 0 ? key.table_length[table] : length);
       }},
      // fs_tt_block_sizes and fs_tt_work_sizes @scaler (a font open): the
      // block size
      {"fs_tt_block_sizes", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         fr::TtScalerKey& key = key_of(s);
         if (fr::fs_tt_check_state(key, fr::kTtFontOpen)) throw std::runtime_error("no font open");
         fr::TtScalerReport r = s.report;
         fr::fs_tt_block_sizes(key, r);
         c.out(r.sizes[4]);
       }},
      {"fs_tt_work_sizes", [](Call& c) {
         fr::TtSession& s = tt_of(c);
         fr::TtScalerKey& key = key_of(s);
         if (fr::fs_tt_check_state(key, fr::kTtFontOpen)) throw std::runtime_error("no font open");
         fr::TtScalerReport r = s.report;
         fr::fs_tt_work_sizes(key, r);
         c.out(r.sizes[3]);
       }},
      // fs_tt_normalize_transform @scaler [M00 M01 M02 M10 M11 M12 M20 M21
      // M22] PPEM: [the normalised matrix] PPEM
      {"fs_tt_normalize_transform", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         const std::vector<std::int32_t> m = c.ints(9);
         const std::int32_t ppem = static_cast<std::int32_t>(c.num());
         fr::TtScalerKey saved = key;
         std::copy(m.begin(), m.begin() + 9, key.transform);
         key.ppem_exact = ppem;
         fr::fs_tt_normalize_transform(key);
         c.out_array(std::vector<std::int32_t>(key.transform, key.transform + 9));
         c.out(key.ppem_exact);
         key = saved;
       }},
      // fs_tt_set_stretch @scaler [M00 M01 M02 M10 M11 M12 ...]: IDENTITY
      // XSTRETCH YSTRETCH
      {"fs_tt_set_stretch", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         const std::vector<std::int32_t> m = c.ints(6);
         const bool identity = key.identity;
         const std::int32_t x = key.x_stretch, y = key.y_stretch;
         fr::fs_tt_set_stretch(key, m.data());
         c.out(key.identity ? 1 : 0);
         c.out(key.x_stretch);
         c.out(key.y_stretch);
         key.identity = identity;
         key.x_stretch = x;
         key.y_stretch = y;
       }},
      // fs_tt_run_font_program, fs_tt_run_pre_program, fs_tt_scale_cvt
      // @scaler (a size set): STATUS
      {"fs_tt_run_font_program", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         fr::TtGlobalState& gs = global_of(key);
         int st = 0;
         const int failed = guarded([&] { st = fr::fs_tt_run_font_program(key, gs); });
         c.out(failed != 0 ? failed : st);
       }},
      {"fs_tt_run_pre_program", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         global_of(key);
         int st = 0;
         const int failed = guarded([&] { st = fr::fs_tt_run_pre_program(key); });
         c.out(failed != 0 ? failed : st);
       }},
      {"fs_tt_scale_cvt", [](Call& c) {
         fr::TtScalerKey& key = key_of(tt_of(c));
         fr::TtGlobalState& gs = global_of(key);
         c.out(guarded([&] { fr::fs_tt_scale_cvt(key, gs); }));
       }},
  };
  // clang-format on
}

}  // namespace

const gkscript::Table& font_scaler_routines() {
  static const gkscript::Table table =
      gkscript::joined({type1_entries(), truetype_entries(), build_entries(), resident_entries(), decoding_entries(),
                        scan_entries(), hint_entries(), truetype_step_entries()});
  return table;
}

}  // namespace vokdev
