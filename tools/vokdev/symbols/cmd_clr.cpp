// Colour models and the colour map:
//   vokdev clr conv FROM TO
// reads one colour a line from the standard input and prints it converted,
// with 6 decimals. FROM and TO are hls (H degrees or -1, L, S), hsv (H, S, V),
// rgb (0..1), cmy (0..1) or word (a colour word as three integers). Colours
// go through rgb; the word routines print a line "status S" after the result:
// word to cmy gives C M Y tint in percent, word to rgb gives R G B 0..255 and
// the tint; to word the colour's C, M, Y in percent are packed with the tint
// given as an optional fourth value (0 when absent; cmy input is then read in
// percent, as the packing routine takes it).
//   vokdev clr layout FIXED GREY CUBE TOTAL RESERVED MAX
// lays out the colour map, prints the adjusted sizes and the ranges, then
// runs one request a line: "define I R G B", "alloc R G B", "space N",
// "threshold T", "match R G B" and "near R G B" (the last two print
// "slot S distance D").
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

enum class Model { kHls, kHsv, kRgb, kCmy, kWord, kBad };

Model model_of(const std::string& s) {
  if (s == "hls") return Model::kHls;
  if (s == "hsv") return Model::kHsv;
  if (s == "rgb") return Model::kRgb;
  if (s == "cmy") return Model::kCmy;
  if (s == "word") return Model::kWord;
  return Model::kBad;
}

void print3(float a, float b, float c) { std::printf("%.6f %.6f %.6f\n", a, b, c); }

// One line converted; false when the line does not hold a colour.
bool convert(Model from, Model to, const std::string& line) {
  std::istringstream in(line);
  if (from == Model::kWord) {
    long long w[3];
    if (!(in >> w[0] >> w[1] >> w[2])) return false;
    const vp::ColourWord word{static_cast<std::int32_t>(w[0]), static_cast<std::int32_t>(w[1]),
                              static_cast<std::int32_t>(w[2])};
    float a = 0, b = 0, c = 0, tint = 0;
    std::int32_t status = 0;
    if (to == Model::kCmy) {
      vp::CLRCMY(word, a, b, c, tint, status);
      std::printf("%.6f %.6f %.6f %.6f\nstatus %d\n", a, b, c, tint, status);
      return true;
    }
    vp::CLRRGB(word, a, b, c, tint, status);
    if (to == Model::kRgb || to == Model::kWord || status != 0) {
      std::printf("%.6f %.6f %.6f %.6f\nstatus %d\n", a, b, c, tint, status);
      return true;
    }
    float x, y, z;
    if (to == Model::kHls) vp::RGBHLS(a / 255.0f, b / 255.0f, c / 255.0f, x, y, z);
    else vp::RGBHSV(a / 255.0f, b / 255.0f, c / 255.0f, x, y, z);
    print3(x, y, z);
    std::printf("status %d\n", status);
    return true;
  }
  float p, q, s;
  if (!(in >> p >> q >> s)) return false;
  float tint = 0;
  in >> tint;
  if (to == Model::kWord) {
    float c = p, m = q, y = s;
    if (from == Model::kHls) vp::HLSCMY(p, q, s, c, m, y);
    if (from == Model::kHsv) vp::HSVCMY(p, q, s, c, m, y);
    if (from == Model::kRgb) vp::rgb_to_cmy(p, q, s, c, m, y);
    if (from != Model::kCmy) c *= 100.0f, m *= 100.0f, y *= 100.0f;
    vp::ColourWord word{};
    std::int32_t status = 0;
    vp::CMYCLR(c, m, y, tint, word, status);
    if (status == 0) std::printf("%d %d %d\n", word[0], word[1], word[2]);
    std::printf("status %d\n", status);
    return true;
  }
  if (to == Model::kCmy && from == Model::kHls) {
    float c, m, y;
    vp::HLSCMY(p, q, s, c, m, y);
    print3(c, m, y);
    return true;
  }
  if (to == Model::kCmy && from == Model::kHsv) {
    float c, m, y;
    vp::HSVCMY(p, q, s, c, m, y);
    print3(c, m, y);
    return true;
  }
  float r = p, g = q, b = s;
  if (from == Model::kHls) vp::HLSRGB(p, q, s, r, g, b);
  if (from == Model::kHsv) vp::HSVRGB(p, q, s, r, g, b);
  if (from == Model::kCmy) r = 1.0f - p, g = 1.0f - q, b = 1.0f - s;
  float x = r, y = g, z = b;
  if (to == Model::kHls) vp::RGBHLS(r, g, b, x, y, z);
  if (to == Model::kHsv) vp::RGBHSV(r, g, b, x, y, z);
  if (to == Model::kCmy) vp::rgb_to_cmy(r, g, b, x, y, z);
  print3(x, y, z);
  return true;
}

