// Feature tables of a VPF coverage to the attribute tables of the imported
// coverage: one record per primitive in the attribute table of its kind,
// filled from the primitive row, the feature row it relates to and the
// coverage's own geometry.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "general/measure.hpp"
#include "import_tables.hpp"
#include "convmap.hpp"
#include "coverage_import.hpp"
#include "feature_import.hpp"
#include "field_items.hpp"
#include "image_rows.hpp"
#include "import_text.hpp"
#include "input_damage.hpp"
#include "item_statements.hpp"
#include "mero_handle.hpp"
#include "plexmor/pal_record.hpp"
#include "row_to_record.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_relate.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

namespace {

using import_tables::join;

using vm::base::iequal;

void encode(const mero_table_rec& h, int item, double value, const char* text, char* rec, int reclen) {
  if (!h.items || item < 1 || item > static_cast<int>(h.items->defs.size())) return;
  const mero_item_def& d = h.items->defs[static_cast<std::size_t>(item - 1)];
  if (vm::merencC(d.start_position, d.width, d.type, d.decimals, value, text ? text : "", reclen, rec) != 0) {
    vm::meschrC(d.name.c_str());
    vm::informC(" MERO item %1% encode error. ");
  }
}

bool decode(const mero_table_rec& h, int item, const char* rec, int reclen, double& value) {
  if (!h.items || item < 1 || item > static_cast<int>(h.items->defs.size())) return false;
  const mero_item_def& d = h.items->defs[static_cast<std::size_t>(item - 1)];
  return vm::merdecC(rec, reclen, d.start_position, d.width, d.type, d.decimals, &value, nullptr) == 0;
}

double arc_length(const vm::ArcRecord& a) {
  double len = 0;
  for (int i = 1; i < a.n; ++i) len += std::hypot(a.xy[2 * i] - a.xy[2 * i - 2], a.xy[2 * i + 1] - a.xy[2 * i - 1]);
  return len;
}

}  // namespace

int cover_id_item(int kind) {
  switch (kind) {
    case 1:
    case 3:
    case 11: return 4;
    case 2: return 7;
    case 4: return 3;
    case 6:
    case 8: return 2;
    default: return 0;
  }
}

bool is_primitive_column(std::string_view column, int kind) {
  static const char* const points[] = {"CONTAINING_FACE", "FIRST_EDGE", "COORDINATE"};
  static const char* const edges[] = {"START_NODE", "END_NODE",  "RIGHT_FACE", "LEFT_FACE",
                                      "RIGHT_EDGE", "LEFT_EDGE", "COORDINATES"};
  static const char* const faces[] = {"RING_PTR"};
  static const char* const texts[] = {"STRING", "SHAPE_LINE"};
  auto any = [&](const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* c) { return iequal(column, c); });
  };
  switch (kind) {
    case 1:
    case 4: return any(points);
    case 2:
    case 8: return any(edges);
    case 3:
    case 11: return any(faces);
    case 6: return any(texts);
    default: return false;
  }
}

bool plain_table_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

void init_item_record(mero_item_record& record) {
  record = mero_item_record{};
  record.image.fill(0);
  record.set_text(item_field::kName, item_field::kNameWidth, "");
  record.set_text(item_field::kAltName, item_field::kAltNameWidth, "");
  record.set_number(item_field::kProtect, 4);
  record.set_number(item_field::kDecimals, -1);
  for (int f : {item_field::kKeyLevel, item_field::kIndex, item_field::kOccurrence, item_field::kConcordance,
                item_field::kAltRule, item_field::kConcordCase, item_field::kConcordNumber})
    record.set_number(f, -1);
}

void copy_item_values(const mero_item_def& item, mero_item_record& record) {
  record.set_text(item_field::kName, item_field::kNameWidth, item.name);
  record.set_number(item_field::kWidth, static_cast<std::int16_t>(item.width));
  record.set_number(item_field::kOutput, static_cast<std::int16_t>(item.output_width));
  record.set_number(item_field::kDecimals, static_cast<std::int16_t>(item.decimals));
  record.set_number(item_field::kType, static_cast<std::int16_t>(item.type));
}

int create_table_item(int channel, std::string_view name, const mero_item_record& record) {
  const std::string n(name), alt = record.text(item_field::kAltName, item_field::kAltNameWidth);
  return vm::meradiC(channel, 0, n.c_str(), alt.c_str(), "", record.number(item_field::kType),
                     record.number(item_field::kWidth), record.number(item_field::kOutput),
                     record.number(item_field::kDecimals), record.number(item_field::kProtect),
                     record.number(item_field::kAccess), record.number(item_field::kKeyLevel),
                     record.number(item_field::kKeyType), record.number(item_field::kIndex),
                     record.number(item_field::kOccurrence), 0) == 0
             ? 0
             : -1;
}

bool find_table_item(int channel, std::string_view name, const vpf::vpf_column_def& column, convmap_entry& entry) {
  const std::string item = vm::base::upper(name);
  int def5[5] = {};
  if (item.empty() || item.size() > 16 || vm::merexiC(channel, item.c_str(), def5) <= 0) return false;
  entry.item_index = vm::merordC(channel, item.c_str()) - 1;
  entry.item_count = 1;
  entry.item_name = item;
  if (column.type == 'K') entry.triplet_parts = std::array<unsigned char, 3>{0, 0, 1};
  return true;
}

