// Fonts of the interpreter: the search along a list of directories, the font
// configuration ("fonts.cfg") with its resolution of font indexes to host
// font names, stroke font files in their four slots, the font record of a
// host font, the glyph transform, and the metrics, advance and strokes of
// single glyphs.
//
// Host slot 52 (font metrics) receives: 0 the text record, 1 the capability
// metrics (HostFontMetrics*, filled by the host), 2 five reals (bottom,
// base, half, cap and top line in units of the font height), 3 first and
// 4 last character, 5 fixed pitch (1) or not, 6 the fixed width, 7 the
// widths of a proportional font (double*, last - first + 1 of them) and
// 8 the answer: 0 when the metrics were given.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "vmbase/dirservices.hpp"
#include "vmbase/text.hpp"
#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// The position in this table is the number in the font's file name: HERSHEY:SIMPLEX_ROMAN is entry
// 3 and lives in mdl03.fnt. Reordering the table would select other files.
constexpr const char* kFontNames[20] = {
    "TALM",
    "HERSHEY:CARTOGRAPHIC_ROMAN",
    "HERSHEY:CARTOGRAPHIC_GREEK",
    "HERSHEY:SIMPLEX_ROMAN",
    "HERSHEY:SIMPLEX_GREEK",
    "HERSHEY:SIMPLEX_SCRIPT",
    "HERSHEY:COMPLEX_ROMAN",
    "HERSHEY:COMPLEX_GREEK",
    "HERSHEY:COMPLEX_SCRIPT",
    "HERSHEY:COMPLEX_ITALIC",
    "HERSHEY:COMPLEX_CYRILLIC",
    "HERSHEY:DUPLEX_ROMAN",
    "HERSHEY:TRIPLEX_ROMAN",
    "HERSHEY:TRIPLEX_ITALIC",
    "HERSHEY:GOTHIC_GERMAN",
    "HERSHEY:GOTHIC_ENGLISH",
    "HERSHEY:GOTHIC_ITALIAN",
    "HERSHEY:MATH_SYMBOLS",
    "HERSHEY:SYMBOL_SET1",
    "HERSHEY:SYMBOL_SET2",
};

// The numbers are the entry kinds that parse_entry and cgx_resolve_font branch on.
constexpr std::pair<const char*, int> kConfigKinds[] = {{"index", 0}, {"match", 1}, {"keyword", 2}, {"default", 3}};

// A quoted name at p (after blanks): the text up to the closing quote.
bool quoted(const char*& p, std::string& out) {
  while (*p == ' ' || *p == '\t') ++p;
  // There is no escape character, so a name cannot contain a quote. On failure out is left alone,
  // though p may have moved over the blanks.
  if (*p != '"') return false;
  const char* end = std::strchr(p + 1, '"');
  if (!end) return false;
  out.assign(p + 1, end);
  p = end + 1;
  return true;
}

// strtod skips leading blanks itself. Without a number p stays where it was and v becomes 0.
bool number(const char*& p, double& v) {
  char* end = nullptr;
  v = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  return true;
}

// The value is clamped before it is narrowed, so 9999999999 becomes 2147483647 instead of
// wrapping.
bool integer(const char*& p, int& v) {
  char* end = nullptr;
  const long n = std::strtol(p, &end, 10);
  if (end == p) return false;
  v = static_cast<int>(std::clamp<long>(n, -2147483647L, 2147483647L));
  p = end;
  return true;
}

// The optional pair of factors; both or none are taken.
void factors(const char* p, FontConfigEntry& e) {
  // A single factor is ignored and the entry keeps the values it was created with. This is not a
  // syntax error.
  double w = 0, h = 0;
  if (number(p, w) && number(p, h)) {
    e.width_factor = w;
    e.height_factor = h;
  }
}

// A keyword line without words ends the reading with -44 but is not
// reported as a syntax error.
constexpr int kNoKeywordWords = 1;

