// The coverage export through vokrun, as the command processor runs it:
//
//  - the eleven coverages of the sample VPF library (texash), imported once,
//    exported again (each coverage and the point coverage that the import
//    made beside it: fifteen exports) into a new library, beside GDAL's
//    ogr2ogr copying a GeoPackage of the same library into a new one, in
//    turn in the same run;
//  - generated grid coverages (every cell a polygon, every inner node of
//    four arcs) of about 1,000, 10,000 and 100,000 arcs;
//  - generated route systems of 1,000 to 10,000 routes of two sections each
//    (`FEATURECLASS ROUTE.ROADL roadl.lft # ONE`).
//
// Medians of five runs, with the peak resident set of the largest process.
// After the runs it prints
//   ratio export-library ours/anchor X   (median times; peak memories beside)
//   growth arcs E                        (time ~ n^E from 10,000 to 100,000 arcs)
//   growth routes E                      (time ~ n^E from 1,000 to 10,000 routes)
//
//   plexmor_export_benchmark [--benchmark_...]
//   plexmor_export_benchmark --outputs=DIR   (no timing: leaves the exports of
//       the sample, of 100,000 arcs and of 10,000 routes under DIR/out, and
//       the imported sample with the control files of its exports in DIR/work)
//
// PLX_BIN_DIR names the directory of vokrun, plexmor and the topology
// programs (default: this build's bin directory); export_hashes.sh uses it
// to compare the output files of two builds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/text.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prop.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kCoverages[] = {"bnd",   "elev", "hydro", "ind",    "phys",   "pop",
                                  "trans", "util", "veg",   "libref", "tileref"};
const std::string kTile = "f/j/hb/1500";

std::string bin_dir() {
  const char* b = std::getenv("PLX_BIN_DIR");
  return b && *b ? b : VOK_BIN_DIR;
}