void map_feature_id(int kind, const vpf::vpf_table_rec* feature_table, const vpf::vpf_table_rec* primitive_table,
                    convmap* feature_map, convmap* primitive_map, const mero_table_rec& handle) {
  const int id_item = cover_id_item(kind);
  if (id_item < 1) return;
  auto id_entry = [](const vpf::vpf_table_rec* t, convmap* m) -> convmap_entry* {
    if (!t || !m) return nullptr;
    for (std::size_t i = 0; i < t->header.size() && i < m->size(); ++i)
      if (iequal(t->header[i].name, "ID")) return &(*m)[i];
    return nullptr;
  };
  convmap_entry* fe = id_entry(feature_table, feature_map);
  convmap_entry* pe = id_entry(primitive_table, primitive_map);
  convmap_entry* target = fe ? fe : pe;
  if (fe && pe) {
    pe->skip = 1;
    pe->item_index = -1;
    pe->item_count = 0;
  }
  if (target && handle.items && id_item <= static_cast<int>(handle.items->defs.size())) {
    target->skip = 0;
    target->item_index = id_item - 1;
    target->item_count = 1;
    target->item_name = handle.items->defs[static_cast<std::size_t>(id_item - 1)].name;
  }
}

int add_columns_to_merodef(const vpf::vpf_table_rec& table, mero_table_rec& handle, const char* feature_class, int kind,
                           convmap& map, const ConvCtrl* cc) {
  const int ch = static_cast<int>(handle.channel);
  // Each column's item as its COLUMNBECOMES statement leaves it; the
  // columns that feed items the table already has, and those it skips.
  std::vector<column_item> edited(table.header.size());
  std::vector<std::size_t> existing;
  for (std::size_t i = 0; i < map.size() && i < table.header.size(); ++i) {
    const vpf::vpf_column_def& c = table.header[i];
    convmap_entry& e = map[i];
    if (iequal(c.name, "ID") || is_primitive_column(c.name, kind)) {
      e.skip = 1;
      continue;
    }
    if (!std::strchr("TISFRCBZYDKX", c.type)) {
      vm::meschrC(std::string(1, c.type).c_str());
      vm::meschrC(table.name.c_str());
      vm::informC(" add_columns_to_merodef:: Invalid field type <%1%> for table <%2%>. ");
      return -1;
    }
    column_item& it = edited[i];
    it.set = true;
    edit_itemdef(nullptr, c, it.name, it.type, it.width, it.output, it.decimals);
    if (const ccf_statement* cb = columnbecomes_for(feature_class, cc, c.name)) {
      if (c.vdt.empty()) {
        if (edit_itemdef(cb, c, it.name, it.type, it.width, it.output, it.decimals) != 0)
          edit_itemdef(nullptr, c, it.name, it.type, it.width, it.output, it.decimals);
      } else {
        // The values of a column with a value description table keep their
        // type: the lookup table holds them as they are.
        if (cb->args.size() >= 2 && !iequal(cb->args[1], cb->args[0])) it.name = cb->args[1];
        if (cb->args.size() > 2) {
          vm::meschrC(c.name.c_str());
          vm::informC(" %1% relate to VDT, cannot change item type & width.");
        }
      }
    }
    if (find_table_item(ch, it.name, c, e)) {
      e.skip = 1;
      existing.push_back(i);
    }
  }
  // The items of the other columns, made in the table after its own: a
  // table of more items than a table holds is refused here, in one
  // message, before any item is made.
  std::int64_t items = handle.items ? static_cast<std::int64_t>(handle.items->defs.size()) : 0;
  for (std::size_t i = 0; i < map.size() && i < table.header.size(); ++i)
    if (!map[i].skip) items += column_items(table.header[i]);
  if (!items_fit(table.name, items)) return -1;
  mero_table_rec scratch;
  scratch.channel = handle.channel;
  scratch.items = std::make_unique<mero_item_list>();
  std::vector<std::int32_t> widths(table.header.size(), 0);
  max_text_widths(table, widths);
  int index_count = 0;
  std::vector<std::int16_t> index_items;
  if (field_to_item_struct(table, feature_class, scratch, nullptr, cc, map, widths, index_count, index_items,
                           &edited) != 0)
    return -1;
  {
    vm::feat::ItemBatch batch(ch);  // the items are written once, together
    mero_item_record record;
    for (const mero_item_def& d : scratch.items->defs) {
      init_item_record(record);
      copy_item_values(d, record);
      if (create_table_item(ch, d.name, record) != 0)
        std::fprintf(stderr, "\n Item <%s> already exists ", d.name.c_str());
    }
  }
  for (std::size_t i = 0; i < map.size(); ++i) {
    convmap_entry& e = map[i];
    if (e.skip || e.item_index < 0 || e.item_index >= static_cast<int>(scratch.items->defs.size())) continue;
    const std::string& name = scratch.items->defs[static_cast<std::size_t>(e.item_index)].name;
    const int order = vm::merordC(ch, name.c_str());
    if (order < 1) {
      e.item_index = -1;
      e.item_count = 0;
      continue;
    }
    e.item_index = order - 1;
    e.item_name = name;
  }
  for (std::size_t i : existing) map[i].skip = 0;
  handle.items = read_mero_items(handle.channel);
  return 0;
}

