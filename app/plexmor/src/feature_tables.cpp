// The feature tables of a coverage export: one row per attribute record,
// with the key of its primitive and the primitive's pointer back to it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "plexmor/ccf_reader.hpp"
#include "column_defs.hpp"
#include "feature_tables.hpp"
#include "input_damage.hpp"
#include "mero_handle.hpp"
#include "record_to_row.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prop.hpp"

namespace plx {
namespace {

struct kind_info {
  const char* primitive;  // null: no primitive table
  int key_code;
  const char* description;
  bool back_pointer;
};
kind_info kind_of(int kind) {
  switch (kind) {
    case 1: return {"end", 2214, "END Point Feature Table", true};
    case 2: return {"edg", 2211, "Line Feature Table", true};
    case 3: return {"fac", 2212, "Area Feature Table", true};
    case 4: return {"cnd", 2215, "CND Point Feature Table", true};
    case 6: return {"txt", 2213, "Text Feature Table", false};
    case 7: return {"edg", 2211, nullptr, true};
    case 8: return {"edg", 2211, nullptr, false};
    case 11: return {"fac", 2212, nullptr, false};
    default: return {nullptr, 0, nullptr, false};
  }
}

const char* key_tail(int code) {
  switch (code) {
    case 2214: return " Foreign Key to Entity Node Primitive Table,-,-,-,:";
    case 2215: return " Foreign Key to Connected Node Primitive Table,-,-,-,:";
    case 2211: return " Foreign Key to Edge Primitive Table,-,-,-,:";
    case 2212: return " Foreign Key to Face Primitive Table,-,-,-,:";
    default: return " Foreign Key to Text Primitive Table,-,-,-,:";
  }
}
const char* key_table(int code) {
  switch (code) {
    case 2214: return "end";
    case 2215: return "cnd";
    case 2211: return "edg";
    case 2212: return "fac";
    default: return "txt";
  }
}

constexpr const char* kTileIdDef = "tile_id=S,1,F, Tile Reference Identifier,-,-,-,:";

std::string stem_of(std::string_view table) {
  const std::string t(table);
  const auto dot = t.find('.');
  return xp::lower(dot == std::string::npos ? t : t.substr(0, dot));
}

bool has_item(const mero_table_rec& h, std::string_view name) {
  if (!h.items) return false;
  for (const mero_item_def& d : h.items->defs)
    if (xp::iequal(d.name, name)) return true;
  return false;
}

}  // namespace

int item_supplies_column(const mero_table_rec& h, const ccf_feature_class* block, std::string_view column) {
  if (has_item(h, column)) {
    if (!block) return 1;
    bool ignored = false, renamed = false;
    for (const ccf_statement& s : block->statements) {
      if (!s.valid) continue;
      if (s.code == kIgnore)
        for (const std::string& a : s.args)
          if (xp::iequal(a, column)) ignored = true;
      if (s.code == kItemBecomes && s.args.size() > 1 && xp::iequal(s.args[0], column) && s.args[1] != "#" &&
          !xp::iequal(s.args[1], column))
        renamed = true;
    }
    if (!ignored && !renamed) return 1;
  }
  if (block)
    for (const ccf_statement& s : block->statements)
      if (s.valid && s.code == kItemBecomes && s.args.size() > 1 && xp::iequal(s.args[1], column)) return 1;
  return 0;
}

int has_addcolumn(const ccf_feature_class* block, std::string_view column) {
  if (!block) return 0;
  for (const ccf_statement& s : block->statements)
    if (s.code == kAddColumn && !s.args.empty() && xp::iequal(s.args[0], column)) return 1;
  return 0;
}

std::string id_column_def(const ccf_feature_class* block) {
  std::string desc = "Row ID";
  if (block && block->valid)
    for (const ccf_statement& s : block->statements)
      if (s.valid && s.code == kItemBecomes && s.args.size() >= 6 && xp::iequal(s.args[1], "ID")) {
        desc = s.args[5];
        break;
      }
  return "id=I,1,P," + desc + ",-,-,-,:";
}

// The primitive key's name; `def` receives its definition when this table
// makes it.
std::string primitive_key_column(const mero_table_rec& h, int code, const ccf_feature_class* block,
                                 std::int32_t tile_id, std::string& def, bool& triplet) {
  def.clear();
  triplet = false;
  const std::string name = std::string(key_table(code)) + "_id";
  if (has_item(h, name)) return name;
  if (block)
    for (const ccf_statement& s : block->statements) {
      if (!s.valid) continue;
      if (s.code == kAddColumn && !s.args.empty() && xp::iequal(s.args[0], name)) {
        triplet = s.args.size() > 1 && xp::iequal(s.args[1], "K");
        return name;
      }
      if (s.code == kItemBecomes && s.args.size() > 1 && xp::iequal(s.args[1], name)) {
        triplet = s.args.size() > 2 && xp::iequal(s.args[2], "K");
        return name;
      }
    }
  // In a tiled export too the key is the primitive's row in its tile with
  // the tile in a tile_id column beside it, as MIL-STD-2407 lays out the
  // feature tables of a tiled coverage: readers of tiled libraries find the
  // primitive by the two (a triplet key is taken when a statement asks).
  (void)tile_id;
  def = name + "=I,1,F," + key_tail(code);
  return name;
}

void append_id_column_def(std::string& header, const ccf_feature_class* block) { header += id_column_def(block); }

namespace {

// A triplet as feature keys are written: no id part, the primitive in the
// extended id part, the tile in the tile part.
vpf::vpf_triplet feature_triplet(std::int32_t id, std::int32_t tile) {
  auto width = [](std::int32_t v) -> unsigned char { return v < 1 ? 0 : v <= 255 ? 1 : v <= 65535 ? 2 : 3; };
  vpf::vpf_triplet k;
  k.exid = id > 0 ? id : 0;
  k.tile = tile > 0 ? tile : 0;
  k.type = static_cast<unsigned char>((width(k.tile) << 4) | (width(k.exid) << 2));
  return k;
}

void store_key(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int32_t id, std::int32_t tile) {
  const char type = t.header[static_cast<std::size_t>(col)].type;
  if (type == 'K') {
    const vpf::vpf_triplet k = feature_triplet(id, tile);
    vpf::put_table_element(col, row, t, &k, 1);
  } else if (type == 'S') {
    const auto s = static_cast<std::int16_t>(id);
    vpf::put_table_element(col, row, t, &s, 1);
  } else {
    vpf::put_table_element(col, row, t, &id, 1);
  }
}

std::int32_t read_key(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  const char type = t.header[static_cast<std::size_t>(col)].type;
  const auto& v = (*row)[static_cast<std::size_t>(col)].value;
  if (type == 'K') {
    vpf::vpf_triplet k;
    if (v.size() < sizeof k) return 0;
    std::memcpy(&k, v.data(), sizeof k);
    return k.exid;
  }
  const std::int32_t n = vpf::table_element_as_int(col, row, t, 0);
  return n == INT32_MIN ? 0 : n;
}

// Items named after a feature table, "ROADL.LFT_ID": the back pointer of a
// primitive table that an import brought into the attribute table. In a
// feature table such a column would be a key into that feature table,
// which this export may not write; the export writes the primitives' back
// pointers itself. They are left out (an ITEMBECOMES still exports one).
void skip_back_pointer_items(const mero_table_rec& h, std::vector<std::string>& skip) {
  if (!h.items) return;
  for (const mero_item_def& d : h.items->defs) {
    const std::string name = xp::rtrim(d.name);
    if (name.size() > 3 && xp::iequal(name.substr(name.size() - 3), "_ID") &&
        vpf::is_feature_table(name.substr(0, name.size() - 3)))
      skip.push_back(name);
  }
}

}  // namespace

std::vector<std::string> excluded_item_names(int kind, std::string_view coverage, std::string_view subclass,
                                             int quality, std::string_view group_item) {
  const bool sub = kind == 6 || kind == 7 || kind == 8 || kind == 11;
  const std::string name = xp::upper(sub ? std::string(subclass) : xp::cover_name(coverage));
  std::vector<std::string> out;
  if (!xp::iequal(name + "#", group_item)) out.push_back(name + "#");
  if (!quality && !xp::iequal(name + "-ID", group_item)) out.push_back(name + "-ID");
  if (kind == 1 || kind == 3) out.insert(out.end(), {"AREA", "PERIMETER"});
  if (kind == 2) out.insert(out.end(), {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#", "LENGTH"});
  if (kind == 4) out.push_back("ARC#");
  return out;
}

bool add_primitive_fcs_rows(std::string_view vpf_coverage, std::string_view fc, std::string_view feature_table,
                            std::string_view key, std::string_view primitive, std::string_view back,
                            const ConvCtrl* cc) {
  const std::string f(fc), ft(feature_table), k(key), p(primitive), b(back);
  if (!k.empty() && !b.empty())
    return register_fcs_row(vpf_coverage, f, ft, k, p, "id", cc) == 0 &&
           register_fcs_row(vpf_coverage, f, p, b, ft, "id", cc) == 0;
  if (!k.empty())
    return register_fcs_row(vpf_coverage, f, ft, k, p, "id", cc) == 0 &&
           register_fcs_row(vpf_coverage, f, p, "id", ft, k, cc) == 0;
  if (!b.empty())
    return register_fcs_row(vpf_coverage, f, ft, "id", p, b, cc) == 0 &&
           register_fcs_row(vpf_coverage, f, p, b, ft, "id", cc) == 0;
  return true;
}

int export_text_feature_table(std::string_view coverage, std::string_view vpf_coverage, std::string_view feature_table,
                              std::string_view subclass, std::string_view, std::int32_t tile_id,
                              std::int32_t text_offset, const ConvCtrl* cc, const ccf_feature_class* block) {
  const std::string cov(coverage), sub(subclass);
  const int ch = vm::annopnC(cov.c_str(), sub.c_str(), 1, 1);
  if (ch <= 0) {
    xp::inform("  ERROR: Unable to open %1%txt file in %2%.", sub, cov);
    return -1;
  }
  const int count = vm::annrecC(ch);
  vm::annclsC(ch);
  if (count < 1) {
    xp::inform(" %1% not created, txt table is empty...", feature_table);
    return 1;
  }
  const std::string path = xp::joined(std::string(vpf_coverage), std::string(feature_table));
  vpf::table_handle t;
  std::int32_t start = 0;
  if (vpf::vpfexist(path)) {
    t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
    if (!t.fp) return -1;
    start = t.nrows;
  } else {
    // The key and its tile as in the other feature tables of a tiled
    // coverage (see primitive_key_column).
    const std::string def = xp::header_start(feature_table, "Text Feature Table", cc) + id_column_def(block) +
                            "txt_id=I,1,F," + key_tail(2213) + (tile_id > 0 ? kTileIdDef : "") + ";";
    t = vpf::vpf_open_table(path, vpf::DISK, "w+b", def);
    if (!t.fp) return -1;
  }
  const int c_id = vpf::find_column("id", t), c_key = vpf::find_column("txt_id", t),
            c_tile = vpf::find_column("tile_id", t);
  if (c_id < 0 || c_key < 0) {
    xp::inform(c_id < 0 ? "  ERROR: Column ID does not exist in %1%" : "  ERROR: Column TXT_ID does not exist in %1%",
               feature_table);
    return -1;
  }
  const char type = t.header[static_cast<std::size_t>(c_key)].type;
  if (type != 'K' && type != 'I' && type != 'S') {
    xp::inform("  ERROR: Invalid column type <%1%> for primitive pointer <%2%>...", std::string(1, type), "txt_id");
    return -1;
  }
  vpf::row_type row = vpf::row_malloc_init(t);
  for (int i = 1; i <= count; ++i) {
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), c_id, start + i);
    store_key(t, row.get(), c_key, text_offset + i, tile_id);
    if (tile_id > 0 && c_tile >= 0 && type != 'K') {
      if (t.header[static_cast<std::size_t>(c_tile)].type == 'I') xp::put_int(t, row.get(), c_tile, tile_id);
      else xp::put_short(t, row.get(), c_tile, static_cast<std::int16_t>(tile_id));
    }
    if (vpf::write_next_row(row.get(), t) < 0) return -1;
  }
  return t.close() ? 0 : -1;
}

namespace {

// The attribute table's channel, closed when the guard ends.
struct ClosingMero {
  int channel;
  explicit ClosingMero(int ch) : channel(ch) {}
  ClosingMero(const ClosingMero&) = delete;
  ClosingMero& operator=(const ClosingMero&) = delete;
  ~ClosingMero() { vm::merclsC(channel); }
};

// What one feature table export works with: the request's names, the paths
// and the key and back-pointer columns found for it.
struct FeaturePlan {
  const FeatureTableRequest& q;
  kind_info ki;
  std::string fc, vcov, ftab, fpath, prim_name, ppath, group;
  std::string key, back, key_def;
  bool triplet = false, key_from_item = false, source = false, one = false;
  std::int32_t text_offset = 0, start = 0;
  explicit FeaturePlan(const FeatureTableRequest& r) : q(r) {}
};

// The columns of the feature and primitive tables that the rows fill; -1
// for none.
struct FeatureColumns {
  int id = -1, key = -1, back = -1, tile = -1;
  bool key_is_k = false;
};

// A text feature class whose attribute table is missing is written from the
// text primitives alone: its result, or none to go on with the attribute
// table.
std::optional<int> text_without_attributes(FeaturePlan& p) {
  const FeatureTableRequest& q = p.q;
  for (const text_subclass& s : q.subclasses)
    if (xp::iequal(s.name, q.subclass)) {
      p.text_offset = s.first_id > 0 ? s.first_id - 1 : 0;
      break;
    }
  char mdir[300], user[16], stem[64];
  vm::merarcC(std::string(q.coverage).c_str(), mdir, user, stem);
  if (!q.subclass.empty() && vm::merexfC(std::string(q.attribute_table).c_str(), mdir, user) >= 1) return std::nullopt;
  const int st = export_text_feature_table(q.coverage, q.vpf_coverage, q.feature_table, q.subclass, q.tile, q.tile_id,
                                           p.text_offset, q.cc, q.block);
  if (st < 0) return -1;
  if (st == 0 && q.relation == 1 && !add_primitive_fcs_rows(p.vcov, p.fc, p.ftab, "txt_id", "txt", "", q.cc)) return -1;
  return 1;
}

// The GROUPBY item of a class block that is not ignored; empty for none.
std::string group_item(const ccf_feature_class* block) {
  if (block && block->valid && !block->ignore)
    for (const ccf_statement& s : block->statements)
      if (s.valid && s.code == kGroupBy && !s.args.empty()) return s.args[0];
  return {};
}

// The key and back-pointer columns that the coverage's fcs names for the
// feature table and its primitive table; false after a report.
bool keys_from_fcs(FeaturePlan& p) {
  vpf::table_handle fcs = vpf::vpf_open_table(xp::joined(p.vcov, "fcs"), vpf::DISK, "rb", "");
  if (!fcs.fp) return false;
  const char* names[] = {"FEATURE_CLASS", "TABLE1", "TABLE1_KEY", "TABLE2", "TABLE2_KEY"};
  int cols[5];
  bool missing = false;
  for (int i = 0; i < 5; ++i) {
    cols[i] = vpf::find_column(names[i], fcs);
    if (cols[i] < 0) {
      xp::inform((std::string("ERROR: Column ") + names[i] + " not in fcs table.").c_str());
      missing = true;
    }
  }
  if (missing) return false;
  auto text = [&](const vpf::vpf_row* r, int c) {
    const auto& v = (*r)[static_cast<std::size_t>(c)].value;
    std::string s(v.begin(), v.end());
    while (!s.empty() && s.back() == '\0') s.pop_back();
    s = xp::rtrim(s);
    const auto b = s.find_first_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b);
  };
  for (std::int32_t r = 1; r <= fcs.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, fcs);
    if (!row || !xp::iequal(text(row.get(), cols[0]), p.fc)) continue;
    const std::string t1 = text(row.get(), cols[1]), k1 = text(row.get(), cols[2]), t2 = text(row.get(), cols[3]),
                      k2 = text(row.get(), cols[4]);
    if (xp::iequal(t1, p.ftab) && xp::iequal(t2, p.prim_name) && xp::iequal(k2, "id")) p.key = xp::lower(k1);
    if (xp::iequal(t1, p.prim_name) && xp::iequal(t2, p.ftab) && xp::iequal(k2, "id")) p.back = xp::lower(k1);
  }
  return true;
}

