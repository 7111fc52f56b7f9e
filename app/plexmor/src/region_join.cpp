// The area join table of a region subclass: one row for every region to
// polygon record of the subclass's cross-reference file.
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "plexmor/ccf_reader.hpp"
#include "column_defs.hpp"
#include "feature_tables.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {
namespace {

// One column of the join table's header. The last three fields stand at "-", the header's mark for
// no value, unless a statement sets them. def() joins the fields in the order the header wants:
// {"id", "I", "1", "P", "Row id"} gives "id=I,1,P,Row id,-,-,-,:".
struct column {
  std::string name, type, count, key, description, vdt = "-", tidx = "-", narrative = "-";
  std::string def() const {
    return name + "=" + type + "," + count + "," + key + "," + description + "," + vdt + "," + tidx + "," + narrative +
           ",:";
  }
};

// Overrides a default column with the first valid ITEMBECOMES statement that names it, in any
// letter case; later ones for the same column are not looked at. The arguments from the third on
// replace type to narrative in order, and "#" keeps the default: "K" then "#" changes the type to
// K and leaves the count. The column's name stays as it is.
void apply_itembecomes(column& c, const ccf_join_block* j) {
  if (!j) return;
  for (const ccf_statement& s : j->statements) {
    if (!s.valid || s.code != kItemBecomes || s.args.size() < 2 || !xp::iequal(s.args[1], c.name)) continue;
    std::string* fields[] = {&c.type, &c.count, &c.key, &c.description, &c.vdt, &c.tidx, &c.narrative};
    // Seven fields follow the two leading arguments, so the index stops at 8 and further arguments
    // are ignored.
    for (std::size_t i = 2; i < s.args.size() && i < 9; ++i)
      if (s.args[i] != "#") *fields[i - 2] = s.args[i];
    return;
  }
}

// The two-bit length code of a triplet part: 0 for an absent part, then 1, 2 or 3 for one, two or
// four bytes. So 255 gives 1, 256 gives 2 and 65536 gives 3.
unsigned char width(std::int32_t v) { return v < 1 ? 0 : v <= 255 ? 1 : v <= 65535 ? 2 : 3; }

}  // namespace