namespace {

// The coverage-side completion of one record: -1 when the arc cannot be
// read, -2 when it cannot be written back. The arc is read into `arc_buf`,
// the same buffer for every record of the table.
int complete_arc_record(int arcs, int arc, const mero_table_rec& h, char* rec, int reclen, vm::ArcRecord& arc_buf) {
  vm::ArcRecord* a = &arc_buf;
  if (vm::arcrdrC(arcs, arc, a) != 0) {
    vm::mesintC(arc);
    vm::informC(" Arc file in coverage record %1% does not exist.");
    return -1;
  }
  encode(h, 1, a->fnode, nullptr, rec, reclen);
  encode(h, 2, a->tnode, nullptr, rec, reclen);
  encode(h, 3, a->lpoly, nullptr, rec, reclen);
  encode(h, 4, a->rpoly, nullptr, rec, reclen);
  const double len = arc_length(*a);
  double held = 0;
  if (!decode(h, 5, rec, reclen, held) || held != len) encode(h, 5, len, nullptr, rec, reclen);
  encode(h, 6, arc, nullptr, rec, reclen);
  encode(h, 7, arc, nullptr, rec, reclen);
  double id = arc;
  decode(h, 7, rec, reclen, id);
  a->id = static_cast<std::int32_t>(id);
  return vm::arcwtrC(arcs, arc, a) == 0 ? 0 : -2;
}

// The measures of the arcs the polygons are made of. An arc borders two
// polygons: it is read and measured for the first and its measures kept for
// the second. An arc that cannot be read is not kept (it is read, and
// reported, again each time).
class arc_measures {
 public:
  struct measure {
    bool known = false;
    bool empty = false;  // no vertices: no part of any polygon's measures
    std::int32_t lpoly = 0;
    double area = 0, length = 0;
  };
  explicit arc_measures(int arcs) : arcs_(arcs), count_(std::max(vm::arcrecC(arcs), 0)) {}

  // Null when the arc cannot be read.
  const measure* get(int n) {
    measure* kept = nullptr;
    if (n >= 1 && n <= count_) {
      if (kept_.empty()) kept_.resize(static_cast<std::size_t>(count_) + 1);
      kept = &kept_[static_cast<std::size_t>(n)];
      if (kept->known) return kept;
    }
    if (!arc_) arc_ = std::make_unique_for_overwrite<vm::ArcRecord>();
    if (vm::arcrdrC(arcs_, n, arc_.get()) != 0) return nullptr;
    measure m;
    m.known = true;
    m.empty = arc_->n < 1;
    m.lpoly = arc_->lpoly;
    if (!m.empty) {
      double sx = 0, sy = 0, box[4];
      gen::MEASUR(arc_->n, arc_->xy, m.area, m.length, sx, sy, box);
    }
    if (!kept) {
      scratch_ = m;
      return &scratch_;
    }
    *kept = m;
    return kept;
  }

 private:
  int arcs_;
  int count_;
  std::vector<measure> kept_;
  std::unique_ptr<vm::ArcRecord> arc_;
  measure scratch_;
};

int pal_2_pat(int pal, arc_measures& arcs, int poly, const mero_table_rec& h, char* rec, int reclen) {
  double area = 0, perimeter = 0;
  int status = 0;
  if (poly != 1) {
    pal_rec p;
    pal_rec_init(p);
    if (pal_read(pal, poly, p) != 0) {
      vm::mesintC(poly);
      vm::informC(" pal_2_pat::Error reading record #%1% from PAL file.");
      status = -1;
    } else {
      for (const pal_entry& e : p.arcs) {
        if (e.arc == 0) continue;
        const int n = std::abs(e.arc);
        const arc_measures::measure* a = arcs.get(n);
        if (!a) {
          vm::mesintC(n);
          vm::informC(" Arc file in coverage record %1% does not exist.");
          status = -1;
          break;
        }
        if (a->empty) continue;
        area += a->lpoly == poly ? -a->area : a->area;
        perimeter += a->length;
      }
    }
  }
  encode(h, 1, area, nullptr, rec, reclen);
  encode(h, 2, perimeter, nullptr, rec, reclen);
  encode(h, 3, poly, nullptr, rec, reclen);
  encode(h, 4, poly, nullptr, rec, reclen);
  return status;
}

}  // namespace

void complete_point_record(int point, const mero_table_rec& h, char* rec, int reclen) {
  encode(h, 1, 0, nullptr, rec, reclen);
  encode(h, 2, 0, nullptr, rec, reclen);
  encode(h, 3, point, nullptr, rec, reclen);
  encode(h, 4, point, nullptr, rec, reclen);
}

// -1 when the text cannot be read, -2 when it cannot be written back.
int complete_text_record(int anno_ch, int n, const mero_table_rec& h, char* rec, int reclen) {
  auto a = std::make_unique<vm::AnnoRecord>();
  if (vm::annrdrC(anno_ch, n, a.get()) != 0) {
    vm::mesintC(n);
    vm::informC(" Arc file in coverage record %1% does not exist.");
    return -1;
  }
  encode(h, 1, n, nullptr, rec, reclen);
  double id = n;
  decode(h, 2, rec, reclen, id);
  a->id = static_cast<std::int32_t>(id);
  return vm::annwtrC(anno_ch, n, a.get()) == 0 ? 0 : -2;
}

int init_arc_file(const std::string& cov) {
  if (!vm::arcexiC(cov.c_str())) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_arc_file::Coverage <%1%> does not have arc file.");
    return -1;
  }
  const int ch = vm::arcopnC(cov.c_str(), 2, 1);
  if (ch <= 0) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_arc_file::Unable to open arc file in coverage <%1%>.");
    return -1;
  }
  if (vm::arcrecC(ch) < 1) {
    vm::meschrC(cov.c_str());
    vm::informC(" Warning, Empty arc file in coverage <%1%>.");
  }
  return ch;
}

