// Printer layout files: a header of two integers, a word and an integer,
// then sections opened by lines that begin with "*" (paper sizes, halftone
// screens and printer PostScript). The file is held in memory while open;
// cursors are byte offsets into it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "vplib/hardcopy/devopt.hpp"

namespace vp {
namespace {

// Serves a printer layout kept as one text for the whole process: lay_open fills it, lay_close
// drops it, and queries answer from memory. lay_section_line does the walking. A cursor of 0 makes
// it search for the header, and the position it hands back lets the next call go on from there.
// lay_paper and lay_screen loop over it until it returns nonzero, and the upper-case functions
// wrap these for vm string arguments.
constexpr long kMaxLayoutBytes = 16L << 20;
constexpr std::size_t kLineWidth = 255;

// An absent value means no layout is open, which differs from an open but empty file.
std::optional<std::string>& layout() {
  static std::optional<std::string> text;
  return text;
}

// The line at `pos` (without its line end, at most 255 characters); `next`
// is where the following read starts. False at the end of the text.
bool line_at(const std::string& t, long pos, std::string& line, long& next) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= t.size()) return false;
  const std::size_t start = static_cast<std::size_t>(pos);
  std::size_t end = t.find('\n', start);
  const bool has_end = end != std::string::npos;
  if (!has_end) end = t.size();
  std::size_t n = end - start;
  if (n > kLineWidth) {
    // The rest of an overlong line is read as the next line: 300 characters arrive as 255 and then
    // 45.
    line = t.substr(start, kLineWidth);
    next = static_cast<long>(start + kLineWidth);
    return true;
  }
  line = t.substr(start, n);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  next = static_cast<long>(has_end ? end + 1 : end);
  return true;
}

}  // namespace

int lay_open(const char* path, int& resolution, int& second, std::string& word, int& third) {
  // Closing first means a failed open leaves no earlier layout behind for the queries to answer
  // from.
  lay_close();
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return 1;
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (static_cast<long>(text.size() + n) > kMaxLayoutBytes) break;
    text.append(buf, n);
  }
  std::fclose(f);
  std::istringstream in(text);
  int a = 0, b = 0, c = 0;
  std::string w;
  // The reads are nested so that a short or malformed header leaves its remaining outputs as the
  // caller set them; the status is still 0.
  if (in >> a) {
    resolution = a;
    if (in >> b) {
      second = b;
      if (in >> w) {
        word = w;
        if (in >> c) third = c;
      }
    }
  }
  layout() = std::move(text);
  return 0;
}

void lay_close() { layout().reset(); }

int lay_section_line(const char* header, long& cursor, std::string& line) {
  if (!layout()) return 1;
  const std::string& t = *layout();
  if (cursor <= 0) {
    const std::string h = header ? header : "";
    long pos = 0, next = 0;
    std::string l;
    bool found = false;
    while (line_at(t, pos, l, next)) {
      // A prefix is enough, and the first matching line wins.
      if (l.compare(0, h.size(), h) == 0 && l.size() >= h.size()) {
        found = true;
        cursor = next;
        break;
      }
      pos = next;
    }
    if (!found) return 1;
  }
  std::string l;
  long next = 0;
  // Status 2 ends a section, at the next "*" line or the end of the text. The cursor stays where
  // it is, so asking again gives 2 again.
  if (!line_at(t, cursor, l, next) || (!l.empty() && l[0] == '*')) return 2;
  cursor = next;
  line = l;
  return 0;
}

int lay_paper(const char* paper, int& x1, int& y1, int& x2, int& y2) {
  long cursor = 0;
  std::string line;
  while (lay_section_line("*PAPER", cursor, line) == 0) {
    std::istringstream in(line);
    std::string name;
    double a, b, c, d;
    if (!(in >> name >> a >> b >> c >> d)) continue;
    // Values are cut toward zero, 611.9 to 611, and limited first because converting a double
    // outside the int range is undefined.
    auto clampi = [](double v) { return v > 2e9 ? 2000000000 : v < -2e9 ? -2000000000 : static_cast<int>(v); };
    x1 = clampi(a);
    y1 = clampi(b);
    x2 = clampi(c);
    y2 = clampi(d);
    // The outputs are filled before the name is compared, so after status 1 they may hold another
    // paper's numbers.
    if (paper && name == paper) return 0;
  }
  return 1;
}

int lay_screen(int resolution, int screen, std::array<float, 5>& first, std::array<float, 5>& second) {
  long cursor = 0;
  std::string l1, l2, l3;
  // One entry takes three lines: the two ids, then five numbers for each array. Reading all three
  // before comparing keeps the loop in step with the entries.
  while (lay_section_line("*SCREEN", cursor, l1) == 0) {
    if (lay_section_line("*SCREEN", cursor, l2) != 0) break;
    if (lay_section_line("*SCREEN", cursor, l3) != 0) break;
    int r = 0, s = 0;
    std::istringstream a(l1), b(l2), c(l3);
    const bool ids = static_cast<bool>(a >> r >> s);
    for (auto& v : first)
      if (!(b >> v)) break;
    for (auto& v : second)
      if (!(c >> v)) break;
    if (ids && r == resolution && s == screen) return 0;
  }
  return 1;
}

void LAYOPN(vm::CFStr path, int& resolution, int& second, vm::FStr word, int& third, int& status) {
  std::string w;
  status = lay_open(path.str().c_str(), resolution, second, w, third);
  if (status == 0 && !w.empty()) word.assign(w.substr(0, 80));
}
void LAYCLS() { lay_close(); }
void LAYLIN(vm::CFStr header, long& cursor, vm::FStr line, int& status) {
  std::string l;
  status = lay_section_line(header.str().c_str(), cursor, l);
  if (status == 0) line.assign(l);
}
void LAYPAP(vm::CFStr paper, int& x1, int& y1, int& x2, int& y2, int& status) {
  status = lay_paper(paper.str().c_str(), x1, y1, x2, y2);
}
void LAYSCR(int resolution, int screen, std::array<float, 5>& first, std::array<float, 5>& second, int& status) {
  status = lay_screen(resolution, screen, first, second);
}

}  // namespace vp
