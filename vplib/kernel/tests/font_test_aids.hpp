// Font files written by a small Python writer from the stroke-font file
// layout, and the device's move and draw requests read back as points.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/in_directory.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace fonttest {

// write(path, h, fonts, ends): fonts is a list of (file font, (xmin, xmax,
// ymin, ymax), a, b, {code: [stroke words]}); ends maps a code to "before"
// or "past" to damage the first word of its record (its end index).
inline constexpr const char* kWriter = R"PY(
import struct, sys
def write(path, h, fonts, ends=None):
    ends = ends or {}
    words = {1: h + 4}
    E = h + 4
    for i in range(3, E):
        words[i] = 0
    words[E] = -9999
    at = E + 1
    for ff, cell, a, b, chars in fonts:
        F = at
        N = b - a + 11
        words[3 + ff] = F
        head = [F + N - 1, ff, 0] + list(cell) + [a, b] + [0] * (b - a + 1) + [-9999]
        for i, v in enumerate(head):
            words[F + i] = v
        at = F + N
        for c in sorted(chars):
            strokes = chars[c]
            R = at
            k = len(strokes)
            words[F + 9 + c - a] = R
            words[R] = R + k + 1
            for i, v in enumerate(strokes):
                words[R + 1 + i] = v
            words[R + k + 1] = -9999
            if ends.get(c) == 'before':
                words[R] = R - 3
            elif ends.get(c) == 'past':
                words[R] = R + 100000
            at = R + k + 2
    words[2] = at - 1
    n = max(words)
    data = [0.0] * (((n + 19) // 20) * 20)
    for w, v in words.items():
        data[w - 1] = float(v)
    with open(path, 'wb') as f:
        f.write(struct.pack('>%df' % len(data), *data))
)PY";

// Runs the writer with CALL (a Python statement using write) in DIR.
inline void write_fonts(const testkit::TempDir& dir, const std::string& call) {
  const std::string script = dir / "writer.py";
  testkit::spit(script, std::string(kWriter) + call + "\n");
  const testkit::Outcome o = testkit::run_shell("cd '" + dir.path() + "' && python3 writer.py 2>&1");
  ASSERT_EQ(o.code, 0) << o.out;
}

// The current directory for the life of the object (kernel file units open
// their files by a six-character name).
using InDir = testkit::InDirectory;

struct Pt {
  int code;  // 1 move, 2 draw
  double x, y;
};

// The device's move and draw requests among LINES.
inline std::vector<Pt> pen(const std::vector<std::string>& lines) {
  std::vector<Pt> out;
  for (const std::string& l : lines) {
    int code = 0, n = 0;
    double x = 0, y = 0;
    if (std::sscanf(l.c_str(), "DEV G %d %d %lf %lf", &code, &n, &x, &y) == 4 && (code == 1 || code == 2))
      out.push_back({code, x, y});
  }
  return out;
}

inline void expect_pen(const std::vector<Pt>& got, const std::vector<Pt>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, want[i].code) << what << " request " << i;
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " request " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " request " << i;
  }
}

}  // namespace fonttest