// Parses one entry line after its first word: 0, -44 for a syntax error or
// kNoKeywordWords.
int parse_entry(const char* p, FontConfigEntry& e) {
  // After the first word, an index line has a number and a font, a match line a pattern and a
  // font, a keyword line its words and a font, and a default line just a font. Fonts and patterns
  // are quoted.
  switch (e.kind) {
    case 0:
      if (!integer(p, e.index) || !quoted(p, e.font)) return -44;
      break;
    case 1:
      if (!quoted(p, e.pattern) || !quoted(p, e.font)) return -44;
      // Stored in capitals because cgx_resolve_font compares against the capitalised font name.
      e.pattern = vm::base::upper(e.pattern);
      break;
    case 2: {
      // Everything before the first quote is words, split at blanks and commas: bold, italic "F1"
      // gives BOLD and ITALIC for the font F1.
      const char* q = std::strchr(p, '"');
      if (!q) return -44;
      std::string word;
      for (const char* c = p; c < q; ++c) {
        if (*c == ' ' || *c == '\t' || *c == ',') {
          if (!word.empty()) e.words.push_back(vm::base::upper(word));
          word.clear();
        } else {
          word += *c;
        }
      }
      // The last word may be ended by the quote rather than by a separator.
      if (!word.empty()) e.words.push_back(vm::base::upper(word));
      // An entry without words must not get through: the test that all its words occur in a name
      // would hold for every font.
      if (e.words.empty()) return kNoKeywordWords;
      if (e.words.size() > 33) return -44;
      p = q;
      if (!quoted(p, e.font)) return -44;
      break;
    }
    default:
      if (!quoted(p, e.font)) return -44;
      break;
  }
  factors(p, e);
  return 0;
}

}  // namespace

// Returns the path in the first directory where the file grants the access asked for, or an empty
// string. Letters of the mode other than r, w and x are ignored; with none of these only existence
// is tested.
std::string cgx_find_file(std::span<const std::string> dirs, std::string_view name, std::string_view mode) {
  // A name is a file of the directories, never a path that leads out of
  // them.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return {};
  int how = 0;
  for (const char c : mode) {
    if (c == 'r') how |= R_OK;
    else if (c == 'w') how |= W_OK;
    else if (c == 'x') how |= X_OK;
  }
  for (const std::string& dir : dirs) {
    // An empty string ends the list, so directories after it are not searched.
    if (dir.empty()) break;
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += name;
    if (path.size() < 4096 && ::access(path.c_str(), how == 0 ? F_OK : how) == 0) return path;
  }
  return {};
}

// The comparison is case-sensitive. Since -1 means not found, a table should not use it as a
// value.
int cgx_keyword(std::span<const std::pair<const char*, int>> table, std::string_view word) {
  for (const auto& [name, value] : table)
    if (word == name) return value;
  return -1;
}

// Replaces the configuration by the one in the file. Status is -59 if a named file cannot be
// opened, -44 for a bad line and -28 when memory runs out; entries read before a bad line stay in
// force.
void cgx_read_font_config(CgmContext& ctx, const char* name, int& status) {
  status = 0;
  ctx.font_config.clear();
  // Cached names were resolved with the old entries and must go with them.
  ctx.font_cache.clear();
  const bool given = name && *name;
  const std::string file = given ? name : "fonts.cfg";
  // A bare name is taken from the installation's "cgm" directory.
  std::string path = file;
  // If the directory cannot be resolved or joined, the bare name is used as it is, relative to the
  // working directory.
  if (file.find('/') == std::string::npos) {
    char dir[160] = {0}, joined[160] = {0};
    if (vm::anameC("cgm", dir, -6) == 0 && vm::ejoinC(dir, file.c_str(), joined) == 0) path = joined;
  }
  std::ifstream in(path);
  if (!in) {
    // The default file is optional; only a file asked for by name has to exist.
    if (given) status = -59;
    return;
  }
  std::string line;
  int number = 0, error_line = 0;
  while (std::getline(in, line)) {
    ++number;
    // Text past 255 characters is dropped, so a closing quote beyond that makes the line a syntax
    // error.
    if (line.size() > 255) line.resize(255);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The # counts only in the first column. After a blank it is read as an unknown first word and
    // reported as an error.
    if (line.empty() || line[0] == '#') continue;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const std::size_t end = line.find_first_of(" \t", start);
    const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    FontConfigEntry e;
    e.kind = cgx_keyword(kConfigKinds, word);
    // With nothing after the first word, the parser gets the terminating null of the line and
    // finds its fields missing.
    const int parsed = e.kind < 0 ? -44 : parse_entry(line.c_str() + (end == std::string::npos ? line.size() : end), e);
    if (parsed == kNoKeywordWords) {
      status = -44;
      return;
    }
    // Reading stops at the first bad line, and its number goes into the message below.
    if (parsed != 0) {
      error_line = number;
      break;
    }
    try {
      if (ctx.font_config.size() == ctx.font_config.capacity()) ctx.font_config.reserve(ctx.font_config.size() + 50);
      ctx.font_config.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
      status = -28;
      return;
    }
  }
  if (error_line) {
    std::printf("Syntax error in font configuration file %s at line %d\n", path.c_str(), error_line);
    std::fflush(stdout);
    status = -44;
  }
}