// A feature table that an earlier export made: opened for appending, its
// keys from the fcs, the attribute table's columns checked against it.
bool open_existing(FeaturePlan& p, mero_table_rec& h, vpf::vpf_table_rec& t, rename_list& renames, int& renamed) {
  const FeatureTableRequest& q = p.q;
  t = vpf::vpf_open_table(p.fpath, vpf::DISK, "r+b", "");
  if (!t.fp) return false;
  p.start = t.nrows;
  for (vpf::vpf_column_def& c : t.header) c.source_item.clear();
  if (!keys_from_fcs(p)) return false;
  p.key_from_item = !p.key.empty() && item_supplies_column(h, q.block, p.key);
  std::vector<std::string> skip =
      p.source ? std::vector<std::string>{} : excluded_item_names(q.kind, q.coverage, q.subclass, q.quality, p.group);
  skip_back_pointer_items(h, skip);
  int status = 0;
  mero_to_vpf_def_str(h, &skip, q.cc, q.block, renames, renamed, status, nullptr);
  return status == 0;
}

// The header of a new feature table of a class block that names its source
// table: its keys from the block's schema statements.
std::string source_table_header(FeaturePlan& p, const mero_table_rec& h) {
  const FeatureTableRequest& q = p.q;
  const ccf_feature_class* block = q.block;
  // "#" stands for no description, as in the default road: written as
  // it is, it would open a comment that swallows the header's columns.
  const bool described = block->description && *block->description != "#";
  std::string header = xp::header_start(p.ftab, described ? *block->description : std::string(q.attribute_table), q.cc);
  if (p.group.empty()) header += id_column_def(block);
  for (const ccf_statement& s : block->statements) {
    if (!s.valid || s.code != kSchema || s.args.size() < 4) continue;
    if (xp::iequal(s.args[0], p.ftab) && xp::iequal(s.args[2], p.prim_name) && xp::iequal(s.args[3], "ID")) {
      p.key = xp::lower(s.args[1]);
      p.key_from_item = item_supplies_column(h, block, p.key);
    }
    if (xp::iequal(s.args[0], p.prim_name) && xp::iequal(s.args[2], p.ftab) && xp::iequal(s.args[3], "ID"))
      p.back = xp::lower(s.args[1]);
  }
  if (!p.key.empty() && !q.tile.empty()) {
    bool k = false;
    for (const ccf_statement& s : block->statements)
      if (s.code == kItemBecomes && s.args.size() > 2 && xp::iequal(s.args[1], p.key) && xp::iequal(s.args[2], "K"))
        k = true;
    p.triplet = k;
    if (!k && !item_supplies_column(h, block, "tile_id") && !has_addcolumn(block, "tile_id")) header += kTileIdDef;
  }
  return header;
}

