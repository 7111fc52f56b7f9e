// Steps along annotation lines shared by the annotation outline and the
// annotation plotting: lengths, points along, offset copies and the words
// of a text.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "vmfeat/annotation_lines.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/offset.hpp"

namespace vp::ann_lines {

struct Pt {
  double x, y;
};
using Line = std::vector<Pt>;

inline const double* flat(const Line& l) { return reinterpret_cast<const double*>(l.data()); }

inline double length_of(const Line& l) {
  double s = 0;
  for (std::size_t i = 1; i < l.size(); ++i) s += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
  return s;
}

// The point at distance D along L and the 1-based index of its segment.
inline int along(const Line& l, double d, Pt& p) {
  int index = 0;
  vm::ALONG(static_cast<int>(l.size()), flat(l), d, index, p.x, p.y);
  return index;
}

// L offset by D (sides as the offset generator takes them), within 0.01;
// L itself when the offset gives nothing.
inline Line offset(const Line& l, double d) {
  const int n = static_cast<int>(l.size());
  if (n < 2) return l;
  Line out(static_cast<std::size_t>(2 * n + 2));
  std::vector<int> map(static_cast<std::size_t>(n));
  int nout = 0, status = 0;
  vm::OFFGEN(n, flat(l), -1.0, d, 0.01, reinterpret_cast<double*>(out.data()), static_cast<int>(out.size()), nout,
             map.data(), status);
  out.resize(static_cast<std::size_t>(std::max(nout, 0)));
  return out.empty() ? l : out;
}

// The line a text piece runs along, from its flipped or placed line F:
// PLACE -1 from the point OFF along F, 0 centred for a text of WIDTH,
// otherwise from F's end backwards (from END_OFF before the end when
// END_GIVEN).
inline Line placed_line(const Line& F, int place, double off, double width, bool end_given, double end_off) {
  constexpr double kRadian = 57.29578;
  Line E;
  Pt q{};
  if (place == -1) {
    const int k = off != 0 ? along(F, off, q) : 0;
    if (k > 0) {
      E.push_back(q);
      E.insert(E.end(), F.begin() + k, F.end());
    } else {
      E = F;
    }
  } else if (place == 0) {
    const double L = length_of(F), s0 = (L - width) / 2;
    int k = 0;
    if (s0 >= 0 && s0 <= L && (k = along(F, s0, q)) > 0) {
      E.push_back(q);
      E.insert(E.end(), F.begin() + k, F.end());
    } else if (s0 < 0) {
      const double az = vm::AZMUTH(F[1].x, F[1].y, F[0].x, F[0].y) / kRadian;
      E.push_back({F[0].x - s0 * std::cos(az), F[0].y - s0 * std::sin(az)});
      E.insert(E.end(), F.begin() + 1, F.end());
    } else {
      E = F;
    }
  } else {
    const int k = end_given ? along(F, -end_off, q) : 0;
    if (k > 0) {
      E.push_back(q);
      for (int j = k; j >= 1; --j) E.push_back(F[static_cast<std::size_t>(j - 1)]);
    } else {
      E.assign(F.rbegin(), F.rend());
    }
  }
  return E;
}

// Words of TEXT split at blanks, at most LIMIT: their [start, end) ranges.
inline std::vector<std::pair<int, int>> words_of(std::string_view text, int limit) {
  std::vector<std::pair<int, int>> w;
  std::size_t i = 0;
  while (i < text.size() && static_cast<int>(w.size()) < limit) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    const std::size_t b = i;
    while (i < text.size() && text[i] != ' ') ++i;
    w.emplace_back(static_cast<int>(b), static_cast<int>(i));
  }
  return w;
}

// The pieces of an annotation record's text: with skips (NSKIP 1 or more)
// one piece per word, at most NSKIP, each starting at its skip's point
// (negative: the piece is not drawn); without, one piece from point 1.
struct Pieces {
  std::array<int, vm::kAnnoMaxSkips> first{};
  int count = 1;
  std::vector<std::pair<int, int>> words;  // [start, end) of each piece's word when split
};
inline Pieces pieces_of(const vm::AnnoRecord& rec, std::string_view text) {
  Pieces p;
  if (rec.nskip >= 1) {
    p.words = words_of(text, vm::kAnnoMaxSkips);
    p.count = std::min(static_cast<int>(p.words.size()), rec.nskip);
    for (int i = 0; i < p.count; ++i) p.first[static_cast<std::size_t>(i)] = rec.skip[i];
  } else {
    p.first[0] = 1;
  }
  return p;
}

inline std::string_view trimmed(std::string_view s) { return vm::base::trim_end_view(s); }

}  // namespace vp::ann_lines
