/*
 * Counts what a run wrote, in two separate ways. For coverages it asks for each feature class, and
 * for the subclasses of annotation, section, route and region, how many records or texts they
 * hold. For a VPF directory it takes a snapshot of row counts by file name, and two such snapshots
 * are then compared. The comparison needs one snapshot from before the export and one from after
 * it.
 */
#include "run_summary.hpp"

#include <filesystem>
#include <string_view>

#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

namespace fs = std::filesystem;

namespace {

// Records of an attribute table; false when it cannot be opened.
bool records_of(const std::string& coverage, int kind, const std::string& sub, long long& n) {
  // The table is opened just to learn its record count and closed again at once; n is left as it
  // was on failure.
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meroatC(coverage.c_str(), kind, sub.c_str(), 1, &ch, &nrec, &reclen) <= 0 || ch <= 0) return false;
  vm::merclsC(ch);
  n = nrec;
  return true;
}

}  // namespace

std::vector<written_count> coverage_feature_counts(const std::vector<std::string>& coverages) {
  std::vector<written_count> out;
  for (const std::string& cov : coverages) {
    const std::string name = fs::path(cov).filename().string();
    const bool polygons = vm::palexiC(cov.c_str());
    const struct {
      int kind;
      const char* what;
    } base[] = {{polygons ? 3 : 1, polygons ? "polygon" : "point"}, {2, "arc"}, {4, "node"}};
    // One n serves both loops: records_of sets it in the condition, before the entry that uses it
    // is built.
    long long n = 0;
    for (const auto& b : base)
      if (vm::mereatC(cov.c_str(), b.kind, " ") && records_of(cov, b.kind, "", n))
        out.push_back({name + " " + b.what, n});
    const struct {
      int kind;
      const char* what;
    } subs[] = {{6, "annotation"}, {7, "section"}, {8, "route"}, {11, "region"}};
    for (const auto& s : subs) {
      const int ch = vm::copenC(cov.c_str(), s.kind);
      if (ch <= 0) continue;
      // The names are collected first, so the listing is closed before a subclass is opened.
      std::vector<std::string> names;
      char sub[64];
      int attr = 0;
      // An annotation subclass counts its texts, which need no attribute
      // table; the others count the records of theirs.
      while (vm::centryC(ch, sub, &attr) == s.kind)
        if ((attr || s.kind == 6) && !vm::base::trim(sub, " ").empty()) names.emplace_back(sub);
      vm::ccloseC(ch);
      for (const std::string& sb : names) {
        const std::string named = name + " " + s.what + "." + vm::base::lower(vm::base::trim(sb, " "));
        if (s.kind == 6) {
          // A negative count leaves the subclass out, while a count of 0 is reported.
          if (const int texts = vm::cfcnrecC(cov.c_str(), 6, sb.c_str()); texts >= 0) out.push_back({named, texts});
        } else if (records_of(cov, s.kind, sb, n)) {
          out.push_back({named, n});
        }
      }
    }
  }
  return out;
}

std::map<std::string, long long> feature_table_rows(const std::string& coverage_path) {
  std::map<std::string, long long> rows;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(coverage_path, ec)) {
    const std::string file = e.path().filename().string();
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || !e.is_regular_file(ec)) continue;
    const std::string_view ext = std::string_view(file).substr(dot + 1);
    if (ext != "pft" && ext != "lft" && ext != "aft" && ext != "tft" && ext != "cft") continue;
    vpf::table_handle t = vpf::vpf_open_table(e.path().string(), vpf::DISK, "rb", "");
    if (!t.fp) continue;
    rows[file] = t.nrows;
  }
  return rows;
}

std::vector<written_count> rows_written(const std::map<std::string, long long>& before,
                                        const std::map<std::string, long long>& after) {
  std::vector<written_count> out;
  for (const auto& [file, n] : after) {
    const auto was = before.find(file);
    // A file going from 10 rows to 14 gives 4. A file absent before is listed even with 0 rows, an
    // unchanged one is not.
    const long long added = n - (was == before.end() ? 0 : was->second);
    if (was == before.end() || added != 0) out.push_back({file, added});
  }
  return out;
}

}  // namespace plx
