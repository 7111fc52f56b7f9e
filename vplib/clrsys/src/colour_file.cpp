// The named-colour file: one colour a line, four
// percentages (C, M, Y, K) and a name that may be quoted. The file is opened
// and closed by every lookup.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vmbase/baseops.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/symbols/colour.hpp"

namespace vp {
namespace {

// Looks colours up by name or by value in a text file and turns colour words into names,
// specifications and descriptions. Lookups pass a callback to each_line, which feeds it the parsed
// lines until one is accepted. spot_of splits a word into full-strength values, a tint and the
// mask and knockout marks for the two text builders. No state is kept between calls. Lookups
// return 0 for a hit, whereas clrfile_check_env returns 0 when the environment's file cannot be
// opened.
std::FILE* open_colour_file(bool report) {
  const char* env = vm::QORA_getenv("VMCOLORFILE");
  if (env && *env) {
    std::string name(env);
    if (name.size() > 255) name.resize(255);
    if (std::FILE* f = std::fopen(name.c_str(), "r")) return f;
    if (report) {
      vm::meschrC(name.c_str());
      vm::nonftlC("Cannot open VMCOLORFILE %1%");
      vm::nonftlC("Default colorfile will be used.");
    }
  }
  const std::string path = vm::base::aname("colorfile", -18);
  return path.empty() ? nullptr : std::fopen(path.c_str(), "r");
}

// Calls FN(values, name) for every colour line until it returns true.
template <class Fn>
bool each_line(Fn fn, bool& opened) {
  // Lookups open the file without messages; OPENED lets a caller tell a missing file from a name
  // that is not in it.
  std::FILE* f = open_colour_file(false);
  opened = f != nullptr;
  if (!f) return false;
  char buf[260];
  bool hit = false;
  while (!hit && std::fgets(buf, 256, f)) {
    float v[4];
    std::string name;
    // A line that does not parse is skipped, so other text may stand between the colours.
    if (clrfile_parse_line(buf, v, name) == 0) hit = fn(v, name);
  }
  std::fclose(f);
  return hit;
}

// 32000 stands for 100 per cent, so 16000 gives 50.
float pct(std::int16_t h) { return static_cast<float>(h) / 320.0f; }

struct Spot {
  float values[4];
  float t = 0;
  bool mask = false, knockout = false;
};

// The last value carries three things: its sign marks a mask, a size above 100 per cent marks
// knockout, and otherwise the size is the tint. -16000 is a mask at 50; 32640 is 102 per cent,
// hence knockout with the tint set to 100.
Spot spot_of(const std::array<std::int16_t, 6>& v) {
  Spot s;
  s.t = pct(v[5]);
  if (s.t < 0) {
    s.mask = true;
    s.t = -s.t;
  }
  if (s.t > 100) {
    s.knockout = true;
    s.t = 100;
  }
  for (int i = 0; i < 4; ++i) {
    s.values[i] = pct(v[static_cast<std::size_t>(i + 1)]);
    // The components are taken as already scaled by the tint, and dividing restores full strength:
    // 25 per cent at tint 50 becomes 50. Tint 0 means no spot colour and must not be divided by.
    if (s.t > 0) s.values[i] /= s.t / 100.0f;
  }
  return s;
}

}  // namespace

// Dark-Blue, dark_blue and "DARK BLUE" all become DARKBLUE. OUT is emptied first, so NAME must not
// be a view of it.
int clrfile_normalize_name(std::string_view name, std::string& out) {
  out.clear();
  for (char ch : name) {
    if (ch == ' ' || ch == '_' || ch == '-') continue;
    out += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return 0;
}

int clrfile_names_equal(std::string_view a, std::string_view b) {
  std::string na, nb;
  clrfile_normalize_name(a, na);
  clrfile_normalize_name(b, nb);
  return na == nb ? 0 : 1;
}

int clrfile_parse_line(std::string_view line, float values[4], std::string& name) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && line[i] == ' ') ++i;
  };
  // Only blanks are skipped between numbers; a tab ends a number but is not stepped over, so a
  // line with tabs between its numbers is refused. VALUES may be partly filled when 1 is returned.
  for (int k = 0; k < 4; ++k) {
    skip();
    const std::size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\n' && line[i] != '\r' && line[i] != '\t') ++i;
    if (i == s) return 1;
    const std::string w(line.substr(s, i - s));
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    if (end == w.c_str()) return 1;
    values[k] = static_cast<float>(d);
  }
  skip();
  std::size_t e = line.size();
  while (e > i && (line[e - 1] == ' ' || line[e - 1] == '\n' || line[e - 1] == '\r')) --e;
  if (e <= i) return 1;
  std::string n(line.substr(i, e - i));
  // Each quote is removed on its own, without checking that the two match. Blanks inside the name
  // stay: 'Deep Sea' gives Deep Sea.
  if (!n.empty() && (n.front() == '\'' || n.front() == '"')) n.erase(0, 1);
  if (!n.empty() && (n.back() == '\'' || n.back() == '"')) n.pop_back();
  name = n;
  return 0;
}

