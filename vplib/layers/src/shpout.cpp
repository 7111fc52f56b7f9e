// The shape-file source's output side: coverage features written as
// shapes, with their attribute values from a table record.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "shpsrc.hpp"
#include "node_point.hpp"

namespace vp {

namespace sh = vm::shape;

namespace {

struct Output {
  sh::ShapeFilePtr file;
  sh::Header header;
  sh::ShapePtr shape;
  std::vector<std::unique_ptr<vm::feat::ItemDef>> map;  // one per column
} out;

int check() {
  if (!shpsrc_initialised()) return -2;
  return out.file ? 0 : -3;
}

// Checks and appends the output shape: 0 or -10.
int write_shape(int& status) {
  sh::Shape& s = *out.shape;
  if (s.point_count > 0) {
    s.bounds[0] = s.bounds[2] = s.points[0];
    s.bounds[1] = s.bounds[3] = s.points[1];
    for (int i = 1; i < s.point_count; ++i) {
      s.bounds[0] = std::min(s.bounds[0], s.points[2 * static_cast<std::size_t>(i)]);
      s.bounds[1] = std::min(s.bounds[1], s.points[2 * static_cast<std::size_t>(i) + 1]);
      s.bounds[2] = std::max(s.bounds[2], s.points[2 * static_cast<std::size_t>(i)]);
      s.bounds[3] = std::max(s.bounds[3], s.points[2 * static_cast<std::size_t>(i) + 1]);
    }
  }
  int e = sh::Shape_Verify(*out.file, s, 0, 1);
  int record = 0;
  if (e == 0) e = sh::ShapeFile_WriteSequential(*out.file, record, s);
  if (e != 0) {
    shpsrc_report_error(e);
    return -10;
  }
  status = 0;
  return 0;
}

// One point as the output shape.
int write_point(double x, double y, int& status) {
  sh::Shape& s = *out.shape;
  if (sh::Shape_Resize(s, 1, 1) != 0) return -4;
  s.type = out.header.type;
  s.point_count = 1;
  s.part_count = 0;
  s.points[0] = x;
  s.points[1] = y;
  return write_shape(status);
}

// Points as one part of a line.
int write_line(const double* xy, int n, int& status) {
  sh::Shape& s = *out.shape;
  if (sh::Shape_Resize(s, n, 1) != 0) return -4;
  s.type = out.header.type;
  s.point_count = n;
  s.part_count = 1;
  s.part_starts[0] = 0;
  std::copy(xy, xy + 2 * n, s.points.begin());
  return write_shape(status);
}

// A polygon from an arc list (a 0 entry starts a new ring).
int write_rings(const std::vector<int>& arcs, int arc_channel, int& status) {
  auto arc = std::make_unique<vm::ArcRecord>();
  // Sizing pass.
  int parts = 1, points = 2;
  for (const int a : arcs) {
    if (a == 0) {
      ++parts, ++points;
      continue;
    }
    if (vm::arcrdrC(arc_channel, std::abs(a), arc.get()) != 0) vm::fatalC("Error in reading ARC");
    if (arc->lpoly != arc->rpoly) points += std::clamp(arc->n, 0, vm::kArcMaxVertices) - 1;
  }
  sh::Shape& s = *out.shape;
  if (sh::Shape_Resize(s, points, parts) != 0) return -10;
  s.type = out.header.type;
  int k = 0, part = 0, part_start = 0;
  s.part_starts[0] = 0;
  part = 1;
  for (const int a : arcs) {
    if (a == 0) {
      if (k > part_start) {
        s.part_starts[static_cast<std::size_t>(part++)] = k;
        part_start = k;
      }
      continue;
    }
    if (vm::arcrdrC(arc_channel, std::abs(a), arc.get()) != 0) vm::fatalC("Error in reading ARC");
    if (arc->lpoly == arc->rpoly) continue;
    const int n = std::clamp(arc->n, 0, vm::kArcMaxVertices);
    for (int i = 0; i < n; ++i) {
      const int j = a > 0 ? i : n - 1 - i;
      const double x = arc->xy[2 * j], y = arc->xy[2 * j + 1];
      if (i == 0 && k > part_start && s.points[2 * static_cast<std::size_t>(k) - 2] == x &&
          s.points[2 * static_cast<std::size_t>(k) - 1] == y)
        continue;
      s.points[2 * static_cast<std::size_t>(k)] = x;
      s.points[2 * static_cast<std::size_t>(k) + 1] = y;
      ++k;
    }
  }
  s.point_count = k;
  s.part_count = k > part_start ? part : part - 1;
  if (s.part_count < 1) s.part_count = 1;
  return write_shape(status);
}

}  // namespace

int shpsrc_load_close() {
  if (!shpsrc_initialised()) return -2;
  out.shape.reset();
  out.file.reset();
  out.map.clear();
  out.header = sh::Header{};
  return 0;
}

int shpsrc_load_open(const LayerRecord& layer, int with_attributes) {
  if (!shpsrc_initialised()) return -2;
  shpsrc_load_close();
  out.file = sh::ShapeFile_Open(layer.source, 2);
  if (!out.file) return -13;
  if (with_attributes && sh::ShapeFile_Exists(layer.source, 1) && sh::ShapeAttribute_Open(*out.file) != 0) {
    out.file.reset();
    return -13;
  }
  sh::ShapeFile_MetaData(*out.file, out.header);
  out.shape = sh::Shape_Allocate(out.file.get(), 1, 1);
  out.map.resize(static_cast<std::size_t>(out.header.column_count));
  return 0;
}

int shpsrc_load_columns(int table, const std::vector<std::string>& old_names,
                        const std::vector<std::string>& new_names) {
  if (const int e = check()) return e;
  out.map.clear();
  out.map.resize(static_cast<std::size_t>(out.header.column_count));
  const auto& items = vm::feat::table_items(table);
  for (int c = 0; c < out.header.column_count; ++c)
    for (const auto& it : items) {
      std::string name = it.name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      for (std::size_t i = 0; i < old_names.size() && i < new_names.size(); ++i)
        if (strcasecmp(old_names[i].c_str(), name.c_str()) == 0) {
          name = new_names[i];
          break;
        }
      for (char& ch : name)
        if (ch == '#' || ch == '-') ch = '_';
      int def[5] = {};
      if (strcasecmp(name.c_str(), out.header.columns[static_cast<std::size_t>(c)].name) == 0 &&
          vm::merexiC(table, it.name.c_str(), def) != 0)
        out.map[static_cast<std::size_t>(c)] = std::make_unique<vm::feat::ItemDef>(it);
    }
  return 0;
}

int shpsrc_load_attributes(int table, int record) {
  if (const int e = check()) return e;
  if (out.header.column_count == 0) return 0;
  sh::ShapeAttribute_MakeNil(*out.shape);
  const int reclen = vm::MERINF(table, 2);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1, ' ');
  if (vm::mergetC(table, record, buf.data()) != 0) return -4;
  for (int c = 0; c < out.header.column_count; ++c) {
    const auto& m = out.map[static_cast<std::size_t>(c)];
    if (!m) continue;
    double v = 0;
    char txt[322] = {};
    vm::merdecC(buf.data(), reclen, m->position, m->width, m->type, m->dec, &v, txt);
    sh::ColumnValue cv;
    const char t = out.header.columns[static_cast<std::size_t>(c)].type;
    if (t == 'N' || t == 'F') {
      cv.type = 'N';
      cv.number = v;
    } else if (t == 'C') {
      cv.type = 'C';
      std::string s(txt);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      const std::size_t n = std::min<std::size_t>(s.size(), 255);
      std::memcpy(cv.text, s.data(), n);
      cv.text[n] = '\0';
    } else {
      continue;
    }
    sh::ShapeAttribute_SetColumn(*out.shape, c + 1, cv);
  }
  return 0;
}