struct Figures {
  std::vector<double> seconds, cpu;
  long peak_kb = 0;
  bool failed = false;
  static double median_of(std::vector<double> s) {
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
  double median() const { return median_of(seconds); }
  double median_cpu() const { return median_of(cpu); }
};
std::map<std::string, Figures>& figures() {
  static std::map<std::string, Figures> f;
  return f;
}

// One export through vokrun in `dir`; false when it did not end AOK.
bool export_coverage(const fs::path& dir, const std::string& cov, const std::string& target, const std::string& ccf,
                     testkit::Measured& m) {
  const fs::path log = dir / "export.log";
  m = testkit::run_measured({bin_dir() + "/vokrun", "plexmor", "VPFEXPORT", "COVER", cov, target, "", ccf, "0", "0"},
                            dir.string(), log.string());
  const std::string out = testkit::slurp(log);
  const auto at = out.rfind("status:");
  if (m.code == 0 && at != std::string::npos && out.compare(at, 11, "status: AOK") == 0) return true;
  std::fprintf(stderr, "export of %s failed:\n%s\n", cov.c_str(),
               out.substr(out.size() > 2000 ? out.size() - 2000 : 0).c_str());
  return false;
}

// ---------------------------------------------------------------- sample

std::string stem_of(const std::string& table) { return table.substr(0, table.find('.')); }

// The workspace of the eleven imported coverages and the control file of
// each export, made once.
struct Sample {
  std::unique_ptr<testkit::TempDir> tmp;
  std::string root;  // the directory of the workspace and the control files
  std::string at(std::string_view rel) const { return root + "/" + std::string(rel); }
  struct Export {
    std::string cov, target, ccf;
  };
  std::vector<Export> exports;
  std::string why;  // why there is none
  // In `where` (made afresh) or in a temporary directory.
  explicit Sample(const std::string& where = {}) {
    if (where.empty()) {
      tmp = std::make_unique<testkit::TempDir>("plx-xlib-");
      root = tmp->path();
    } else {
      root = where;
      fs::remove_all(root);
      fs::create_directories(root);
    }
    if (!fs::is_directory(kLibrary)) {
      why = "no sample VPF library";
      return;
    }
    fs::create_directories(at("ws"));
    testkit::spit(at("imp.ccf"), "IMPORT\nTIN IGNORE\nEND\n");
    const std::string lib = kLibrary.string();
    static const char* const words[] = {"", "ARC", "POLY", "", "POINT", "NODE"};
    for (const std::string name : kCoverages) {
      const std::string cov_dir = lib + "/" + name;
      const std::string prim = fs::exists(kLibrary / name / kTile) ? cov_dir + "/" + kTile : cov_dir;
      const bool pnt = vpf::vpfexist_in(prim, "fac") && vpf::vpfexist_in(prim, "end");
      const testkit::Measured m = testkit::run_measured(
          {bin_dir() + "/vokrun", "plexmor", "VPFIMPORT", "COVER", prim, "ws/" + name, at("imp.ccf"), "0"}, root,
          at("import.log"));
      const std::string out = testkit::slurp(at("import.log"));
      if (m.code != 0 || out.find("status: AOK") == std::string::npos) {
        why = "the import of " + name + " failed: " + out.substr(out.size() > 1000 ? out.size() - 1000 : 0);
        return;
      }
      // Classes alone on their primitive by the kind of the primitive,
      // routes and regions by their subclass taking their first primitive;
      // point classes into the point coverage.
      std::string ccf = "EXPORT\n", pnt_ccf = "EXPORT\n";
      bool arcs = false, polys = false, nodes = false, points = false;
      int32_t count = 0;
      for (const std::string& fc : vpf::coverage_feature_class_names(lib, name, count)) {
        const std::string table = fs::path(vpf::feature_class_table(lib, name, fc)).filename().string();
        const vpf::feature_class_prims p = vpf::feature_class_primitive_type(lib, name, fc);
        int kind = 0;
        for (int t = 1; t <= 5; ++t)
          if (p.flag(t)) kind = t;
        int32_t n = 0;
        const bool alone = vpf::feature_classes_of_type(lib, name, kind, n).size() == 1 &&
                           vpf::get_relationship_type(lib, name, fc) == 1;
        points = points || kind == 4;
        if (alone) {
          const std::string block = kind == 3 ? "ANNO." + vm::base::upper(stem_of(table)) : words[kind];
          (kind == 4 && pnt ? pnt_ccf : ccf) += "FEATURECLASS " + block + " " + table + "\n";
          arcs = arcs || kind == 1;
          polys = polys || kind == 2;
          nodes = nodes || kind == 5;
        } else if (kind == 1 || kind == 2) {
          ccf += std::string("FEATURECLASS ") + (kind == 1 ? "ROUTE." : "REGION.") + vm::base::upper(fc) + " " + table +
                 " # ONE\n";
        }
      }
      if (!arcs) ccf += "FEATURECLASS ARC IGNORE\n";
      if (!polys) ccf += "FEATURECLASS POLY IGNORE\n";
      if (!nodes) ccf += "FEATURECLASS NODE IGNORE\n";
      if (pnt || !points) ccf += "FEATURECLASS POINT IGNORE\n";
      ccf += "FEATURECLASS ANNO IGNORE\nEND\n";
      const std::string library = name == "tileref" ? "ref" : "texash";
      testkit::spit(at("exp_" + name + ".ccf"), ccf);
      exports.push_back({"ws/" + name, library + "/" + name, at("exp_" + name + ".ccf")});
      if (pnt) {
        testkit::spit(at("exp_" + name + "pnt.ccf"), pnt_ccf + "END\n");
        exports.push_back({"ws/" + name + "pnt", library + "/" + name + "pnt", at("exp_" + name + "pnt.ccf")});
      }
    }
  }
  // Every export into `vdb` (a directory below this one's that must not
  // exist yet); the sum of the times and the largest peak.
  bool export_all(const std::string& vdb, double& seconds, double& cpu, long& peak_kb) const {
    seconds = 0;
    cpu = 0;
    fs::create_directories(at(vdb));
    for (const Export& e : exports) {
      testkit::Measured m;
      if (!export_coverage(root, e.cov, vdb + "/" + e.target, e.ccf, m)) return false;
      seconds += m.seconds;
      cpu += m.cpu_seconds;
      peak_kb = std::max(peak_kb, m.peak_kb);
    }
    return true;
  }
};

Sample& sample() {
  static Sample s;
  return s;
}

void BM_ExportLibrary(benchmark::State& state) {
  const Sample& s = sample();
  if (!s.why.empty()) {
    state.SkipWithError(s.why.c_str());
    return;
  }
  Figures& f = figures()["export-library"];
  static int round = 0;
  for (auto _ : state) {
    const std::string vdb = "vdb" + std::to_string(round++);
    double seconds = 0, cpu = 0;
    if (!s.export_all(vdb, seconds, cpu, f.peak_kb)) {
      f.failed = true;
      state.SkipWithError("an export failed");
      break;
    }
    fs::remove_all(s.at(vdb));
    state.SetIterationTime(seconds);
    f.seconds.push_back(seconds);
    f.cpu.push_back(cpu);
  }
  state.counters["exports"] = static_cast<double>(s.exports.size());
  state.counters["peak_rss_MiB"] = static_cast<double>(f.peak_kb) / 1024.0;
}

// ogr2ogr's GeoPackage made once from the library through the VPF reader.
struct Anchor {
  testkit::TempDir dir{"plx-xogr-"};
  std::string why;
  Anchor() {
    if (!fs::is_directory(kLibrary)) {
      why = "no sample VPF library";
    } else if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
      why = "ogr2ogr is not installed";
    } else {
      const testkit::Measured m = testkit::run_measured(
          {"ogr2ogr", "-f", "GPKG", dir / "texash.gpkg", "gltp:/vrf" + kLibrary.string()}, dir.path(), dir / "log.txt");
      if (m.code != 0) why = "ogr2ogr failed: " + testkit::slurp(dir / "log.txt");
    }
  }
};

