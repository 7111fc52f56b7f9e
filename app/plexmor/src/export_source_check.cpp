// What an export reads, checked before it writes anything: a coverage
// whose feature or attribute files are not whole would be exported with
// features or classes left out, and the run would end as if nothing were
// missing.
#include "export_source_check.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace plx {
namespace {

namespace fs = std::filesystem;

// The full name of a path as the system names it, or the path itself.
std::string full_name(std::string_view p) {
  std::string full = vm::base::aname(p, 0);
  return full.empty() ? std::string(p) : full;
}

// The rows of the attribute table of `kind` and subclass `sub` of coverage
// `cov`; -1 when the workspace names no such table.
long long attribute_rows(const std::string& cov, int kind, const std::string& sub) {
  int ch = 0, n = 0, reclen = 0;
  if (vm::meroatC(cov.c_str(), kind, sub.c_str(), 1, &ch, &n, &reclen) <= 0) return -1;
  vm::merclsC(ch);
  return n;
}

// The highest region number of subclass `sub` (each region is a row of its
// attribute table).
long long highest_region(const std::string& cov, const std::string& sub) {
  const int unit = vm::rxpopnC(cov.c_str(), sub.c_str(), 1, 1);
  if (unit <= 0) return 0;
  long long highest = 0;
  for (int region = 0, poly = 0; vm::rxprdC(unit, &region, &poly) == 0;) highest = std::max<long long>(highest, region);
  vm::rxpclsC(unit);
  return highest;
}

// The highest route number the sections of subclass `sub` name (each route
// is a row of its attribute table).
long long highest_route(const std::string& cov, const std::string& sub) {
  int unit = 0, st = 0;
  vm::SECOPN2(unit, vm::CFStr(cov), vm::CFStr(sub), 1, st);
  if (st != 0 || unit <= 0) return 0;
  long long highest = 0;
  const int n = vm::SECREC2(unit);
  for (int k = 1; k <= n; ++k) {
    vm::SectionRecord rec{};
    vm::SECRDR2(unit, k, rec, st);
    if (st == 0) highest = std::max<long long>(highest, rec.routelink);
  }
  vm::SECCLS2(unit);
  return highest;
}

// An attribute table holds a row for each feature of its file: one with
// fewer (cut or emptied) would leave the features past its end out of the
// export, which would end as if they were all there.
int check_attribute_rows(const std::string& cov, const std::vector<std::string>& regions,
                         const std::vector<std::string>& routes, const std::vector<std::string>& texts) {
  using namespace vm::feat;
  const fs::path dir = full_name(cov);
  struct Held {
    int kind;
    std::string sub;
    long long features;
    fs::path file;
    const char* what;
  };
  std::vector<Held> held;
  std::error_code ec;
  if (fs::exists(dir / "aat.adf", ec))
    held.push_back({kArcClass, "", vm::cfcnrecC(cov.c_str(), kArcClass, ""), dir / "arc.adf", "arcs"});
  if (fs::exists(dir / "pat.adf", ec)) {
    if (fs::exists(dir / "pal.adf", ec))
      held.push_back({kPolyClass, "", vm::cfcnrecC(cov.c_str(), kPolyClass, ""), dir / "pal.adf", "polygons"});
    else if (fs::exists(dir / "lab.adf", ec))
      held.push_back({kPointClass, "", vm::cfcnrecC(cov.c_str(), kPointClass, ""), dir / "lab.adf", "label points"});
  }
  for (const std::string& sub : regions)
    held.push_back({kRegionClass, sub, highest_region(cov, sub), feature_file(dir, kRegionClass, sub), "regions"});
  // A route table cut at a record's end has lost the routes that the
  // sections past its end name.
  for (const std::string& sub : routes)
    held.push_back({kRouteClass, sub, highest_route(cov, sub), attribute_data_file(dir, kSectionClass, sub), "routes"});
  for (const std::string& sub : texts)
    held.push_back({kAnnoClass, sub, vm::cfcnrecC(cov.c_str(), kAnnoClass, sub.c_str()),
                    feature_file(dir, kAnnoClass, sub), "texts"});
  for (const Held& h : held) {
    const long long rows = attribute_rows(cov, h.kind == kAnnoClass ? 6 : h.kind, h.sub);
    if (rows < 0 || rows >= h.features) continue;
    const std::string text = "The attribute table <" +
                             attribute_data_file(dir, h.kind == kAnnoClass ? 6 : h.kind, h.sub).string() + "> holds " +
                             std::to_string(rows) + " rows for the " + std::to_string(h.features) + " " + h.what +
                             " of <" + h.file.string() + ">: the coverage is damaged, nothing is exported.";
    // Formatted before the report, so that names never act as placeholders.
    vm::meschrC(text.c_str());
    vm::nonftlC("%1%");
    return -1;
  }
  return 0;
}

}  // namespace

