// The shade symbol table:
//   vokdev shade run SCRIPT
// runs one call a line: CSHINI, CSHNEW, CSHDEL S, CSHCRE S, CSHCPY F T,
// CSHLAY L, CSHSYM S, CSHFIX, CSHPUT S L W0..W22 TILE (a word with a decimal
// point or exponent is a REAL, stored by its bits), CSHGET S L, CSHGCL,
// CSHRMP F N S1..S6 E1..E6, VALCSH CODE, CSHVER FILE, CSHSET FILE,
// CSHSAV FILE SIZE and CSHRST FILE (the array as native words), and
//   dump           "count N", "cursym S", "curlay L", "scale X", then per entry
//                  "I SYMBOL LAYER" with its 23 words (as integers) and tile
//   table          the shadeset colour table: "I R G B INDEX"
//   colour S       "colour STATUS INDEX R G B"
//   readclr FILE   "I R G B" per entry of the colour file
//   writeclr FILE  writes the shadeset's colours; "writeclr N"
// The other routines by their names: CPATCH X1 Y1 X2 Y2, the value forms
// (cshexiC S, cshdelC S, cshiniC, cshnewC, cshlayC L, cshsymC S, cshrmpC F N
// S1..S6 E1..E6, cshsetC FILE, cshtruC C1 C2 C3, cshputC S L W0..W22 TILE,
// cshgetC S L, valcshC CODE, cshsavC FILE SIZE, cshrstC FILE, cpatchC X1 Y1
// X2 Y2, cshgclC, cpolyC N X,X,... Y,Y,..., cshtypC T, cshcpyC F T), and the
// colour files' img_colour_file_path GRID ITEM, img_read_colour_file FILE,
// img_write_shade_colours FILE, shade_colour_table and shade_colour S (as
// readclr, writeclr, table and colour). Each prints "NAME RESULT".
// A call with a status prints "NAME STATUS" first. Blank lines and lines
// beginning with "#" are skipped. A tile given as "-" is empty (NULs).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <iterator>
#include "vokdev.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/shade_colours.hpp"

