// Stroke fonts of the graphics kernel:
//   vokdev font hershey JHF... DIR
//       writes stroke font N (1 to 40) from the N-th JHF file as DIR/fnt0NN
//       (its font 0) and all of them into DIR/iglfnt (font N as font N);
//       glyph K of a file (from 0) becomes character code 32 + K.
//   vokdev font stroke N
//       asks the kernel for font N (FNTGET with reports on) and prints
//       "font N first C last C characters K", "error E" and the messages.
//
// A Hershey glyph record (JHF) is a five-column number, a three-column count
// of coordinate pairs, then the pairs as letters: each letter less 'R' is a
// coordinate, y growing downwards; the first pair is the left and right
// side, " R" lifts the pen. The kernel's stroke words hold a width record
// (-208: the left and right side) and one polyline (-201) a stroke, each
// point in point format 2 ((x + 50) * 256 + y + 50), y upwards. The design
// cell runs from -9 to 9 across (the advance of a capital A) and from the
// baseline (Hershey's y 9) to the top of the capitals (Hershey's y -12), so
// that a text height is the height of capitals.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font_stroke.hpp"
#include "vplib/kernel.hpp"

namespace vokdev_font {

namespace {

constexpr int kEnd = -9999;
constexpr int kFirstCode = 32;
constexpr int kCell[4] = {-9, 9, -9, 12};  // xmin, xmax, ymin, ymax

struct Glyph {
  std::vector<std::int32_t> words;
};

// The glyphs of one JHF file in file order; false with ERROR set when a
// record is damaged (a count or a letter outside the format).
bool read_jhf(const std::string& path, std::vector<Glyph>& glyphs, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    lines.push_back(l);
  }
  for (std::size_t i = 0; i < lines.size();) {
    std::string rec = lines[i++];
    if (rec.find_first_not_of(' ') == std::string::npos) continue;
    if (rec.size() < 8) {
      error = path + ": a record shorter than its header";
      return false;
    }
    const std::string count_text = rec.substr(5, 3);
    char* end = nullptr;
    const long pairs = std::strtol(count_text.c_str(), &end, 10);
    if (end == count_text.c_str() || pairs < 1 || pairs > 999) {
      error = path + ": a record with a bad pair count";
      return false;
    }
    const std::size_t need = 8 + 2 * static_cast<std::size_t>(pairs);
    // Long records go on over the next lines.
    while (rec.size() < need && i < lines.size()) rec += lines[i++];
    if (rec.size() < need) {
      error = path + ": a record cut short";
      return false;
    }
    Glyph g;
    auto coord = [&](char c, int& v) {
      if (c < ' ' || c > '~') return false;
      v = c - 'R';
      return true;
    };
    int left = 0, right = 0;
    if (!coord(rec[8], left) || !coord(rec[9], right)) {
      error = path + ": a side outside the format";
      return false;
    }
    g.words = {-208, (left + 50) * 256 + 50, (right + 50) * 256 + 50};
    bool pen_up = true;
    for (long p = 1; p < pairs; ++p) {
      const char cx = rec[8 + 2 * static_cast<std::size_t>(p)], cy = rec[9 + 2 * static_cast<std::size_t>(p)];
      if (cx == ' ' && cy == 'R') {
        pen_up = true;
        continue;
      }
      int x = 0, y = 0;
      if (!coord(cx, x) || !coord(cy, y)) {
        error = path + ": a point outside the format";
        return false;
      }
      if (pen_up) g.words.push_back(-201);
      pen_up = false;
      g.words.push_back((x + 50) * 256 + (-y + 50));
    }
    glyphs.push_back(std::move(g));
  }
  return true;
}

// A font file's words (from word 1); FONTS[i] the glyphs of font index i,
// empty for an index the file does not hold.
std::vector<std::int32_t> font_file(const std::vector<const std::vector<Glyph>*>& fonts) {
  std::vector<std::int32_t> w(1, 0);  // w[0] unused: words count from 1
  auto put = [&](std::size_t at, std::int32_t v) {
    if (w.size() <= at) w.resize(at + 1, 0);
    w[at] = v;
  };
  const std::size_t directory_end = fonts.size() + 3;
  put(1, static_cast<std::int32_t>(directory_end));
  for (std::size_t i = 3; i < directory_end; ++i) put(i, 0);
  put(directory_end, kEnd);
  std::size_t at = directory_end + 1;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i] == nullptr || fonts[i]->empty()) continue;
    const std::vector<Glyph>& glyphs = *fonts[i];
    const int first = kFirstCode, last = kFirstCode + static_cast<int>(glyphs.size()) - 1;
    const std::size_t p = at, table = p + 9, end = table + glyphs.size();
    put(3 + i, static_cast<std::int32_t>(p));
    put(p, static_cast<std::int32_t>(end));
    put(p + 1, static_cast<std::int32_t>(i));
    put(p + 2, 0);
    for (int k = 0; k < 4; ++k) put(p + 3 + static_cast<std::size_t>(k), kCell[k]);
    put(p + 7, first);
    put(p + 8, last);
    put(end, kEnd);
    at = end + 1;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      const std::size_t c = at, e = c + glyphs[g].words.size() + 1;
      put(table + g, static_cast<std::int32_t>(c));
      put(c, static_cast<std::int32_t>(e));
      for (std::size_t k = 0; k < glyphs[g].words.size(); ++k) put(c + 1 + k, glyphs[g].words[k]);
      put(e, kEnd);
      at = e + 1;
    }
  }
  put(2, static_cast<std::int32_t>(at - 1));
  return w;
}