// The header of a new feature table of a coverage's own kind: the key to
// its primitive and the back pointer the kind has.
std::string kind_header(FeaturePlan& p, const mero_table_rec& h) {
  const FeatureTableRequest& q = p.q;
  const int kind = q.kind;
  if (kind != 6 && kind != 8 && kind != 11) p.back = xp::lower(p.ftab + "_id");
  if ((kind != 8 && kind != 11) || p.one) {
    p.key = primitive_key_column(h, p.ki.key_code, q.block, q.tile_id, p.key_def, p.triplet);
    p.key_from_item = item_supplies_column(h, q.block, p.key);
  }
  const std::string desc = q.block && q.block->description && *q.block->description != "#"
                               ? *q.block->description
                               : (p.ki.description ? std::string(p.ki.description) : p.ftab);
  std::string header = xp::header_start(p.ftab, desc, q.cc);
  if (p.group.empty()) header += id_column_def(q.block);
  header += p.key_def;
  // Sections and the routes and regions keyed by their first primitive
  // have an integer key in a tiled export as the simple kinds do, and
  // need the tile beside it as they do.
  const bool keyed = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 6 || kind == 7 ||
                     ((kind == 8 || kind == 11) && p.one);
  if (keyed && !q.tile.empty() && !p.triplet && !item_supplies_column(h, q.block, "tile_id") &&
      !has_addcolumn(q.block, "tile_id"))
    header += kTileIdDef;
  return header;
}