int init_pal_file(const std::string& cov) {
  if (!vm::palexiC(cov.c_str())) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_pal_file::Coverage <%1%> does not have pal file.");
    return -1;
  }
  const int ch = vm::palopnC(cov.c_str(), 1, 1);
  if (ch <= 0) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_pal_file::Unable to open pal file in coverage <%1%>.");
    return -1;
  }
  if (vm::palrecC(ch) < 1) {
    vm::meschrC(cov.c_str());
    vm::informC(" Warning, Empty pal file in coverage <%1%>.");
  }
  return ch;
}

int init_txt_file(const std::string& cov, const std::string& sub) {
  if (!vm::annexiC(cov.c_str(), sub.c_str())) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_txt_file::Coverage <%1%> does not have txt file.");
    return -1;
  }
  const int ch = vm::annopnC(cov.c_str(), sub.c_str(), 2, 1);
  if (ch <= 0) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_txt_file::Unable to open txt file in coverage <%1%>.");
    return -1;
  }
  if (vm::annrecC(ch) < 1) {
    vm::meschrC(cov.c_str());
    vm::informC(" init_txt_file::Empty txt file in coverage <%1%>.");
    vm::annclsC(ch);
    return -1;
  }
  return ch;
}

// Polygon labels take the cover id of their polygon's PAT record.
int update_lab_cover_ids(const std::string& cov) {
  char dir[130] = {}, user[10] = {}, stem[40] = {}, pat[40] = {};
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return -1;
  vm::mercovC(stem, 1, " ", pat);
  const std::string item = std::string(stem) + "-ID";
  const int lab = vm::labopnC(cov.c_str(), 2, 1);
  if (lab <= 0) {
    vm::meschrC(cov.c_str());
    vm::informC(" update_lab_cover_ids::Error opening lab file for <%1%>.");
    return -1;
  }
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meroatC(cov.c_str(), 3, "", 1, &ch, &nrec, &reclen) <= 0 || ch < 1) {
    vm::meschrC(pat);
    vm::meschrC(cov.c_str());
    vm::informC(" update_lab_cover_ids::Error opening %1% for <%2%>.");
    vm::labclsC(lab);
    return -1;
  }
  int def[5] = {};
  int status = 0;
  if (vm::merexiC(ch, item.c_str(), def) <= 0) {
    vm::meschrC(item.c_str());
    vm::meschrC(pat);
    vm::informC(" update_lab_cover_ids::Item %1% does not exist in %2%.");
    status = -1;
  }
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8);
  vm::LabRecord l{};
  char text[330];
  for (int q = 2; status == 0 && q <= nrec; ++q) {
    if (vm::mergetC(ch, q, rec.data()) != 0) {
      vm::mesintC(q);
      vm::meschrC(pat);
      vm::informC(" update_lab_cover_ids::Error reading record #%1% from %2%.");
      status = -1;
      break;
    }
    double v = 0;
    if (vm::merdecC(rec.data(), reclen, def[0], def[1], def[2], def[3], &v, text) != 0) {
      vm::meschrC(item.c_str());
      vm::meschrC(pat);
      vm::informC(" update_lab_cover_ids::Error decoding item %1% from %2%.");
      status = -1;
      break;
    }
    if (vm::labrdrC(lab, q - 1, &l) != 0) {
      vm::mesintC(q - 1);
      vm::informC(" update_lab_cover_ids::Error reading record #%1% from lab file.");
      status = -1;
      break;
    }
    l.id = static_cast<std::int32_t>(v);
    if (vm::labwtrC(lab, q - 1, &l) != 0) status = -1;
  }
  vm::merclsC(ch);
  if (vm::labclsC(lab) != 0) status = -1;
  return status;
}

// The forms that take the arc file itself: the arc read into a buffer of
// their own, the polygon's arcs measured afresh.
int complete_arc_record(int arcs, int arc, const mero_table_rec& h, char* rec, int reclen) {
  auto buf = std::make_unique_for_overwrite<vm::ArcRecord>();
  return complete_arc_record(arcs, arc, h, rec, reclen, *buf);
}

int pal_2_pat(int pal, int arcs, int poly, const mero_table_rec& h, char* rec, int reclen) {
  arc_measures measures(arcs);
  return pal_2_pat(pal, measures, poly, h, rec, reclen);
}

