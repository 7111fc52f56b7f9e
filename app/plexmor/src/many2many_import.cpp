// Feature tables whose features gather several primitives. Each feature
// that reaches a primitive gets one record in a table of the class; its
// primitives go into a second output by kind: sections of a route system
// for edges (measures along the route from the arc lengths), region
// cross-references for faces (then the region polygons through the region
// propagation of the topology library), and a join table for text, entity
// nodes and connected nodes.
#include "many2many_import.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "created_coverages.hpp"
#include "general/regrep.hpp"
#include "import_tables.hpp"
#include "input_damage.hpp"
#include "convmap.hpp"
#include "coverage_import.hpp"
#include "feature_import.hpp"
#include "field_items.hpp"
#include "import_text.hpp"
#include "row_to_record.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_relate.hpp"
#include "vpf/vpf_table.hpp"
#include "vmbase/text.hpp"

namespace plx {

namespace {

using import_tables::join;

std::string upper(std::string_view s) { return vm::base::upper(s); }

// A MERO channel closed at the end of its scope.
struct channel {
  int ch = 0;
  channel() = default;
  channel(const channel&) = delete;
  channel& operator=(const channel&) = delete;
  ~channel() { close(); }
  // False when what was written could not be put down.
  bool close() {
    const bool ok = ch <= 0 || vm::merclsC(ch) == 0;
    ch = 0;
    return ok;
  }
};

int encode_item(const mero_item_def& d, double value, char* record, int length) {
  return vm::merencC(d.start_position, d.width, d.type, d.decimals, value, "", length, record);
}

// A table's record length, 0 for a channel that is not open.
int record_length(int ch) { return std::max(vm::MERINF(ch, 2), 0); }

// One record buffer of a table's own length.
std::vector<char> record_of(int ch) { return std::vector<char>(static_cast<std::size_t>(record_length(ch)) + 8, ' '); }

// A table's blank record, made once for all the records written: blanking
// depends on the table's items alone.
std::vector<char> blank_of(int ch, const std::vector<char>& record, int length) {
  std::vector<char> blank = record;
  if (length > 0 && static_cast<std::size_t>(length) <= blank.size()) vm::meribfC(ch, blank.data(), length);
  return blank;
}

// The records of a section table. Every section is at the same positions
// along its arc (F-POS 0, T-POS 100): those are encoded once into the
// blank record, when their items share no byte with the others; else (and
// when one cannot be encoded) each record is made whole, and reported, by
// update_sec_table.
class section_records {
 public:
  section_records(const mero_table_rec& sections, std::vector<char>& record, int length)
      : sections_(sections), record_(record), length_(length) {
    if (!sections.items || sections.items->defs.size() < 8 || length <= 0 ||
        static_cast<std::size_t>(length) > record.size())
      return;
    const std::vector<mero_item_def>& d = sections.items->defs;
    const auto overlap = [&](std::size_t a, std::size_t b) {
      return d[a].start_position < d[b].start_position + d[b].width &&
             d[b].start_position < d[a].start_position + d[a].width;
    };
    for (std::size_t fixed : {std::size_t{4}, std::size_t{5}})
      for (std::size_t i = 0; i < 8; ++i)
        if (i != fixed && overlap(fixed, i)) return;
    template_ = blank_of(static_cast<int>(sections.channel), record, length);
    if (encode_item(d[4], 0, template_.data(), length) != 0 || encode_item(d[5], 100, template_.data(), length) != 0)
      return;
    ready_ = true;
  }