// Maps a font index to a host font name and its two factors. The returned reference points into
// the cache or the message buffer, so copy the name if it must outlast another call or a new
// configuration.
const std::string& cgx_resolve_font(CgmContext& ctx, int index, double& width_factor, double& height_factor) {
  for (const FontCacheEntry& c : ctx.font_cache) {
    if (c.index == index) {
      width_factor = c.width_factor;
      height_factor = c.height_factor;
      return c.name;
    }
  }
  std::string given;
  // Font indexes count from 1. An index outside the list leaves the name empty, and an index entry
  // or the default can still supply a font.
  if (index >= 1 && static_cast<std::size_t>(index) <= ctx.font_names.size())
    given = ctx.font_names[static_cast<std::size_t>(index - 1)].substr(0, 255);
  const std::string upper = vm::base::upper(given);
  const FontConfigEntry* match = nullptr;
  std::string fallback = "DefaultFont";
  // The first hit in file order wins. Default entries never count as a hit; they only replace the
  // fallback, so without a hit the last of them applies wherever it stands.
  for (const FontConfigEntry& e : ctx.font_config) {
    bool hit = false;
    if (e.kind == 0) hit = e.index == index;
    else if (e.kind == 1) hit = e.pattern == upper;
    else if (e.kind == 2)
      hit = std::all_of(e.words.begin(), e.words.end(),
                        [&](const std::string& w) { return upper.find(w) != std::string::npos; });
    else fallback = e.font;
    if (hit) {
      match = &e;
      break;
    }
  }
  FontCacheEntry r;
  r.index = index;
  if (match) {
    r.width_factor = match->width_factor;
    r.height_factor = match->height_factor;
    // A font of "*" keeps the name that was given, so such an entry only adds its factors.
    r.name = match->font == "*" ? given : match->font;
  } else {
    r.name = fallback;
  }
  width_factor = r.width_factor;
  height_factor = r.height_factor;
  // Once 128 entries are cached, further indexes are resolved anew each time, and the next such
  // call overwrites the name in the message buffer.
  if (ctx.font_cache.size() < 128) {
    ctx.font_cache.push_back(std::move(r));
    return ctx.font_cache.back().name;
  }
  ctx.message_buffer = r.name;
  return ctx.message_buffer;
}

// ---------------------------------------------------------------------------
// Stroke font files.

std::string open_font_file(CgmContext& ctx, const std::string& font_name) {
  std::string name = font_name;
  // HERSHEY has seven letters, so HERSHEY/SIMPLEX_ROMAN becomes the spelling used in the table.
  if (name.size() > 7 && name[7] == '/') name[7] = ':';
  // A name that is not in the table ends up with font 3.
  int number = 3;
  for (int i = 0; i < 20; ++i)
    if (name == kFontNames[i]) number = i;
  char file[32];
  std::snprintf(file, sizeof file, "%s%02d%s", "mdl", number, ".fnt");
  if (ctx.font_directory.empty()) return {};
  // The empty second string is the end mark that cgx_find_file looks for.
  const std::string dirs[2] = {ctx.font_directory, std::string()};
  std::string path = cgx_find_file(dirs, file, "r");
  if (path.empty() && std::strcmp(file, "mdl03.fnt") != 0) path = cgx_find_file(dirs, "mdl03.fnt", "r");
  return path;
}