// A new feature table: its header from the class block or the kind, then
// the attribute table's columns; created and opened for writing.
bool create_table(FeaturePlan& p, mero_table_rec& h, vpf::vpf_table_rec& t, rename_list& renames, int& renamed) {
  const FeatureTableRequest& q = p.q;
  std::string header;
  std::vector<std::string> skip;
  if (p.source) {
    header = source_table_header(p, h);
  } else {
    header = kind_header(p, h);
    skip = excluded_item_names(q.kind, q.coverage, q.subclass, q.quality, p.group);
  }
  skip_back_pointer_items(h, skip);
  int status = 0;
  const std::string columns = mero_to_vpf_def_str(h, &skip, q.cc, q.block, renames, renamed, status, nullptr);
  if (status != 0) return false;
  h.vpf_definition = header + columns;
  vpf::table_handle created = vpf::vpf_open_table(p.fpath, vpf::DISK, "w+b", h.vpf_definition);
  if (!created.fp) return false;
  created.close();
  t = vpf::vpf_open_table(p.fpath, vpf::DISK, "r+b", "");
  if (!t.fp) return false;
  for (vpf::vpf_column_def& c : t.header) c.source_item.clear();
  return true;
}

// A foreign key or back pointer column of the table at PATH: there, of one
// of the TYPES and holding one value; its index, or -1 after a report.
int key_column(const vpf::vpf_table_rec& table, const std::string& column, const std::string& path,
               std::string_view types, const char* what) {
  const int col = vpf::find_column(column, table);
  if (col < 0) {
    xp::inform("  export_feature(): Column %1% does not exist in table %2%", column, path);
    return -1;
  }
  const vpf::vpf_column_def& d = table.header[static_cast<std::size_t>(col)];
  if (types.find(d.type) == std::string_view::npos) {
    xp::inform((std::string("  export_feature(): Invalid ") + what + " column type <%1%:%2%> in %3%").c_str(), column,
               std::string(1, d.type), path);
    return -1;
  }
  if (d.count != 1) {
    vm::mesintC(d.count);
    vm::meschrC(column.c_str());
    vm::meschrC(path.c_str());
    vm::informC("  export_feature():    Invalid count <%1%> for foreign key column %2% in %3%, must be 1.");
    return -1;
  }
  return col;
}

