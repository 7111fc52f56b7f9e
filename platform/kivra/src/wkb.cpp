/*
 * Turns a feature's flat list of integer points into WKB bytes and back; coordinates are divided
 * by a factor on the way out, multiplied and rounded on the way in. Encoding cuts the list into
 * closed rings, sorts them into polygons with holes and appends the bytes through a writer.
 * Decoding walks the nested geometries and appends all their points to one list, so ring limits
 * survive only as the return to a ring's first point. Entity kind, count, envelope and label are
 * then derived from that list.
 */
#include "wkb.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kivra::wkb {

namespace {

constexpr std::uint32_t kPoint = 1, kLine = 2, kPolygon = 3, kMultiPoint = 4, kMultiLine = 5, kMultiPolygon = 6,
                        kCollection = 7;

// Collects the bytes in out. Numbers are split by shifts, so the result is little-endian whatever
// the machine's own order: 1 as u32 becomes 01 00 00 00.
class Writer {
 public:
  explicit Writer(double factor) : f_(factor) {}
  void u8(unsigned char v) { out.push_back(v); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void f64(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(b >> (8 * i)));
  }
  // Every geometry starts with this head, including each part inside a multi geometry.
  void head(std::uint32_t type) {
    u8(1);  // little-endian
    u32(type);
  }
  // With a factor of 100, the stored 12345 is written as 123.45.
  void xy(const Point& p) {
    f64(p.x / f_);
    f64(p.y / f_);
  }
  // A count and its points; a line string has the same layout, so encode() uses this for lines
  // too.
  void ring(const std::vector<Point>& r) {
    u32(static_cast<std::uint32_t>(r.size()));
    for (const Point& p : r) xy(p);
  }
  std::vector<unsigned char> out;

 private:
  double f_;
};

// Whether the point lies inside the ring (crossing count).
bool inside(const Point& p, const std::vector<Point>& ring) {
  bool in = false;
  // j trails i by one and starts at the last point. In a closed ring that first edge has no length
  // and is never crossed.
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
    // Only an edge with its ends on different sides of p.y gets to the division, so yj - yi is not
    // zero there. In a square from 0 to 10, the point (5, 5) passes just the edge at x = 10: one
    // crossing, inside.
    if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Whether most of a ring's points lie inside another ring: a hole may share
// some of its vertices with the outer ring.
bool mostly_inside(const std::vector<Point>& ring, const std::vector<Point>& outer) {
  std::size_t in = 0;
  // The last point repeats the first and is left out, so it does not count twice.
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) in += inside(ring[i], outer) ? 1 : 0;
  // More than half is needed: a ring of 5 stored points has 4 to judge, and 3 of them must lie
  // inside.
  return 2 * in > ring.size() - 1;
}

// Reads from d_ without owning it. at_ never passes n_, as each read checks the bytes left first;
// count() relies on this, since n_ - at_ would wrap otherwise.
class Reader {
 public:
  Reader(const unsigned char* d, std::size_t n, double factor) : d_(d), n_(n), f_(factor) {}
  bool geometry(Feature& f, int depth) {
    // Collections may nest; the limit bounds the recursion, and with it the stack, whatever the
    // data says.
    if (depth > 8) return false;
    unsigned char order = 0;
    std::uint32_t type = 0;
    if (!byte(order) || order > 1) return false;
    // Byte order and dimensions are set anew by each head, so parts may differ from their parent.
    // That works because a parent reads nothing of its own after its parts.
    little_ = order == 1;
    if (!u32(type)) return false;
    // Extended forms: flags for Z, M and an SRID; ISO forms add 1000s.
    bool z = (type & 0x80000000u) != 0, m = (type & 0x40000000u) != 0;
    // The SRID is read only to get past it.
    if (type & 0x20000000u) {
      std::uint32_t srid = 0;
      if (!u32(srid)) return false;
    }
    type &= 0x0FFFFFFFu;
    // Type 3003 gives iso 3 and type 3: a polygon with Z and M, so 4 numbers for each point.
    const std::uint32_t iso = type / 1000;
    type %= 1000;
    if (iso == 1 || iso == 3) z = true;
    if (iso == 2 || iso == 3) m = true;
    dims_ = 2 + (z ? 1 : 0) + (m ? 1 : 0);
    switch (type) {
      case kPoint: {
        Point p;
        if (!point(p)) return false;
        add(f, 1, {p});
        return true;
      }
      case kLine: {
        std::vector<Point> pts;
        if (!points(pts)) return false;
        add(f, 3, pts);
        return true;
      }
      case kPolygon: {
        std::uint32_t ring_count = 0;
        // The minimum is the smallest size of one item: 4 bytes for a ring's own count, 5 below
        // for a part's order byte and type, 16 in points() for two doubles.
        if (!count(ring_count, 4)) return false;
        for (std::uint32_t i = 0; i < ring_count; ++i) {
          std::vector<Point> pts;
          if (!points(pts)) return false;
          add(f, 5, pts);
        }
        return true;
      }
      case kMultiPoint:
      case kMultiLine:
      case kMultiPolygon:
      case kCollection: {
        // Parts are complete geometries added to the same feature, so the multi types and
        // collections can share this branch.
        std::uint32_t parts = 0;
        if (!count(parts, 5)) return false;
        for (std::uint32_t i = 0; i < parts; ++i)
          if (!geometry(f, depth + 1)) return false;
        return true;
      }
      default: return false;
    }
  }
  int lines = 0, rings = 0;

