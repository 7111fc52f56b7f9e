// vokdev hc tek: runs the storage-tube terminal driver on a script and
// writes the bytes it hands to the terminal line into a file; the line's
// input is given as bytes or as a file of bytes. vokdev hc devcl: runs the plot-file
// workstation's colour table on a script.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace vokdev_hc {

namespace {

constexpr const char* kUsage =
    "usage: vokdev hc tek SCRIPT OUT [--model 4010|4014] [--rate R] [--input BYTES|@FILE]\n"
    "  BYTES: the line's input itself (\\r \\n \\t \\e \\\\ \\xHH for others); @FILE: a file of them\n"
    "  script lines: move X Y | draw X Y (per cent of the terminal's address range) |\n"
    "                text T | out TYPE N | input TYPE N | send\n";

// Both directions of the simulated line. The driver's sends append to out, which becomes the
// output file. in is filled before the driver starts, and next indexes its first unread byte and
// stays at or below in.size(), so bytes taken by one input request are gone for the next.
struct Line {
  std::vector<std::int32_t> out;
  std::vector<std::int32_t> in;
  std::size_t next = 0;
};

// Driver errors go to standard output as part of the result and leave the exit code alone: a
// script that provokes error 27222 still ends with 0.
void report_error() {
  if (const int e = vp::IERRNM(1); e != 0) std::printf("error %d\n", e);
}

// The bytes of --input BYTES: the characters themselves, with \r, \n, \t,
// \e (escape), \\ and \xHH for the others; false on a bad escape.
bool unescape(const std::string& text, std::vector<std::int32_t>& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps bytes above 127 positive where plain char is signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // Steps onto the character after the backslash; a backslash that ends the text has none and is
    // a bad escape.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'e': out.push_back(27); break;
      case '\\': out.push_back('\\'); break;
      case 'x': {
        // i stands on the x, so i + 1 is at most the text's length and substr cannot throw; near
        // the end it returns fewer than two characters, which the size test refuses. With both
        // digits checked, stoi cannot fail either. Exactly two digits are taken: \x410 gives the
        // byte 0x41 and then the character 0.
        const std::string hex = text.substr(i + 1, 2);
        if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1])))
          return false;
        out.push_back(static_cast<std::int32_t>(std::stoi(hex, nullptr, 16)));
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

}  // namespace

