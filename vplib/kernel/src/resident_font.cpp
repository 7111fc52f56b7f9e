// The resident stroke font (font 0): a glyph for codes 0 to 15 (marker
// symbols centred on the cell) and 32 to 126, on a cell 6 units wide and 11
// high with the baseline at 0, capitals 10 high and descenders to -3.
//
// Each glyph is written as strokes separated by ';', each stroke a list of
// points "x,y". A plain stroke is a pen-up polyline, a stroke led by '.'
// draws a dot at each point and one led by '#' is a filled area. They are
// encoded once into stroke words: every glyph starts with the polyline
// command -101, points go two to a word in point format 1 (a byte holds x in
// its high nibble and y + 3 in its low one; a low byte of 128 or more marks
// a word holding one point).
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "kernel_internal.hpp"

namespace vp {

namespace {

struct Glyph {
  int code;
  std::string_view strokes;
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {0, "0,3 6,3 6,9 0,9 0,3"},  // square
    {1, "2,3 4,3 6,5 6,7 4,9 2,9 0,7 0,5 2,3"},  // circle
    {2, "0,3 6,3 3,9 0,3"},  // triangle
    {3, "3,3 3,9;0,6 6,6"},  // plus
    {4, "0,3 6,9;0,9 6,3"},  // cross
    {5, "3,3 6,6 3,9 0,6 3,3"},  // diamond
    {6, "3,3 3,9;1,7 3,9 5,7"},  // arrow
    {7, "0,3 6,3 6,9 0,9 0,3 6,9;0,9 6,3"},  // box with cross
    {8, "0,3 6,3 0,9 6,9 0,3"},  // hourglass
    {9, "3,3 3,6 0,9;3,6 6,9"},  // fork
    {10, "0,3 6,3 6,9 0,9 0,3;3,3 3,9;0,6 6,6"},  // box with plus
    {11, "3,3 3,9;0,4 6,8;0,8 6,4"},  // asterisk
    {12, "0,3 6,3 3,9 0,3;0,7 6,7 3,1 0,7"},  // star
    {13, "3,2 3,10"},  // bar
    {14, ".3,6"},  // dot
    {15, "#0,3 6,3 6,9 0,9"},  // filled square
    {32, ""},  // ' '
    {33, "3,10 3,3;.3,0"},  // '!'
    {34, "2,10 2,8;4,10 4,8"},  // '"'
    {35, "2,1 2,9;4,1 4,9;0,3 6,3;0,7 6,7"},  // '#'
    {36, "5,8 4,9 1,9 0,8 0,6 1,5 4,5 5,4 5,2 4,1 1,1 0,2;3,10 3,0"},  // '$'
    {37, "0,0 6,10;.1,9 5,1"},  // '%'
    {38, "6,0 1,7 1,9 2,10 3,10 4,9 4,7 0,3 0,1 1,0 3,0 6,3"},  // '&'
    {39, "3,10 3,8"},  // '\''
    {40, "4,11 2,9 2,1 4,-1"},  // '('
    {41, "2,11 4,9 4,1 2,-1"},  // ')'
    {42, "3,2 3,8;0,3 6,7;0,7 6,3"},  // '*'
    {43, "3,2 3,8;0,5 6,5"},  // '+'
    {44, "3,1 3,0 2,-2"},  // ','
    {45, "0,5 6,5"},  // '-'
    {46, ".3,0"},  // '.'
    {47, "0,0 6,10"},  // '/'
    {48, "1,0 4,0 5,1 5,9 4,10 1,10 0,9 0,1 1,0 5,10"},  // '0'
    {49, "1,8 3,10 3,0;1,0 5,0"},  // '1'
    {50, "0,9 1,10 4,10 5,9 5,6 0,0 5,0"},  // '2'
    {51, "0,9 1,10 4,10 5,9 5,7 3,5 5,3 5,1 4,0 1,0 0,1"},  // '3'
    {52, "4,0 4,10 0,3 6,3"},  // '4'
    {53, "5,10 0,10 0,6 4,6 5,5 5,1 4,0 1,0 0,1"},  // '5'
    {54, "5,9 4,10 1,10 0,9 0,1 1,0 4,0 5,1 5,5 4,6 0,6"},  // '6'
    {55, "0,10 5,10 2,0"},  // '7'
    {56, "1,5 0,6 0,9 1,10 4,10 5,9 5,6 4,5 1,5 0,4 0,1 1,0 4,0 5,1 5,4 4,5"},  // '8'
    {57, "0,1 1,0 4,0 5,1 5,9 4,10 1,10 0,9 0,5 1,4 5,4"},  // '9'
    {58, ".3,0 3,6"},  // ':'
    {59, "3,6 3,6;3,1 3,0 2,-2"},  // ';'
    {60, "5,9 0,5 5,1"},  // '<'
    {61, "0,3 6,3;0,7 6,7"},  // '='
    {62, "0,9 5,5 0,1"},  // '>'
    {63, "0,9 1,10 4,10 5,9 5,7 3,5 3,3;.3,0"},  // '?'
    {64, "4,3 2,3 2,7 4,7 4,3 6,3 6,9 4,10 1,10 0,9 0,1 1,0 5,0"},  // '@'
    {65, "0,0 0,7 3,10 5,7 5,0;0,4 5,4"},  // 'A'
    {66, "0,0 0,10 4,10 5,9 5,6 4,5 0,5;4,5 5,4 5,1 4,0 0,0"},  // 'B'
    {67, "5,9 4,10 1,10 0,9 0,1 1,0 4,0 5,1"},  // 'C'
    {68, "0,0 0,10 3,10 5,8 5,2 3,0 0,0"},  // 'D'
    {69, "5,0 0,0 0,10 5,10;0,5 3,5"},  // 'E'
    {70, "0,0 0,10 5,10;0,5 3,5"},  // 'F'
    {71, "5,9 4,10 1,10 0,9 0,1 1,0 4,0 5,1 5,4 3,4"},  // 'G'
    {72, "0,0 0,10;5,0 5,10;0,5 5,5"},  // 'H'
    {73, "1,0 5,0;3,0 3,10;1,10 5,10"},  // 'I'
    {74, "0,2 0,1 1,0 3,0 4,1 4,10;2,10 6,10"},  // 'J'
    {75, "0,0 0,10;5,10 0,4;2,6 5,0"},  // 'K'
    {76, "0,10 0,0 5,0"},  // 'L'
    {77, "0,0 0,10 3,5 6,10 6,0"},  // 'M'
    {78, "0,0 0,10 5,0 5,10"},  // 'N'
    {79, "1,0 4,0 5,1 5,9 4,10 1,10 0,9 0,1 1,0"},  // 'O'
    {80, "0,0 0,10 4,10 5,9 5,6 4,5 0,5"},  // 'P'
    {81, "1,0 4,0 5,1 5,9 4,10 1,10 0,9 0,1 1,0;3,2 6,-1"},  // 'Q'
    {82, "0,0 0,10 4,10 5,9 5,6 4,5 0,5;2,5 5,0"},  // 'R'
    {83, "5,9 4,10 1,10 0,9 0,6 1,5 4,5 5,4 5,1 4,0 1,0 0,1"},  // 'S'
    {84, "0,10 6,10;3,10 3,0"},  // 'T'
    {85, "0,10 0,1 1,0 4,0 5,1 5,10"},  // 'U'
    {86, "0,10 3,0 6,10"},  // 'V'
    {87, "0,10 1,0 3,6 5,0 6,10"},  // 'W'
    {88, "0,0 5,10;0,10 5,0"},  // 'X'
    {89, "0,10 3,5 6,10;3,5 3,0"},  // 'Y'
    {90, "0,10 5,10 0,0 5,0"},  // 'Z'
    {91, "4,11 2,11 2,-1 4,-1"},  // '['
    {92, "0,10 6,0"},  // '\\'
    {93, "2,11 4,11 4,-1 2,-1"},  // ']'
    {94, "1,7 3,10 5,7"},  // '^'
    {95, "0,-2 6,-2"},  // '_'
    {96, "2,10 4,8"},  // '`'
    {97, "1,7 4,7 5,6 5,0;5,4 1,4 0,3 0,1 1,0 4,0 5,1"},  // 'a'
    {98, "0,10 0,0 0,2 2,0 4,0 5,1 5,6 4,7 2,7 0,5"},  // 'b'
    {99, "5,6 4,7 1,7 0,6 0,1 1,0 4,0 5,1"},  // 'c'
    {100, "5,10 5,0 5,2 3,0 1,0 0,1 0,6 1,7 3,7 5,5"},  // 'd'
    {101, "0,4 5,4 5,6 4,7 1,7 0,6 0,1 1,0 4,0 5,1"},  // 'e'
    {102, "5,9 4,10 3,10 2,9 2,0;0,7 4,7"},  // 'f'
    {103, "5,7 5,-2 4,-3 1,-3;5,5 3,7 1,7 0,6 0,1 1,0 3,0 5,2"},  // 'g'
    {104, "0,10 0,0 0,5 2,7 4,7 5,6 5,0"},  // 'h'
    {105, "3,7 3,0;.3,9"},  // 'i'
    {106, "4,7 4,-2 3,-3 1,-3;.4,9"},  // 'j'
    {107, "0,10 0,0;5,7 0,2;2,4 5,0"},  // 'k'
    {108, "2,10 3,10 3,1 4,0"},  // 'l'
    {109, "0,7 0,0 0,6 1,7 2,7 3,6 3,0 3,6 4,7 5,7 6,6 6,0"},  // 'm'
    {110, "0,7 0,0 0,5 2,7 4,7 5,6 5,0"},  // 'n'
    {111, "1,0 4,0 5,1 5,6 4,7 1,7 0,6 0,1 1,0"},  // 'o'
    {112, "0,-3 0,7 0,5 2,7 4,7 5,6 5,1 4,0 2,0 0,2"},  // 'p'
    {113, "5,-3 5,7 5,5 3,7 1,7 0,6 0,1 1,0 3,0 5,2"},  // 'q'
    {114, "0,7 0,0 0,4 3,7 5,7"},  // 'r'
    {115, "5,6 4,7 1,7 0,6 0,5 1,4 4,3 5,2 5,1 4,0 1,0 0,1"},  // 's'
    {116, "2,10 2,1 3,0 4,0;0,7 4,7"},  // 't'
    {117, "0,7 0,1 1,0 3,0 5,2 5,7 5,0"},  // 'u'
    {118, "0,7 3,0 6,7"},  // 'v'
    {119, "0,7 1,0 3,5 5,0 6,7"},  // 'w'
    {120, "0,7 5,0;0,0 5,7"},  // 'x'
    {121, "0,7 3,0;6,7 2,-3 1,-3"},  // 'y'
    {122, "0,7 5,7 0,0 5,0"},  // 'z'
    {123, "4,11 3,10 3,6 2,5 3,4 3,0 4,-1"},  // '{'
    {124, "3,11 3,-1"},  // '|'
    {125, "2,11 3,10 3,6 4,5 3,4 3,0 2,-1"},  // '}'
    {126, "0,4 0,5 1,6 2,6 4,4 5,4 6,5"},  // '~'
};
// clang-format on

struct Tables {
  std::vector<int> offsets;
  std::vector<int> words;
};

void add_stroke(std::string_view stroke, std::vector<int>& out) {
  int op = 1;
  if (!stroke.empty() && stroke.front() == '.') op = 2;
  if (!stroke.empty() && stroke.front() == '#') op = 3;
  if (op != 1) stroke.remove_prefix(1);
  out.push_back(-(100 + op));
  std::vector<int> bytes;
  while (!stroke.empty()) {
    while (!stroke.empty() && stroke.front() == ' ') stroke.remove_prefix(1);
    if (stroke.empty()) break;
    int x = 0, y = 0;
    const char* p = stroke.data();
    const char* end = p + stroke.size();
    auto r = std::from_chars(p, end, x);
    r = std::from_chars(r.ptr + 1, end, y);
    stroke.remove_prefix(static_cast<std::size_t>(r.ptr - p));
    bytes.push_back(x * 16 + y + 3);
  }
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    out.push_back(bytes[i] * 256 + (i + 1 < bytes.size() ? bytes[i + 1] : 128));
}

const Tables& tables() {
  static const Tables t = [] {
    Tables r;
    r.offsets.assign(129, 0);
    std::size_t g = 0;
    for (int code = 0; code < 128; ++code) {
      r.offsets[static_cast<std::size_t>(code)] = static_cast<int>(r.words.size()) + 1;
      if (g < std::size(kGlyphs) && kGlyphs[g].code == code) {
        std::string_view rest = kGlyphs[g].strokes;
        if (rest.empty() || rest.front() == '.' || rest.front() == '#') r.words.push_back(-101);
        while (!rest.empty()) {
          const std::size_t semi = rest.find(';');
          add_stroke(rest.substr(0, semi), r.words);
          rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        }
        ++g;
      }
    }
    r.offsets[128] = static_cast<int>(r.words.size()) + 1;
    return r;
  }();
  return t;
}

}  // namespace

std::span<const int> resident_offsets() { return tables().offsets; }
std::span<const int> resident_words() { return tables().words; }

}  // namespace vp