namespace {

// 16-bit words of a font file, most significant byte first, read in blocks
// of 256 words; a word past the end reads as 0 and marks the file short.
struct WordReader {
  // The file is borrowed: whoever opened it also closes it.
  std::FILE* f;
  unsigned char block[512];
  std::size_t have = 0, at = 0;
  bool short_file = false;
  int word() {
    // A refill happens when fewer than two bytes are left, so an odd last byte is never used.
    if (at + 2 > have) {
      have = std::fread(block, 1, sizeof block, f);
      at = 0;
      if (have < 2) {
        short_file = true;
        have = 0;
        return 0;
      }
    }
    const int v = (block[at] << 8) | block[at + 1];
    at += 2;
    return v;
  }
  int signed_word() {
    // The upper half of the range is negative in two's complement: 65535 becomes -1.
    const int v = word();
    return v >= 32768 ? v - 65536 : v;
  }
};

}  // namespace

// Reads a ten-word header, then optional extents, glyphs, strokes and points, the last two each
// after a count. The font is built apart and moved into the slot at the end, so a failure (-64 not
// opened, -65 damaged, -28 no memory) leaves the slot as it was.
void load_font_file(StrokeFont& slot, const std::string& path, int& status) {
  status = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    status = -64;
    return;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  const std::int64_t words_in_file = size > 0 ? size / 2 : 0;
  WordReader in{f, {}};
  StrokeFont font;
  font.name = path;
  font.first = in.word();
  font.last = in.word();
  font.width = in.signed_word();
  font.flags = in.word();
  font.body = in.signed_word();
  font.top = in.signed_word();
  font.cap = in.signed_word();
  font.half = in.signed_word();
  font.base = in.signed_word();
  font.bottom = in.signed_word();
  font.left = 0;
  // Every count is held against what the file can still hold before the
  // tables are made: a count past the end is a damaged file.
  std::int64_t used = 10;
  // The range is inclusive: 32 to 126 makes 95 characters, which take 190 words, or 380 with
  // extents. A last code just below the first is an empty font; anything lower is refused.
  const std::int64_t chars = std::int64_t{font.last} - font.first + 1;
  auto fits = [&](std::int64_t words) { return words >= 0 && used + words <= words_in_file; };
  bool ok = !in.short_file && chars >= 0 && fits(chars * ((font.flags & 1) ? 4 : 2));
  if (ok) {
    try {
      // Bit 1 of the flags says that each character has its own left and right extent; without it
      // all share the width in the header.
      if (font.flags & 1) {
        font.extents.resize(static_cast<std::size_t>(2 * chars));
        for (auto& v : font.extents) v = static_cast<std::int16_t>(in.signed_word());
        used += 2 * chars;
      }
      font.glyphs.resize(static_cast<std::size_t>(2 * chars));
      // Each glyph is a pair: its number of strokes and the index of the first. Strokes are pairs
      // of the same form that refer to points.
      for (auto& v : font.glyphs) v = in.word();
      used += 2 * chars;
      // If even the count is missing, the 0 does not pass: used then runs past the file and the
      // next check fails.
      const std::int64_t strokes = fits(1) ? in.word() : 0;
      ++used;
      ok = fits(2 * strokes);
      if (ok) {
        font.strokes.resize(static_cast<std::size_t>(2 * strokes));
        for (auto& v : font.strokes) v = in.word();
        used += 2 * strokes;
        const std::int64_t points = fits(1) ? in.word() : -1;
        ++used;
        ok = points >= 0 && fits(2 * points);
        if (ok) {
          font.points.resize(static_cast<std::size_t>(2 * points));
          for (auto& v : font.points) v = static_cast<std::int16_t>(in.signed_word());
        }
      }
      // Glyphs name their strokes and strokes their points by index: each
      // must lie in its table.
      for (std::size_t g = 0; ok && g + 1 < font.glyphs.size(); g += 2)
        ok = std::int64_t{font.glyphs[g]} + font.glyphs[g + 1] <= static_cast<std::int64_t>(font.strokes.size() / 2);
      // The drawing code adds these numbers to form array indexes, so an entry that reaches past
      // the point table rejects the whole font.
      for (std::size_t s = 0; ok && s + 1 < font.strokes.size(); s += 2)
        ok = std::int64_t{font.strokes[s]} + font.strokes[s + 1] <= static_cast<std::int64_t>(font.points.size() / 2);
    } catch (const std::bad_alloc&) {
      std::fclose(f);
      status = -28;
      return;
    }
  }
  std::fclose(f);
  if (!ok || in.short_file) {
    status = -65;
    return;
  }
  slot = std::move(font);
}