void BM_Ogr2ogrGeoPackageToGeoPackage(benchmark::State& state) {
  static Anchor a;
  if (!a.why.empty()) {
    state.SkipWithError(a.why.c_str());
    return;
  }
  Figures& f = figures()["anchor"];
  for (auto _ : state) {
    const std::string out = a.dir / "copy.gpkg";
    fs::remove(out);
    const testkit::Measured m =
        testkit::run_measured({"ogr2ogr", "-f", "GPKG", out, a.dir / "texash.gpkg"}, a.dir.path(), a.dir / "log.txt");
    if (m.code != 0) {
      f.failed = true;
      state.SkipWithError(("ogr2ogr failed: " + testkit::slurp(a.dir / "log.txt")).c_str());
      break;
    }
    state.SetIterationTime(m.seconds);
    f.seconds.push_back(m.seconds);
    f.cpu.push_back(m.cpu_seconds);
    f.peak_kb = std::max(f.peak_kb, m.peak_kb);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(f.peak_kb) / 1024.0;
}

// ---------------------------------------------------------------- grids

// A k by k grid of nodes: arcs between neighbours, cells as polygons.
std::string grid(int k) {
  const int cells = k - 1;
  auto node = [&](int i, int j) { return i * k + j + 1; };
  auto cell = [&](int i, int j) { return i < 0 || j < 0 || i >= cells || j >= cells ? 1 : 2 + i * cells + j; };
  std::string d = "workspace ws\ncoverage ws/g precision=double\n";
  d += "  bnd 0 0 " + std::to_string(k - 1) + " " + std::to_string(k - 1) + "\n  tic 1 0 0\n";
  int arc = 0;
  std::vector<std::vector<int>> rings(static_cast<std::size_t>(cells * cells + 2));
  char line[200];
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      if (j + 1 < k) {  // east: the cell above on the left
        ++arc;
        std::snprintf(line, sizeof line, "  arc %d from=%d to=%d left=%d right=%d : %d %d, %d %d\n", arc, node(i, j),
                      node(i, j + 1), cell(i, j), cell(i - 1, j), j, i, j + 1, i);
        d += line;
        rings[static_cast<std::size_t>(cell(i, j))].push_back(-arc);
        rings[static_cast<std::size_t>(cell(i - 1, j))].push_back(arc);
      }
      if (i + 1 < k) {  // north: the cell to the west on the left
        ++arc;
        std::snprintf(line, sizeof line, "  arc %d from=%d to=%d left=%d right=%d : %d %d, %d %d\n", arc, node(i, j),
                      node(i + 1, j), cell(i, j - 1), cell(i, j), j, i, j, i + 1);
        d += line;
        rings[static_cast<std::size_t>(cell(i, j))].push_back(arc);
        rings[static_cast<std::size_t>(cell(i, j - 1))].push_back(-arc);
      }
    }
  for (std::size_t p = 1; p < rings.size(); ++p) {
    d += "  pal box=0,0," + std::to_string(k - 1) + "," + std::to_string(k - 1) + " :";
    for (std::size_t e = 0; e < rings[p].size(); ++e) d += (e ? ", " : " ") + std::to_string(rings[p][e]) + " 0 0";
    d += "\n";
  }
  d += "  table pat\n";
  for (std::size_t p = 1; p < rings.size(); ++p)
    d += "    rec AREA=" + std::string(p == 1 ? "-1" : "1") + " PERIMETER=4 G#=" + std::to_string(p) +
         " G-ID=" + std::to_string(p) + "\n";
  return d;
}