 private:
  bool byte(unsigned char& v) {
    if (at_ + 1 > n_) return false;
    v = d_[at_++];
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (at_ + 4 > n_) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      // Big-endian data is read from the far end: for i = 0 the lowest byte is at offset 3.
      const std::uint32_t b = d_[at_ + static_cast<std::size_t>(little_ ? i : 3 - i)];
      v |= b << (8 * i);
    }
    at_ += 4;
    return true;
  }
  bool f64(double& v) {
    if (at_ + 8 > n_) return false;
    std::uint64_t b = 0;
    for (int i = 0; i < 8; ++i)
      b |= static_cast<std::uint64_t>(d_[at_ + static_cast<std::size_t>(little_ ? i : 7 - i)]) << (8 * i);
    std::memcpy(&v, &b, 8);
    at_ += 8;
    return true;
  }
  // A count that the remaining bytes can hold (each item at least min bytes).
  bool count(std::uint32_t& c, std::size_t min) { return u32(c) && c <= (n_ - at_) / min; }
  bool coordinate(double v, std::int32_t& out) {
    // Rounded, not cut: a product that falls just under 12345 must still give 12345.
    const double s = std::round(v * f_);
    // Written as a negated test so that NaN, for which both comparisons are false, is refused. The
    // lowest 32-bit value is left out of the range.
    if (!(s >= std::numeric_limits<std::int32_t>::min() + 1.0 && s <= std::numeric_limits<std::int32_t>::max()))
      return false;
    out = static_cast<std::int32_t>(s);
    return true;
  }
  bool point(Point& p) {
    double x = 0, y = 0, extra = 0;
    if (!f64(x) || !f64(y)) return false;
    // Z and M are read and dropped, to reach the next point.
    for (int i = 2; i < dims_; ++i)
      if (!f64(extra)) return false;
    return coordinate(x, p.x) && coordinate(y, p.y);
  }
  bool points(std::vector<Point>& pts) {
    std::uint32_t c = 0;
    // The count is checked against the bytes left before the resize, so a huge one in a short
    // input cannot claim memory.
    if (!count(c, 16)) return false;
    pts.resize(c);
    for (Point& p : pts)
      if (!point(p)) return false;
    return true;
  }
  void add(Feature& f, int entity, const std::vector<Point>& pts) {
    if (entity == 3) ++lines;
    if (entity == 5) ++rings;
    // The first part decides the kind; later parts of another kind still add their points.
    if (f.entity == 0) f.entity = static_cast<std::int16_t>(entity);
    f.points.insert(f.points.end(), pts.begin(), pts.end());
  }

  const unsigned char* d_;
  std::size_t n_, at_ = 0;
  double f_;
  bool little_ = true;
  int dims_ = 2;
};

}  // namespace

// No points give a default Box.
Box envelope_of(const std::vector<Point>& points) {
  Box b;
  if (points.empty()) return b;
  b.lo = b.hi = points[0];
  for (const Point& p : points) {
    b.lo.x = std::min(b.lo.x, p.x), b.lo.y = std::min(b.lo.y, p.y);
    b.hi.x = std::max(b.hi.x, p.x), b.hi.y = std::max(b.hi.y, p.y);
  }
  return b;
}