// The columns the rows fill, checked; the primitive table is opened when a
// key or back pointer joins the two. False after a report.
bool find_columns(const FeaturePlan& p, vpf::vpf_table_rec& t, vpf::vpf_table_rec& prim, FeatureColumns& c) {
  c.id = vpf::find_column("ID", t);
  if (c.id < 0) {
    xp::inform("  export_feature(): Column ID does not exist in table %1%", p.fpath);
    return false;
  }
  if (!p.key.empty() || !p.back.empty()) {
    prim = vpf::vpf_open_table(p.ppath, vpf::DISK, "r+b", "");
    if (!prim.fp) return false;
    if (!p.back.empty() && (c.back = key_column(prim, p.back, p.ppath, "I", "back pointer")) < 0) return false;
    if (!p.key.empty() && (c.key = key_column(t, p.key, p.fpath, "IKS", "foreign key")) < 0) return false;
  }
  c.key_is_k = c.key >= 0 && t.header[static_cast<std::size_t>(c.key)].type == 'K';
  if (!p.q.tile.empty() && !c.key_is_k) {
    c.tile = vpf::find_column("TILE_ID", t);
    if (c.tile < 0) {
      xp::inform("  export_feature(): Column TILE_ID does not exist in table %1%", p.fpath);
      return false;
    }
    const char ty = t.header[static_cast<std::size_t>(c.tile)].type;
    if (ty != 'I' && ty != 'S') {
      xp::inform("  export_feature(): Invalid TILE_ID column type <%1%:%2%> in %3%", "TILE_ID", std::string(1, ty),
                 p.fpath);
      return false;
    }
  }
  return true;
}

// A grouped record goes to the row its group id names, blank rows filling
// the gap before it; a record whose id names no row is skipped.
void write_grouped_row(vpf::vpf_table_rec& t, vpf::row_type& row, int c_id) {
  const std::int32_t gid = read_key(t, row.get(), c_id);
  // Row numbers start at 1: a group id below it names no row.
  if (gid < 1) {
    xp::inform_n("  export_feature(): Invalid group id <%1%>, record skipped.", gid);
    return;
  }
  if (gid > t.nrows) {
    vpf::row_type blank = vpf::row_malloc_init(t);
    for (std::int32_t id = t.nrows + 1; id < gid; ++id) {
      xp::null_row(t, blank.get());
      xp::put_int(t, blank.get(), c_id, id);
      vpf::write_next_row(blank.get(), t);
    }
    vpf::write_next_row(row.get(), t);
  } else {
    vpf::write_row(gid, row.get(), t);
  }
}

// The feature rows of write_rows(), and the primitives' pointers back to
// them in `backs` (row, value), set once the feature rows are written.
bool write_feature_rows(const FeaturePlan& p, mero_table_rec& h, int mch, vpf::vpf_table_rec& t,
                        vpf::vpf_table_rec& prim, const FeatureColumns& c,
                        std::vector<std::pair<std::int32_t, std::int32_t>>& backs) {
  const FeatureTableRequest& q = p.q;
  const int kind = q.kind;
  const bool tiled = !q.tile.empty();
  const bool universe = kind == 3 && !p.source;
  const bool key_fed =
      c.key >= 0 && (p.key_from_item || !t.header[static_cast<std::size_t>(c.key)].source_item.empty());
  const std::vector<const mero_item_def*> feeds = feeding_items(h, t);
  for (int k = 1; vm::mergetC(mch, k, h.record.data()) == 0; ++k) {
    if (universe && k == 1) continue;
    vpf::row_type row = vpf::row_malloc_init(t);
    if (mero_record_to_row(h, *row, t, feeds) != 1) {
      xp::inform("  expmero: Error in input file: < %1% >", h.name);
      return false;
    }
    if (!p.group.empty()) {
      write_grouped_row(t, row, c.id);
      continue;
    }
    const std::int32_t row_id = read_key(t, row.get(), c.id);
    if (c.key >= 0 && !key_fed) {
      const std::int32_t pk = tiled ? k : row_id + (universe ? 1 : 0);
      store_key(t, row.get(), c.key, pk, 0);
    }
    // A record whose key item names no primitive (key 0: no feature of the
    // imported library named its arc, polygon, label or node) describes a
    // primitive only: it gets no feature row, so that the class keeps the
    // features it had, and its primitive keeps a null back pointer.
    if (c.key >= 0 && key_fed && !p.source && kind >= 1 && kind <= 4 && read_key(t, row.get(), c.key) < 1) continue;
    if (kind == 6 && p.text_offset > 0 && c.key >= 0)
      store_key(t, row.get(), c.key, read_key(t, row.get(), c.key) + p.text_offset, 0);
    if (tiled) {
      if (c.key_is_k) store_key(t, row.get(), c.key, read_key(t, row.get(), c.key), q.tile_id);
      else if (c.tile >= 0) xp::put_int(t, row.get(), c.tile, q.tile_id);
    }
    if (vpf::write_next_row(row.get(), t) < 0) return false;
    if (c.back >= 0) {
      const std::int32_t pr = c.key >= 0 ? read_key(t, row.get(), c.key) : k;
      if (pr < 1 || pr > prim.nrows) {
        vm::mesintC(pr);
        vm::meschrC(p.ppath.c_str());
        vm::informC("   Could not update row %1%, does not exist in %2% table.");
        passed_over_damaged();
        continue;
      }
      // The number of the feature row just written, which a skipped record
      // does not take.
      backs.emplace_back(pr, t.nrows);
    }
  }
  return true;
}