int grid_side(long arcs) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(arcs) / 2.0))) + 1; }

// A line coverage of `routes` routes of two arcs each along a row of arcs,
// each section one arc; the route attributes as an import makes them.
std::string routes(int routes) {
  const int arcs = 2 * routes;
  std::string d = "workspace ws\ncoverage ws/r precision=double\n";
  d += "  bnd 0 0 " + std::to_string(arcs) + " 1\n  tic 1 0 0\n";
  char line[240];
  for (int a = 1; a <= arcs; ++a) {
    std::snprintf(line, sizeof line, "  arc %d from=%d to=%d left=1 right=1 : %d 0, %d.5 %d, %d 0\n", a, a, a + 1,
                  a - 1, a - 1, a % 2, a);
    d += line;
  }
  d += "  table rat roadl\n    item ROADL# B 4 12 -1\n    item ROADL-ID B 4 12 -1\n    item F_CODE C 5 5 -1\n"
       "    item NAM C 22 22 -1\n";
  for (int r = 1; r <= routes; ++r) {
    std::snprintf(line, sizeof line, "    rec ROADL#=%d ROADL-ID=%d F_CODE=\"AP030\" NAM=\"ROAD %d\"\n", r, r, r);
    d += line;
  }
  d += "  table sec roadl\n    item ROUTELINK# B 4 12 -1\n    item ARCLINK# B 4 12 -1\n    item F-MEAS F 8 24 3\n"
       "    item T-MEAS F 8 24 3\n    item F-POS F 4 12 3\n    item T-POS F 4 12 3\n    item ROADL# B 4 12 -1\n"
       "    item ROADL-ID B 4 12 -1\n";
  int sec = 0;
  for (int r = 1; r <= routes; ++r)
    for (int s = 0; s < 2; ++s) {
      ++sec;
      std::snprintf(line, sizeof line,
                    "    rec ROUTELINK#=%d ARCLINK#=%d F-MEAS=%d T-MEAS=%d F-POS=0 T-POS=100 ROADL#=%d ROADL-ID=%d\n",
                    r, 2 * r - 1 + s, s, s + 1, sec, sec);
      d += line;
    }
  return d;
}

const char* const kRouteCcf =
    "EXPORT\nFEATURECLASS ROUTE.ROADL roadl.lft # ONE\nFEATURECLASS ARC IGNORE\nFEATURECLASS POLY IGNORE\n"
    "FEATURECLASS POINT IGNORE\nFEATURECLASS NODE IGNORE\nFEATURECLASS ANNO IGNORE\nEND\n";

// A generated coverage built once per size, exported into `lib`.
struct Generated {
  testkit::TempDir dir{"plx-xgen-"};
  std::string cov, ccf, why;
  // The description is made and built in a child process: the kernel
  // counts the resident set of this process at each spawn into the peak of
  // the program spawned, so this one must not grow.
  template <class Describe>
  Generated(Describe describe, const std::string& coverage, const char* control) : cov(coverage) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::string error;
      if (vmfix::build(describe(), dir.path(), error)) _exit(0);
      testkit::spit(dir / "fixture.err", error);
      _exit(1);
    }
    int ws = 0;
    if (pid < 0 || waitpid(pid, &ws, 0) != pid || !WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
      why = "the coverage was not built: " + testkit::slurp(dir / "fixture.err");
      return;
    }
    testkit::spit(dir / (cov + "/prj.adf"), testkit::slurp(std::string(PLX_SOURCE_DIR) + "/tests/data/export/geo.prj"));
    if (control) {
      ccf = dir / "exp.ccf";
      testkit::spit(ccf, control);
    }
  }
  bool export_to(const std::string& lib, testkit::Measured& m) const {
    fs::create_directories(dir / lib);
    return export_coverage(dir.path(), cov, lib + "/" + fs::path(cov).filename().string(), ccf, m);
  }
};