int clr_conv(const std::vector<std::string>& args) {
  if (args.size() != 2 || model_of(args[0]) == Model::kBad || model_of(args[1]) == Model::kBad) {
    std::fprintf(stderr, "usage: vokdev clr conv FROM TO (hls, hsv, rgb, cmy, word)\n");
    return 1;
  }
  const Model from = model_of(args[0]), to = model_of(args[1]);
  int bad = 0;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    if (!convert(from, to, line)) {
      std::printf("bad colour: %s\n", line.c_str());
      bad = 1;
    }
  }
  std::fflush(stdout);
  return bad;
}

int clr_layout(const std::vector<std::string>& args) {
  if (args.size() != 6) {
    std::fprintf(stderr, "usage: vokdev clr layout FIXED GREY CUBE TOTAL RESERVED MAX\n");
    return 1;
  }
  int v[6];
  for (std::size_t i = 0; i < 6; ++i) {
    try {
      v[i] = std::stoi(args[i]);
    } catch (const std::exception&) {
      std::fprintf(stderr, "vokdev clr layout: not an integer: %s\n", args[i].c_str());
      return 1;
    }
  }
  int fixed = v[0], grey = v[1], cube = v[2], total = v[3], reserved = v[4];
  if (vp::clrm_layout(fixed, grey, cube, total, reserved, v[5]) != 1) {
    std::printf("layout failed\n");
    return 1;
  }
  const vp::ColourMapLayout& m = vp::colour_map();
  std::printf("fixed %d free %d grey %d cube %d side %d total %d reserved %d\n", m.fixed, m.free, m.grey, m.cube,
              m.cube_side, m.total, reserved);
  std::printf("range fixed %d %d\nrange free %d %d\nrange grey %d %d\nrange cube %d %d\nrange match %d %d\n", 0,
              m.fixed - 1, m.free_start, m.free_start + m.free - 1, m.grey_start, m.grey_start + m.grey - 1,
              m.cube_start, m.cube_start + m.cube - 1, m.match_start, m.match_end);
  int bad = 0;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    int a = 0, r = 0, g = 0, b = 0;
    float d = 0;
    bool ok = true;
    if (word == "define" && (in >> a >> r >> g >> b)) std::printf("define %d\n", vp::clrm_define(a, r, g, b));
    else if (word == "alloc" && (in >> r >> g >> b)) std::printf("slot %d\n", vp::clrm_alloc(r, g, b));
    else if (word == "space" && (in >> a)) vp::colour_map().match_space = a;
    else if (word == "threshold" && (in >> d)) vp::colour_map().threshold = d;
    else if (word == "match" && (in >> r >> g >> b)) {
      const int s = vp::clrm_match(r, g, b, d);
      std::printf("slot %d distance %.6f\n", s, d);
    } else if (word == "near" && (in >> r >> g >> b)) {
      const int s = vp::clrm_match_near(r, g, b, d);
      std::printf("slot %d distance %.6f\n", s, d);
    } else ok = false;
    if (!ok) {
      std::printf("bad request: %s\n", line.c_str());
      bad = 1;
    }
  }
  std::fflush(stdout);
  return bad;
}

int clr(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "conv") return clr_conv({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "layout") return clr_layout({args.begin() + 1, args.end()});
  std::fprintf(stderr, "usage: vokdev clr conv FROM TO | clr layout FIXED GREY CUBE TOTAL RESERVED MAX\n");
  return 1;
}

}  // namespace

VOKDEV_COMMAND("clr", clr, "conv FROM TO | layout FIXED GREY CUBE TOTAL RESERVED MAX");