// The coverage's feature files, read before anything is written: one that
// is there and cannot be read (cut, emptied) or that an attribute table
// needs and that is gone would leave its features out of the export.
int check_export_source(const std::string& cov) {
  const fs::path dir = full_name(cov);
  std::error_code ec;
  auto refuse = [&](const fs::path& f, const std::string& why) {
    vm::meschrC(f.string().c_str());
    vm::meschrC(why.c_str());
    vm::informC(" Cannot read feature file <%1%>: %2%.");
    return -1;
  };
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = vm::base::lower(e.path().filename().string());
    const std::string ext = e.path().extension().string();
    const bool feature_file = name == "arc.adf" || name == "lab.adf" || name == "pal.adf" || name == "cnt.adf" ||
                              name == "txt.adf" || name == "tol.adf" || ext == ".txt" || ext == ".pal" || ext == ".rxp";
    if (!feature_file || !e.is_regular_file(ec)) continue;
    vm::base::RecordFile f;
    if (!f.open(e.path(), 1)) return refuse(e.path(), f.error());
    // A committed file ends where its index ends: one longer than that has
    // lost records from its header's count or its index.
    if (!f.whole()) return refuse(e.path(), "the file is damaged: its size is not the one its header gives");
  }
  // The workspace's table directory, where the attribute tables are found:
  // one cut inside a record has lost what the records after it held.
  const fs::path tables = dir.parent_path() / "mero" / "vok.dir";
  if (fs::is_regular_file(tables, ec)) {
    std::vector<vm::feat::DirEntry> entries;
    int tail = 0;
    if (!vm::feat::read_directory(tables, entries, &tail) || tail != 0) {
      vm::meschrC(tables.string().c_str());
      vm::informC(" Cannot read the table directory <%1%>: it is cut inside a record.");
      return -1;
    }
  }
  // The coverage's tables that the table directory names: one whose data
  // file in the coverage is gone (a subclass's region list and attribute
  // table both removed, say) is a class of the coverage that the export
  // would leave out.
  const fs::path merodir = vm::feat::mero_dir_of(dir.parent_path());
  const std::string prefix = vm::base::upper(dir.filename().string()) + ".";
  const auto attribute_table = [&](const std::string& name) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string kind = name.substr(prefix.size(), 3);
    return kind == "AAT" || kind == "PAT" || kind == "NAT" || kind == "TAT" || kind == "RAT" || kind == "SEC";
  };
  for (const vm::feat::DirEntry& t : vm::feat::coverage_tables(merodir, "vok", dir)) {
    if (!t.external || !attribute_table(t.name)) continue;
    const fs::path data = vm::feat::external_target(merodir, vm::feat::table_file(merodir, "vok", t.number, "dat"));
    if (!data.empty() && fs::exists(data, ec)) continue;
    vm::meschrC(t.name.c_str());
    vm::meschrC(data.empty() ? "" : data.string().c_str());
    vm::informC(data.empty() ? " Cannot read the data file of attribute table %1%: its path is damaged."
                             : " Cannot read attribute table %1%: its data file <%2%> is missing.");
    return -1;
  }
  // Attribute tables and the feature files whose records they describe;
  // polygons and regions are made of arcs and polygons.
  const std::pair<const char*, const char*> needs[] = {
      {"aat.adf", "arc.adf"}, {"nat.adf", "arc.adf"}, {"pal.adf", "arc.adf"}};
  for (const auto& [table, file] : needs)
    if (fs::exists(dir / table, ec) && !fs::exists(dir / file, ec)) return refuse(dir / file, "the file is missing");
  // A point or polygon attribute table with rows describes the label points
  // or the polygons of the coverage: without either file they would all be
  // left out.
  if (fs::exists(dir / "pat.adf", ec) && !fs::exists(dir / "pal.adf", ec) && !fs::exists(dir / "lab.adf", ec) &&
      attribute_rows(cov, vm::feat::kPointClass, "") > 0)
    return refuse(dir / "lab.adf", "the file is missing");
  std::vector<std::string> regions, routes, texts;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string ext = e.path().extension().string();
    const fs::path stem = dir / e.path().stem();
    const auto beside = [&](const char* other) { return fs::path(stem).concat(other); };
    const auto lacks = [&](const char* other) { return !fs::exists(beside(other), ec); };
    if (ext == ".tat" && lacks(".txt")) return refuse(beside(".txt"), "the file is missing");
    // A subclass's files come in pairs: regions with their attribute table
    // (the polygons they gather), routes with their sections.
    if (ext == ".rxp" && lacks(".pat")) return refuse(beside(".pat"), "the file is missing");
    if (ext == ".rxp" && !fs::exists(dir / "pal.adf", ec)) return refuse(dir / "pal.adf", "the file is missing");
    if (ext == ".pat" && lacks(".rxp")) return refuse(beside(".rxp"), "the file is missing");
    if (ext == ".rat" && lacks(".sec")) return refuse(beside(".sec"), "the file is missing");
    if (ext == ".sec" && lacks(".rat")) return refuse(beside(".rat"), "the file is missing");
    const std::string sub = vm::base::upper(e.path().stem().string());
    if (ext == ".rxp") regions.push_back(sub);
    if (ext == ".rat") routes.push_back(sub);
    if (ext == ".tat") texts.push_back(sub);
  }
  return check_attribute_rows(cov, regions, routes, texts);
}

}  // namespace plx