void run_generated(benchmark::State& state, const Generated& g, const std::string& name) {
  if (!g.why.empty()) {
    state.SkipWithError(g.why.c_str());
    return;
  }
  Figures& f = figures()[name];
  static int round = 0;
  for (auto _ : state) {
    const std::string lib = "db" + std::to_string(round++) + "/lib";
    testkit::Measured m;
    if (!g.export_to(lib, m)) {
      f.failed = true;
      state.SkipWithError("export failed");
      break;
    }
    fs::remove_all(g.dir / fs::path(lib).parent_path().string());
    state.SetIterationTime(m.seconds);
    f.seconds.push_back(m.seconds);
    f.cpu.push_back(m.cpu_seconds);
    f.peak_kb = std::max(f.peak_kb, m.peak_kb);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(f.peak_kb) / 1024.0;
}

void BM_GridExport(benchmark::State& state) {
  const int k = grid_side(state.range(0));
  const Generated g([k] { return grid(k); }, "ws/g", nullptr);
  run_generated(state, g, "arcs " + std::to_string(state.range(0)));
  state.counters["arcs"] = 2.0 * k * (k - 1);
}

void BM_RouteExport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Generated g([n] { return routes(n); }, "ws/r", kRouteCcf);
  run_generated(state, g, "routes " + std::to_string(state.range(0)));
  state.counters["routes"] = static_cast<double>(state.range(0));
}

// Library and anchor in turn, each repeated, so that a busy machine weighs
// on both alike.
BENCHMARK(BM_ExportLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Ogr2ogrGeoPackageToGeoPackage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_GridExport)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_RouteExport)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

double growth(const std::string& a, double na, const std::string& b, double nb) {
  const auto& f = figures();
  if (!f.count(a) || !f.count(b) || f.at(a).failed || f.at(b).failed || f.at(a).median() <= 0) return NAN;
  return std::log(f.at(b).median() / f.at(a).median()) / std::log(nb / na);
}

void print_figures() {
  const auto& f = figures();
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  // A spawned program's peak includes the resident set of its parent at the
  // spawn (the kernel counts the parent's pages until the exec).
  std::printf("benchmark's own peak %.1f MiB (a floor of every peak below)\n",
              static_cast<double>(self.ru_maxrss) / 1024.0);
  for (const auto& [name, fig] : f)
    std::printf("%-16s median %9.3f s  cpu %9.3f s  peak %8.1f MiB%s\n", name.c_str(), fig.median(), fig.median_cpu(),
                static_cast<double>(fig.peak_kb) / 1024.0, fig.failed ? "  FAILED" : "");
  if (f.count("export-library") && f.count("anchor") && f.at("anchor").median() > 0)
    std::printf("ratio export-library ours/anchor %.2f (peak %.1f MiB beside %.1f MiB)\n",
                f.at("export-library").median() / f.at("anchor").median(),
                static_cast<double>(f.at("export-library").peak_kb) / 1024.0,
                static_cast<double>(f.at("anchor").peak_kb) / 1024.0);
  const int k10 = grid_side(10000), k100 = grid_side(100000);
  const double g_arcs = growth("arcs 10000", 2.0 * k10 * (k10 - 1), "arcs 100000", 2.0 * k100 * (k100 - 1));
  if (!std::isnan(g_arcs)) std::printf("growth arcs %.2f\n", g_arcs);
  const double g_routes = growth("routes 1000", 1000, "routes 10000", 10000);
  if (!std::isnan(g_routes)) std::printf("growth routes %.2f\n", g_routes);
}

// The exports of the sample, of the largest grid and of the largest route
// system under `dir`/out, for comparing the files of two builds.
int write_outputs(const fs::path& dir) {
  const fs::path out = dir / "out";
  fs::remove_all(out);
  fs::create_directories(out);
  const Sample s((dir / "work").string());
  if (!s.why.empty()) {
    std::fprintf(stderr, "%s\n", s.why.c_str());
    return 1;
  }
  double seconds = 0, cpu = 0;
  long peak = 0;
  if (!s.export_all("vdb", seconds, cpu, peak)) return 1;
  fs::rename(s.at("vdb"), out / "sample");
  testkit::Measured m;
  const Generated g([] { return grid(grid_side(100000)); }, "ws/g", nullptr);
  if (!g.why.empty() || !g.export_to("db/lib", m)) return 1;
  fs::copy(g.dir / "db", out / "grid", fs::copy_options::recursive);
  const Generated r([] { return routes(10000); }, "ws/r", kRouteCcf);
  if (!r.why.empty() || !r.export_to("db/lib", m)) return 1;
  fs::copy(r.dir / "db", out / "routes", fs::copy_options::recursive);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--outputs=", 0) == 0) return write_outputs(a.substr(10));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_figures();
  return 0;
}
