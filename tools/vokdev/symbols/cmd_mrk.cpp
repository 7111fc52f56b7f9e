// Marker primitives clipped to a shaded polygon:
//   vokdev mrk clip POLYGON PRIMITIVES
// POLYGON holds one ring a line as "x y x y ...": the first the outer ring,
// the others its holes (each closed when its last point does not repeat
// the first); coordinates are page units of the identity world. PRIMITIVES holds one marker primitive a line: "line x y ..."
// (a polyline) or "ring x y ..." (a filled ring). Each primitive is recorded
// alone in the marker buffer and replayed at the origin on the recording
// test device; the output gives for each "primitive K line|ring status S"
// (S -1 when the ring could not be clipped), the messages given as
// "message TEXT", then each piece drawn as "piece line|ring x y x y ...". Blank lines and lines starting with '#'
// are passed over. Exit 0, or 1 when a file cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vokdev.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/marker_buffer.hpp"

namespace {

struct Piece {
  bool ring = false;
  std::vector<double> xy;
};

// The device's requests turned into pieces: moves and draws (codes 1 and 2)
// make polylines, fill primitive 10 (0 starts, 2 adds a vertex) rings.
void collect(const std::string& line, void* data) {
  auto& pieces = *static_cast<std::vector<Piece>*>(data);
  std::istringstream in(line);
  std::string dev, g;
  int code = 0, sub = 0;
  double x = 0, y = 0;
  if (!(in >> dev >> g >> code) || g != "G") return;
  if (code == 1 || code == 2) {
    int n = 0;
    if (!(in >> n >> x >> y)) return;
    if (code == 1 || pieces.empty() || pieces.back().ring) pieces.push_back({false, {}});
    auto& p = pieces.back().xy;
    if (p.size() < 2 || p[p.size() - 2] != x || p.back() != y) {
      p.push_back(x);
      p.push_back(y);
    }
  } else if (code == 10) {
    if (!(in >> sub >> x >> y)) return;
    if (sub == 0) pieces.push_back({true, {x, y}});
    if (sub == 2 && !pieces.empty() && pieces.back().ring) {
      pieces.back().xy.push_back(x);
      pieces.back().xy.push_back(y);
    }
  }
}

bool numbers(std::istringstream& in, std::vector<float>& v) {
  float a = 0;
  while (in >> a) v.push_back(a);
  return in.eof() && v.size() % 2 == 0;
}

bool skip(const std::string& line) {
  const std::size_t at = line.find_first_not_of(" \t\r");
  return at == std::string::npos || line[at] == '#';
}

int clip(const std::string& polygon_file, const std::string& primitives_file) {
  std::ifstream pf(polygon_file), mf(primitives_file);
  if (!pf || !mf) {
    std::fprintf(stderr, "vokdev mrk clip: cannot open %s\n", (!pf ? polygon_file : primitives_file).c_str());
    return 1;
  }
  std::vector<float> xs, ys;
  std::vector<vp::RingRange> rings;
  std::string line;
  while (std::getline(pf, line)) {
    if (skip(line)) continue;
    std::istringstream in(line);
    std::vector<float> v;
    if (!numbers(in, v) || v.size() < 6) {
      std::fprintf(stderr, "vokdev mrk clip: a ring needs three points or more: %s\n", line.c_str());
      return 1;
    }
    if (v[0] != v[v.size() - 2] || v[1] != v.back()) {
      v.push_back(v[0]);
      v.push_back(v[1]);
    }
    const int first = static_cast<int>(xs.size());
    for (std::size_t k = 0; k < v.size(); k += 2) {
      xs.push_back(v[k]);
      ys.push_back(v[k + 1]);
    }
    rings.push_back({first, static_cast<int>(xs.size()) - 1});
    // Each hole returns to the outer ring's first point, so that the joins
    // cancel in the inside test.
    if (rings.size() > 1) {
      xs.push_back(xs[0]);
      ys.push_back(ys[0]);
    }
  }
  if (rings.empty()) {
    std::fprintf(stderr, "vokdev mrk clip: %s holds no ring\n", polygon_file.c_str());
    return 1;
  }

  std::vector<Piece> pieces;
  vp::iglsta = vp::IglSta{};
  vp::UIOINI();
  vp::test_device_sink(collect, &pieces);
  if (const std::string e = vp::test_device_configure("fills=1"); !e.empty()) {
    std::fprintf(stderr, "vokdev mrk clip: %s\n", e.c_str());
    return 1;
  }
  vp::test_device_open();
  vp::iglsta.page_units = 1.0f;
  vp::TRIDNT(1);
  vp::NOCLIP();
  std::vector<std::string> messages;
  vm::base::set_stdout_enabled(false);
  const int sink = vm::base::add_sink([&](const vm::base::Message& m) { messages.push_back(m.text); });

  int number = 0;
  while (std::getline(mf, line)) {
    if (skip(line)) continue;
    std::istringstream in(line);
    std::string kind;
    std::vector<float> v;
    in >> kind;
    if ((kind != "line" && kind != "ring") || !numbers(in, v) || v.size() < 4) {
      std::fprintf(stderr, "vokdev mrk clip: a primitive is not understood: %s\n", line.c_str());
      return 1;
    }
    vp::mrkbuf_free();
    vp::mrkbuf_set_origin(0, 0);
    const int n = static_cast<int>(v.size() / 2);
    if (kind == "line") vp::mrkbuf_add_polyline(n, v);
    else vp::mrkbuf_add_polygon(n, v);
    pieces.clear();
    messages.clear();
    int status = 0;
    vp::mrkbuf_draw(static_cast<int>(xs.size()), xs, ys, 0, 0, rings, static_cast<int>(rings.size()), status);
    std::printf("primitive %d %s status %d\n", ++number, kind.c_str(), status);
    for (const std::string& m : messages) std::printf("message %s\n", m.c_str());
    for (const Piece& p : pieces) {
      if (p.xy.size() < 4) continue;
      std::printf("piece %s", p.ring ? "ring" : "line");
      for (double a : p.xy) std::printf(" %.9g", a);
      std::printf("\n");
    }
  }
  vm::base::remove_sink(sink);
  vm::base::set_stdout_enabled(true);
  vp::test_device_sink(nullptr, nullptr);
  vp::mrkbuf_free();
  return 0;
}

int mrk(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[0] != "clip") {
    std::fprintf(stderr, "usage: vokdev mrk clip POLYGON PRIMITIVES\n");
    return 1;
  }
  return clip(args[1], args[2]);
}

}  // namespace

VOKDEV_COMMAND("mrk", mrk, "clip POLYGON PRIMITIVES (marker primitives clipped to a shaded polygon)");
