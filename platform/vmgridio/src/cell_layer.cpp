#include "vmgridio/cell_layer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store.hpp"
#include "vmbase/path.hpp"
#include "vmbase/unset_allocator.hpp"
#include "vmgridio/io_modes.hpp"
#include "vmgridio/nodata.hpp"

namespace vm {

namespace {

struct Strip {
  std::int64_t key = -1;
  std::int64_t row = 0;    // the layer row
  std::int64_t first = 0;  // the layer column of its first cell
  std::vector<std::uint32_t> cells;
  bool modified = false;
};

// A layer row's span across the window (the part inside the layer), read in
// one piece for the rectangle reads that take it a part at a time.
struct RowSpan {
  std::int64_t row = 0;
  std::int64_t first = 0;  // the layer column of its first cell
  // Made without setting them: the read that follows fills every one (a
  // span whose read fails is dropped).
  std::vector<std::uint32_t, base::UnsetAllocator<std::uint32_t>> cells;
};

struct Layer {
  std::string dir;
  grid::Header h;
  int fd = -1;
  bool update = false;
  std::uint32_t missing = 0;
  // The window: its offset in layer cells (may be negative) and its size.
  std::int64_t wc0 = 0, wr0 = 0, wcols = 0, wrows = 0;
  std::list<Strip> strips;  // most recently used first
  std::unordered_map<std::int64_t, std::list<Strip>::iterator> index;
  Strip* last = nullptr;     // the strip read last
  std::list<RowSpan> spans;  // most recently used first
  std::unordered_map<std::int64_t, std::list<RowSpan>::iterator> span_index;
  std::int64_t span_bytes = 0;
  std::int64_t span_bound = kRowSpanCacheBytes;
  long reads = 0, writes = 0;
  bool failed = false;
  int io_mode = kIoCells;  // the input mode (io_modes.hpp)

