#include "vmgridio/lattice.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "store.hpp"
#include "vmbase/path.hpp"
#include "vmbase/sfile.hpp"
#include "vmgridio/nodata.hpp"

namespace vm {

namespace {

struct CachedRow {
  std::int64_t row = -1;
  std::uint64_t used = 0;
  std::vector<float> values;
};

struct Lattice {
  std::string dir;
  grid::Header h;
  int fd = -1;
  bool writable = false;
  bool headerDirty = false;
  // The window: node columns c0..c1 and file rows t0..t1 (0 = top).
  std::int64_t c0 = 0, c1 = 0, t0 = 0, t1 = 0;
  std::int64_t nextRow = 0;  // window row LATWT writes next
  bool anyValue = false;
  static constexpr int kRows = 8;
  CachedRow cache[kRows];
  std::uint64_t clock = 0;

  ~Lattice() {
    if (fd >= 0) ::close(fd);
  }
  void whole_window() {
    c0 = 0;
    c1 = h.ncols - 1;
    t0 = 0;
    t1 = h.nrows - 1;
    nextRow = 0;
  }
  const float* row(std::int64_t r) {
    CachedRow* victim = &cache[0];
    for (CachedRow& c : cache) {
      if (c.row == r) {
        c.used = ++clock;
        return c.values.data();
      }
      if (c.used < victim->used) victim = &c;
    }
    victim->values.resize(static_cast<std::size_t>(h.ncols));
    std::vector<std::uint32_t> words(static_cast<std::size_t>(h.ncols));
    if (!grid::read_words(fd, r * h.ncols, words.data(), h.ncols)) {
      std::fill(victim->values.begin(), victim->values.end(), kMissingFloat);
    } else {
      for (std::size_t i = 0; i < words.size(); ++i) victim->values[i] = std::bit_cast<float>(words[i]);
    }
    victim->row = r;
    victim->used = ++clock;
    return victim->values.data();
  }
  void forget(std::int64_t r) {
    for (CachedRow& c : cache)
      if (c.row == r) c.row = -1;
  }
};

std::vector<std::unique_ptr<Lattice>> channels;
// Scratch directories made by LATSCR and not yet removed.
struct Scratch {
  std::set<std::string> dirs;
  ~Scratch() {
    for (const std::string& d : dirs) {
      grid::remove_store(d + "/lattice");
      ::rmdir(d.c_str());
    }
  }
};
Scratch scratch;

Lattice* lattice_of(int channel) { return grid::place_of(channels, channel); }
int take_channel(std::unique_ptr<Lattice> lat) { return grid::take_place(channels, std::move(lat)); }

}  // namespace

int clamped_int(double v);

void LATOPR(CFStr name, const int& /*length*/, int& channel, int& /*ncols*/, int& status) {
  status = -1;
  auto lat = std::make_unique<Lattice>();
  lat->dir = name.str();
  std::string reason;
  if (!lat->dir.empty()) lat->dir = base::resolve(lat->dir);
  if (lat->dir.empty() || !grid::read_header(lat->dir, lat->h, reason) || lat->h.kind != "lattice") return;
  lat->fd = ::open((lat->dir + "/" + grid::kCellsFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (lat->fd < 0) return;
  lat->whole_window();
  channel = take_channel(std::move(lat));
  status = 0;
}

void LATHDR(const int& channel, int& ncols, int& nrows, double& x0, double& y0, double& cx, double& cy, float& zmin,
            float& zmax) {
  const Lattice* lat = lattice_of(channel);
  if (lat == nullptr) return;
  ncols = static_cast<int>(lat->h.ncols);
  nrows = static_cast<int>(lat->h.nrows);
  x0 = lat->h.x0;
  y0 = lat->h.y0;
  cx = lat->h.cx;
  cy = lat->h.cy;
  zmin = lat->h.zmin;
  zmax = lat->h.zmax;
}

void LATWIN(const int& channel, const double (&box)[4], int& rows, int& cols, double (&set)[4], int& status) {
  status = -1;
  Lattice* lat = lattice_of(channel);
  if (lat == nullptr) return;
  const grid::Header& h = lat->h;
  for (double v : box)
    if (!std::isfinite(v)) return;
  // A header whose origin and cell size are far apart in magnitude can make
  // the quotient no number; such a window is refused.
  bool bad = false;
  auto cell_of = [&](double q, std::int64_t n) {
    if (std::isnan(q)) {
      bad = true;
      return 0.0;
    }
    return std::clamp<double>(std::round(q), 0.0, static_cast<double>(n - 1));
  };
  auto col_of = [&](double x) { return cell_of((x - h.x0) / h.cx, h.ncols); };
  auto k_of = [&](double y) { return cell_of((y - h.y0) / h.cy, h.nrows); };
  const auto c0 = static_cast<std::int64_t>(col_of(box[0]));
  const auto c1 = static_cast<std::int64_t>(col_of(box[2]));
  const auto k0 = static_cast<std::int64_t>(k_of(box[1]));
  const auto k1 = static_cast<std::int64_t>(k_of(box[3]));
  if (bad || c1 < c0 || k1 < k0) return;
  lat->c0 = c0;
  lat->c1 = c1;
  lat->t0 = h.nrows - 1 - k1;
  lat->t1 = h.nrows - 1 - k0;
  lat->nextRow = 0;
  rows = static_cast<int>(k1 - k0 + 1);
  cols = static_cast<int>(c1 - c0 + 1);
  set[0] = h.x0 + static_cast<double>(c0) * h.cx;
  set[1] = h.y0 + static_cast<double>(k0) * h.cy;
  set[2] = h.x0 + static_cast<double>(c1) * h.cx;
  set[3] = h.y0 + static_cast<double>(k1) * h.cy;
  status = 0;
}

void LATGET(const int& channel, const int& column, const int& row, float& value) {
  value = kMissingFloat;
  Lattice* lat = lattice_of(channel);
  if (lat == nullptr) return;
  const std::int64_t c = lat->c0 + column - 1;
  const std::int64_t r = lat->t0 + row - 1;
  // Cells outside the window or the lattice (a damaged window included) are missing.
  if (column < 1 || row < 1 || c < 0 || r < 0 || c > lat->c1 || r > lat->t1 || c >= lat->h.ncols || r >= lat->h.nrows)
    return;
  value = lat->row(r)[c];
}

void LATCLS(const int& channel, int& status) {
  status = -1;
  Lattice* lat = lattice_of(channel);
  if (lat == nullptr) return;
  status = 0;
  if (lat->headerDirty) {
    if (!lat->anyValue) lat->h.zmin = lat->h.zmax = 0;
    if (!grid::write_header(lat->dir, lat->h)) status = -1;
  }
  if (lat->fd >= 0 && lat->writable && ::fsync(lat->fd) != 0) status = -1;
  channels[static_cast<std::size_t>(channel - 1)].reset();
}

void LATSCR(FStr name) {
  name.blank();
  std::string reason;
  const std::string run = base::run_dir(reason);
  if (run.empty()) return;
  std::string tmpl = run + "/latXXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) return;
  const std::string full = tmpl + "/lattice";
  if (!name.assign(full)) {
    ::rmdir(tmpl.c_str());
    name.blank();
    return;
  }
  scratch.dirs.insert(tmpl);
}

void LATCRE(CFStr name, const int& ncols, const int& nrows, const double& x0, const double& y0, const double& cx,
            const double& cy, int& channel, int& status) {
  status = -1;
  auto lat = std::make_unique<Lattice>();
  lat->dir = name.str();
  if (lat->dir.empty()) return;
  grid::Header& h = lat->h;
  h.kind = "lattice";
  h.type = "float";
  h.ncols = ncols;
  h.nrows = nrows;
  h.x0 = x0;
  h.y0 = y0;
  h.cx = cx;
  h.cy = cy;
  std::string reason;
  if (!grid::create_store(lat->dir, h, std::bit_cast<std::uint32_t>(kMissingFloat), reason)) return;
  lat->fd = ::open((lat->dir + "/" + grid::kCellsFile).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (lat->fd < 0) {
    grid::remove_store(lat->dir);
    return;
  }
  lat->writable = true;
  lat->headerDirty = true;
  lat->whole_window();
  channel = take_channel(std::move(lat));
  status = 0;
}

void LATWT(const int& channel, const int& /*unused*/, const float* values, const int& count) {
  Lattice* lat = lattice_of(channel);
  if (lat == nullptr || !lat->writable || values == nullptr || count < 1) return;
  const std::int64_t r = lat->t0 + lat->nextRow;
  if (r > lat->t1) return;
  ++lat->nextRow;
  const std::int64_t n = std::min<std::int64_t>(count, lat->c1 - lat->c0 + 1);
  std::vector<std::uint32_t> words(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const float v = values[i];
    words[static_cast<std::size_t>(i)] = std::bit_cast<std::uint32_t>(v);
    if (v == kMissingFloat || std::isnan(v)) continue;
    if (!lat->anyValue) {
      lat->h.zmin = lat->h.zmax = v;
      lat->anyValue = true;
    } else {
      lat->h.zmin = std::min(lat->h.zmin, v);
      lat->h.zmax = std::max(lat->h.zmax, v);
    }
  }
  lat->forget(r);
  grid::write_words(lat->fd, r * lat->h.ncols + lat->c0, words.data(), n);
}

void LATBNW(const int& channel, const double& xmin, const double& xmax, const double& cx, const double& ymin,
            const double& ymax, const double& cy, int& status) {
  status = -1;
  Lattice* lat = lattice_of(channel);
  if (lat == nullptr || !lat->writable || !(cx > 0) || !(cy > 0)) return;
  const double nc = std::round((xmax - xmin) / cx) + 1, nr = std::round((ymax - ymin) / cy) + 1;
  if (nc != static_cast<double>(lat->h.ncols) || nr != static_cast<double>(lat->h.nrows)) return;
  lat->h.x0 = xmin;
  lat->h.y0 = ymin;
  lat->h.cx = cx;
  lat->h.cy = cy;
  lat->headerDirty = true;
  status = 0;
}

void LATDEL(CFStr name, int& status) {
  status = -1;
  const std::string dir = name.str();
  if (dir.empty() || !grid::is_store(dir)) return;
  if (!grid::remove_store(dir)) return;
  status = 0;
  const auto slash = dir.rfind('/');
  if (slash != std::string::npos) {
    const std::string parent = dir.substr(0, slash);
    if (scratch.dirs.erase(parent) != 0) ::rmdir(parent.c_str());
  }
}

void LATEXI(CFStr name, bool& exists) {
  grid::Header h;
  std::string reason;
  std::string dir = name.str();
  if (!dir.empty()) dir = base::resolve(dir);
  exists = !dir.empty() && grid::read_header(dir, h, reason) && h.kind == "lattice";
}

int clamped_int(double v) {
  if (!(v > -2e9)) return -2000000000;
  if (v > 2e9) return 2000000000;
  return static_cast<int>(v);
}

void XYCR(const double& x, const double& y, const double& xmin, const double& ymin, const double& cx, const double& cy,
          const int& nrows, int& column, int& row) {
  column = clamped_int(std::floor((x - xmin) / cx + 0.5)) + 1;
  row = nrows - clamped_int(std::floor((y - ymin) / cy + 0.5));
}

void CRXY(const int& column, const int& row, const double& xmin, const double& ymin, const double& cx, const double& cy,
          const int& nrows, double& x, double& y) {
  x = xmin + (column - 1) * cx;
  y = ymin + (nrows - row) * cy;
}

}  // namespace vm
