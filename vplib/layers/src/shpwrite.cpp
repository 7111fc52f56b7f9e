#include "vplib/layers/shpwrite.hpp"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vmshape/vmshape.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"

namespace vp {

namespace sh = vm::shape;

namespace {

void say(const char* tmpl, const std::string& v1) {
  vm::meschrC(v1.c_str());
  vm::nonftlC(tmpl);
}

// The column of an item: false for a BLOB (the caller reports it).
bool column_of(const ItemDef& it, sh::ColumnDef& c) {
  std::memset(&c, 0, sizeof c);
  for (std::size_t i = 0; i < 10 && i < it.name.size(); ++i)
    c.name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(it.name[i])));
  switch (it.type) {
    case 1: c.type = 'N', c.width = 6; break;
    case 2: c.type = 'N', c.width = 11; break;
    case 3: c.type = 'N', c.width = 14, c.decimals = 6; break;
    case 4: c.type = 'N', c.width = 19, c.decimals = 9; break;
    case 5: c.type = 'C', c.width = static_cast<std::uint8_t>(std::min(it.width, 254)); break;
    case 6: return false;
    case 7: c.type = 'D', c.width = 8; break;
    default: std::memset(&c, 0, sizeof c); break;
  }
  return true;
}

// The rings of a shape of several rings as (start, end) point ranges: the
// first ring is outer_count points, each later ring runs to the next
// repetition of its own first point and is followed by the shape's first
// point.
std::vector<std::pair<int, int>> rings_of(const LayerShape& s) {
  std::vector<std::pair<int, int>> out;
  const auto same = [&](int a, int b) {
    return s.points[2 * a] == s.points[2 * b] && s.points[2 * a + 1] == s.points[2 * b + 1];
  };
  const int first = std::clamp(s.outer_count, 1, s.count);
  out.push_back({0, first});
  int at = first;
  while (at < s.count) {
    int end = at + 1;
    while (end < s.count && !same(end, at)) ++end;
    if (end >= s.count) {
      out.push_back({at, s.count});  // not closed: what is left
      break;
    }
    out.push_back({at, end + 1});
    at = end + 1;
    if (at < s.count && same(at, 0)) ++at;  // the separator
  }
  return out;
}

// Fills the shape buffer with the parts; false when it cannot grow.
bool fill(sh::Shape& out, int type, const LayerShape& s, const std::vector<std::pair<int, int>>& parts) {
  int points = 0;
  for (const auto& p : parts) points += p.second - p.first;
  if (sh::Shape_Resize(out, points, static_cast<int>(parts.size())) != 0) return false;
  out.type = type;
  out.point_count = points;
  out.part_count = type == sh::kPoint ? 0 : static_cast<int>(parts.size());
  int k = 0, part = 0;
  for (const auto& p : parts) {
    if (type != sh::kPoint) out.part_starts[static_cast<std::size_t>(part++)] = k;
    for (int i = p.first; i < p.second; ++i, ++k) {
      out.points[2 * static_cast<std::size_t>(k)] = s.points[2 * static_cast<std::size_t>(i)];
      out.points[2 * static_cast<std::size_t>(k) + 1] = s.points[2 * static_cast<std::size_t>(i) + 1];
    }
  }
  if (points > 0) {
    out.bounds[0] = out.bounds[2] = out.points[0];
    out.bounds[1] = out.bounds[3] = out.points[1];
    for (int i = 1; i < points; ++i) {
      out.bounds[0] = std::min(out.bounds[0], out.points[2 * static_cast<std::size_t>(i)]);
      out.bounds[1] = std::min(out.bounds[1], out.points[2 * static_cast<std::size_t>(i) + 1]);
      out.bounds[2] = std::max(out.bounds[2], out.points[2 * static_cast<std::size_t>(i)]);
      out.bounds[3] = std::max(out.bounds[3], out.points[2 * static_cast<std::size_t>(i) + 1]);
    }
  }
  return true;
}

}  // namespace