namespace {

bool word_of(const std::string& s, std::int32_t& w) {
  char* end = nullptr;
  if (s.find_first_of(".eE") != std::string::npos && s.find_first_of("xX") == std::string::npos) {
    const float f = std::strtof(s.c_str(), &end);
    if (*end) return false;
    std::memcpy(&w, &f, 4);
    return true;
  }
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (end == s.c_str() || *end) return false;
  w = static_cast<std::int32_t>(v);
  return true;
}

std::string tile_text(const vp::ShadeRecord& r) {
  std::string t(r.tile.data(), 16);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  for (char& c : t)
    if (c == '\0' || c == ' ') c = '_';
  return t.empty() ? "-" : t;
}

void print_entry(int i, int symbol, int layer, const vp::ShadeRecord& r) {
  std::printf("%d %d %d", i, symbol, layer);
  for (std::int32_t w : r.w) std::printf(" %d", w);
  std::printf(" %s\n", tile_text(r).c_str());
}

void dump() {
  const vp::ShadeTable& t = vp::cshcmn;
  std::printf("count %d\ncursym %d\ncurlay %d\nscale %g\n", t.count, t.cursym, t.curlay, t.scale);
  for (int i = 1; i <= t.count; ++i) print_entry(i, t.entry[i].symbol, t.entry[i].layer, t.entry[i].rec);
}

vp::Colour pack(const std::int32_t* v) {
  vp::Colour c{};
  for (int i = 0; i < 3; ++i)
    c[i] = static_cast<std::int32_t>((static_cast<std::uint32_t>(v[2 * i]) << 16) |
                                     (static_cast<std::uint32_t>(v[2 * i + 1]) & 0xffffu));
  return c;
}

int usage(const std::string& line) {
  std::fprintf(stderr, "shade run: cannot read the call \"%s\"\n", line.c_str());
  return 2;
}

// The first COUNT words as 32-bit words; false when there are fewer or one
// is not a word.
bool first_words(const std::vector<std::string>& a, std::size_t count, std::vector<std::int32_t>& n) {
  n.assign(count, 0);
  if (a.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!word_of(a[i], n[i])) return false;
  return true;
}

// X,Y,... as doubles; false on a word that is not a number.
bool doubles(const std::string& word, std::vector<double>& out) {
  std::istringstream in(word);
  for (std::string item; std::getline(in, item, ',');) {
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    if (item.empty() || *end) return false;
    out.push_back(v);
  }
  return true;
}

// The value forms and CPATCH: 1 done, 0 another name, -1 arguments it
// cannot take.
int run_value_form(const std::string& name, const std::vector<std::string>& a) {
  std::vector<std::int32_t> n;
  const auto numbers = [&](std::size_t count) { return first_words(a, count, n); };
  std::vector<double> d;
  const auto corners = [&] { return a.size() == 4 && doubles(a[0] + "," + a[1] + "," + a[2] + "," + a[3], d); };
  if (name == "CPATCH" || name == "cpatchC") {
    if (!corners()) return -1;
    if (name == "CPATCH") vp::CPATCH(d[0], d[1], d[2], d[3]);
    else vp::cpatchC(d.data());
    std::printf("%s\n", name.c_str());
  } else if (name == "cshexiC") {
    if (!numbers(1)) return -1;
    std::printf("cshexiC %d\n", vp::cshexiC(n[0]));
  } else if (name == "cshdelC" || name == "cshlayC" || name == "cshsymC" || name == "cshtypC") {
    if (!numbers(1)) return -1;
    if (name == "cshdelC") vp::cshdelC(n[0]);
    if (name == "cshlayC") vp::cshlayC(n[0]);
    if (name == "cshsymC") vp::cshsymC(n[0]);
    if (name == "cshtypC") vp::cshtypC(n[0]);
    std::printf("%s\n", name.c_str());
  } else if (name == "cshiniC" || name == "cshnewC") {
    (name == "cshiniC" ? vp::cshiniC : vp::cshnewC)();
    std::printf("%s\n", name.c_str());
  } else if (name == "cshrmpC") {
    if (!numbers(14)) return -1;
    std::int16_t start[6], end[6];
    for (int i = 0; i < 6; ++i) {
      start[i] = static_cast<std::int16_t>(n[static_cast<std::size_t>(2 + i)]);
      end[i] = static_cast<std::int16_t>(n[static_cast<std::size_t>(8 + i)]);
    }
    vp::cshrmpC(n[0], n[1], start, end);
    std::printf("cshrmpC\n");
  } else if (name == "cshsetC") {
    if (a.size() != 1) return -1;
    std::printf("cshsetC %d\n", vp::cshsetC(a[0].c_str()));
  } else if (name == "cshtruC") {
    if (!numbers(3)) return -1;
    vp::cshtruC(n.data());
    std::printf("cshtruC\n");
  } else if (name == "cshputC") {
    if (a.size() != 26 || !numbers(25)) return -1;
    vp::ShadeRecord r;
    for (int i = 0; i < 23; ++i) r.w[static_cast<std::size_t>(i)] = n[static_cast<std::size_t>(i + 2)];
    if (a[25] != "-") vp::shade_set_tile(r, a[25]);
    std::printf("cshputC %d\n", vp::cshputC(n[0], n[1], &r));
  } else if (name == "cshgetC") {
    if (!numbers(2)) return -1;
    vp::ShadeRecord r;
    const int st = vp::cshgetC(n[0], n[1], &r);
    std::printf("cshgetC %d\n", st);
    if (st == 0) print_entry(0, n[0], n[1], r);
  } else if (name == "valcshC") {
    if (!numbers(1)) return -1;
    std::printf("valcshC %g\n", static_cast<double>(vp::valcshC(n[0])));
  } else if (name == "cshsavC") {
    std::int32_t size = 0;
    if (a.size() != 2 || !word_of(a[1], size) || size < 0 || size > (1 << 24)) return -1;
    std::vector<std::int32_t> array(static_cast<std::size_t>(size) + 1, 0);
    int used = 0;
    vp::cshsavC(array.data(), size, &used);
    std::ofstream(a[0], std::ios::binary)
        .write(reinterpret_cast<const char*>(array.data()), static_cast<std::streamsize>(used) * 4);
    std::printf("cshsavC %d\n", used);
  } else if (name == "cshrstC") {
    if (a.size() != 1) return -1;
    std::ifstream f(a[0], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::int32_t> array(bytes.size() / 4 + 1, 0);
    if (!bytes.empty()) std::memcpy(array.data(), bytes.data(), bytes.size() / 4 * 4);
    vp::cshrstC(array.data(), static_cast<int>(bytes.size() / 4));
    std::printf("cshrstC\n");
  } else if (name == "cshgclC") {
    std::int32_t c[3] = {0, 0, 0};
    vp::cshgclC(c);
    std::printf("cshgclC %d %d %d\n", c[0], c[1], c[2]);
  } else if (name == "cpolyC") {
    std::int32_t count = 0;
    std::vector<double> x, y;
    if (a.size() != 3 || !word_of(a[0], count) || !doubles(a[1], x) || !doubles(a[2], y) || count < 0 ||
        static_cast<std::size_t>(count) > std::min(x.size(), y.size()))
      return -1;
    vp::cpolyC(count, x.data(), y.data());
    std::printf("cpolyC\n");
  } else if (name == "cshcpyC") {
    if (!numbers(2)) return -1;
    std::printf("cshcpyC %d\n", vp::cshcpyC(n[0], n[1]));
  } else if (name == "img_colour_file_path") {
    if (a.size() != 2) return -1;
    std::string path;
    const int r = vp::img_colour_file_path(a[0].c_str(), a[1].c_str(), path);
    std::printf("img_colour_file_path %d %s\n", r, path.c_str());
  } else {
    return 0;
  }
  return 1;
}

int run_line(const std::string& line) {
  std::istringstream in(line);
  std::string name;
  if (!(in >> name) || name[0] == '#') return 0;
  std::vector<std::string> a;
  for (std::string w; in >> w;) a.push_back(w);
  if (const int done = run_value_form(name, a); done != 0) {
    std::fflush(stdout);
    return done > 0 ? 0 : usage(line);
  }
  // the colour files' routines by their names
  if (name == "img_read_colour_file") name = "readclr";
  if (name == "img_write_shade_colours") name = "writeclr";
  if (name == "shade_colour_table") name = "table";
  if (name == "shade_colour") name = "colour";
  std::vector<std::int32_t> n;
  const auto numbers = [&](std::size_t count) { return first_words(a, count, n); };
  int status = 0;
  if (name == "CSHINI") {
    vp::CSHINI();
  } else if (name == "CSHNEW") {
    vp::CSHNEW();
  } else if (name == "CSHFIX") {
    vp::CSHFIX();
  } else if (name == "CSHDEL" || name == "CSHLAY" || name == "CSHSYM") {
    if (!numbers(1)) return usage(line);
    if (name == "CSHDEL") vp::CSHDEL(n[0]);
    if (name == "CSHLAY") vp::CSHLAY(n[0]);
    if (name == "CSHSYM") vp::CSHSYM(n[0]);
  } else if (name == "CSHCRE") {
    if (!numbers(1)) return usage(line);
    vp::CSHCRE(n[0], status);
    std::printf("CSHCRE %d\n", status);
  } else if (name == "CSHCPY") {
    if (!numbers(2)) return usage(line);
    vp::CSHCPY(n[0], n[1], status);
    std::printf("CSHCPY %d\n", status);
  } else if (name == "CSHPUT") {
    if (a.size() != 26 || !numbers(25)) return usage(line);
    vp::ShadeRecord r;
    for (int i = 0; i < 23; ++i) r.w[static_cast<std::size_t>(i)] = n[static_cast<std::size_t>(i + 2)];
    if (a[25] != "-") vp::shade_set_tile(r, a[25]);
    vp::CSHPUT(n[0], n[1], r, status);
    std::printf("CSHPUT %d\n", status);
  } else if (name == "CSHGET") {
    if (!numbers(2)) return usage(line);
    int s = n[0], l = n[1];
    vp::ShadeRecord r;
    vp::CSHGET(s, l, r, status);
    std::printf("CSHGET %d\n", status);
    if (status == 0) print_entry(0, s, l, r);
  } else if (name == "CSHGCL") {
    vp::Colour c{};
    vp::CSHGCL(c);
    std::printf("CSHGCL %d %d %d\n", c[0], c[1], c[2]);
  } else if (name == "CSHRMP") {
    if (!numbers(14)) return usage(line);
    vp::CSHRMP(n[0], n[1], pack(&n[2]), pack(&n[8]));
  } else if (name == "VALCSH") {
    if (!numbers(1)) return usage(line);
    std::printf("VALCSH %g\n", static_cast<double>(vp::VALCSH(n[0])));
  } else if (name == "CSHVER") {
    if (a.size() != 1) return usage(line);
    std::string resolved;
    int length = 0;
    vp::CSHVER(vm::CFStr(std::string_view(a[0])), vm::FStr(resolved, 128), length, status);
    std::printf("CSHVER %d\n%d %s\n", status, length, std::string(vm::FStr(resolved.data(), 128).trimmed()).c_str());
  } else if (name == "CSHSET") {
    if (a.size() != 1) return usage(line);
    std::printf("CSHSET %d\n", vp::cshsetC(a[0].c_str()));
  } else if (name == "CSHSAV") {
    if (a.size() != 2 || !word_of(a[1], status) || status < 0 || status > (1 << 24)) return usage(line);
    std::vector<std::int32_t> array(static_cast<std::size_t>(status) + 1, 0);
    int used = 0;
    vp::CSHSAV(array.data(), status, used);
    std::ofstream(a[0], std::ios::binary)
        .write(reinterpret_cast<const char*>(array.data()), static_cast<std::streamsize>(used) * 4);
    std::printf("CSHSAV %d\n", used);
  } else if (name == "CSHRST") {
    if (a.size() != 1) return usage(line);
    std::ifstream f(a[0], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::int32_t> array(bytes.size() / 4 + 1, 0);
    if (!bytes.empty()) std::memcpy(array.data(), bytes.data(), bytes.size() / 4 * 4);
    vp::CSHRST(array.data(), static_cast<int>(bytes.size() / 4));
  } else if (name == "dump") {
    dump();
  } else if (name == "table") {
    vok::ColourTable maps;
    std::vector<std::int32_t> index;
    int first = 0, last = 0;
    const int count = vp::shade_colour_table(maps, index, first, last);
    std::printf("table %d %d %d\n", count, first, last);
    for (int i = 0; i < count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      std::printf("%d %d %d %d %d\n", i, maps.red[k], maps.green[k], maps.blue[k], index[k]);
    }
  } else if (name == "colour") {
    if (!numbers(1)) return usage(line);
    int index = 0, r = 0, g = 0, b = 0;
    status = vp::shade_colour(n[0], index, r, g, b);
    std::printf("colour %d %d %d %d %d\n", status, index, r, g, b);
  } else if (name == "readclr") {
    if (a.size() != 1) return usage(line);
    vok::ColourTable maps;
    int first = 0, last = 0;
    const int count = vp::img_read_colour_file(a[0].c_str(), maps, first, last);
    std::printf("readclr %d %d %d\n", count, first, last);
    for (int i = 0; i < count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      std::printf("%d %d %d %d\n", i, maps.red[k], maps.green[k], maps.blue[k]);
    }
  } else if (name == "writeclr") {
    if (a.size() != 1) return usage(line);
    std::printf("writeclr %d\n", vp::img_write_shade_colours(a[0].c_str()));
  } else {
    return usage(line);
  }
  std::fflush(stdout);
  return 0;
}

int shade(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "run") {
    std::fprintf(stderr, "usage: vokdev shade run SCRIPT\n");
    return 2;
  }
  std::ifstream script(args[1]);
  if (!script) {
    std::fprintf(stderr, "Cannot read %s\n", args[1].c_str());
    return 1;
  }
  for (std::string line; std::getline(script, line);)
    if (const int rc = run_line(line)) return rc;
  return 0;
}

}  // namespace

VOKDEV_COMMAND("shade", shade, "run SCRIPT");