// Makes the font of the text record current, loading it if no slot holds its file. On an error the
// fonts already loaded stay in their slots.
void select_stroke_font(CgmContext& ctx, int& status) {
  status = 0;
  ++ctx.font_use_counter;
  const std::string& wanted = ctx.text_rec.font_name;
  // The shortcut compares the requested name, not the path, and so avoids searching the
  // directories.
  if (ctx.current_font && !ctx.loaded_font_name.empty() && ctx.loaded_font_name == wanted) {
    ctx.current_font->stamp = ctx.font_use_counter;
    return;
  }
  const std::string path = open_font_file(ctx, wanted);
  if (path.empty()) {
    status = -64;
    return;
  }
  // The glyph scale comes from the font's own cap and base lines, so it has to be worked out
  // again.
  ctx.glyph.valid = false;
  StrokeFont* slot = nullptr;
  // Slots are compared by path because several names can lead to the same file, for example
  // through mdl03.fnt.
  for (StrokeFont& s : ctx.font_slots)
    if (s.name == path) slot = &s;
  if (!slot) {
    for (StrokeFont& s : ctx.font_slots)
      if (s.name.empty()) {
        slot = &s;
        break;
      }
    // With all slots taken, the one with the oldest stamp gives way. Each use must therefore
    // refresh the stamp.
    if (!slot)
      slot = &*std::min_element(ctx.font_slots.begin(), ctx.font_slots.end(),
                                [](const StrokeFont& a, const StrokeFont& b) { return a.stamp < b.stamp; });
    StrokeFont loaded;
    load_font_file(loaded, path, status);
    if (status) return;
    if (ctx.current_font == slot) ctx.current_font = nullptr;
    *slot = std::move(loaded);
  }
  ctx.loaded_font_name = wanted;
  ctx.current_font = slot;
  slot->stamp = ctx.font_use_counter;
}

// Describes a host font as a StrokeFont without glyphs, so that the transform, metrics and advance
// code can treat both sorts alike.
void host_font_record(CgmContext& ctx, TextAttributes& rec, int& status) {
  status = 0;
  StrokeFont& h = ctx.host_font;
  // The record is kept while name and height stay the same, or the name alone if the host's
  // metrics do not depend on size.
  if (ctx.current_font == &h && h.name == rec.font_name &&
      (ctx.host_font_height == rec.height || ctx.host_metrics.size_independent))
    return;
  ctx.glyph.valid = false;
  HostFontMetrics metrics;
  double lines[5] = {-0.3, 0.0, 0.5, 1.0, 1.2};  // bottom, base, half, cap, top
  int first = 32, last = 126, fixed = 1;
  double width = 0.6;
  const double* widths = nullptr;
  // Without slot 52 the values above stand: characters 32 to 126, all 0.6 wide.
  if (cgx_has(ctx, 52)) {
    HostFontMetrics m;
    double l[5] = {lines[0], lines[1], lines[2], lines[3], lines[4]};
    // The cells carry values both ways. The answer cell starts at 1, so a host that does not touch
    // it counts as having given no metrics, and whatever it wrote elsewhere is ignored.
    CgmCell a[9] = {CgmCell::of_addr(&rec),  CgmCell::of_addr(&m),      CgmCell::of_addr(l),
                    CgmCell::of_int(first),  CgmCell::of_int(last),     CgmCell::of_int(fixed),
                    CgmCell::of_real(width), CgmCell::of_addr(nullptr), CgmCell::of_int(1)};
    status = cgx_call(ctx, 52, a);
    if (status) return;
    if (a[8].i == 0) {
      metrics = m;
      std::copy(l, l + 5, lines);
      first = static_cast<int>(a[3].i);
      last = static_cast<int>(a[4].i);
      fixed = static_cast<int>(a[5].i);
      width = a[6].r;
      widths = static_cast<const double*>(a[7].p);
      if (last < first || last - first > 65535) {
        first = 32;
        last = 126;
      }
    }
  }
  const double r = 8192.0;  // 8192 / a body height of 1.0
  StrokeFont f;
  f.name = rec.font_name;
  f.first = first;
  f.last = last;
  f.flags = (fixed || !widths) ? 0 : 1;
  f.left = 0;
  f.body = 8192;
  f.top = static_cast<int>((lines[4] - lines[0]) * r);
  f.cap = static_cast<int>((lines[3] - lines[0]) * r);
  f.half = static_cast<int>((lines[2] - lines[0]) * r);
  f.base = static_cast<int>((lines[1] - lines[0]) * r);
  f.bottom = 0;
  f.width = static_cast<int>(width * r);
  if (f.flags & 1) {
    int widest = 0;
    for (int c = 0; c <= last - first; ++c) {
      // Extents are 16-bit, hence the upper limit. The left extent is 0, so the right one equals
      // the width; 0.6 gives 4915.
      const int w = static_cast<int>(std::clamp(widths[c] * r, 0.0, 32767.0));
      f.extents.push_back(0);
      f.extents.push_back(static_cast<std::int16_t>(w));
      widest = std::max(widest, w);
    }
    f.width = widest;
  }
  h = std::move(f);
  ctx.host_metrics = metrics;
  ctx.current_font = &h;
  ctx.host_font_height = rec.height;
}