// Records of 20 big-endian reals.
bool write_words(const std::filesystem::path& path, const std::vector<std::int32_t>& w) {
  const std::size_t n = w.size() - 1, records = (n + 19) / 20;
  std::string bytes(records * 80, '\0');
  for (std::size_t i = 1; i < w.size(); ++i) {
    const float f = static_cast<float>(w[i]);
    std::uint32_t u = 0;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, sizeof u);
    for (int b = 0; b < 4; ++b) bytes[(i - 1) * 4 + static_cast<std::size_t>(b)] = static_cast<char>(u >> (24 - 8 * b));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int hershey(const std::vector<std::string>& a) {
  if (a.size() < 3) return 2;
  const std::filesystem::path dir = a.back();
  std::vector<std::string> files(a.begin() + 1, a.end() - 1);
  if (files.size() > 40) {
    std::fprintf(stderr, "vokdev font hershey: at most 40 fonts\n");
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::vector<Glyph>> fonts(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string error;
    if (!read_jhf(files[i], fonts[i], error)) {
      std::fprintf(stderr, "vokdev font hershey: %s\n", error.c_str());
      return 1;
    }
    char name[16];
    std::snprintf(name, sizeof name, "fnt%03zu", i + 1);
    if (!write_words(dir / name, font_file({&fonts[i]}))) {
      std::fprintf(stderr, "vokdev font hershey: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  std::vector<const std::vector<Glyph>*> all(41, nullptr);
  for (std::size_t i = 0; i < fonts.size(); ++i) all[i + 1] = &fonts[i];
  if (!write_words(dir / "iglfnt", font_file(all))) {
    std::fprintf(stderr, "vokdev font hershey: cannot write %s\n", (dir / "iglfnt").c_str());
    return 1;
  }
  for (std::size_t i = 0; i < fonts.size(); ++i)
    std::printf("font %zu %s characters %zu\n", i + 1, files[i].c_str(), fonts[i].size());
  return 0;
}

int stroke(const std::vector<std::string>& a) {
  if (a.size() != 2) return 2;
  char* end = nullptr;
  const long n = std::strtol(a[1].c_str(), &end, 10);
  if (end == a[1].c_str() || *end != '\0') return 2;
  vp::UIOINI();
  vp::INIFNT();
  int font = static_cast<int>(n);
  vp::FNTGET(font, 1);
  // FNTGET reads and clears the kernel error of a failed reading; the slots
  // keep it.
  int error = vp::IERRNM(1);
  if (error == 0) error = vp::font_slots().error;
  std::printf("font %d", font);
  const int d = font >= 0 && font <= vp::stroke_font_highest() ? vp::stroke_store_word(3 + font) : 0;
  if (d > 0) {
    const int first = vp::stroke_store_word(d + 7), last = vp::stroke_store_word(d + 8);
    int characters = 0;
    for (int c = first; c <= last; ++c) characters += vp::stroke_store_word(d + 9 + (c - first)) != 0;
    std::printf(" first %d last %d characters %d", first, last, characters);
  }
  std::printf("\nerror %d\n", error);
  return 0;
}

}  // namespace vokdev_font