namespace {

// For each node, one arc that starts or ends there.
std::vector<std::int32_t> arc_at_node(const edge_arc_map& map) {
  std::vector<std::int32_t> out(static_cast<std::size_t>(std::max(map.last_node, 0)) + 1, 0);
  for (const auto& arcs : map.entries)
    for (const edge_arc& a : arcs)
      for (std::int32_t n : {a.from_node, a.to_node})
        if (n >= 1 && n < static_cast<std::int32_t>(out.size()) && out[static_cast<std::size_t>(n)] == 0)
          out[static_cast<std::size_t>(n)] = a.cover_id;
  return out;
}

// The name of the table of its own that receives a feature table: by the
// table's suffix, "<COVER>.A<CLASS>" for line features, P area, T text, N
// point features on connected nodes, X other point features, C complex
// features, CJ a complex join table; empty for any other table.
std::string own_table_name(const vpf::vpf_table_rec* feature_table, std::string_view cover,
                           std::string_view feature_class) {
  if (!feature_table) return {};
  const std::string& t = feature_table->name;
  std::string letter;
  switch (vpf::feature_table_type(t)) {
    case 1: letter = "A"; break;
    case 2: letter = "P"; break;
    case 3: letter = "T"; break;
    case 4: {
      // The class's primitives, from the schema of the table's coverage.
      std::string cov_dir = feature_table->path;
      while (cov_dir.size() > 1 && cov_dir.back() == '/') cov_dir.pop_back();
      const std::filesystem::path p(cov_dir);
      const vpf::feature_class_prims prims =
          vpf::feature_class_primitive_type(p.parent_path().string(), p.filename().string(), feature_class);
      letter = prims.connected_node && !prims.entity_node ? "N" : "X";
      break;
    }
    case 6: letter = "C"; break;
    default: {
      std::string lower = t;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find(".cjt") != std::string::npos) letter = "CJ";
      break;
    }
  }
  if (letter.empty()) return {};
  std::string name = std::string(cover) + "." + letter + std::string(feature_class);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

int keep_in_coverage(int ch, std::string_view coverage, std::string_view table) {
  const std::filesystem::path cov = vm::base::absolute(std::string(coverage));
  std::string file(table);
  const std::string prefix = cov.filename().string() + ".";
  if (file.size() > prefix.size() && strncasecmp(file.c_str(), prefix.c_str(), prefix.size()) == 0)
    file.erase(0, prefix.size());
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (vm::merxtnC(ch, (cov / (file + ".tab")).c_str()) == 0) return 0;
  vm::meschrC(std::string(table).c_str());
  vm::meschrC(cov.c_str());
  vm::informC(" Error keeping %1% in coverage %2%.");
  return -1;
}

int create_attribute_table(const vpf::vpf_table_rec* feature_table, const vpf::vpf_table_rec* primitive_table,
                           std::string_view coverage, std::string_view feature_class, std::string_view subclass,
                           int kind, convmap* feature_map, convmap* primitive_map, mero_table_rec& handle,
                           const ConvCtrl* cc) {
  const std::string cov(coverage), fc(feature_class), sub(subclass);
  char dir[130] = {}, user[10] = {}, stem[40] = {}, table[40] = {};
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return -1;
  int ch = 0;
  if (kind == 0) {
    // A table of its own, named after the feature table's kind.
    const std::string name = own_table_name(feature_table, stem, fc);
    const std::string path = std::string(dir) + "!" + name;
    vm::meschrC(name.c_str());
    vm::informC(" Creating %1%...");
    if (name.empty() || define_mero_table(path, handle) != 0) {
      vm::meschrC(path.c_str());
      vm::informC(" Error creating %1%.");
      return -1;
    }
    ch = static_cast<int>(handle.channel);
    if (keep_in_coverage(ch, cov, name) != 0) {
      vm::merclsC(ch);
      return -1;
    }
  } else {
    vm::mercovC(stem, kind, sub.c_str(), table);
    vm::meschrC(table);
    vm::informC(" Creating %1%...");
    ch = vm::mercatC(cov.c_str(), kind, sub.c_str(), 0);
    if (ch <= 0) {
      vm::cdeletC(cov.c_str());
      vm::meschrC(table);
      vm::informC(" Error creating arc feature table %1%.");
      return -3;
    }
    handle.name = table;
    handle.directory = dir;
  }
  handle.channel = static_cast<std::uint32_t>(ch);
  handle.items = read_mero_items(handle.channel);
  if (!handle.items) handle.items = std::make_unique<mero_item_list>();
  const char* cls = fc.empty() ? nullptr : fc.c_str();
  if (primitive_table && primitive_map &&
      add_columns_to_merodef(*primitive_table, handle, cls, kind, *primitive_map, cc) != 0) {
    vm::merclsC(ch);
    return -1;
  }
  if (feature_table && feature_map &&
      add_columns_to_merodef(*feature_table, handle, cls, kind, *feature_map, cc) != 0) {
    vm::merclsC(ch);
    return -1;
  }
  // The VPF id lands in the cover id item.
  map_feature_id(kind, feature_table, primitive_table, feature_map, primitive_map, handle);
  return vm::merclsC(ch) == 0 ? 0 : -1;
}

int import_one2one_ftrtbl(std::string_view vpf_coverage_path, std::string_view tile_name, const char* feature_table,
                          std::string_view coverage_in, const char* feature_class, int primitive_type, int,
                          int cnode_count, edge_arc_map& map, int tile_id, const ConvCtrl* cc, lookup_tables* lookups) {
  static const char* const prims[] = {"edg", "fac", "txt", "end", "cnd"};
  static const int kinds[] = {2, 3, 6, 1, 4};
  if (primitive_type < 1 || primitive_type > 5) {
    vm::mesintC(primitive_type);
    vm::informC(" import_one2one_ftrtbl:Invalid primitive type <%1%>.");
    return -1;
  }
  const std::string coverage(coverage_in);
  const std::string cov_path(vpf_coverage_path);
  const std::string dir = tile_name.empty() ? cov_path : join(cov_path, tile_name);
  const char* prim = prims[primitive_type - 1];
  const int kind = kinds[primitive_type - 1];
  const std::string prim_path = join(dir, prim);
  const bool has_ft = feature_table && *feature_table;
  const std::string fc = feature_class ? feature_class : "";
  std::string sub;
  if (primitive_type == 3 && has_ft) {
    char buf[130] = {};
    vm::enameC(feature_table, buf);
    sub = buf;
    if (!plain_table_name(sub)) {
      vm::meschrC(feature_table);
      vm::informC(" import_one2one_ftrtbl::Feature table <%1%> does not give a plain subclass name.");
      return -1;
    }
    if (import_txt_subclass(cov_path.c_str(), std::string(tile_name).c_str(), feature_table, coverage.c_str(),
                            tile_id) != 0)
      return -1;
  }
  // Coverage files.
  int arcs = 0, pal = 0, anno = 0;
  // False when what was written back to the arcs or the text could not be
  // put down.
  auto close_files = [&] {
    bool ok = true;
    if (arcs > 0 && vm::arcclsC(arcs) != 0) ok = false;
    if (pal > 0) vm::palclsC(pal);
    if (anno > 0 && vm::annclsC(anno) != 0) ok = false;
    arcs = pal = anno = 0;
    return ok;
  };
  if (primitive_type == 1 || primitive_type == 2) {
    arcs = init_arc_file(coverage);
    if (arcs <= 0) return -1;
  }
  if (primitive_type == 2) {
    pal = init_pal_file(coverage);
    if (pal <= 0) {
      close_files();
      return -1;
    }
  }
  if (primitive_type == 3) {
    anno = init_txt_file(coverage, sub);
    if (anno <= 0) {
      close_files();
      return -1;
    }
  }
  // The primitive table, and the chain to the feature table.
  vpf::fc_relate_chain chain;
  vpf::table_handle own;
  vpf::table_handle ft;
  auto close_tables = [&] {
    if (chain.nchain > 0) vpf::close_feature_class_relate(chain);
    own.close();
    ft.close();
  };
  if (has_ft) {
    std::string c = cov_path;
    chain = vpf::select_feature_class_relate(c, fc, prim, feature_table, 0);
    if (chain.nchain < 2) {
      vm::meschrC(prim_path.c_str());
      vm::meschrC(feature_table);
      vm::informC(" import_one2one_ftrtbl::No relationship found between %1% and %2%.");
      close_tables();
      close_files();
      return -1;
    }
    chain.table[0] = import_tables::open_read(prim_path);
    ft = import_tables::open_read(join(cov_path, feature_table));
    if (!import_tables::is_open(chain.table[0]) || !import_tables::is_open(ft)) {
      close_tables();
      close_files();
      return -1;
    }
  } else {
    own = import_tables::open_read(prim_path);
    if (!import_tables::is_open(own)) {
      close_files();
      return -1;
    }
  }
  const vpf::vpf_table_rec& pt = has_ft ? chain.table[0] : own;
  convmap pmap = init_convmap(pt);
  convmap fmap = has_ft ? init_convmap(ft) : convmap{};
  if (pmap.empty() || (has_ft && fmap.empty())) {
    vm::informC("import_one2one_ftrtbl::Error creating conversion map.");
    close_tables();
    close_files();
    return -1;
  }
  mero_table_rec handle;
  if (create_attribute_table(has_ft ? &ft : nullptr, &pt, coverage, fc, sub, kind, has_ft ? &fmap : nullptr, &pmap,
                             handle, cc) != 0) {
    close_tables();
    close_files();
    return -1;
  }
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meroatC(coverage.c_str(), kind, sub.c_str(), 2, &ch, &nrec, &reclen) <= 0 || ch <= 0) {
    close_tables();
    close_files();
    return -1;
  }
  handle.channel = static_cast<std::uint32_t>(ch);
  handle.items = read_mero_items(handle.channel);
  // One record of the table's own length, and its blank form (blanking
  // depends on the table's items alone), made once.
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8, ' ');
  std::vector<char> blank = rec;
  if (reclen > 0) vm::meribfC(ch, blank.data(), reclen);
  const auto clear = [&] {
    if (reclen > 0) std::memcpy(rec.data(), blank.data(), static_cast<std::size_t>(reclen));
  };
  const std::vector<std::int32_t> node_arcs = primitive_type == 5 ? arc_at_node(map) : std::vector<std::int32_t>{};
  int r = 1;
  int status = 0;
  auto put = [&] {
    if (vm::merputC(ch, r, rec.data()) != 0) {
      vm::mesintC(r);
      vm::informC(" import_one2one_ftrtbl::Error writing MERO record #%1%.");
      status = -1;
    }
    ++r;
  };
  // A coverage record that cannot be written back fails the table.
  auto completed = [&](int st) {
    if (st == -2) status = -1;
  };
  auto convert = [&](const vpf::vpf_table_rec& t, const vpf::vpf_row& row, const convmap& m) {
    for (const convmap_entry& e : m)
      if (!e.skip && e.item_index >= 0) vpf_column_to_items(t, row, handle, e, rec.data(), reclen);
  };
  auto node_items = [&](int node) {
    const int arc =
        node >= 0 && node < static_cast<int>(node_arcs.size()) ? node_arcs[static_cast<std::size_t>(node)] : 0;
    encode(handle, 1, arc, nullptr, rec.data(), reclen);
    encode(handle, 2, node, nullptr, rec.data(), reclen);
  };
  vpf::vpf_row prow, frow_buf;  // rows read into the same buffers one after another
  // A primitive table alone gives its records the columns that feed items:
  // its rows (coordinates and all, already read for the geometry) are not
  // decoded whole again.
  std::vector<bool> wanted(static_cast<std::size_t>(std::max(pt.nfields, 0)), false);
  for (const convmap_entry& e : pmap)
    if (!e.skip && e.item_index >= 0 && e.column_index >= 0 && e.column_index < pt.nfields)
      wanted[static_cast<std::size_t>(e.column_index)] = true;
  std::optional<image_rows> walk;
  if (!has_ft) walk.emplace(pt, wanted);
  std::int32_t walked_last = 0;  // the last row walked, when it was the last one read
  // One arc buffer for the records completed from the arcs, and the
  // polygons' measures of their arcs.
  std::unique_ptr<vm::ArcRecord> arc_buf =
      primitive_type == 1 ? std::make_unique_for_overwrite<vm::ArcRecord>() : nullptr;
  std::optional<arc_measures> measures;
  if (primitive_type == 2) measures.emplace(arcs);
  for (std::int32_t j = 1; j <= pt.nrows && status == 0; ++j) {
    clear();
    const bool walked = walk && walk->row(j, prow);
    walked_last = walked ? j : 0;
    const vpf::vpf_row* row = walked || vpf::fetch_row_into(j, pt, prow) ? &prow : nullptr;
    if (!row) {
      vm::meschrC(prim_path.c_str());
      vm::informC(" import_one2one_ftrtbl::Error reading primitive table <%1%>.");
      status = -1;
      break;
    }
    convert(pt, *row, pmap);
    if (has_ft && !(primitive_type == 2 && j == 1)) {
      // A feature row past the table's end (a reader would take its last
      // row instead) or one that cannot be read is damage: the primitive is
      // written without it and the import fails at its end.
      const std::int32_t frow = vpf::relate_one_row(row, chain, tile_id);
      if (frow > ft.nrows || (frow < 0 && frow != vpf::kOtherTile)) {
        vm::mesintC(frow);
        vm::meschrC(join(cov_path, feature_table).c_str());
        vm::informC(" import_one2one_ftrtbl::Feature # %1% not in %2%.");
        passed_over_damaged();
      } else if (frow > 0 && vpf::fetch_row_into(frow, ft, frow_buf)) {
        convert(ft, frow_buf, fmap);
      } else if (frow > 0) {
        vm::mesintC(frow);
        vm::meschrC(join(cov_path, feature_table).c_str());
        vm::informC(" import_one2one_ftrtbl::Error reading row %1% of feature table <%2%>.");
        passed_over_damaged();
      }
    }
    switch (primitive_type) {
      case 1: {
        const std::vector<edge_arc>* list = map.arcs_of(j);
        if (!list || list->empty()) {
          put();
          break;
        }
        for (const edge_arc& a : *list) {
          completed(complete_arc_record(arcs, a.cover_id, handle, rec.data(), reclen, *arc_buf));
          put();
        }
        break;
      }
      case 2:
        pal_2_pat(pal, *measures, j, handle, rec.data(), reclen);
        put();
        break;
      case 3:
        completed(complete_text_record(anno, j, handle, rec.data(), reclen));
        put();
        break;
      case 4:
        complete_point_record(j, handle, rec.data(), reclen);
        put();
        break;
      default:
        node_items(j);
        put();
        break;
    }
  }
  // The table's stream is left after the last row, as reading it leaves it.
  if (walked_last > 0) vpf::fetch_row_into(walked_last, pt, prow);
  // The NAT has one record per node, also for the nodes made where edges
  // were cut.
  if (status == 0 && primitive_type == 5) {
    const int last = std::max(cnode_count, map.last_node);
    while (r <= last && status == 0) {
      clear();
      node_items(r);
      encode(handle, 3, r, nullptr, rec.data(), reclen);
      put();
    }
  }
  if (vm::merclsC(ch) != 0) status = -1;
  free_mero_handle(&handle);
  if (!close_files()) status = -1;
  if (status == 0 && primitive_type == 2 && update_lab_cover_ids(coverage) != 0) status = -1;
  if (status == 0 && has_ft && imp_vdt(0, ft, cov_path, coverage, fc, 0, cc, lookups) != 0) status = -1;
  close_tables();
  return status;
}

}  // namespace plx