// Returns 2 for bad arguments or a bad escape, 1 for a file it cannot read or write or a script
// line it cannot read, otherwise 0.
int hc_tek(const std::vector<std::string>& args) {
  std::string script, out, input;
  int model = 4014;
  int rate = -1;
  std::vector<std::string> pos;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option standing last has no value and is taken as a positional argument, so after SCRIPT
    // and OUT it makes three and brings up the usage text.
    const bool more = i + 1 < args.size();
    if (a == "--model" && more) model = std::atoi(args[++i].c_str());
    else if (a == "--rate" && more) rate = std::atoi(args[++i].c_str());
    else if (a == "--input" && more) input = args[++i];
    else pos.push_back(a);
  }
  if (pos.size() != 2 || (model != 4010 && model != 4014)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  script = pos[0];
  out = pos[1];
  std::ifstream in(script);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", script.c_str());
    return 1;
  }
  Line line;
  // A lone @ names no file and is taken as the input byte itself.
  if (input.size() > 1 && input[0] == '@') {
    const std::string file = input.substr(1);
    std::ifstream bytes(file, std::ios::binary);
    if (!bytes) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    for (std::istreambuf_iterator<char> it(bytes), end; it != end; ++it)
      line.in.push_back(static_cast<unsigned char>(*it));
  } else if (!input.empty() && !unescape(input, line.in)) {
    std::fprintf(stderr, "bad escape in --input %s\n", input.c_str());
    return 2;
  }
  // The callbacks capture nothing and reach the Line through self. Both seam and line are locals
  // of this function, so the driver must let go of them before it returns.
  const vp::TerminalLine seam{[](std::span<const std::int32_t> b, void* self) {
                                auto* l = static_cast<Line*>(self);
                                l->out.insert(l->out.end(), b.begin(), b.end());
                              },
                              [](std::span<std::int32_t> b, void* self) {
                                // Hands over at most b.size() bytes and returns how many; 0 means
                                // the scripted input is used up.
                                auto* l = static_cast<Line*>(self);
                                std::size_t n = 0;
                                while (n < b.size() && l->next < l->in.size()) b[n++] = l->in[l->next++];
                                return static_cast<int>(n);
                              },
                              &line};
  vp::UIOINI();
  vp::set_terminal_line(&seam);
  // A negative rate means that --rate was not given, and the kernel's own value stays.
  if (rate >= 0) vp::iglsta.terminal_rate = rate;
  int m = model;
  vp::NEWDEV(m, model == 4014 ? 2 : 1);
  report_error();
  // The script addresses the terminal's whole range.
  const bool twelve = model == 4014;
  // Makes per cent cover the full address range: 50 is address 2048 on the 4014 with its 12-bit
  // addresses and 512 on the 4010 with 10 bits.
  vp::tekfields.page_side = twelve ? 4096.0f : 1024.0f;
  vp::tekfields.buffer.clear();  // the opening's own character size
  std::string text;
  int rc = 0;
  for (int number = 1; std::getline(in, text); ++number) {
    std::istringstream words(text);
    std::string op;
    // Blank lines and # lines are skipped but still counted, so the numbers in messages match the
    // script.
    if (!(words >> op) || op[0] == '#') continue;
    if (op == "move" || op == "draw") {
      float x = 0, y = 0;
      if (!(words >> x >> y)) {
        std::fprintf(stderr, "line %d: %s X Y\n", number, op.c_str());
        rc = 1;
        continue;
      }
      const int move = op == "move" ? 1 : 0;
      if (twelve) vp::XY014(x, y, move);
      else vp::XY010(x, y, move);
      // The address routine was called directly, so the shared state is brought in line with it
      // here: graph mode on, x in slot 0 and y in slot 2 of the positions.
      vp::wsfields.graph_mode = 1;
      vp::wsfields.pen_moved = 0;
      vp::iglsta.positions[0] = x;
      vp::iglsta.positions[2] = y;
    } else if (op == "text") {
      std::string rest;
      std::getline(words, rest);
      // Removes just the blank that separates the request from its text; further leading blanks
      // belong to the text.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      std::vector<std::int32_t> codes(rest.begin(), rest.end());
      vp::DDOUT(1, static_cast<int>(codes.size()), codes, {});
    } else if (op == "out") {
      // An operand that is absent or not a number counts as 0, and the request is made all the
      // same.
      int type = 0, n = 0;
      words >> type >> n;
      // Text types carry N blanks.
      const std::vector<std::int32_t> blanks(n > 0 && n < 100000 ? static_cast<std::size_t>(n) : 0, 32);
      vp::DDOUT(type, n, blanks, {});
    } else if (op == "input") {
      int type = 0, n = 0;
      words >> type >> n;
      const std::size_t room = n > 0 && n < 100000 ? static_cast<std::size_t>(n) : 1;
      // Five is the length of the 4014's cursor report (key, high and low x, high and low y), so
      // chars has that much room even for N = 1. points holds an x, y pair for each of the N.
      std::vector<std::int32_t> chars(std::max<std::size_t>(room, 5), 0);
      std::vector<float> points(2 * room, 0.0f);
      int read = 0, moved = 0;
      if (twelve) vp::DI014(type, n, read, chars, points, moved);
      else vp::DI010(type, n, read, chars, points, moved);
      if (type == 3 || type == 4 || type == 7)
        for (int k = 0; k < read && 2 * static_cast<std::size_t>(k) + 1 < points.size(); ++k)
          std::printf("point %.4f %.4f\n", static_cast<double>(points[2 * static_cast<std::size_t>(k)]),
                      static_cast<double>(points[2 * static_cast<std::size_t>(k) + 1]));
    } else if (op == "send") {
      vp::DDSEND();
    } else {
      std::fprintf(stderr, "line %d: unknown request %s\n", number, op.c_str());
      rc = 1;
      continue;
    }
    // Asked after each request, so an error is printed in script order, next to the points of the
    // request that raised it.
    report_error();
  }
  // Sends what is still buffered. It has to come before the line is taken away, or those bytes
  // would not reach line.out.
  vp::DDSEND();
  vp::set_terminal_line(nullptr);
  // OUT is opened after the script has run, so the earlier failures leave an existing file
  // untouched.
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  for (std::int32_t b : line.out) file.put(static_cast<char>(b & 0xff));
  // Catches a failed open as well as a failed write, since the stream keeps its failure state.
  if (!file.flush()) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return rc;
}

