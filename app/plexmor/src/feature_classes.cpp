// The feature classes of a coverage export, walked in a fixed order: each
// class's join tables, its feature table and its schema rows.
#include <algorithm>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "feature_export.hpp"
#include "feature_tables.hpp"
#include "primitive_defs.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_prop.hpp"

namespace plx {
namespace {

std::string with_suffix(std::string name, std::string_view suffix) {
  if (name.size() < 4 || !xp::iequal(name.substr(name.size() - 4), suffix)) name += suffix;
  return name;
}

bool has_table(const ccf_feature_class* b) { return b && b->table && !b->table->empty() && *b->table != "#"; }

std::string stem_of(const std::string& table) {
  const auto dot = table.find('.');
  return xp::lower(dot == std::string::npos ? table : table.substr(0, dot));
}

// Names that become files of the VPF coverage must be plain VPF table names.
bool legal_table_name(const std::string& name) {
  if (vpf::vpfillegal_name(name, vpf::VPF_FILE_NAME) == 0) return true;
  xp::inform(" Illegal VPF table name <%1%>, feature class not exported.", name);
  return false;
}

// The fcs rows of the block's SCHEMA statements: false when one could not
// be written (reported).
bool schema_rows(std::string_view vcov, const std::string& fc, const ccf_feature_class* b, const ConvCtrl* cc) {
  if (!b) return true;
  for (const ccf_statement& s : b->statements)
    if (s.valid && s.code == kSchema && s.args.size() >= 4 &&
        register_fcs_row(vcov, fc, s.args[0], s.args[1], s.args[2], s.args[3], cc) != 0)
      return false;
  return true;
}

// The JOIN blocks of a block: false after the report when one names no
// MERO table.
bool join_blocks(const char* mdir, std::string_view vcov, std::int32_t tile_id, const ConvCtrl* cc,
                 const ccf_feature_class* b) {
  if (!b) return true;
  for (const ccf_join_block& j : b->joins) {
    if (!j.mero_table) {
      vm::informC("JOIN statement is missing mero table name");
      return false;
    }
    if (!legal_table_name(j.join_table)) continue;
    export_join_table(mdir, *j.mero_table, vcov, j.join_table, tile_id, cc, b, &j);
  }
  return true;
}

}  // namespace

int export_feature_classes(std::string_view coverage, std::string_view vpf_coverage, std::string_view tile,
                           const ConvCtrl* cc, const std::vector<text_subclass>& subclasses, int, int quality) {
  const std::string cov(coverage), vcov(vpf_coverage);
  std::int32_t tile_id = 0;
  if (!tile.empty()) {
    char lib[300] = {};
    vm::edirC(vcov.c_str(), lib);
    vpf::extent_type extent{};
    if (vpf::tileref_id(lib, tile, tile_id, extent) < 0) return -1;
    if (tile_id < 1) {
      xp::inform(" ERROR:Could not find a match for tile <%1%> in tileref.aft.", tile);
      return -1;
    }
  }
  char mdir[300] = {}, user[16] = {}, stem[64] = {};
  vm::merarcC(cov.c_str(), mdir, user, stem);
  const std::string name = xp::cover_name(cov), up = xp::upper(name);
  auto exists = [&](const std::string& table) { return vm::merexfC(table.c_str(), mdir, user) > 0; };
  // A subclass that the control file asks for and that the coverage lacks
  // while it has others of the class (a control file shared by several
  // coverages names the others' classes too) is gone from the coverage:
  // the export would end without its features.
  if (cc)
    for (const ccf_feature_class& b : cc->export_classes) {
      if (!b.valid || b.ignore || !b.subclass || b.subclass->empty()) continue;
      const std::vector<std::string> held = coverage_subclasses(cov, b.type);
      if (held.empty() || std::any_of(held.begin(), held.end(),
                                      [&](const std::string& s) { return xp::iequal(xp::rtrim(s), *b.subclass); }))
        continue;
      xp::inform(" Cannot export feature class %1%: coverage <%2%> has no subclass %3%.", b.name,
                 vm::base::absolute(cov), *b.subclass);
      return -1;
    }
  // Simple classes.
  for (int kind : {1, 2, 3, 4, 6}) {
    if (!vm::cexistC(cov.c_str())) {
      xp::inform("  ERROR opening coverage: <%1%>.", cov);
      return -1;
    }
    // The feature library lists subclasses only: a simple class is there
    // when its feature file or attribute table is.
    const bool present = kind == 1   ? vm::labexiC(cov.c_str()) != 0
                         : kind == 2 ? vm::arcexiC(cov.c_str()) != 0
                         : kind == 3 ? vm::palexiC(cov.c_str()) != 0
                         : kind == 4 ? vm::mereatC(cov.c_str(), 4, " ") > 0
                                     : vm::annexiC(cov.c_str(), "") != 0;
    if (!present) continue;
    int count = 0;
    const auto blocks = get_feacls(0, kind, "", cc, count);
    const ccf_feature_class* def = nullptr;
    for (const ccf_feature_class* b : blocks)
      if (!b->source_table) {
        def = b;
        break;
      }
    bool skip_kind = false;
    if (!def || !def->ignore) {
      static const char* suffix[] = {"", ".pft", ".lft", ".aft", ".pft", "", ".tft"};
      static const char* dflt[] = {"", "epoint.pft", "line.lft", "area.aft", "cpoint.pft", "", "text.tft"};
      const std::string ftab = has_table(def) ? with_suffix(*def->table, suffix[kind]) : dflt[kind];
      std::string atab;
      char buf[64] = {};
      if (kind == 1 || kind == 3) {
        vm::mernamC(stem, 1, buf);
        atab = buf;
      } else if (kind == 2) {
        vm::mernamC(stem, 2, buf);
        atab = buf;
      } else if (kind == 4) {
        atab = name + ".nat";
      } else {
        atab = up + ".TAT";
      }
      if ((kind != 6 && !exists(atab)) || !legal_table_name(ftab)) {
        skip_kind = true;
      } else if (!join_blocks(mdir, vcov, tile_id, cc, def)) {
        skip_kind = true;
      } else {
        const int st =
            export_feature({cov, mdir, atab, vcov, ftab, tile, tile_id, kind, "", cc, def, subclasses, 1, quality});
        if (st < 0) return -1;
        if (st == 0 && !schema_rows(vcov, stem_of(ftab), def, cc)) return -1;
      }
    }
    for (const ccf_feature_class* b : blocks) {
      if (skip_kind) break;
      if (b->ignore || !b->source_table || !b->table) continue;
      const std::string atab = *b->source_table, ftab = *b->table;
      if (!legal_table_name(ftab)) continue;
      if (!exists(atab)) {
        xp::inform("  Error: %1% table does not exist, feature not exported.", atab);
        continue;
      }
      if (!join_blocks(mdir, vcov, tile_id, cc, b)) continue;
      const int st =
          export_feature({cov, mdir, atab, vcov, ftab, tile, tile_id, kind, "", cc, b, subclasses, 0, quality});
      if (st < 0) return -1;
      if (st == 0 && !schema_rows(vcov, stem_of(ftab), b, cc)) return -1;
    }
  }
  // Subclass classes.
  for (int kind : {6, 7, 8, 11}) {
    const std::vector<std::string> names = coverage_subclasses(cov, kind);
    for (const std::string& raw : names) {
      const std::string sub = xp::rtrim(raw);
      if (sub.empty()) continue;
      int count = 0;
      const auto blocks = get_feacls(0, kind, sub, cc, count);
      const ccf_feature_class* first = count > 0 ? blocks.front() : nullptr;
      if (first && first->ignore && kind != 7) continue;
      const std::string usub = xp::upper(sub);
      bool section_join = false;
      if (kind == 7) {
        if (exists(up + ".RAT" + usub)) {
          int rc = 0;
          const auto routes = get_feacls(0, 8, sub, cc, rc);
          const ccf_feature_class* r = rc > 0 ? routes.front() : nullptr;
          if (r && (!r->valid || (r->one && !r->ignore))) continue;
          section_join = !(r && r->ignore);
        } else if (first && first->ignore) {
          continue;
        }
      }
      std::string ftab, atab;
      switch (kind) {
        case 6:
          ftab = has_table(first) ? with_suffix(*first->table, ".tft") : sub + ".tft";
          atab =
              first && first->source_table && *first->source_table != "#" ? *first->source_table : up + ".TAT" + usub;
          break;
        case 7: {
          const char* sfx = section_join ? ".ljt" : ".lft";
          ftab = has_table(first) ? with_suffix(*first->table, sfx) : sub + sfx;
          atab = up + ".SEC" + usub;
          break;
        }
        case 8:
          ftab = has_table(first) ? with_suffix(*first->table, ".lft") : sub + ".lft";
          atab = up + ".RAT" + usub;
          break;
        default:
          ftab = has_table(first) ? with_suffix(*first->table, ".aft") : sub + ".aft";
          atab = up + ".PAT" + usub;
          break;
      }
      ftab = xp::lower(ftab);
      if (!legal_table_name(ftab)) continue;
      const bool one = first && first->one;
      const int relation = kind == 6 || (kind == 7 && !section_join) || ((kind == 8 || kind == 11) && one) ? 1 : 0;
      if (kind == 11 && !one) {
        std::string join = first && !first->joins.empty() ? first->joins.front().join_table : stem_of(ftab) + ".ajt";
        if (!legal_table_name(join)) continue;
        std::int32_t offset = 0;
        const std::string fpath = xp::joined(vcov, ftab);
        if (vpf::vpfexist(fpath)) {
          vpf::table_handle t = vpf::vpf_open_table(fpath, vpf::DISK, "rb", "");
          if (t.fp) offset = t.nrows;
        }
        if (export_region_join(cov, sub, vcov, join, offset, tile_id, ftab + "_id", ftab, cc, mdir, atab, first) != 0)
          return -1;
      }
      if (section_join) {
        if (export_section_join(mdir, atab, vcov, ftab, tile_id, sub, cc, first) < 0) return -1;
        continue;
      }
      if (kind == 6 || exists(atab)) {
        if ((kind == 6 || kind == 7) && !join_blocks(mdir, vcov, tile_id, cc, first)) continue;
        const int st = export_feature(
            {cov, mdir, atab, vcov, ftab, tile, tile_id, kind, sub, cc, first, subclasses, relation, quality});
        if (st < 0) return -1;
        if (st == 0 && !schema_rows(vcov, stem_of(ftab), first, cc)) return -1;
      }
    }
  }
  // Complex feature classes.
  int count = 0;
  for (const ccf_feature_class* b : get_feacls(0, kComplexClass, "", cc, count)) {
    if (b->ignore || !b->source_table || !b->table) continue;
    const std::string fc = stem_of(*b->table);
    if (!exists(*b->source_table)) {
      xp::inform("  Error: %1% table does not exist, feature not exported.", *b->source_table);
      continue;
    }
    if (!join_blocks(mdir, vcov, tile_id, cc, b)) continue;
    const std::string ftab = xp::lower(with_suffix(*b->table, ".cft"));
    if (!legal_table_name(ftab)) continue;
    if (export_feature({cov, mdir, *b->source_table, vcov, ftab, tile, tile_id, 0, "", cc, b, subclasses, 0, quality}) <
        0)
      return -1;
    for (const ccf_statement& s : b->statements) {
      if (!s.valid || s.code != kSchema || s.args.size() < 4) continue;
      if (vpf::is_feature_table(s.args[2]) && !xp::iequal(s.args[0], ftab)) {
        if (update_complex_fcs(vcov, fc, stem_of(s.args[2])) != 0) return -1;
      } else if (vpf::is_feature_table(s.args[0]) && !xp::iequal(s.args[2], ftab)) {
        if (update_complex_fcs(vcov, fc, stem_of(s.args[0])) != 0) return -1;
      }
    }
  }
  return 0;
}

}  // namespace plx