namespace plx {

namespace {

// The rows of one complex table (or complex join table) that the
// primitives reach along relate path k, each written once, in the order in
// which the primitives first reach it, into the coverage's table of its
// own for the class; a table that exists already is left as it is. 0, or
// -1 after the report.
int import_complex_rows(const std::string& cov_path, const std::string& prim_dir, const std::string& coverage,
                        const std::string& fc, const char* prim, const std::string& target, int k, int tile_id,
                        const ConvCtrl* cc) {
  char mdir[130] = {}, user[10] = {}, stem[40] = {};
  if (vm::merarcC(coverage.c_str(), mdir, user, stem) != 0) return -1;
  std::string c = cov_path;
  vpf::fc_relate_chain chain = vpf::select_feature_class_relate(c, fc, prim, target, k);
  struct chain_closer {
    vpf::fc_relate_chain& c;
    ~chain_closer() { vpf::close_feature_class_relate(c); }
  } close_chain{chain};
  if (chain.nchain < 2) return 0;
  const bool cjt = !vpf::is_cft_table(target);
  std::string name = std::string(stem) + (cjt ? ".CJ" : ".C") + fc;
  for (char& x : name) x = static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
  if (vm::merexfC(name.c_str(), mdir, user) > 0) return 0;
  const std::string prim_path = join(prim_dir, prim);
  chain.table[0] = import_tables::open_read(prim_path);
  if (!import_tables::is_open(chain.table[0])) {
    vm::meschrC(prim_path.c_str());
    vm::informC(" import_cft::Error (vpf_open_table) opening <%1%>.");
    return -1;
  }
  vpf::vpf_table_rec& last = chain.table.back();
  convmap map = init_convmap(last);
  if (map.empty() && last.nfields > 0) return -1;
  mero_table_rec handle;
  // The table is made, and closed, with its items; it is filled through a
  // channel of its own.
  if (create_attribute_table(&last, nullptr, coverage, fc, "", 0, &map, nullptr, handle, cc) != 0) return -1;
  handle.channel = 0;
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meropnC(name.c_str(), mdir, user, 2, &ch, &nrec, &reclen) <= 0 || ch <= 0) {
    vm::meschrC(name.c_str());
    vm::informC(" import_cft::Error reopening <%1%>.");
    free_mero_handle(&handle);
    return -1;
  }
  handle.channel = static_cast<std::uint32_t>(ch);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8, ' ');
  vpf::vpf_bitset done = vpf::set_init(last.nrows + 1);
  int r = 1;
  bool written = true;
  // A row that cannot be read, or a related row past the end of its table,
  // is damage: it is left out and the import fails at its end.
  const auto damaged = [&](const char* tmpl, std::int32_t id, const vpf::vpf_table_rec& t) {
    vm::mesintC(id);
    vm::meschrC(join(t.path, t.name).c_str());
    vm::informC(tmpl);
    passed_over_damaged();
  };
  for (std::int32_t j = 1; j <= chain.table[0].nrows && written; ++j) {
    vpf::row_type row = vpf::fetch_row(j, chain.table[0]);
    if (!row) {
      damaged(" import_cft::Error reading row %1% of <%2%>.", j, chain.table[0]);
      continue;
    }
    for (std::int32_t id : vpf::relate_row_list(row.get(), chain, tile_id)) {
      if (id > last.nrows || (id < 0 && id != vpf::kOtherTile))
        damaged(" import_cft::Feature # %1% not in %2%.", id, last);
      if (id < 1 || id > last.nrows || vpf::set_contains(done, id)) continue;
      vpf::row_type f = vpf::fetch_row(id, last);
      if (!f) {
        damaged(" import_cft::Error reading row %1% of <%2%>.", id, last);
        continue;
      }
      vm::meribfC(ch, rec.data(), reclen);
      for (const convmap_entry& e : map)
        if (!e.skip && e.item_index >= 0) vpf_column_to_items(last, *f, handle, e, rec.data(), reclen);
      if (vm::merputC(ch, r, rec.data()) != 0) {
        vm::mesintC(id);
        vm::informC(" import_cft::Error writing MERO record #%1%.");
        written = false;
        break;
      }
      ++r;
      vpf::set_insert(id, done);
    }
  }
  if (vm::merclsC(static_cast<int>(std::exchange(handle.channel, 0U))) != 0) written = false;
  free_mero_handle(&handle);
  return written ? 0 : -1;
}

}  // namespace