// Picks how text is produced: 2 with stroke font files, 0 with a host font as requested, 1 with a
// host font that cannot do the requested path, spacing or rotation by itself. With precision 0 the
// host's abilities are not looked at.
void choose_font_kind(CgmContext& ctx, TextAttributes& rec, int& status) {
  status = 0;
  int kind = 0;
  if (rec.font_name.rfind("HERSHEY", 0) == 0 || !cgx_has(ctx, 27)) {
    kind = 2;
  } else if (rec.precision != 0) {
    host_font_record(ctx, rec, status);
    if (status) return;
    const int path = std::clamp(rec.path, 0, 15);
    // The angle of the base vector is rounded to whole degrees, so 89.7 passes as a quarter turn.
    const double angle = std::round(std::atan2(rec.orientation[3], rec.orientation[2]) * 180.0 / M_PI);
    // Rotation ability 0 allows no turn, 1 only multiples of 90 degrees, and 2 or more any angle:
    // 45 degrees is refused at 1, 90 is not.
    const bool rotation_refused = ctx.host_metrics.rotation < 2 && angle != 0 &&
                                  (ctx.host_metrics.rotation == 0 || std::fmod(std::fabs(angle), 90.0) != 0);
    if (!ctx.text_cap.flags[path] || (rec.spacing != 0 && ctx.host_metrics.no_spacing) || rotation_refused) kind = 1;
  }
  // Forgetting the loaded name keeps select_stroke_font from taking its shortcut while
  // current_font may still point to the host font.
  if (kind != ctx.font_kind) {
    ctx.font_kind = kind;
    ctx.glyph.valid = false;
    ctx.loaded_font_name.clear();
  }
}