int clrfile_name_by_cmyk(const float values[4], std::string& name) {
  bool opened = false;
  const bool hit = each_line(
      [&](const float* v, const std::string& n) {
        for (int i = 0; i < 4; ++i)
          if (std::fabs(v[i] - values[i]) > 0.01f) return false;
        name = n;
        return true;
      },
      opened);
  return hit ? 0 : 1;
}

int clrfile_cmyk_by_name(const char* name, double tint, Colour& word) {
  bool opened = false;
  float found[4];
  const std::string wanted = name ? name : "";
  const bool hit = each_line(
      [&](const float* v, const std::string& n) {
        if (clrfile_names_equal(n, wanted) != 0) return false;
        std::memcpy(found, v, sizeof found);
        return true;
      },
      opened);
  if (!opened) return 1;
  if (!hit) return 2;
  // The limit of 102 gives at most 32640, which fits 16 bits and still reads as knockout when it
  // is the tint; 103 would give 32960 and overflow.
  auto h = [](double p) { return static_cast<std::int16_t>(std::trunc(std::clamp(p, -102.0, 102.0) / 100.0 * 32000)); };
  // The leading -1 marks a CMYK word; 0 or more there is read as a device colour index. WORD is
  // left alone when the lookup fails.
  word = colour_word_pack({-1, h(found[0]), h(found[1]), h(found[2]), h(found[3]), h(tint)});
  return 0;
}

int clrfile_color_name(const Colour& word, std::string& name, float& tint) {
  const auto v = colour_word_values(word);
  char buf[96];
  if (v[0] >= 0) {
    std::snprintf(buf, sizeof buf, "HARDWARE%d", v[0]);
    name = buf;
  } else {
    // The stored values are used as they are, without the division by the tint that spot_of does.
    const float values[4] = {pct(v[1]), pct(v[2]), pct(v[3]), pct(v[4])};
    if (clrfile_name_by_cmyk(values, name) != 0) {
      // Percentages are cut to whole numbers, so 12.9 gives C12.
      std::snprintf(buf, sizeof buf, "C%d_M%d_Y%d_K%d", static_cast<int>(values[0]), static_cast<int>(values[1]),
                    static_cast<int>(values[2]), static_cast<int>(values[3]));
      name = buf;
    }
  }
  // A zero or negative tint is reported as 100.
  tint = v[5] > 0 ? pct(v[5]) : 100.0f;
  return 0;
}

int clrfile_color_spec(const Colour& word, std::string& text) {
  const auto v = colour_word_values(word);
  char buf[160];
  if (v[0] >= 0) {
    std::snprintf(buf, sizeof buf, "%d", v[0]);
    text = buf;
    return 0;
  }
  const Spot s = spot_of(v);
  std::string name;
  const bool named = clrfile_name_by_cmyk(s.values, name) == 0;
  auto spot_tail = [&] {
    std::string t = ",SPOT,";
    if (s.knockout) {
      t += "KNOCKOUT";
    } else {
      std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(s.t));
      t += buf;
    }
    if (s.mask) t += ",MASK";
    return t;
  };
  if (named) {
    // A named spot colour has its name quoted inside the outer quotes, as in ''RED',SPOT,50.000';
    // without a tint it is just 'RED'.
    text = s.t > 0 ? "''" + name + "'" + spot_tail() + "'" : "'" + name + "'";
    return 0;
  }
  std::snprintf(buf, sizeof buf, "'CMYK,%.3f,%.3f,%.3f,%.3f", static_cast<double>(s.values[0]),
                static_cast<double>(s.values[1]), static_cast<double>(s.values[2]), static_cast<double>(s.values[3]));
  // The text must be copied out here, as spot_tail writes to the same buffer.
  text = buf;
  if (s.t > 0) text += spot_tail();
  text += "'";
  return 0;
}

int clrfile_color_describe(const Colour& word, std::string& text) {
  const auto v = colour_word_values(word);
  char buf[200];
  if (v[0] >= 0) {
    std::snprintf(buf, sizeof buf, "Color: Device color index %d", v[0]);
    text = buf;
    return 0;
  }
  const Spot s = spot_of(v);
  std::snprintf(buf, sizeof buf, "Color: C-%.3f%% M-%.3f%% Y-%.3f%% K-%.3f%%", static_cast<double>(s.values[0]),
                static_cast<double>(s.values[1]), static_cast<double>(s.values[2]), static_cast<double>(s.values[3]));
  text = buf;
  std::string name;
  if (clrfile_name_by_cmyk(s.values, name) == 0) text += " (" + name + ")";
  if (s.t > 0) {
    text += " SPOT ";
    if (s.knockout) {
      text += "KNOCKOUT";
    } else {
      std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(s.t));
      text += buf;
    }
    if (s.mask) text += " MASK";
  }
  return 0;
}

ColourFile clrfile_open() { return ColourFile(open_colour_file(true)); }

int clrfile_check_env() {
  const char* env = vm::QORA_getenv("VMCOLORFILE");
  if (!env || !*env) return 1;
  if (std::FILE* f = std::fopen(env, "r")) {
    std::fclose(f);
    return 1;
  }
  // Opened just for the messages it gives; the default file, if there is one, is closed again at
  // once.
  std::FILE* f = open_colour_file(true);
  if (f) std::fclose(f);
  return 0;
}

}  // namespace vp