namespace {

constexpr const char* kDevclUsage =
    "usage: vokdev hc devcl SCRIPT\n"
    "  script lines: count N | init | define I COLOUR | colour COLOUR\n"
    "  COLOUR: a device index N, or C M Y K in per cent, or i:N or c:C,M,Y,K[,T]\n";

// The count the colour source reports, -1 until a count line sets it. It lives outside hc_devcl
// because the source callback captures nothing, and hc_devcl does not reset it.
int g_saved_count = -1;

}  // namespace

bool scene_colour(const std::string& s, vp::Colour& word);

namespace {

// A colour word from the rest of a line: one number is a device index, four
// are C, M, Y, K in per cent; or one word in the scene's forms, "i:N" or
// "c:C,M,Y,K[,T]".
bool colour_word(std::istringstream& words, vp::Colour& word) {
  const auto at = words.tellg();
  if (std::string w; words >> w && (w.rfind("c:", 0) == 0 || w.rfind("i:", 0) == 0)) {
    std::string more;
    return !(words >> more) && scene_colour(w, word);
  }
  // The look at the first word may have run to the end of the line, as with "colour 7". Without
  // clearing that state and going back, the number would not be read again.
  words.clear();
  words.seekg(at);
  std::vector<float> v;
  for (float x = 0; words >> x;) v.push_back(x);
  int status = 0;
  if (v.size() == 1) {
    vp::HDWCLR(static_cast<int>(v[0]), word, status);
  } else if (v.size() == 4) {
    // The fifth component, which the scene form writes as T, is fixed at 100 here.
    vp::CMYKCLR(v[0], v[1], v[2], v[3], 100.0f, word, status);
  } else {
    return false;
  }
  return status == 0;
}

}  // namespace

int hc_devcl(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs(kDevclUsage, stderr);
    return 2;
  }
  std::ifstream in(args[0]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
    return 1;
  }
  mc::devcl_reset();
  // Reads the count at the moment of the call, so a later count line shows from the next call on.
  vp::set_display_colour_source([](int& first, int& second) {
    first = g_saved_count;
    second = -1;
  });
  int rc = 0;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::istringstream words(text);
    std::string op;
    if (!(words >> op) || op[0] == '#') continue;
    vp::Colour word{};
    // The work of this branch is done in its condition. In the whole chain a request whose
    // operands cannot be read fails its condition and drops through to the message at the end.
    if (op == "count" && (words >> g_saved_count)) {
    } else if (op == "init") {
      int status = 0;
      mc::DEVCLI(status);
      std::printf("status %d\n", status);
    } else if (int index = 0; op == "define" && (words >> index) && colour_word(words, word)) {
      mc::DEVCLD(index, word);
    } else if (op == "colour" && colour_word(words, word)) {
      // The table is handed the word with the halves of each word swapped.
      for (std::int32_t& w : word) {
        // Shifting as unsigned brings in zeros from the left, also for negative words: 65536
        // becomes 1 and 1 becomes 65536.
        const auto u = static_cast<std::uint32_t>(w);
        w = static_cast<std::int32_t>((u << 16) | (u >> 16));
      }
      int value = 0;
      mc::DEVCLX(word, value);
      std::printf("value %d\n", value);
    } else {
      std::fprintf(stderr, "line %d: cannot read \"%s\"\n", number, text.c_str());
      rc = 1;
    }
  }
  vp::set_display_colour_source(nullptr);
  return rc;
}

}  // namespace vokdev_hc