// Sets the pointers back to the feature rows in the primitive table: each
// (row, value) in turn, a later one for the same row winning. The rows are
// taken in their order, a run of them read and then written back, so that
// the table is not read and written by turns a row at a time. False when a
// row could not be written.
// The table `t` (opened for update at `path`) opened again for reading
// alone, which reads it from memory: its rows are read there, not with
// a seek and a read of the file each. Nothing when it cannot be opened or
// does not hold the rows `t` holds (the rows are then read through `t`).
vpf::table_handle rows_to_change(const std::string& path, const vpf::vpf_table_rec& t) {
  vpf::table_handle r = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (r.fp && (r.nrows != t.nrows || r.size != t.size)) r = vpf::table_handle();
  return r;
}

bool set_back_pointers(const std::string& path, vpf::vpf_table_rec& prim, int c_back,
                       std::vector<std::pair<std::int32_t, std::int32_t>>& backs) {
  std::stable_sort(backs.begin(), backs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Each row is read once, before it is written: read from the table as it
  // was, held in memory.
  // (Rows still buffered that cannot be written out leave them to be read
  // through the table itself, whose writer reports the failure.)
  const bool flushed = !prim.fp || std::fflush(prim.fp.get()) == 0;
  const vpf::table_handle rows = backs.empty() || !flushed ? vpf::table_handle() : rows_to_change(path, prim);
  const vpf::vpf_table_rec& from = rows.fp ? static_cast<const vpf::vpf_table_rec&>(rows) : prim;
  constexpr std::size_t kRun = 4096;
  std::vector<std::pair<std::int32_t, vpf::row_type>> run;
  for (std::size_t i = 0; i < backs.size();) {
    run.clear();
    for (; i < backs.size() && run.size() < kRun; ++i) {
      // The last value set for a row is the one it keeps.
      if (i + 1 < backs.size() && backs[i + 1].first == backs[i].first) continue;
      vpf::row_type row = vpf::read_row_at(backs[i].first, from);
      if (!row) continue;
      xp::put_int(prim, row.get(), c_back, backs[i].second);
      run.emplace_back(backs[i].first, std::move(row));
    }
    for (const auto& [r, row] : run)
      if (vpf::write_row(r, row.get(), prim) < 0) return false;
  }
  return true;
}

// One row of the feature table per attribute record, its key to the
// primitive and the primitive's pointer back to it: false after a report.
bool write_rows(const FeaturePlan& p, mero_table_rec& h, int mch, vpf::vpf_table_rec& t, vpf::vpf_table_rec& prim,
                const FeatureColumns& c) {
  std::vector<std::pair<std::int32_t, std::int32_t>> backs;
  const bool written = write_feature_rows(p, h, mch, t, prim, c, backs);
  if (c.back >= 0 && !set_back_pointers(p.ppath, prim, c.back, backs)) return false;
  return written;
}

}  // namespace