int lyr_write_shapefile(const std::string& name, const std::string& file, const std::vector<std::string>& names) {
  const LayerRecord* layer = lyr_find(name);
  if (!layer) {
    say("Cannot access %1%.", name);
    return -1;
  }
  std::vector<std::string> wanted = names;
  if (wanted.empty()) {
    std::vector<ItemDef> all;
    if (const int r = lyr_items(name, all)) {
      say("Cannot get columns for %1%.", name);
      return r;
    }
    for (const ItemDef& it : all) wanted.push_back(it.name);
  }
  int index = -1;
  if (const int r = lyr_search_open(name, wanted, index)) {
    lyr_search_close(index);
    say("Cannot scan %1%.", name);
    return r;
  }
  const int type = layer->class_code == 1   ? sh::kPoint
                   : layer->class_code == 2 ? sh::kArc
                   : layer->class_code == 3 ? sh::kPolygon
                                            : 0;
  if (type == 0) {
    lyr_search_close(index);
    say("%1% does not have a valid feature type.", name);
    return -1;
  }
  sh::ShapeFilePtr out = sh::ShapeFile_Create(file, type);
  if (!out) {
    lyr_search_close(index);
    const int code = sh::ShapeFile_ErrorCode(0);
    vm::meschrC(file.c_str());
    vm::meschrC(sh::ShapeIO_Message(code).c_str());
    vm::nonftlC("Unable to create shape file %1%: %2%");
    return code;
  }
  sh::ShapeFile_Delete(file, 2);
  // Every failure from here on closes the channel and the file and
  // removes the file.
  const auto give_up = [&](int status) {
    lyr_search_close(index);
    sh::ShapeFile_Close(out);
    sh::ShapeFile_Delete(file, 1);
    return status;
  };
  std::vector<ItemDef> items;
  if (const int r = lyr_search_items(index, items)) {
    vm::nonftlC("Error getting list of attributes.");
    return give_up(r);
  }
  std::vector<sh::ColumnDef> columns(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].type == 5 && items[i].width > 254) {
      vm::meschrC(items[i].name.c_str());
      vm::mesintC(items[i].width);
      vm::warnC("Truncating column %1% to a width of 254 from %2%.");
    }
    if (!column_of(items[i], columns[i])) {
      say("Column %1% is a BLOB, can not be converted.", items[i].name);
      return give_up(21);
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (strncasecmp(items[i].name.c_str(), items[j].name.c_str(), 10) == 0) {
        vm::meschrC(items[i].name.c_str());
        vm::meschrC(items[j].name.c_str());
        vm::nonftlC("Column %1% and %2% will have identical names when truncated.");
        return give_up(21);
      }
  if (!items.empty()) {
    if (const int r = sh::ShapeAttribute_Create(*out, static_cast<int>(columns.size()), columns.data(), 0)) {
      vm::meschrC(sh::ShapeIO_Message(r).c_str());
      vm::nonftlC("Unable to create attribute table: %1%");
      return give_up(r);
    }
  }
  sh::ShapePtr buffer = sh::Shape_Allocate(out.get(), 1, 1);
  if (!buffer) {
    vm::nonftlC("Unable to allocate shape memory.");
    return give_up(5);
  }
  int feature = 0;
  int r = lyr_search_first(index, feature);
  if (r != 0) {
    if (r == 1) vm::nonftlC("No features found.");
    return give_up(r);
  }
  int write_failure = 0;
  for (; r == 0 && write_failure == 0; r = lyr_search_next(index, feature)) {
    if (!items.empty()) sh::ShapeAttribute_MakeNil(*buffer);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (columns[i].type == 0) continue;
      ItemValue v;
      if (lyr_search_get(index, items[i].name, v) != 0) continue;
      sh::ColumnValue cv;
      if (items[i].type >= 1 && items[i].type <= 4) {
        cv.type = 'N';
        cv.number = v.number;
      } else if (items[i].type == 5) {
        cv.type = 'C';
        const std::size_t n = std::min<std::size_t>(v.text ? static_cast<std::size_t>(std::max(v.length, 0)) : 0, 255);
        if (n) std::memcpy(cv.text, v.text, n);
        cv.text[n] = '\0';
      } else {
        cv.type = 'D';
        if (v.date && v.date->years >= 1) {
          cv.year = static_cast<std::int16_t>(v.date->years + 1900);
          cv.month = static_cast<std::uint8_t>(v.date->month + 1);
          cv.day = static_cast<std::uint8_t>(v.date->day);
        }
      }
      sh::ShapeAttribute_SetColumn(*buffer, static_cast<int>(i) + 1, cv);
    }
    ShapeRef s;
    if (const int e = lyr_search_shape(index, s)) return give_up(e);
    if (!s) continue;
    std::vector<std::vector<std::pair<int, int>>> records;
    if (type == sh::kPoint) {
      if (s->type == 1)
        for (int i = 0; i < s->count; ++i) records.push_back({{i, i + 1}});
    } else if (s->type == 4) {
      records.push_back(rings_of(*s));
    } else if (s->type == 3 || (type == sh::kArc && s->type == 2)) {
      records.push_back({{0, s->count}});
    }
    for (const auto& parts : records) {
      if (!fill(*buffer, type, *s, parts)) return give_up(5);
      if (const int e = sh::Shape_Verify(*out, *buffer, 0, 1)) {
        vm::meschrC(sh::ShapeIO_Message(e).c_str());
        vm::mesintC(e);
        vm::warnC("Feature failed verification: %1% (%2%).");
        continue;
      }
      int record = 0;
      if (const int e = sh::ShapeFile_WriteSequential(*out, record, *buffer)) {
        write_failure = e;
        break;
      }
    }
  }
  lyr_search_close(index);
  sh::Shape_Free(buffer);
  sh::ShapeFile_Close(out);
  if (write_failure) {
    sh::ShapeFile_Delete(file, 1);
    return write_failure;
  }
  return 0;
}

}  // namespace vp