  ~Layer() {
    if (fd >= 0) ::close(fd);
  }
  std::int64_t tiles_across() const { return (h.ncols + kTileSide - 1) / kTileSide; }
  // Forgets the cached span of a layer row (its cells are changing).
  void drop_span(std::int64_t r) {
    const auto it = span_index.find(r);
    if (it == span_index.end()) return;
    span_bytes -= static_cast<std::int64_t>(it->second->cells.capacity()) * 4;
    spans.erase(it->second);
    span_index.erase(it);
  }
  void trim_spans(std::int64_t room) {
    while (!spans.empty() && span_bytes + room > span_bound) {
      span_bytes -= static_cast<std::int64_t>(spans.back().cells.capacity()) * 4;
      span_index.erase(spans.back().row);
      spans.pop_back();
    }
  }
  // Whether a cached strip of cells [c, c + n) of row r holds cells not yet
  // written back.
  bool holds_changes(std::int64_t c, std::int64_t r, std::int64_t n) const {
    if (!update) return false;
    for (std::int64_t tc = c / kTileSide; tc <= (c + n - 1) / kTileSide; ++tc) {
      const auto it = index.find(r * tiles_across() + tc);
      if (it != index.end() && it->second->modified) return true;
    }
    return false;
  }
  // Cells [c, c + n) of row r, all inside the layer and the window, from the
  // row's cached span across the window, read (one read) when not cached;
  // false, with nothing given, when the span cannot be kept (cells not yet
  // written back, beyond the bound, or a failed read).
  bool read_from_span(std::int64_t c, std::int64_t r, std::int64_t n, std::uint32_t* out) {
    auto it = span_index.find(r);
    if (it == span_index.end() || c < it->second->first ||
        c + n > it->second->first + static_cast<std::int64_t>(it->second->cells.size())) {
      const std::int64_t a = std::max<std::int64_t>(wc0, 0);
      const std::int64_t width = std::min<std::int64_t>(wc0 + wcols, h.ncols) - a;
      if (width * 4 > span_bound || holds_changes(a, r, width)) return false;
      drop_span(r);
      RowSpan fresh;
      // The least recently used rows make room; one of the window's width
      // lends its buffer.
      while (!spans.empty() && span_bytes + width * 4 > span_bound) {
        RowSpan& out_span = spans.back();
        span_bytes -= static_cast<std::int64_t>(out_span.cells.capacity()) * 4;
        if (out_span.cells.capacity() == static_cast<std::size_t>(width)) fresh.cells = std::move(out_span.cells);
        span_index.erase(out_span.row);
        spans.pop_back();
      }
      fresh.row = r;
      fresh.first = a;
      fresh.cells.resize(static_cast<std::size_t>(width));
      ++reads;
      if (!grid::read_words(fd, r * h.ncols + a, fresh.cells.data(), width)) return false;
      span_bytes += static_cast<std::int64_t>(fresh.cells.capacity()) * 4;
      spans.push_front(std::move(fresh));
      it = span_index.emplace(r, spans.begin()).first;
    } else if (it->second != spans.begin()) {
      spans.splice(spans.begin(), spans, it->second);  // to the front
    }
    const RowSpan& s = *it->second;
    std::memcpy(out, s.cells.data() + (c - s.first), static_cast<std::size_t>(n) * 4);
    return true;
  }
  bool write_back(Strip& s) {
    if (!s.modified) return true;
    s.modified = false;
    drop_span(s.row);
    ++writes;
    if (!grid::write_words(fd, s.row * h.ncols + s.first, s.cells.data(), static_cast<std::int64_t>(s.cells.size()))) {
      failed = true;
      return false;
    }
    return true;
  }
  // The strip holding layer cell (c, r), inside the layer.
  Strip& strip_of(std::int64_t c, std::int64_t r) {
    const std::int64_t tc = c / kTileSide;
    const std::int64_t key = r * tiles_across() + tc;
    if (last != nullptr && last->key == key) return *last;
    auto it = index.find(key);
    if (it != index.end()) {
      strips.splice(strips.begin(), strips, it->second);  // to the front
    } else {
      if (static_cast<int>(strips.size()) < kStripCache) {
        strips.emplace_front();
      } else {
        strips.splice(strips.begin(), strips, std::prev(strips.end()));  // the least recently used
        Strip& old = strips.front();
        write_back(old);
        index.erase(old.key);
      }
      Strip& s = strips.front();
      s.key = key;
      s.row = r;
      s.first = tc * kTileSide;
      // A strip pushed out keeps its buffer for the next one.
      s.cells.resize(static_cast<std::size_t>(std::min<std::int64_t>(kTileSide, h.ncols - s.first)));
      s.modified = false;
      ++reads;
      if (!grid::read_words(fd, r * h.ncols + s.first, s.cells.data(), static_cast<std::int64_t>(s.cells.size()))) {
        std::fill(s.cells.begin(), s.cells.end(), missing);
      }
      index[key] = strips.begin();
    }
    last = &strips.front();
    return *last;
  }
  // `n` cells of layer row r from column c, all inside the layer, read from
  // the file in one piece past the strip cache (counted as one read); false,
  // with nothing read, when a cached strip of the span holds cells not yet
  // written back or the file does not give them.
  bool read_span(std::int64_t c, std::int64_t r, std::int64_t n, std::uint32_t* out) {
    if (holds_changes(c, r, n)) return false;
    ++reads;
    return grid::read_words(fd, r * h.ncols + c, out, n);
  }
};

std::vector<std::unique_ptr<Layer>> layers;

Layer* layer_of(int handle) { return grid::place_of(layers, handle); }
int take(std::unique_ptr<Layer> l) { return grid::take_place(layers, std::move(l)); }

void set_missing(Layer& l) {
  l.missing = l.h.type == "int" ? static_cast<std::uint32_t>(kMissingInt) : std::bit_cast<std::uint32_t>(kMissingFloat);
  l.wc0 = l.wr0 = 0;
  l.wcols = l.h.ncols;
  l.wrows = l.h.nrows;
}

}  // namespace

int CellLayerOpen(std::string_view name, bool update) {
  auto l = std::make_unique<Layer>();
  l->dir = std::string(name);
  std::string reason;
  if (!l->dir.empty()) l->dir = base::resolve(l->dir);
  if (l->dir.empty() || !grid::read_header(l->dir, l->h, reason) || l->h.kind != "grid") return -1;
  l->fd = ::open((l->dir + "/" + grid::kCellsFile).c_str(), (update ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (l->fd < 0) return -1;
  l->update = update;
  set_missing(*l);
  return take(std::move(l));
}

int CellLayerCreate(std::string_view name, int type, int ncols, int nrows, double xmin, double ymin, double cx,
                    double cy) {
  if (type != kCellInt && type != kCellFloat) return -1;
  auto l = std::make_unique<Layer>();
  l->dir = std::string(name);
  grid::Header& h = l->h;
  h.kind = "grid";
  h.type = type == kCellInt ? "int" : "float";
  h.ncols = ncols;
  h.nrows = nrows;
  h.x0 = xmin;
  h.y0 = ymin;
  h.cx = cx;
  h.cy = cy;
  set_missing(*l);
  std::string reason;
  if (l->dir.empty() || !grid::create_store(l->dir, h, l->missing, reason)) return -1;
  l->fd = ::open((l->dir + "/" + grid::kCellsFile).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (l->fd < 0) return -1;
  l->update = true;
  return take(std::move(l));
}

bool CellLayerClose(int handle) {
  Layer* l = layer_of(handle);
  if (l == nullptr) return false;
  bool ok = true;
  for (Strip& s : l->strips) ok = l->write_back(s) && ok;
  if (l->update && ::fsync(l->fd) != 0) ok = false;
  ok = ok && !l->failed;
  layers[static_cast<std::size_t>(handle - 1)].reset();
  return ok;
}

bool CellLayerIsOpen(int handle) { return layer_of(handle) != nullptr; }

int CellLyrGetIO(int handle) {
  const Layer* l = layer_of(handle);
  return l != nullptr ? l->io_mode : -1;
}

int CellLyrSetIO(int handle, int mode) {
  Layer* l = layer_of(handle);
  if (l == nullptr || (mode != kIoCells && mode != kIoRuns)) return -1;
  if (mode == kIoRuns && l->h.type != "int") return -1;
  l->io_mode = mode;
  return 1;
}

int CellLyrEvalType(int handle) {
  const Layer* l = layer_of(handle);
  return l != nullptr && l->h.type == "int" ? kCellInt : kCellFloat;
}

void CellLyrCellSize(int handle, double& cx, double& cy) {
  const Layer* l = layer_of(handle);
  cx = l != nullptr ? l->h.cx : 0;
  cy = l != nullptr ? l->h.cy : 0;
}

void CellLyrBox(int handle, double (&box)[4]) {
  const Layer* l = layer_of(handle);
  if (l == nullptr) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return;
  }
  box[0] = l->h.x0;
  box[1] = l->h.y0;
  box[2] = l->h.x0 + static_cast<double>(l->h.ncols) * l->h.cx;
  box[3] = l->h.y0 + static_cast<double>(l->h.nrows) * l->h.cy;
}

bool SetPrivateWindow(int handle, const double (&box)[4]) {
  Layer* l = layer_of(handle);
  if (l == nullptr) return false;
  for (double v : box)
    if (!std::isfinite(v)) return false;
  const grid::Header& h = l->h;
  const double top = h.y0 + static_cast<double>(h.nrows) * h.cy;
  const double c0 = std::floor((box[0] - h.x0) / h.cx + 1e-9);
  const double c1 = std::ceil((box[2] - h.x0) / h.cx - 1e-9);
  const double r0 = std::floor((top - box[3]) / h.cy + 1e-9);
  const double r1 = std::ceil((top - box[1]) / h.cy - 1e-9);
  const double limit = static_cast<double>(grid::kMaxSide);
  if (!(c1 > c0) || !(r1 > r0) || std::fabs(c0) > limit || std::fabs(c1) > limit || std::fabs(r0) > limit ||
      std::fabs(r1) > limit)
    return false;
  l->wc0 = static_cast<std::int64_t>(c0);
  l->wr0 = static_cast<std::int64_t>(r0);
  l->wcols = static_cast<std::int64_t>(c1 - c0);
  l->wrows = static_cast<std::int64_t>(r1 - r0);
  return true;
}

void PrivateWindowBox(int handle, double (&box)[4]) {
  const Layer* l = layer_of(handle);
  if (l == nullptr) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return;
  }
  const grid::Header& h = l->h;
  const double top = h.y0 + static_cast<double>(h.nrows) * h.cy;
  box[0] = h.x0 + static_cast<double>(l->wc0) * h.cx;
  box[2] = box[0] + static_cast<double>(l->wcols) * h.cx;
  box[3] = top - static_cast<double>(l->wr0) * h.cy;
  box[1] = box[3] - static_cast<double>(l->wrows) * h.cy;
}

int PrivateWindowCols(int handle) {
  const Layer* l = layer_of(handle);
  return l != nullptr ? static_cast<int>(l->wcols) : 0;
}
int PrivateWindowRows(int handle) {
  const Layer* l = layer_of(handle);
  return l != nullptr ? static_cast<int>(l->wrows) : 0;
}

void GetWindowCell(int handle, int column, int row, void* value) {
  Layer* l = layer_of(handle);
  std::uint32_t w = l != nullptr ? l->missing : std::bit_cast<std::uint32_t>(kMissingFloat);
  if (l != nullptr) {
    const std::int64_t c = l->wc0 + column, r = l->wr0 + row;
    if (c >= 0 && r >= 0 && c < l->h.ncols && r < l->h.nrows) {
      Strip& s = l->strip_of(c, r);
      w = s.cells[static_cast<std::size_t>(c - s.first)];
    }
  }
  std::memcpy(value, &w, 4);
}

bool GetWindowCells(int handle, int column, int row, int count, std::uint32_t* out) {
  Layer* l = layer_of(handle);
  if (l == nullptr || out == nullptr || count < 0) return false;
  const std::int64_t r = l->wr0 + row;
  std::int64_t c = l->wc0 + column;
  int done = 0;
  while (done < count) {
    if (r < 0 || r >= l->h.nrows || c < 0 || c >= l->h.ncols) {
      out[done++] = l->missing;
      ++c;
      continue;
    }
    const std::int64_t wanted = std::min<std::int64_t>(l->h.ncols - c, count - done);
    // A part of the window's row (as a rectangle read takes it, a tile at a
    // time) comes from the row's span across the window, read once.
    const std::int64_t a = std::max<std::int64_t>(l->wc0, 0);
    const std::int64_t b = std::min<std::int64_t>(l->wc0 + l->wcols, l->h.ncols);
    if (r >= l->wr0 && r < l->wr0 + l->wrows && c >= a && c + wanted <= b && wanted < b - a &&
        l->read_from_span(c, r, wanted, out + done)) {
      done += static_cast<int>(wanted);
      c += wanted;
      continue;
    }
    // A strip's worth or more at once goes to the file in one piece.
    if (wanted >= kTileSide && l->read_span(c, r, wanted, out + done)) {
      done += static_cast<int>(wanted);
      c += wanted;
      continue;
    }
    Strip& s = l->strip_of(c, r);
    const std::int64_t at = c - s.first;
    const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(s.cells.size()) - at, count - done);
    std::memcpy(out + done, s.cells.data() + at, static_cast<std::size_t>(n) * 4);
    done += static_cast<int>(n);
    c += n;
  }
  return true;
}

void PutWindowCell(int handle, int column, int row, const void* value) {
  Layer* l = layer_of(handle);
  if (l == nullptr || !l->update) return;
  const std::int64_t c = l->wc0 + column, r = l->wr0 + row;
  if (c < 0 || r < 0 || c >= l->h.ncols || r >= l->h.nrows) return;
  Strip& s = l->strip_of(c, r);
  std::memcpy(&s.cells[static_cast<std::size_t>(c - s.first)], value, 4);
  if (!s.modified) l->drop_span(r);
  s.modified = true;
}

std::int64_t CellLayerRowSpanBytes(int handle) {
  const Layer* l = layer_of(handle);
  return l != nullptr ? l->span_bytes : 0;
}

void CellLayerSetRowSpanBound(int handle, std::int64_t bytes) {
  Layer* l = layer_of(handle);
  if (l == nullptr) return;
  l->span_bound = std::max<std::int64_t>(bytes, 0);
  l->trim_spans(0);
}

void CellLayerStripCounts(int handle, long& reads, long& writes) {
  const Layer* l = layer_of(handle);
  reads = l != nullptr ? l->reads : 0;
  writes = l != nullptr ? l->writes : 0;
}

}  // namespace vm
