// Feature join tables: one row per record of a MERO table, tying a feature
// of a feature table to a primitive or to another table.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "plexmor/ccf_reader.hpp"
#include "column_defs.hpp"
#include "feature_tables.hpp"
#include "input_damage.hpp"
#include "mero_handle.hpp"
#include "record_to_row.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "vmbase/text.hpp"

namespace plx {
namespace {

std::string trimmed_lower(std::string_view s) { return xp::lower(vm::base::trim(s, " \t\r\n")); }
bool same(std::string_view a, std::string_view b) { return trimmed_lower(a) == trimmed_lower(b); }

const char* prim_table(int type) {
  switch (type) {
    case 1: return "end";
    case 2:
    case 7:
    case 8: return "edg";
    case 3:
    case 11: return "fac";
    case 4: return "cnd";
    case 6: return "txt";
    default: return nullptr;
  }
}
const char* default_feature_table(int type) {
  switch (type) {
    case 1: return "epoint.pft";
    case 2: return "line.lft";
    case 3: return "area.aft";
    case 4: return "cpoint.pft";
    case 6: return "text.tft";
    case 7: return "subclass.lft";
    default: return nullptr;
  }
}

bool has_item(const mero_table_rec& h, std::string_view name) {
  if (!h.items) return false;
  for (const mero_item_def& d : h.items->defs)
    if (same(d.name, name)) return true;
  return false;
}

bool supplies_tile_id(const mero_table_rec& h, const ccf_join_block& j) {
  bool ignored = false, renamed = false;
  for (const ccf_statement& s : j.statements) {
    if (!s.valid) continue;
    if (s.code == kIgnore)
      for (const std::string& a : s.args) ignored = ignored || same(a, "tile_id");
    if (s.code == kItemBecomes && s.args.size() > 1 && same(s.args[0], "tile_id") && s.args[1] != "#" &&
        !same(s.args[1], "tile_id"))
      renamed = true;
    if ((s.code == kAddColumn && !s.args.empty() && same(s.args[0], "tile_id")) ||
        (s.code == kItemBecomes && s.args.size() > 1 && same(s.args[1], "tile_id")))
      return true;
  }
  return has_item(h, "tile_id") && !ignored && !renamed;
}

std::int32_t triplet_width(std::int32_t v) { return v < 1 ? 0 : v <= 255 ? 1 : v <= 65535 ? 2 : 3; }

}  // namespace

int export_join_table(std::string_view mero_dir, std::string_view mero_table, std::string_view vpf_coverage,
                      std::string_view join_table, std::int32_t tile_id, const ConvCtrl* cc,
                      const ccf_feature_class* block, const ccf_join_block* join) {
  const struct {
    bool missing;
    const char* message;
  } checks[] = {{mero_dir.empty(), "expfjt:check_parameters: Invalid mero path: NULL"},
                {mero_table.empty(), "expfjt:check_parameters: Invalid mero name: NULL"},
                {vpf_coverage.empty(), "expfjt:check_parameters: Invalid vpf path: NULL"},
                {join_table.empty(), "expfjt:check_parameters: Invalid vpf name: NULL"},
                {cc == nullptr, "expfjt:check_parameters: Invalid ccp: NULL"},
                {block == nullptr, "expfjt:check_parameters: Invalid fcp: NULL"},
                {join == nullptr, "expfjt:check_parameters: Invalid join block: NULL"}};
  for (const auto& c : checks)
    if (c.missing) {
      vm::informC(c.message);
      return -1;
    }
  if (!block->valid || block->ignore || !join->valid) return 0;
  const std::string jname = xp::lower(join_table);
  if (vpf::vpfillegal_name(jname, vpf::VPF_FILE_NAME) != 0) {
    xp::inform(" Illegal VPF table name <%1%>, join table not exported.", jname);
    return -1;
  }
  const std::string mdir(mero_dir), mpath = mdir + "!VOK!" + std::string(mero_table);
  mero_table_rec h;
  if (open_mero(h, mpath) != 0) {
    xp::inform("Error opening mero table <%1%>", mpath);
    return -1;
  }
  const int mch = static_cast<int>(h.channel);
  if (vm::mergetC(mch, 1, h.record.data()) != 0) {
    vm::merclsC(mch);
    xp::inform("Mero table <%1%> is empty", mero_table);
    return 1;
  }
  // A grouped route system: the feature keys come from the route table.
  int rat = 0, rat_count = 0, rat_len = 0;
  int group_def[5] = {};
  auto close_all = [&] {
    vm::merclsC(mch);
    if (rat > 0) vm::merclsC(rat);
  };
  if (block->type == 7)
    for (const ccf_statement& s : block->statements) {
      if (!s.valid || s.code != kGroupBy || s.args.empty()) continue;
      std::string name(mero_table);
      std::size_t at = std::string::npos;
      for (const char* key : {".SEC", ".sec"})
        if (at == std::string::npos && (at = name.find(key)) != std::string::npos) ++at;
      for (const char* key : {"SEC", "sec"})
        if (at == std::string::npos) at = name.find(key);
      if (at == std::string::npos) {
        xp::inform("expfjt:mer_init: Invalid section table name: %1%", mero_table);
        close_all();
        return -1;
      }
      name.replace(at, 3, "RAT");
      vm::meropnC(name.c_str(), mdir.c_str(), "VOK", 1, &rat, &rat_count, &rat_len);
      if (rat < 1) {
        xp::inform("expfjt:mer_init: Error opening file %1%/%2%", mdir, name);
        rat = 0;
        close_all();
        return -1;
      }
      if (vm::merexiC(rat, s.args[0].c_str(), group_def) <= 0) {
        xp::inform("expfjt:mer_init: %1% does not exist in the RAT", s.args[0]);
        close_all();
        return -1;
      }
      if (group_def[2] != 3 && group_def[2] != 5) {
        vm::informC("expfjt:mer_init: GROUPBY field has illegal type");
        close_all();
        return -1;
      }
      break;
    }
  const char* prim = prim_table(block->type);
  if (!prim && block->type != kComplexClass) vm::informC("expfjt:get_prim_table_name: Invalid feature type");
  std::string ftable = block->table && !block->table->empty() && *block->table != "#" ? *block->table : "";
  if (ftable.empty()) {
    const char* d = default_feature_table(block->type);
    if (!d) vm::informC("expfjt:get_feature_table_name: Invalid feature type");
    ftable = d ? d : "";
  }
  if (ftable.empty() || (!prim && block->type != kComplexClass)) {
    close_all();
    return -1;
  }
  std::string pkey, fkey;
  for (const ccf_statement& s : block->statements) {
    if (!s.valid || s.code != kSchema || s.args.size() < 4) continue;
    const auto& a = s.args;
    if (pkey.empty()) {
      if (!same(a[0], ftable) && same(a[1], "id") && same(a[2], jname)) pkey = a[3];
      else if (!same(a[2], ftable) && same(a[3], "id") && same(a[0], jname)) pkey = a[1];
    }
    if (fkey.empty()) {
      if (same(a[0], ftable) && same(a[1], "id") && same(a[2], jname)) fkey = a[3];
      else if (same(a[2], ftable) && same(a[3], "id") && same(a[0], jname)) fkey = a[1];
    }
    if (!pkey.empty() && !fkey.empty()) break;
  }
  if (pkey.empty() || fkey.empty()) {
    vm::informC("Primitive id name or feature id name not found in scehma");
    close_all();
    return -1;
  }
  bool grouped = false;
  for (const ccf_statement& s : block->statements) grouped = grouped || (s.valid && s.code == kGroupBy);
  std::int32_t offset = 0;
  const std::string fpath = xp::joined(std::string(vpf_coverage), xp::lower(ftable));
  if (!grouped && vpf::vpfexist(fpath)) {
    vpf::table_handle f = vpf::vpf_open_table(fpath, vpf::DISK, "rb", "");
    if (!f.fp) {
      xp::inform("expfjt:calculate_feature_offset: <%1%> open error", fpath);
      close_all();
      return -1;
    }
    offset = f.nrows;
  }
  char full[300] = {};
  const std::string raw = xp::joined(std::string(vpf_coverage), jname);
  const std::string path = vm::anameC(raw.c_str(), full, 0) == 0 ? full : raw;
  int capacity = 0, renamed = 0, status = 0;
  rename_list renames = alloc_rename_list(block, cc, capacity, join);
  vpf::table_handle t;
  if (vpf::vpfexist(path)) {
    mero_to_vpf_def_str(h, nullptr, cc, block, renames, renamed, status, join);
    if (status != 0) {
      vm::informC("expfjt:vpf_init: Error creating vpf_def_str");
      free_rename_list(renames, capacity);
      close_all();
      return -1;
    }
    t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
    if (!t.fp) xp::inform("expfjt:vpf_init: Error opening vpf table <%1%>", path);
  } else {
    bool pkey_k = false;
    for (const ccf_statement& s : join->statements)
      if (s.valid && s.code == kItemBecomes && s.args.size() > 2 && same(s.args[1], pkey) && same(s.args[2], "K"))
        pkey_k = true;
    std::string header;
    const std::int32_t order = ccf_byte_order();
    header = order == 1 ? "M;" : order == 2 ? "L;" : ";";
    if (const std::string* d = get_setdescription(jname, cc, 0)) header += *d + ";";
    else
      header +=
          prim ? "Join table for " + std::string(prim) + " and " + ftable + ";" : "Join table for " + ftable + ";";
    const std::string* n = get_setnarrative(jname, cc, 0);
    header += (n ? *n : std::string("-")) + ";";
    std::string id_desc = "Row ID";
    for (const ccf_statement& s : join->statements)
      if (s.valid && s.code == kItemBecomes && s.args.size() > 5 && same(s.args[1], "ID")) {
        id_desc = s.args[5];
        break;
      }
    header += "id=I,1,P," + id_desc + ",-,-,-,:";
    if (tile_id > 0 && !supplies_tile_id(h, *join) && !pkey_k)
      header += "tile_id=S,1,N,Tile Reference Identifier,-,-,-,:";
    const std::string columns = mero_to_vpf_def_str(h, nullptr, cc, block, renames, renamed, status, join);
    if (status != 0 || columns.empty()) {
      vm::informC("expfjt:create_vpf_table: Error creating vpf_def_str");
    } else {
      h.vpf_definition = header + columns;
      t = vpf::vpf_open_table(path, vpf::DISK, "w+b", h.vpf_definition);
      if (!t.fp) xp::inform("expfjt:create_vpf_table: Error creating table <%1%>", path);
    }
    if (!t.fp) xp::inform("expfjt:vpf_init: <%1%> not found", path);
  }
  if (!t.fp) {
    free_rename_list(renames, capacity);
    close_all();
    return -1;
  }
  for (vpf::vpf_column_def& c : t.header) c.source_item.clear();
  if (renamed > 0) map_renamed_columns(t, renames, renamed);
  free_rename_list(renames, capacity);
  const int c_f = vpf::find_column(fkey, t), c_p = vpf::find_column(pkey, t), c_tile = vpf::find_column("TILE_ID", t);
  bool bad = false;
  for (auto [col, name] : {std::pair{c_f, &fkey}, std::pair{c_p, &pkey}})
    if (col < 0) {
      xp::inform("expfjt:check_vpf_columns: <%1%> not found in VPF table", *name);
      bad = true;
    }
  const bool p_is_k = c_p >= 0 && t.header[static_cast<std::size_t>(c_p)].type == 'K';
  if (!bad && tile_id > 0 && c_tile < 0 && !p_is_k) {
    vm::informC("expfjt:check_vpf_columns: Tile ID field doesn't exist");
    xp::inform("and <%1%> is not of type K", pkey);
    bad = true;
  }
  if (bad) {
    close_all();
    return -1;
  }
  apply_set_null(t, cc);
  std::vector<char> rat_rec(static_cast<std::size_t>(std::max(rat_len, 0) / 4 * 4 + 4));
  int result = 0;
  const std::vector<const mero_item_def*> feeds = feeding_items(h, t);
  for (int n = 1; vm::mergetC(mch, n, h.record.data()) == 0; ++n) {
    vpf::row_type row = vpf::row_malloc_init(t);
    if (mero_record_to_row(h, *row, t, feeds) != 1) {
      xp::inform_n("expfjt:driver: Error converting an MERO row %1% to VPF", n);
      passed_over_damaged();
      continue;
    }
    std::int32_t feature = vpf::table_element_as_int(c_f, row.get(), t, 0);
    feature = (feature == INT32_MIN ? 0 : feature) + offset;
    if (tile_id > 0) {
      if (c_tile >= 0) xp::put_int(t, row.get(), c_tile, tile_id);
      if (p_is_k) {
        vpf::vpf_triplet k;
        const auto& v = (*row)[static_cast<std::size_t>(c_p)].value;
        if (v.size() >= sizeof k) {
          std::memcpy(&k, v.data(), sizeof k);
          if ((k.type >> 6) != 0 && ((k.type >> 2) & 3) == 0) {
            k.exid = k.id;
            k.id = 0;
            k.type = static_cast<unsigned char>(triplet_width(k.exid) << 2);
          }
          k.tile = tile_id;
          k.type = static_cast<unsigned char>((k.type & 0xCC) | (triplet_width(tile_id) << 4));
          vpf::put_table_element(c_p, row.get(), t, &k, 1);
        }
      }
    }
    if (rat > 0) {
      if (rat_count < feature) {
        vm::informC("expfjt:driver: Feature ID field larger than RAT table size");
        result = -1;
        break;
      }
      if (vm::mergetC(rat, feature, rat_rec.data()) != 0) {
        vm::informC("expfjt:driver: Error reading RAT");
        result = -1;
        break;
      }
      double v = 0;
      char txt[330];
      if (vm::merdecC(rat_rec.data(), rat_len, group_def[0], group_def[1], group_def[2], group_def[3], &v, txt) != 0) {
        vm::informC("expfjt:driver: Error decoding RAT record");
        result = -1;
        break;
      }
      feature = static_cast<std::int32_t>(v);
    }
    xp::put_int(t, row.get(), c_f, feature);
    if (vpf::write_next_row(row.get(), t) < 0) {
      result = -1;
      break;
    }
  }
  close_all();
  if (!t.close()) result = -1;
  if (result == 0 && !xp::index_table(path, cc)) result = -1;
  return result;
}

int export_section_join(std::string_view mero_dir, std::string_view section_table, std::string_view vpf_coverage,
                        std::string_view join_table, std::int32_t tile_id, std::string_view subclass,
                        const ConvCtrl* cc, const ccf_feature_class* block) {
  if (block && (!block->valid || block->ignore)) return 0;
  auto stem = [](std::string_view name) {
    const std::string s(name);
    const auto dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
  };
  std::string base = block && block->table && !block->table->empty() && *block->table != "#" ? stem(*block->table)
                     : block                                                                 ? std::string(subclass)
                                                                                             : stem(join_table);
  base = xp::lower(base);
  const std::string ftable = base + ".lft", fkey = ftable + "_id", jname = xp::lower(join_table);
  ConvCtrl own;
  own.has_export = 1;
  if (cc) own.export_statements = cc->export_statements;
  if (block && block->description && *block->description != "#")
    own.export_statements.push_back({"SETDESCRIPTION", kSetDescription, 1, {jname, *block->description}});
  ccf_feature_class fcp;
  fcp.type = 7;
  fcp.name = base;
  fcp.subclass = std::string(subclass);
  fcp.table = ftable;
  fcp.valid = 1;
  auto schema = [](std::string a, std::string b, std::string c, std::string d) {
    return ccf_statement{"SCHEMA", kSchema, 1, {std::move(a), std::move(b), std::move(c), std::move(d)}};
  };
  fcp.statements = {schema(ftable, "id", jname, fkey), schema("edg", "id", jname, "edg_id"),
                    schema(jname, fkey, ftable, "id"), schema(jname, "edg_id", "edg", "id")};
  int rc = 0;
  const auto routes = get_feacls(0, 8, subclass, cc, rc);
  if (rc > 0 && routes.front()->valid && !routes.front()->ignore)
    for (const ccf_statement& s : routes.front()->statements)
      if (s.valid && s.code == kGroupBy && !s.args.empty()) {
        fcp.statements.push_back({"GROUPBY", kGroupBy, 1, {s.args[0]}});
        break;
      }
  ccf_join_block j;
  j.join_table = jname;
  j.mero_table = std::string(section_table);
  j.valid = 1;
  if (block) j.statements = block->statements;
  // The section numbers (item SUBCLASS#) stay behind, as they do when the
  // sections make a line feature table: a column name with "#" is no VPF
  // name, and readers that meet one misread the rows of the join table. A
  // statement of the section block that renames the item keeps it.
  const std::string number = xp::upper(std::string(subclass)) + "#";
  const bool renamed = std::any_of(j.statements.begin(), j.statements.end(), [&](const ccf_statement& s) {
    return s.valid && s.code == kItemBecomes && s.args.size() > 1 && same(s.args[0], number);
  });
  if (!renamed) j.statements.push_back({"IGNORE", kIgnore, 1, {number}});
  j.statements.push_back({"ITEMBECOMES", kItemBecomes, 1, {"ROUTELINK#", fkey, "#", "#", "#", fkey}});
  j.statements.push_back({"ITEMBECOMES", kItemBecomes, 1, {"arclink#", "edg_id", "#", "#", "#", "edg_id"}});
  fcp.joins.push_back(j);
  own.export_classes.push_back(fcp);
  const int st = export_join_table(mero_dir, section_table, vpf_coverage, jname, tile_id, &own,
                                   &own.export_classes.front(), &own.export_classes.front().joins.front());
  if (st == 0 && (register_fcs_row(vpf_coverage, base, ftable, "id", jname, fkey, cc) != 0 ||
                  register_fcs_row(vpf_coverage, base, jname, fkey, ftable, "id", cc) != 0 ||
                  register_fcs_row(vpf_coverage, base, "edg", "id", jname, "edg_id", cc) != 0 ||
                  register_fcs_row(vpf_coverage, base, jname, "edg_id", "edg", "id", cc) != 0))
    return -1;
  return st;
}

}  // namespace plx