  int write(int route, int arc, int section, double from_measure, double to_measure) {
    if (!ready_)
      return update_sec_table(route, arc, section, sections_, record_.data(), length_, from_measure, to_measure);
    char* record = record_.data();
    std::memcpy(record, template_.data(), static_cast<std::size_t>(length_));
    const std::vector<mero_item_def>& d = sections_.items->defs;
    const std::pair<std::size_t, double> values[6] = {
        {0, static_cast<double>(route)},   {1, static_cast<double>(arc)},    {2, from_measure}, {3, to_measure},
        {6, static_cast<double>(section)}, {7, static_cast<double>(section)}};
    for (const auto& [i, v] : values)
      if (encode_item(d[i], v, record, length_) != 0) {
        vm::meschrC(d[i].name.c_str());
        vm::informC(" update_sec_table::Error encoding %1% item for section table.");
        return -1;
      }
    if (vm::merputC(static_cast<int>(sections_.channel), section, record) != 0) {
      vm::mesintC(section);
      vm::informC(" update_sec_table::Error writing record %1% for SECtion table.");
      return -1;
    }
    return 0;
  }

 private:
  const mero_table_rec& sections_;
  std::vector<char>& record_;
  int length_;
  std::vector<char> template_;
  bool ready_ = false;
};

}  // namespace

int update_sec_table(int route, int arc, int section, const mero_table_rec& sections, char* record, int length,
                     double from_measure, double to_measure) {
  const int ch = static_cast<int>(sections.channel);
  // ROUTELINK#, ARCLINK#, F-MEAS, T-MEAS, F-POS, T-POS, the section's
  // number and its id.
  const double values[8] = {static_cast<double>(route),   static_cast<double>(arc),    from_measure, to_measure, 0, 100,
                            static_cast<double>(section), static_cast<double>(section)};
  vm::meribfC(ch, record, length);
  for (std::size_t i = 0; i < 8; ++i) {
    const bool have = sections.items && i < sections.items->defs.size();
    if (!have || encode_item(sections.items->defs[i], values[i], record, length) != 0) {
      vm::meschrC(have ? sections.items->defs[i].name.c_str() : std::to_string(i + 1).c_str());
      vm::informC(" update_sec_table::Error encoding %1% item for section table.");
      return -1;
    }
  }
  if (vm::merputC(ch, section, record) != 0) {
    vm::mesintC(section);
    vm::informC(" update_sec_table::Error writing record %1% for SECtion table.");
    return -1;
  }
  return 0;
}

int index_pat_cover_ids(int pat, int records, int length, std::string_view cover, pat_id_index& index) {
  index.clear();
  const std::string item = upper(std::string(cover) + "-ID");
  int def[5] = {};
  if (vm::merexiC(pat, item.c_str(), def) <= 0) {
    vm::meschrC(item.c_str());
    vm::informC(" Error: Item %1% does not exist in PAT.");
    return -1;
  }
  std::vector<char> rec(static_cast<std::size_t>(std::max(length, 0)) + 8);
  index.reserve(static_cast<std::size_t>(std::max(records, 0)));
  for (int q = 1; q <= records; ++q) {
    const int st = vm::mergetC(pat, q, rec.data());
    if (st == -2) continue;  // a deleted record
    double id = 0;
    if (st != 0) {
      vm::mesintC(q);
      vm::informC("Error reading record #%1% from PAT.");
      return -1;
    }
    if (vm::merdecC(rec.data(), length, def[0], def[1], def[2], def[3], &id, nullptr) != 0) {
      vm::meschrC(std::string(cover).c_str());
      vm::mesintC(q);
      vm::informC("Error decoding %1%-ID from record #%2% in PAT.");
      return -1;
    }
    index.emplace_back(static_cast<std::int32_t>(id), q);
  }
  std::sort(index.begin(), index.end());
  return 0;
}

int update_rxp_file(int region, std::int32_t face, int& rxp_count, int rxp, int pat, const pat_id_index& index,
                    int pat_length, char* pat_record, const int (&cover_number)[4], std::string_view cover) {
  // The records whose cover id is the face id, in ascending order.
  const auto first = std::lower_bound(index.begin(), index.end(), std::pair<std::int32_t, std::int32_t>{face, 0});
  if (first == index.end() || first->first != face) {
    vm::mesintC(region);
    vm::mesintC(face);
    vm::informC(" No matching records in PAT for feature %1% (poly #%2%).");
    return -1;
  }
  for (auto it = first; it != index.end() && it->first == face; ++it) {
    const int q = it->second;
    if (vm::mergetC(pat, q, pat_record) != 0) {
      vm::mesintC(q);
      vm::informC("Error reading record #%1% from PAT.");
      return -1;
    }
    double number = 0;
    if (vm::merdecC(pat_record, pat_length, cover_number[0], cover_number[1], cover_number[2], cover_number[3], &number,
                    nullptr) != 0) {
      vm::meschrC(std::string(cover).c_str());
      vm::mesintC(q);
      vm::informC("Error decoding %1%# from record #%2% in PAT.");
      return -1;
    }
    if (vm::rxpwtC(rxp, region, static_cast<int>(number)) != 0) {
      vm::mesintC(rxp_count + 1);
      vm::informC(" update_rxp_file::Error writing record #%1%.");
      return -1;
    }
    ++rxp_count;
  }
  return 0;
}

int update_mero_join_table(int feature, std::int32_t primitive, int join, const mero_table_rec& table, char* record,
                           int length) {
  const int ch = static_cast<int>(table.channel);
  vm::meribfC(ch, record, length);
  const double values[2] = {static_cast<double>(feature), static_cast<double>(primitive)};
  for (std::size_t i = 0; i < 2; ++i) {
    const bool have = table.items && i < table.items->defs.size();
    if (!have || encode_item(table.items->defs[i], values[i], record, length) != 0) {
      vm::meschrC(have ? table.items->defs[i].name.c_str() : std::to_string(i + 1).c_str());
      vm::meschrC(table.name.c_str());
      vm::informC(" update_mero_join_table::Error encoding %1% item for %2%.");
      return -1;
    }
  }
  if (vm::merputC(ch, join, record) != 0) {
    vm::mesintC(join);
    vm::meschrC(table.name.c_str());
    vm::informC(" update_mero_join_table::Error writing record %1% for %2%.");
    return -1;
  }
  return 0;
}

int create_join_table(std::string_view coverage, std::string_view feature_class, int primitive_type,
                      mero_table_rec& handle) {
  static const char* const suffixes[] = {".AJOIN", ".PJOIN", ".TJOIN", ".XJOIN", ".NJOIN"};
  static const char* const keys[] = {"AAT_ID", "PAT_ID", "TAT_ID", "PAT_ID", "NAT_ID"};
  if (primitive_type < 1 || primitive_type > 5) return -1;
  const std::string cov(coverage);
  char dir[130] = {}, user[10] = {}, stem[40] = {};
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return -1;
  const std::string name = upper(std::string(feature_class) + suffixes[primitive_type - 1]);
  if (define_mero_table(std::string(dir) + "!" + name, handle) != 0) return -1;
  const int ch = static_cast<int>(handle.channel);
  if (keep_in_coverage(ch, cov, name) != 0) return -1;
  handle.items = read_mero_items(handle.channel);
  if (!handle.items) handle.items = std::make_unique<mero_item_list>();
  // Both items binary of width 4, as an item record starts them.
  vm::feat::ItemBatch batch(ch);
  mero_item_record record;
  for (const std::string& item : {upper(std::string(feature_class) + "_ID"), std::string(keys[primitive_type - 1])}) {
    init_item_record(record);
    record.set_number(item_field::kType, vm::feat::kBin);
    record.set_number(item_field::kWidth, 4);
    record.set_number(item_field::kOutput, 12);
    int def[5] = {};
    if (create_table_item(ch, item, record) != 0 || vm::merex2C(ch, item.c_str(), def) <= 0) return -1;
    const std::int32_t values[5] = {def[0], def[1], def[2], def[3], def[4]};
    append_mero_item(*handle.items, item, values);
  }
  handle.items->item_count = handle.items->total_count = static_cast<std::int32_t>(handle.items->defs.size());
  return 0;
}

int propagate_region_subclass(std::string_view coverage_in, std::string_view subclass_in) {
  const std::string cov(coverage_in), sub(subclass_in);
  // The temporary coverage lies beside the coverage, in its workspace, with
  // its precision; it goes also when a fatal report ends the run.
  const std::string ws = std::filesystem::path(cov).parent_path().string();
  char name[130] = {}, full[260] = {};
  created_coverages temporary;
  struct remover {
    created_coverages& c;
    ~remover() { c.remove(); }
  } at_end{temporary};
  const bool named =
      vm::gennamC((ws.empty() ? std::string() : ws + "/").c_str(), "", 0, name) == 0 && vm::anameC(name, full, 0) == 0;
  if (!named || vm::ccreatC(full, vm::ctypeC(cov.c_str())) != 0) {
    vm::meschrC(named ? full : name);
    vm::informC("Error creating temporary coverage %1%.");
    return -1;
  }
  const std::string tmp = full;
  temporary.add(tmp);
  auto fail = [&](const char* text) {
    vm::meschrC(sub.c_str());
    vm::informC(text);
    return -1;
  };
  if (vm::rxpcpyC(cov.c_str(), tmp.c_str(), sub.c_str()) != 0)
    return fail("ERROR copying %1% RXP file to temporary coverage.");
  if (vm::arccpyC(cov.c_str(), tmp.c_str()) != 0) return fail("ERROR copying arc file to temporary coverage.");
  if (vm::palcpyC(cov.c_str(), tmp.c_str(), "") != 0) return fail("ERROR copying %1% PAL file to temporary coverage.");
  vm::meschrC(sub.c_str());
  vm::informC(" Creating pal file for %1% subclass.");
  gen::regrepC(cov.c_str(), "", tmp.c_str(), 2);
  if (vm::rxpcpyC(tmp.c_str(), cov.c_str(), sub.c_str()) != 0)
    return fail("ERROR copying %1% RXP file back to coverage.");
  if (vm::palcpy2C(tmp.c_str(), cov.c_str(), sub.c_str()) != 0)
    return fail("ERROR copying %1% PAL file back to coverage.");
  // The region attribute table with the areas and perimeters.
  char dir[130] = {}, user[10] = {}, stem[40] = {}, table[40] = {};
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return fail("ERROR locating the %1% region table.");
  vm::mercovC(stem, 11, sub.c_str(), table);
  auto fail_table = [&](const char* text) {
    vm::meschrC(table);
    vm::informC(text);
    return -1;
  };
  channel from, to;
  int nrec = 0, length = 0;
  if (vm::meroatC(tmp.c_str(), 11, sub.c_str(), 1, &from.ch, &nrec, &length) <= 0 || from.ch <= 0)
    return fail_table("ERROR opening temporary %1% file.");
  if (vm::merersC(table, dir, user) != 0) return fail_table("ERROR deleting temporary %1% file.");
  to.ch = vm::mercatC(cov.c_str(), 11, sub.c_str(), from.ch);
  if (to.ch <= 0) return fail_table("ERROR recreating %1% file.");
  if (vm::mercpyC(from.ch, to.ch) != 0) return fail_table("ERROR copying temporary file to %1%.");
  return to.close() ? 0 : -1;
}

// A text feature class becomes an annotation subclass (beside the default
// annotation of every text) when its feature table and the text primitives
// refer to each other (relationship 1), and also when only the feature
// table refers to its texts by their ids (relationship 3): that is how a
// text feature table without back pointers in the text primitives is tied
// to them, as the VPF export writes every annotation subclass; without the
// subclass the texts of several classes would all come back as one default
// annotation. "text.tft", the table the export makes of the annotation
// without subclass, comes back as that default annotation alone.
static bool makes_annotation_subclass(int relationship, std::string_view feature_table) {
  if (relationship == 1) return true;
  if (relationship != 3) return false;
  std::string name(feature_table);
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name != "text.tft";
}

int import_many2many_ftrtbl(std::string_view vpf_coverage_path, std::string_view tile_name,
                            std::string_view feature_table_in, std::string_view coverage_in,
                            std::string_view feature_class_in, int relationship, int primitive_type, int, int,
                            edge_arc_map& map, int tile_id, const ConvCtrl* cc, lookup_tables* lookups) {
  static const char* const prims[] = {"edg", "fac", "txt", "end", "cnd"};
  static const int kinds[] = {8, 11, 0, 0, 0};
  const std::string cov_path(vpf_coverage_path), tile(tile_name), feature_table(feature_table_in),
      coverage(coverage_in), fc(feature_class_in);
  // Names from the dataset that become table and subclass names.
  if (!plain_table_name(fc)) {
    vm::meschrC(fc.c_str());
    vm::informC(" import_many2many_ftrtbl::Feature class <%1%> does not give a plain table name.");
    return -1;
  }
  if (primitive_type == 3 && makes_annotation_subclass(relationship, feature_table)) {
    char stem[130] = {};
    vm::enameC(feature_table.c_str(), stem);
    if (!plain_table_name(stem)) {
      vm::meschrC(feature_table.c_str());
      vm::informC(" import_many2many_ftrtbl::Feature table <%1%> does not give a plain subclass name.");
      return -1;
    }
    if (import_txt_subclass(cov_path.c_str(), tile.c_str(), feature_table.c_str(), coverage.c_str(), tile_id) != 0)
      return -1;
  }
  if (primitive_type < 1 || primitive_type > 5) {
    vm::mesintC(primitive_type);
    vm::informC(" import_many2many_ftrtbl::Invalid primitive type <%1%>.");
    return -1;
  }
  const char* prim = prims[primitive_type - 1];
  const int kind = kinds[primitive_type - 1];
  char mdir[130] = {}, user[10] = {}, stem[40] = {};
  if (vm::merarcC(coverage.c_str(), mdir, user, stem) != 0) return -1;

  // The chain from the feature table to the primitive table.
  std::string c = cov_path;
  vpf::fc_relate_chain chain = vpf::select_feature_class_relate(c, fc, feature_table, prim, 0);
  struct chain_closer {
    vpf::fc_relate_chain& c;
    ~chain_closer() { vpf::close_feature_class_relate(c); }
  } close_chain{chain};
  if (chain.nchain < 2) {
    vm::meschrC(feature_table.c_str());
    vm::meschrC(prim);
    vm::informC(" import_many2many_ftrtbl::No relationship found between %1% and %2%.");
    return -1;
  }
  const std::string prim_path = join(tile.empty() ? cov_path : join(cov_path, tile), prim);
  chain.table.back() = import_tables::open_read(prim_path);
  const vpf::vpf_table_rec& ft = chain.table.front();
  const vpf::vpf_table_rec& pt = chain.table.back();
  if (!import_tables::is_open(ft) || !import_tables::is_open(pt)) return -1;

  // The table of the class.
  convmap fmap = init_convmap(ft);
  if (fmap.empty()) {
    vm::informC("import_many2many_ftrtbl::Error creating conversion map.");
    return -1;
  }
  mero_table_rec handle;
  const int created =
      create_attribute_table(&ft, nullptr, coverage, fc, kind ? fc : std::string(), kind, &fmap, nullptr, handle, cc);
  if (created != 0) return -1;
  channel table;
  int nrec = 0, reclen = 0;
  if (vm::meropnC(handle.name.c_str(), mdir, user, 2, &table.ch, &nrec, &reclen) <= 0 || table.ch <= 0) {
    vm::meschrC(handle.name.c_str());
    vm::informC(" Error reopening <%1%>.");
    return -1;
  }
  handle.channel = static_cast<std::uint32_t>(table.ch);
  handle.items = read_mero_items(handle.channel);
  const std::string number_item = upper(fc + "#");
  int number_def[5] = {};
  if (kind != 0 && vm::merexiC(table.ch, number_item.c_str(), number_def) <= 0) {
    vm::meschrC(number_item.c_str());
    vm::meschrC(handle.name.c_str());
    vm::informC(" Error: Item %1% does not exist in %2%.");
    return -1;
  }

  // The second output.
  mero_table_rec second;  // section or join table
  channel aat, pat, second_channel;
  int rxp = 0;
  struct rxp_closer {
    int& u;
    ~rxp_closer() {
      if (u > 0) vm::rxpclsC(u);
    }
  } close_rxp{rxp};
  int aat_records = 0, aat_length = 0, pat_records = 0, pat_length = 0;
  int length_def[5] = {}, cover_number_def[5] = {};
  pat_id_index pat_ids;
  if (primitive_type == 1) {
    second_channel.ch = vm::mercatC(coverage.c_str(), 7, fc.c_str(), 0);
    if (second_channel.ch > 0) {
      second.channel = static_cast<std::uint32_t>(second_channel.ch);
      second.items = read_mero_items(second.channel);
      if (!second.items) {
        vm::meschrC(coverage.c_str());
        vm::informC(" import_many2many_ftrtbl::Error getting item list from section table for <%1%>.");
        return -1;
      }
      char aat_name[40] = {};
      vm::mercovC(stem, 2, "", aat_name);
      if (vm::meroatC(coverage.c_str(), 2, "", 1, &aat.ch, &aat_records, &aat_length) <= 0 || aat.ch <= 0) {
        vm::meschrC(aat_name);
        vm::meschrC(coverage.c_str());
        vm::informC(" import_many2many_ftrtbl::Error opening %1% for <%2%>.");
        return -1;
      }
      if (vm::merexiC(aat.ch, "LENGTH", length_def) <= 0) {
        vm::meschrC(aat_name);
        vm::meschrC(coverage.c_str());
        vm::informC(" import_many2many_ftrtbl::Error locating LENGTH item in %1% for <%2%>.");
        return -1;
      }
    }
  } else if (primitive_type == 2) {
    rxp = vm::rxpcreC(coverage.c_str(), fc.c_str());
    if (rxp <= 0) {
      vm::meschrC(fc.c_str());
      vm::informC(" import_many2many_ftrtbl::Error creating %1%rxp file.");
      return -1;
    }
    char pat_name[40] = {};
    vm::mercovC(stem, 3, "", pat_name);
    if (vm::meroatC(coverage.c_str(), 3, "", 1, &pat.ch, &pat_records, &pat_length) <= 0 || pat.ch <= 0) {
      vm::meschrC(pat_name);
      vm::meschrC(coverage.c_str());
      vm::informC(" import_many2many_ftrtbl::Error opening %1% for <%2%>.");
      return -1;
    }
    const std::string cover_item = upper(std::string(stem) + "#");
    if (vm::merexiC(pat.ch, cover_item.c_str(), cover_number_def) <= 0) {
      vm::meschrC(cover_item.c_str());
      vm::meschrC(pat_name);
      vm::meschrC(coverage.c_str());
      vm::informC(" import_many2many_ftrtbl::Error locating %1% item in %2% for <%3%>.");
      return -1;
    }
    if (index_pat_cover_ids(pat.ch, pat_records, pat_length, stem, pat_ids) != 0) return -1;
  } else {
    if (create_join_table(coverage, fc, primitive_type, second) != 0) {
      vm::informC(" import_many2many_ftrtbl::Error creating join table.");
      return -1;
    }
    second_channel.ch = static_cast<int>(second.channel);
  }
  if (primitive_type != 2 && second_channel.ch <= 0) {
    vm::meschrC(primitive_type == 1 ? (std::string(stem) + ".SEC" + upper(fc)).c_str() : "join table");
    vm::informC(" import_many2many_ftrtbl::Error creating %1%.");
    return -1;
  }

  // Records: one buffer of each table's own length.
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8, ' ');
  std::vector<char> second_rec = second_channel.ch > 0 ? record_of(second_channel.ch) : std::vector<char>{};
  const int second_length = second_channel.ch > 0 ? record_length(second_channel.ch) : 0;
  std::vector<char> aat_rec(static_cast<std::size_t>(std::max(aat_length, 0)) + 8);
  std::vector<char> pat_rec(static_cast<std::size_t>(std::max(pat_length, 0)) + 8);
  const int cover_number[4] = {cover_number_def[0], cover_number_def[1], cover_number_def[2], cover_number_def[3]};
  int J = 1, s = 1, rxp_count = 0;
  const std::vector<char> blank = blank_of(table.ch, rec, reclen);
  std::optional<section_records> sections;
  if (primitive_type == 1) sections.emplace(second, second_rec, second_length);
  vpf::vpf_row buf;  // each feature row read into the same buffers
  for (std::int32_t i = 1; i <= ft.nrows; ++i) {
    const vpf::vpf_row* row = vpf::fetch_row_into(i, ft, buf) ? &buf : nullptr;
    if (!row) {
      vm::meschrC(join(cov_path, feature_table).c_str());
      vm::informC(" import_many2many_ftrtbl::Error reading feature table <%1%>.");
      return -1;
    }
    // The primitives of the feature; ids outside the primitive table are
    // reported and passed over, and a feature left without one gets no
    // record, like one that relates to none. An id past the table's end, 0
    // or below (other than another tile's) is damage, which fails the
    // import at its end; a null one relates to none.
    std::vector<std::int32_t> ids = vpf::relate_row_list(row, chain, tile_id);
    std::erase_if(ids, [&](std::int32_t p) {
      if (p >= 1 && p <= pt.nrows) return false;
      vm::mesintC(p);
      vm::meschrC(prim_path.c_str());
      vm::informC(" import_many2many_ftrtbl::Primitive # %1% not in %2%.");
      if (p != vpf::kOtherTile) passed_over_damaged();
      return true;
    });
    if (ids.empty()) continue;
    if (reclen > 0) std::memcpy(rec.data(), blank.data(), static_cast<std::size_t>(reclen));
    for (const convmap_entry& e : fmap)
      if (!e.skip && e.item_index >= 0) vpf_column_to_items(ft, *row, handle, e, rec.data(), reclen);
    if (kind != 0 &&
        vm::merencC(number_def[0], number_def[1], number_def[2], number_def[3], J, "", reclen, rec.data()) != 0) {
      vm::meschrC(number_item.c_str());
      vm::mesintC(J);
      vm::informC(" Error encoding item %1% for record %2%.");
      continue;
    }
    if (vm::merputC(table.ch, J, rec.data()) != 0) {
      vm::mesintC(J);
      vm::informC(" import_one2one_ftrtbl::Error writing MERO record #%1%.");
      return -1;
    }
    // Measures along the route, from 0 at its first arc and on across its
    // edges.
    double measure = 0;
    for (const std::int32_t p : ids) {
      if (primitive_type == 1) {
        const std::vector<edge_arc>* arcs = map.arcs_of(p);
        if (!arcs) continue;
        for (const edge_arc& a : *arcs) {
          if (vm::mergetC(aat.ch, a.cover_id, aat_rec.data()) != 0) {
            vm::mesintC(a.cover_id);
            vm::informC(" ERROR reading record %1% from AAT.");
            continue;
          }
          double length = 0;
          if (vm::merdecC(aat_rec.data(), aat_length, length_def[0], length_def[1], length_def[2], length_def[3],
                          &length, nullptr) != 0) {
            vm::mesintC(a.cover_id);
            vm::informC(" ERROR decoding LENGTH for record %1% from AAT.");
            continue;
          }
          const double from = measure;
          measure += length;
          if (sections->write(J, a.cover_id, s, from, measure) != 0) return -1;
          ++s;
        }
      } else if (primitive_type == 2) {
        if (update_rxp_file(J, p, rxp_count, rxp, pat.ch, pat_ids, pat_length, pat_rec.data(), cover_number, stem) != 0)
          return -1;
      } else {
        if (update_mero_join_table(J, p, s, second, second_rec.data(), second_length) != 0) return -1;
        ++s;
      }
    }
    ++J;
  }
  if (imp_vdt(0, ft, cov_path, coverage, fc, 0, cc, lookups) != 0) return -1;
  if (!table.close() || !second_channel.close()) return -1;
  free_mero_handle(&handle);
  if (primitive_type == 2) {
    const int closed = vm::rxpclsC(std::exchange(rxp, 0));
    pat.close();
    if (closed != 0) return -1;
    if (propagate_region_subclass(coverage, fc) != 0) return -1;
  }
  return 0;
}

}  // namespace plx