// Returns 0 when all records were written, or when there were none, and -1 after a failure. The
// checks, opens and registrations come first, so a bad setup is found before the first row is
// written.
int export_region_join(std::string_view coverage, std::string_view subclass, std::string_view vpf_coverage,
                       std::string_view join_table, std::int32_t feature_offset, std::int32_t tile_id,
                       std::string_view feature_key, std::string_view feature_table, const ConvCtrl* cc,
                       std::string_view mero_dir, std::string_view attribute_table, const ccf_feature_class* block) {
  // An invalid or ignored feature class block counts as no block, so the defaults apply. Of its
  // join blocks only the first is used.
  if (block && (!block->valid || block->ignore)) block = nullptr;
  const ccf_join_block* join =
      block && !block->joins.empty() && block->joins.front().valid ? &block->joins.front() : nullptr;
  const struct {
    bool missing;
    const char* message;
  } checks[] = {{coverage.empty(), "exprxp:check_parameters: Invalid vok cover path: NULL"},
                {subclass.empty(), "exprxp:check_parameters: Invalid rxp table name: NULL"},
                {vpf_coverage.empty(), "exprxp:check_parameters: Invalid vpf coverage path: NULL"},
                {join_table.empty(), "exprxp:check_parameters: Invalid vpf table name: NULL"},
                {feature_key.empty(), "exprxp:check_parameters: Invalid feature id: NULL"},
                {feature_table.empty(), "exprxp:check_parameters: Invalid feature table name: NULL"}};
  // Nothing is open yet, so these returns need no clean-up.
  for (const auto& c : checks)
    if (c.missing) {
      vm::informC(c.message);
      return -1;
    }
  const std::string cov(coverage), sub(subclass), mdir(mero_dir), atab(attribute_table);
  // Stays 0 without a GROUPBY statement; `rat > 0` later decides whether keys are read from the
  // attribute table.
  int rat = 0, rat_count = 0, rat_len = 0;
  int group[5] = {};
  if (block)
    for (const ccf_statement& s : block->statements) {
      // The first usable GROUPBY statement is the one that counts; the break below ends the
      // search.
      if (!s.valid || s.code != kGroupBy || s.args.empty()) continue;
      // With GROUPBY the region number picks a record of the attribute table, and an offset would
      // pick the wrong one.
      feature_offset = 0;
      vm::meropnC(atab.c_str(), mdir.c_str(), "VOK", 1, &rat, &rat_count, &rat_len);
      if (rat < 1) {
        xp::inform("exprxp:mer_init: Error opening file %1%/%2%", mdir, atab);
        return -1;
      }
      if (vm::merexiC(rat, s.args[0].c_str(), group) <= 0) {
        xp::inform("exprxp:mer_init: %1% does not exist in the %2%/%3%", s.args[0], mdir, atab);
        vm::merclsC(rat);
        return -1;
      }
      // The item's value has to serve as an integer key, so only these two type codes are
      // accepted.
      if (group[2] != 3 && group[2] != 5) {
        vm::informC("exprxp:mer_init: GROUPBY field has illegal type");
        vm::merclsC(rat);
        return -1;
      }
      break;
    }
  // Setting `rat` to 0 makes a second call harmless.
  auto close_rat = [&] {
    if (rat > 0) vm::merclsC(rat);
    rat = 0;
  };
  const int rxp = vm::rxpopnC(cov.c_str(), sub.c_str(), 1, 1);
  if (rxp <= 0) {
    vm::informC("exprxp:rxp_init: Error opening rxp file");
    close_rat();
    return -1;
  }
  // A subclass without records is no error: the function leaves before a join table is created or
  // registered.
  if (vm::rxprecC(rxp) < 1) {
    xp::inform(" Empty RXP file for <%1%>.", cov);
    vm::rxpclsC(rxp);
    close_rat();
    return 0;
  }
  const std::string jname = xp::lower(join_table), fkey = xp::lower(feature_key), ftab = xp::lower(feature_table);
  // From here on both the cross-reference file and perhaps the attribute table are open, so
  // failures up to the row loop leave through this.
  auto fail = [&] {
    vm::rxpclsC(rxp);
    close_rat();
    return -1;
  };
  // With an error code passed in, a path that cannot be examined gives false instead of an
  // exception.
  std::error_code ec;
  if (!std::filesystem::is_directory(std::string(vpf_coverage), ec)) {
    xp::inform("exprxp:vpf_init: Cannot enter directory <%1%>", vpf_coverage);
    return fail();
  }
  if (vpf::vpfillegal_name(jname, vpf::VPF_FILE_NAME) != 0) {
    xp::inform(" Illegal VPF table name <%1%>, join table not exported.", jname);
    return fail();
  }
  char full[300] = {};
  const std::string raw = xp::joined(std::string(vpf_coverage), jname);
  const std::string path = vm::anameC(raw.c_str(), full, 0) == 0 ? full : raw;
  vpf::table_handle t;
  // An existing table is opened for update and gets further rows. Its own header then rules: the
  // ADDCOLUMN and ITEMBECOMES statements shape only a new table.
  if (vpf::vpfexist(path)) {
    t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  } else {
    const std::int32_t order = ccf_byte_order();
    std::string header = order == 1 ? "M;" : order == 2 ? "L;" : ";";
    const std::string* d = get_setdescription(jname, cc, 0);
    header += (d ? *d : std::string("Join Table for MERO RXP Table")) + ";";
    const std::string* n = get_setnarrative(jname, cc, 0);
    header += (n ? *n : std::string("-")) + ";";
    std::vector<column> cols = {{"id", "I", "1", "P", "Row id"},
                                {fkey, "I", "1", "N", "Feature key"},
                                {"fac_id", "I", "1", "N", "Primitive key"}};
    // Looked up before the columns are built, since both flags decide whether the default tile_id
    // column is needed: an ADDCOLUMN of that name would double it, and a fac_id of type K holds
    // the tile itself.
    bool tile_added = false, fac_k = false;
    if (join)
      for (const ccf_statement& s : join->statements) {
        if (!s.valid) continue;
        if (s.code == kAddColumn && !s.args.empty() && xp::iequal(s.args[0], "tile_id")) tile_added = true;
        if (s.code == kItemBecomes && s.args.size() > 2 && xp::iequal(s.args[1], "fac_id") &&
            xp::iequal(s.args[2], "K"))
          fac_k = true;
      }
    if (tile_id > 0 && !tile_added && !fac_k) cols.push_back({"tile_id", "S", "1", "N", "Tile Reference Identifier"});
    // Runs before the ADDCOLUMN columns are appended, so ITEMBECOMES reaches the default columns
    // only.
    for (column& c : cols) apply_itembecomes(c, join);
    std::set<std::string> added;
    if (join)
      for (const ccf_statement& s : join->statements) {
        if (!s.valid || s.code != kAddColumn || s.args.empty()) continue;
        const std::string name = xp::lower(s.args[0]);
        if (name == "id") {
          vm::informC(" Can't add column <ID>.");
          continue;
        }
        if (!added.insert(name).second) {
          xp::inform("Can't add column <%1%>, multiple occurrence.", name);
          continue;
        }
        // An argument that is absent or "#" takes the default. Arguments "note", "T", "#" give a
        // column of type T, count 1, key N, described as "note".
        auto arg = [&](std::size_t i, const std::string& dflt) {
          return i < s.args.size() && s.args[i] != "#" ? s.args[i] : dflt;
        };
        cols.push_back(
            {name, arg(1, "I"), arg(2, "1"), arg(3, "N"), arg(4, name), arg(5, "-"), arg(6, "-"), arg(7, "-")});
      }
    for (const column& c : cols) header += c.def();
    header += ";";
    t = vpf::vpf_open_table(path, vpf::DISK, "w+b", header);
  }
  if (!t.fp) {
    vm::informC("exprxp:vpf_init: Error opening vpf table");
    return fail();
  }
  // The positions are looked up by name because an existing table may order its columns
  // differently.
  const int c_fac = vpf::find_column("FAC_ID", t), c_id = vpf::find_column("ID", t), c_key = vpf::find_column(fkey, t),
            c_tile = vpf::find_column("TILE_ID", t);
  bool bad = false;
  if (c_fac < 0) vm::informC("exprxp:vpf_init: Column FAC_ID not found in vpf table");
  if (c_id < 0) vm::informC("exprxp:vpf_init: Column ID not found in vpf table");
  if (c_key < 0) xp::inform("exprxp:vpf_init: Column %1% not found in vpf table", fkey);
  bad = c_fac < 0 || c_id < 0 || c_key < 0;
  const char fac_type = c_fac >= 0 ? t.header[static_cast<std::size_t>(c_fac)].type : 'I';
  // A tile needs a place to go: either its own column or the triplet in fac_id.
  if (!bad && tile_id > 0 && c_tile < 0 && fac_type != 'K') {
    vm::informC("exprxp:vpf_init: table does not have place for tile id");
    bad = true;
  }
  if (bad) return fail();
  // The feature class is the table name up to its first dot, "soil.aft" giving "soil"; a name
  // without a dot is used whole.
  const std::string fc = ftab.substr(0, ftab.find('.'));
  // Two joins, each registered in both directions: feature table with join table, and join table
  // with the fac primitives.
  if (register_fcs_row(vpf_coverage, fc, ftab, "id", jname, fkey, cc) != 0 ||
      register_fcs_row(vpf_coverage, fc, jname, fkey, ftab, "id", cc) != 0 ||
      register_fcs_row(vpf_coverage, fc, "fac", "id", jname, "fac_id", cc) != 0 ||
      register_fcs_row(vpf_coverage, fc, jname, "fac_id", "fac", "id", cc) != 0)
    return fail();
  // Rounds down to a multiple of 4 and adds 4, so the buffer is always longer than the record: 10
  // gives 12, 12 gives 16.
  std::vector<char> rec(static_cast<std::size_t>(std::max(rat_len, 0) / 4 * 4 + 4));
  int result = 0;
  int region = 0, poly = 0;
  for (int n = 1; vm::rxprdC(rxp, &region, &poly) == 0; ++n) {
    vpf::row_type row = vpf::row_malloc_init(t);
    // Columns that get no value below, such as those from ADDCOLUMN, are written as null.
    xp::null_row(t, row.get());
    // Counting on from the table's rows keeps ids unique when an existing table is extended.
    xp::put_int(t, row.get(), c_id, t.nrows + 1);
    std::int32_t feature = region + feature_offset;
    // The tile id is stored by its column's type.
    if (c_tile >= 0) xp::put_int(t, row.get(), c_tile, tile_id);
    if (fac_type == 'K') {
      vpf::vpf_triplet k;
      k.exid = poly > 0 ? poly : 0;
      k.tile = tile_id > 0 ? tile_id : 0;
      // The tile's length code sits in bits 4 and 5, that of exid in bits 2 and 3. Tile 7 and
      // polygon 300 have codes 1 and 2, which gives 16 + 8 = 24. A value below 1 was set to 0
      // above and gets code 0.
      k.type = static_cast<unsigned char>((width(k.tile) << 4) | (width(k.exid) << 2));
      vpf::put_table_element(c_fac, row.get(), t, &k, 1);
    } else if (fac_type == 'I' || fac_type == 'S') {
      xp::put_int(t, row.get(), c_fac, poly);
    } else {
      vm::informC("exprxp:write_vpf_entry: illegal primitive id type");
      result = -1;
      // Leaves the record loop, not the function, so the closing steps below still run.
      break;
    }
    if (rat > 0) {
      // Here `feature` is still a record number, so it must not pass the table's record count.
      if (rat_count < feature) {
        vm::informC("exprxp:write_vpf_entry: Feature ID field larger than");
        vm::informC("the MERO region feature table size");
        result = -1;
        break;
      }
      if (vm::mergetC(rat, feature, rec.data()) != 0) {
        vm::informC("exprxp:write_vpf_entry: Error reading MERO region table");
        result = -1;
        break;
      }
      double v = 0;
      char txt[330];
      if (vm::merdecC(rec.data(), rat_len, group[0], group[1], group[2], group[3], &v, txt) != 0) {
        vm::informC("exprxp:write_vpf_entry: Error decoding MERO record");
        result = -1;
        break;
      }
      // The GROUPBY item's value replaces the region number as the key, with a fraction cut off;
      // regions sharing a value thus share a feature.
      feature = static_cast<std::int32_t>(v);
    }
    xp::put_int(t, row.get(), c_key, feature);
    if (vpf::write_next_row(row.get(), t) < 0) {
      result = -1;
      break;
    }
  }
  vm::rxpclsC(rxp);
  close_rat();
  // The table is closed before it is indexed, and a failed close counts as a failed export, which
  // also skips the indexing.
  if (!t.close()) result = -1;
  if (result == 0 && !xp::index_table(path, cc)) result = -1;
  return result;
}

}  // namespace plx