// A ring ends where its first point comes back: A B C A D E F D gives two rings, with start at 0
// and then 4. A ring that never closes, or A B A with end - start = 2, fails, and rings may then
// hold the earlier ones.
bool split_rings(const std::vector<Point>& points, std::vector<std::vector<Point>>& rings) {
  rings.clear();
  std::size_t start = 0;
  while (start < points.size()) {
    std::size_t end = start + 1;
    while (end < points.size() && (points[end].x != points[start].x || points[end].y != points[start].y)) ++end;
    if (end >= points.size() || end - start < 3) return false;
    rings.emplace_back(points.begin() + static_cast<long>(start), points.begin() + static_cast<long>(end) + 1);
    start = end + 1;
  }
  return !rings.empty();
}

std::vector<unsigned char> encode(const Feature& f, double factor) {
  Writer w(factor);
  // count may be negative or larger than the list; it is held between 0 and the points present.
  const auto n = std::min<std::size_t>(f.points.size(), static_cast<std::size_t>(std::max(f.count, 0)));
  const std::vector<Point> pts(f.points.begin(), f.points.begin() + static_cast<long>(n));
  switch (f.entity) {
    case 1:
    case 7:
      // An empty result means that the feature cannot be written.
      if (pts.empty()) return {};
      if (pts.size() == 1) {
        w.head(kPoint);
        w.xy(pts[0]);
      } else {
        w.head(kMultiPoint);
        w.u32(static_cast<std::uint32_t>(pts.size()));
        for (const Point& p : pts) {
          w.head(kPoint);
          w.xy(p);
        }
      }
      return w.out;
    case 2:
    case 3:
    case 4:
      if (pts.size() < 2) return {};
      w.head(kLine);
      w.ring(pts);
      return w.out;
    case 5:
    case 6: {
      std::vector<std::vector<Point>> rings;
      if (!split_rings(pts, rings)) return {};
      // Each later ring is the hole of the first outer ring holding it.
      std::vector<std::vector<std::size_t>> polygons;
      // Each entry of polygons lists ring numbers, the outer ring first, so an outer ring has to
      // come before its holes. With ring 1 inside ring 0 and ring 2 apart, the lists are {0, 1}
      // and {2}, written as a multipolygon.
      for (std::size_t i = 0; i < rings.size(); ++i) {
        bool hole = false;
        for (auto& poly : polygons)
          if (mostly_inside(rings[i], rings[poly[0]])) {
            poly.push_back(i);
            hole = true;
            break;
          }
        if (!hole) polygons.push_back({i});
      }
      const auto polygon = [&](const std::vector<std::size_t>& poly) {
        w.head(kPolygon);
        w.u32(static_cast<std::uint32_t>(poly.size()));
        for (std::size_t r : poly) w.ring(rings[r]);
      };
      if (polygons.size() == 1) {
        polygon(polygons[0]);
      } else {
        w.head(kMultiPolygon);
        w.u32(static_cast<std::uint32_t>(polygons.size()));
        for (const auto& poly : polygons) polygon(poly);
      }
      return w.out;
    }
    default: return {};
  }
}

bool decode(const unsigned char* data, std::size_t size, double factor, Feature& f) {
  // The reader only appends points, and sets the kind only while it is 0, so both are reset first.
  // After a failure f may hold part of the points.
  f.points.clear();
  f.entity = 0;
  Reader r(data, size, factor);
  if (!data || !r.geometry(f, 0) || f.points.empty()) return false;
  if (f.entity == 3 && r.lines > 1) f.entity = 4;
  // More than one ring gives 6, whether the others are holes or polygons of their own; encode()
  // tells them apart again by position.
  if (f.entity == 5 && r.rings > 1) f.entity = 6;
  f.count = static_cast<std::int32_t>(f.points.size());
  f.envelope = envelope_of(f.points);
  // The label is the point itself, the middle entry of a line's list, or the centre of the
  // envelope for areas. The centre is summed in 64 bits, as two large 32-bit coordinates would
  // overflow.
  if (f.entity == 1) f.label = f.points[0];
  else if (f.entity <= 4) f.label = f.points[f.points.size() / 2];
  else
    f.label = Point{static_cast<std::int32_t>((static_cast<std::int64_t>(f.envelope.lo.x) + f.envelope.hi.x) / 2),
                    static_cast<std::int32_t>((static_cast<std::int64_t>(f.envelope.lo.y) + f.envelope.hi.y) / 2)};
  return true;
}

}  // namespace kivra::wkb