int shpsrc_load_point(int channel, int label, int& status) {
  if (const int e = check()) return e;
  vm::LabRecord rec{};
  if (vm::labrdrC(channel, label, &rec) != 0) vm::fatalC("Error in reading LAB");
  return write_point(rec.d[0], rec.d[1], status);
}

int shpsrc_load_tic(int channel, int tic, int& status) {
  if (const int e = check()) return e;
  vm::TicRecord rec{};
  if (vm::ticrdrC(channel, tic, &rec) != 0) return -4;
  return write_point(rec.x, rec.y, status);
}

int shpsrc_load_node(int table, int arc_channel, int node, int& status) {
  if (const int e = check()) return e;
  double x = 0, y = 0;
  if (!node_point(table, arc_channel, node, x, y)) return -4;
  return write_point(x, y, status);
}

int shpsrc_load_line(int channel, int arc_number, int& status) {
  if (const int e = check()) return e;
  auto arc = std::make_unique<vm::ArcRecord>();
  if (vm::arcrdrC(channel, arc_number, arc.get()) != 0) vm::fatalC("Error in reading ARC");
  return write_line(arc->xy, std::clamp(arc->n, 0, vm::kArcMaxVertices), status);
}

int shpsrc_load_shape(const void* point_list, int& status) {
  if (const int e = check()) return e;
  const auto* rec = static_cast<const vm::ArcRecord*>(point_list);
  return write_line(rec->xy, std::clamp(rec->n, 0, vm::kArcMaxVertices), status);
}

int shpsrc_load_polygon(int polygon_channel, int arc_channel, int polygon, int& status) {
  if (const int e = check()) return e;
  auto pal = std::make_unique<vm::PalRecord>();
  std::vector<int> arcs;
  if (vm::palrdrC(polygon_channel, polygon, pal.get()) == 0) {
    const int n = std::max(pal->n, 0);
    for (int i = 0; i < n; ++i) {
      if (i > 0 && i % vm::kPalBlock == 0)
        if (vm::palrdmC(polygon_channel, i + 1, pal.get()) != 0) vm::fatalC("Error in reading PAL");
      arcs.push_back(pal->e[3 * (i % vm::kPalBlock)]);
    }
  }
  return write_rings(arcs, arc_channel, status);
}

int shpsrc_load_ring_list(int memory_channel, int count, int arc_channel, int& status) {
  if (const int e = check()) return e;
  std::vector<int> arcs;
  for (int i = 1; i <= count; ++i) {
    std::int32_t v = 0;
    int st = 0;
    vm::MEMGET(memory_channel, i, &v, st);
    if (st != 0) vm::fatalC("Error in reading PAL");
    arcs.push_back(v);
  }
  return write_rings(arcs, arc_channel, status);
}

}  // namespace vp