// Gathers what glyph_transform depends on and marks the transform stale if any of it changed. It
// must run before glyph_transform, which returns at once while the transform is valid.
void update_glyph_inputs(CgmContext& ctx, TextAttributes& rec, int& status) {
  status = 0;
  GlyphTransform& g = ctx.glyph;
  double ux = rec.orientation[0], uy = rec.orientation[1];
  const double up = std::hypot(ux, uy);
  double bx = rec.orientation[2], by = rec.orientation[3];
  // Both vectors are divided by the length of the up vector, so their ratio survives: up (0,2) and
  // base (3,0) become (0,1) and (1.5,0), which widens the text.
  if (up > 0) {
    ux /= up;
    uy /= up;
    bx /= up;
    by /= up;
  } else {
    ux = 0;
    uy = 1;
    bx = 1;
    by = 0;
  }
  double height = rec.height, expansion = rec.expansion;
  if (ctx.font_kind == 1) {
    if (ctx.host_metrics.fixed_expansion) expansion = 1;
    // Takes the largest available height not above the requested one: of 8, 10 and 14, a request
    // for 12 gets 10. If all are larger, the first in the list is used.
    const auto& hs = ctx.host_metrics.heights;
    if (!hs.empty()) {
      double best = hs.front();
      bool found = false;
      for (double v : hs)
        if (v <= rec.height && (!found || v > best)) best = v, found = true;
      height = best;
    }
  }
  if (g.ux != ux || g.uy != uy || g.bx != bx || g.by != by || g.h != height || g.e != expansion || g.s != rec.spacing ||
      g.path != rec.path)
    g.valid = false;
  g.ux = ux;
  g.uy = uy;
  g.bx = bx;
  g.by = by;
  g.h = height;
  g.e = expansion;
  g.s = rec.spacing;
  g.path = rec.path;
  // For kind 1 the alignment in the caller's record is overwritten with 1 and 4. The host is told
  // through slot 60 only when that changes something.
  if (ctx.font_kind == 1 && !(rec.halign == 1 && rec.valign == 4)) {
    rec.halign = 1;
    rec.valign = 4;
    rec.changed_bits |= 0x100;
    CgmCell a[1] = {CgmCell::of_addr(&rec)};
    status = cgx_call(ctx, 60, a);
    if (status == 0) ctx.text_changed = true;
  }
}

// Computes the matrix from font units to output coordinates and the steps between characters, once
// per change of inputs or font.
void glyph_transform(CgmContext& ctx, int& status) {
  status = 0;
  GlyphTransform& g = ctx.glyph;
  if (g.valid) return;
  const StrokeFont* f = ctx.current_font;
  if (!f) {
    status = -64;
    return;
  }
  // The scale makes the distance from base to cap line equal the text height: height 10 with cap
  // 25 and base 5 gives 0.5. A font without that distance shrinks to a point instead of dividing
  // by zero.
  const double lines = f->cap - f->base;
  g.k = lines != 0 ? g.h / lines : 0;
  const double k = g.k, e = g.e;
  g.c[0] = g.bx * e * k;
  g.c[1] = g.ux * k;
  g.c[2] = g.by * e * k;
  g.c[3] = g.uy * k;
  // The offset puts the left edge and base line of the font on the pen position.
  g.c[4] = k * (e * g.bx * (-f->left) + g.ux * (-f->base));
  g.c[5] = k * (e * g.by * (-f->left) + g.uy * (-f->base));
  double a = 0, fixed = 0, v = 0;
  // On paths 0 and 1 a character advances by its scaled width plus spacing along the base vector.
  // On other paths the step is the full line height, bottom to top, plus spacing along the up
  // vector, and the width plays no part.
  if (g.path == 0 || g.path == 1) {
    a = e * k;
    fixed = g.s * g.h;
  } else {
    v = k * (f->cap - f->base) + k * (f->top - f->cap) + k * (f->base - f->bottom) + g.s * g.h;
  }
  g.fixed[0] = g.ux * v + g.bx * fixed;
  g.fixed[1] = g.uy * v + g.by * fixed;
  g.unit[0] = g.bx * a;
  g.unit[1] = g.by * a;
  g.valid = true;
}

// ---------------------------------------------------------------------------
// Glyphs.