int export_feature(const FeatureTableRequest& q) {
  xp::inform(" Creating %1%...", q.feature_table);
  FeaturePlan p(q);
  p.ki = kind_of(q.kind);
  p.fc = stem_of(q.feature_table);
  p.vcov = std::string(q.vpf_coverage);
  p.ftab = std::string(q.feature_table);
  if (q.kind == 6)
    if (const std::optional<int> done = text_without_attributes(p)) return *done;
  // The feature library's location of a coverage's tables is its
  // workspace itself, which table paths name before the "!".
  const std::string mpath = std::string(q.mero_dir) + "!" + std::string(q.attribute_table);
  mero_table_rec h;
  if (open_mero(h, mpath) != 0) {
    xp::inform(" Can't open input MERO file: < %1% >", mpath);
    return -1;
  }
  const int mch = static_cast<int>(h.channel);
  // Declared so that the feature table closes first, then the primitive
  // table, then the attribute table.
  const ClosingMero mero(mch);
  vpf::table_handle prim, t;
  if (vm::mergetC(mch, 1, h.record.data()) != 0) {
    xp::inform(" Empty MERO file <%1%>, not exported", q.attribute_table);
    return 1;
  }
  p.fpath = xp::joined(p.vcov, p.ftab);
  p.prim_name = p.ki.primitive ? p.ki.primitive : "";
  p.ppath = xp::joined(xp::prim_dir(p.vcov, q.tile), p.prim_name);
  if (!p.ki.primitive || !vpf::vpfexist(p.ppath)) {
    xp::inform(" Primitive table %1% does not exist, feature table not exported", p.prim_name);
    return 1;
  }
  p.group = group_item(q.block);
  p.source = q.block && q.block->source_table.has_value();
  p.one = q.block && q.block->one;
  int capacity = 0, renamed = 0;
  rename_list renames = alloc_rename_list(q.block, q.cc, capacity, nullptr);
  const bool ready =
      vm::base::readable(p.fpath) ? open_existing(p, h, t, renames, renamed) : create_table(p, h, t, renames, renamed);
  if (!ready) return -1;
  if (renamed > 0) map_renamed_columns(t, renames, renamed);
  free_rename_list(renames, capacity);
  FeatureColumns c;
  if (!find_columns(p, t, prim, c)) return -1;
  if (q.kind == 7 && c.key >= 0) t.header[static_cast<std::size_t>(c.key)].source_item = "ARCLINK#";
  apply_set_null(t, q.cc);
  if (!write_rows(p, h, mch, t, prim, c)) return -1;
  if (q.relation == 1 && !add_primitive_fcs_rows(p.vcov, p.fc, p.ftab, p.key, p.prim_name, p.back, q.cc)) return -1;
  // The feature table and the primitive table's pointers back to it must
  // reach the disk whole, with the feature table's indexes (each failure
  // reported).
  const bool closed = t.close();
  if (!prim.close() || !closed || !xp::index_table(p.fpath, q.cc)) return -1;
  int result = 0;
  if (p.one && !p.key.empty() && q.kind == 8 &&
      update_route_foreign_key(q.mero_dir, xp::cover_name(q.coverage), p.fpath, q.subclass, p.key, q.tile_id, p.start) <
          0)
    result = -1;
  if (p.one && !p.key.empty() && q.kind == 11 &&
      update_region_foreign_key(q.coverage, p.fpath, q.subclass, p.key, q.tile_id, p.start) < 0)
    result = -1;
  // The keys (and tiles) just filled in were indexed before they were:
  // their thematic indexes are made again from the rows as they are now.
  if (result == 0 && p.one && !p.key.empty() && (q.kind == 8 || q.kind == 11) && !xp::index_table(p.fpath, q.cc))
    result = -1;
  return result;
}

}  // namespace plx

namespace plx {
namespace {

// Opens a feature table for a key update and checks the key and tile
// columns; the messages carry the routine's name.
bool open_for_keys(const char* routine, const std::string& path, std::string_view key, std::int32_t tile_id,
                   vpf::vpf_table_rec& t, int& c_key, int& c_tile) {
  t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  if (!t.fp) return false;
  const std::string r(routine);
  c_key = vpf::find_column(key, t);
  c_tile = vpf::find_column("TILE_ID", t);
  if (c_key < 0) {
    xp::inform(("  " + r + "(): Error, Item %1% does not exist in %2%.").c_str(), key, path);
    return false;
  }
  const char type = t.header[static_cast<std::size_t>(c_key)].type;
  if (type != 'I' && type != 'S' && type != 'K') {
    xp::inform(("  " + r + "(): Invalid type for item %1% <%2%> in %3%.").c_str(), key, std::string(1, type), path);
    return false;
  }
  if (tile_id > 0 && type != 'K' && c_tile < 0) {
    xp::inform(("  " + r + "(): No TILE_ID exists in %1%").c_str(), path);
    return false;
  }
  return true;
}

void store_keyed(vpf::vpf_table_rec& t, vpf::vpf_row* row, int c_key, int c_tile, std::int32_t value,
                 std::int32_t tile_id) {
  if (t.header[static_cast<std::size_t>(c_key)].type == 'K') {
    store_key(t, row, c_key, value, tile_id);
    return;
  }
  xp::put_int(t, row, c_key, value);
  if (tile_id > 0 && c_tile >= 0) xp::put_int(t, row, c_tile, tile_id);
}

// Writes back the rows of `t` from row `first` on, read and changed before:
// written one after another, after all are read, they go out without a
// seek and a read of the table between two of them.
void write_back(vpf::vpf_table_rec& t, std::int32_t first, const std::vector<vpf::row_type>& rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) vpf::write_row(first + static_cast<std::int32_t>(k), rows[k].get(), t);
}

}  // namespace