int import_cft(std::string_view library_path, std::string_view tile_name, std::string_view vpf_coverage_path,
               std::string_view coverage_in, int tile_id, const ConvCtrl* cc, int skip_text, int skip_entity_nodes,
               int skip_connected_nodes, int skip_edges, int skip_faces) {
  struct Prim {
    const char* name;
    int skip;
  };
  const Prim prims[] = {{"fac", skip_faces},
                        {"end", skip_entity_nodes},
                        {"edg", skip_edges},
                        {"txt", skip_text},
                        {"cnd", skip_connected_nodes}};
  const std::string coverage(coverage_in), cov_path(vpf_coverage_path);
  const std::string cov_name = import_tables::short_name(cov_path.c_str());
  int32_t count = 0;
  const std::vector<std::string> classes = vpf::coverage_feature_class_names(library_path, cov_name, count);
  if (count < 0) {
    vm::informC(" import_cft::Error in coverage_feature_class_names.");
    return -1;
  }
  vpf::table_handle fcs = import_tables::open_read(join(cov_path, "fcs"));
  if (!import_tables::is_open(fcs)) return 0;
  const std::string dir = tile_name.empty() ? cov_path : join(cov_path, tile_name);
  for (const std::string& fc : classes) {
    const std::string table =
        std::filesystem::path(vpf::feature_class_table(library_path, cov_name, fc)).filename().string();
    if (table.empty() || !vpf::is_cft_table(table)) continue;
    bool ignored = false;
    for (const Prim& p : prims)
      if (p.skip && vpf::count_relate_matches(table, p.name, fc, fcs) > 0) ignored = true;
    if (ignored) {
      vm::meschrC(table.c_str());
      vm::informC("  Not processing complex table %1% due to FEATURECLASS IGNORE which this table relates to");
      continue;
    }
    if (!plain_table_name(fc)) {
      vm::meschrC(fc.c_str());
      vm::informC(" import_cft::Feature class <%1%> does not give a plain table name.");
      continue;
    }
    for (const Prim& p : prims) {
      const int paths = vpf::count_relate_matches(table, p.name, fc, fcs);
      for (int k = 0; k < paths; ++k) {
        // The tables of the path from the complex table to the primitive,
        // from the one next to the primitive back to the complex table: each
        // complex table and complex join table among them gets a table of
        // its own, filled with its rows that the primitives reach.
        std::vector<std::string> targets;
        for (const vpf::fcs_relate& r : vpf::fcs_relate_list(fc, table, p.name, fcs, k)) targets.push_back(r.table1);
        std::reverse(targets.begin(), targets.end());
        for (const std::string& target : targets) {
          if (!vpf::is_cft_table(target) && vm::base::lower(target).find("cjt") == std::string::npos) continue;
          if (import_complex_rows(cov_path, dir, coverage, fc, p.name, target, k, tile_id, cc) != 0) return -1;
        }
      }
    }
  }
  return 0;
}

}  // namespace plx