void char_metrics(const CgmContext& ctx, int code, int& left, int& right, int& strokes, int& first_stroke) {
  // A code outside the font, or no font at all, yields zeros: no width and nothing to draw.
  left = right = strokes = first_stroke = 0;
  const StrokeFont* f = ctx.current_font;
  if (!f || code < f->first || code > f->last) return;
  int i = code - f->first;
  const auto glyph_count = [&](int at) {
    // The bounds test lets fonts without glyph tables, such as the host record, pass through as
    // having no strokes.
    return (static_cast<std::size_t>(2 * at + 1) < f->glyphs.size()) ? f->glyphs[static_cast<std::size_t>(2 * at)] : 0;
  };
  int g = i;
  // Only stroke fonts need strokes; for host fonts just the extents are of interest.
  if (ctx.font_kind == 2) {
    strokes = glyph_count(g);
    if (strokes == 0 && code >= 'a' && code <= 'z' && code - 32 >= f->first) {
      // A missing small letter is its capital, extents included.
      g = code - 32 - f->first;
      strokes = glyph_count(g);
      if (strokes != 0) i = g;
    }
    // A character missing altogether draws glyph 0 within its own extents.
    if (strokes == 0) {
      g = 0;
      strokes = glyph_count(0);
    }
    if (static_cast<std::size_t>(2 * g + 1) < f->glyphs.size())
      first_stroke = f->glyphs[static_cast<std::size_t>(2 * g + 1)];
  }
  if ((f->flags & 1) && static_cast<std::size_t>(2 * i + 1) < f->extents.size()) {
    left = f->extents[static_cast<std::size_t>(2 * i)];
    right = f->extents[static_cast<std::size_t>(2 * i + 1)];
  } else {
    left = f->left;
    right = f->left + f->width;
  }
}

// The width is in font units, before the scale and expansion of the transform.
double char_width(const CgmContext& ctx, int code) {
  int l = 0, r = 0, s = 0, fs = 0;
  char_metrics(ctx, code, l, r, s, fs);
  return static_cast<double>(r) - l;
}

// Moves the pen from one character to the next. A previous right extent of 0 stands for the start
// of the text and adds no fixed step.
void glyph_advance(const CgmContext& ctx, int previous_right, int this_left, double pen[2]) {
  if (previous_right != 0) {
    pen[0] += ctx.glyph.fixed[0];
    pen[1] += ctx.glyph.fixed[1];
  }
  // With a previous right of 18, a left of -2 and a unit of 0.5 the pen moves 10. At the start
  // only the left extent counts, which puts the character's left edge on the starting point.
  const double d = static_cast<double>(previous_right) - this_left;
  pen[0] += d * ctx.glyph.unit[0];
  pen[1] += d * ctx.glyph.unit[1];
}

// Draws the strokes of one glyph relative to the pen, which it does not move. The transform must
// be up to date; it is not checked here.
void draw_glyph_strokes(CgmContext& ctx, int strokes, int first_stroke, const double pen[2], int& status) {
  status = 0;
  const StrokeFont* f = ctx.current_font;
  if (strokes <= 0 || !f) return;
  const double* c = ctx.glyph.c;
  const double ox = pen[0] + c[4], oy = pen[1] + c[5];
  // Bit 2 of the flags makes each stroke an area to fill instead of a line.
  const bool filled = (f->flags & 2) != 0;
  double xy[2 * 257];
  for (int s = first_stroke; s < first_stroke + strokes; ++s) {
    if (static_cast<std::size_t>(2 * s + 1) >= f->strokes.size()) return;
    // Longer strokes are cut to 256 points so that they fit the buffer.
    const int n = std::min(f->strokes[static_cast<std::size_t>(2 * s)], 256);
    const int p0 = f->strokes[static_cast<std::size_t>(2 * s + 1)];
    // A stroke that reaches past the table ends the glyph quietly: status stays 0 and strokes
    // already drawn remain.
    if (static_cast<std::size_t>(2 * (std::int64_t{p0} + n)) > f->points.size()) return;
    for (int p = 0; p < n; ++p) {
      const double u = f->points[static_cast<std::size_t>(2 * (p0 + p))];
      const double v = f->points[static_cast<std::size_t>(2 * (p0 + p) + 1)];
      xy[2 * p] = c[0] * u + c[1] * v + ox;
      xy[2 * p + 1] = c[2] * u + c[3] * v + oy;
    }
    // An area needs three points and a line two; shorter strokes are skipped, as is everything
    // whose host slot is absent.
    if (filled && n > 2 && cgx_has(ctx, 23)) {
      CgmCell a[5] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec), CgmCell::of_int(n),
                      CgmCell::of_addr(xy), CgmCell::of_int(0)};
      status = cgx_call(ctx, 23, a);
    } else if (!filled && n > 1 && cgx_has(ctx, 25)) {
      CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(n), CgmCell::of_addr(xy), CgmCell::of_int(0)};
      status = cgx_call(ctx, 25, a);
    }
    if (status) return;
  }
}

}  // namespace vp::cgm