int update_route_foreign_key(std::string_view mero_dir, std::string_view coverage_name, std::string_view feature_path,
                             std::string_view subclass, std::string_view key, std::int32_t tile_id,
                             std::int32_t start_rows) {
  vpf::table_handle t;
  int c_key = -1, c_tile = -1;
  const std::string fpath(feature_path);
  if (!open_for_keys("update_route_foreign_key", fpath, key, tile_id, t, c_key, c_tile)) return -1;
  const std::string sec = xp::upper(coverage_name) + ".SEC" + xp::upper(subclass), mdir(mero_dir);
  int ch = 0, count = 0, reclen = 0;
  vm::meropnC(sec.c_str(), mdir.c_str(), "VOK", 1, &ch, &count, &reclen);
  if (ch < 1) return -1;
  int route_def[5] = {}, arc_def[5] = {};
  int result = 0;
  for (auto [name, def] : {std::pair{"ROUTELINK#", route_def}, std::pair{"ARCLINK#", arc_def}})
    if (result == 0 && vm::merexiC(ch, name, def) <= 0) {
      xp::inform((std::string("  update_route_foreign_key(): Error, Item ") + name + " does not exist in %1%.").c_str(),
                 sec);
      result = -1;
    }
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8);
  // Route number to the first section record whose ROUTELINK# equals it,
  // as the selection "ROUTELINK# = n" would find it, from one pass over the
  // sections rather than one selection per route.
  const std::int32_t routes = std::max(t.nrows - start_rows, 0);
  std::vector<int> first_section(static_cast<std::size_t>(routes) + 1, 0);
  bool unreadable = false;
  char txt[330];
  for (int r = 1; result == 0 && routes > 0 && r <= count; ++r) {
    const int got = vm::mergetC(ch, r, rec.data());
    if (got == -2) continue;  // a deleted record
    if (got != 0) {
      unreadable = true;
      break;
    }
    double link = 0;
    // The text only where the link is one (a number's text goes unused).
    const bool text_link = route_def[2] == vm::feat::kChar;
    vm::merdecC(rec.data(), reclen, route_def[0], route_def[1], route_def[2], route_def[3], &link,
                text_link ? txt : nullptr);
    if (text_link) {
      const std::string text = xp::rtrim(txt);
      const auto b = text.find_first_not_of(' ');
      link = b == std::string::npos ? 0 : std::strtod(text.c_str() + b, nullptr);
    }
    if (link >= 1 && link <= routes && link == std::floor(link)) {
      int& first = first_section[static_cast<std::size_t>(link)];
      if (!first) first = r;
    }
  }
  std::vector<vpf::row_type> changed;
  const vpf::table_handle rows = rows_to_change(fpath, t);
  const vpf::vpf_table_rec& from = rows.fp ? rows : t;
  for (std::int32_t i = start_rows + 1; result == 0 && i <= t.nrows; ++i) {
    vpf::row_type row = vpf::read_row_at(i, from);
    if (!row) break;
    // The selection a report names, made only for the report.
    const auto expr = [&] { return "ROUTELINK# = " + std::to_string(i - start_rows); };
    if (unreadable) {
      xp::inform("  update_route_foreign_key(): Error performing reselection <%1%>", expr());
      result = -1;
      break;
    }
    const int first = first_section[static_cast<std::size_t>(i - start_rows)];
    if (!first) {
      xp::inform("  update_route_foreign_key(): No records matching expression <%1%>", expr());
      result = -1;
      break;
    }
    if (vm::mergetC(ch, first, rec.data()) != 0) {
      vm::mesintC(first);
      vm::meschrC(sec.c_str());
      vm::informC("  update_route_foreign_key(): Error reading record #%1% from %2%");
      result = -1;
      break;
    }
    double arc = 0;
    vm::merdecC(rec.data(), reclen, arc_def[0], arc_def[1], arc_def[2], arc_def[3], &arc, nullptr);
    store_keyed(t, row.get(), c_key, c_tile, static_cast<std::int32_t>(arc), tile_id);
    changed.push_back(std::move(row));
  }
  write_back(t, start_rows + 1, changed);
  vm::merclsC(ch);
  return result;
}

std::int32_t region_polygon(int rxp, std::int32_t region) {
  vm::RxpRecord rec{};
  for (int n = 1;; ++n) {
    int st = 0;
    vm::RXPRDR(rxp, n, rec, st);
    if (st != 0) return -1;
    if (rec.region == region) return rec.poly;
  }
}

int update_region_foreign_key(std::string_view coverage, std::string_view feature_path, std::string_view subclass,
                              std::string_view key, std::int32_t tile_id, std::int32_t start_rows) {
  vpf::table_handle t;
  int c_key = -1, c_tile = -1;
  const std::string fpath(feature_path);
  if (!open_for_keys("update_region_foreign_key", fpath, key, tile_id, t, c_key, c_tile)) return -1;
  const std::string cov(coverage), sub(subclass);
  const int rxp = vm::rxpopnC(cov.c_str(), sub.c_str(), 1, 1);
  if (rxp <= 0) return -1;
  // Region number to the polygon of its first cross-reference record, read
  // once rather than once per region.
  std::vector<std::int32_t> first_poly;
  int region = 0, poly = 0;
  while (vm::rxprdC(rxp, &region, &poly) == 0)
    if (region >= 1 && region < 10000000) {
      if (static_cast<std::size_t>(region) >= first_poly.size())
        first_poly.resize(static_cast<std::size_t>(region) + 1, -1);
      if (first_poly[static_cast<std::size_t>(region)] < 0) first_poly[static_cast<std::size_t>(region)] = poly;
    }
  vm::rxpclsC(rxp);
  int result = 0;
  std::vector<vpf::row_type> changed;
  const vpf::table_handle rows = rows_to_change(fpath, t);
  const vpf::vpf_table_rec& from = rows.fp ? rows : t;
  for (std::int32_t i = start_rows + 1; i <= t.nrows; ++i) {
    vpf::row_type row = vpf::read_row_at(i, from);
    if (!row) break;
    const std::int32_t r = i - start_rows;
    const std::int32_t p =
        static_cast<std::size_t>(r) < first_poly.size() ? first_poly[static_cast<std::size_t>(r)] : -1;
    if (p < 0) {
      vm::mesintC(r);
      vm::meschrC(sub.c_str());
      vm::informC("  update_region_foreign_key(): No matching record found for Region #%1% in subclass %2%");
      result = -1;
      break;
    }
    store_keyed(t, row.get(), c_key, c_tile, p, tile_id);
    changed.push_back(std::move(row));
  }
  write_back(t, start_rows + 1, changed);
  return result;
}

}  // namespace plx
