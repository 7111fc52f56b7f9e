// Imports every coverage of the sample VPF library (texash) through vokrun,
// as the command processor runs it, beside GDAL's ogr2ogr writing the whole
// library to a GeoPackage in the same run: once in the temporary folder
// ($TMPDIR, a tmpfs where it is one) and once on disk (PLX_DISK_DIR, by
// default /var/tmp), there with ogr2ogr's output flushed by `sync -f` as the
// import flushes its own. The two in turn, five times each (the import, then
// ogr2ogr, then the import again...), so that a machine whose speed changes
// over the run weighs on both alike; after the runs it prints
//   ratio import-library ours/anchor X        (median times, $TMPDIR)
//   ratio import-library-disk ours/anchor X   (median times, on disk)
// with the peak resident set of the largest process of each beside.
//
//   plexmor_import_benchmark [--benchmark_...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/files.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kCoverages[] = {"bnd", "elev",    "hydro", "ind",  "libref", "phys",
                                  "pop", "tileref", "trans", "util", "veg"};
const char* const kTile = "f/j/hb/1500";

struct Run {
  int status = -1;     // exit code, -1 when it did not start or did not exit
  double seconds = 0;  // wall time
  long peak_kb = 0;    // peak resident set of the process
  std::string out;     // standard output and error
};

// Runs a program in `cwd` with its output caught in `log`, and measures it.
Run run(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& log) {
  Run r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int e = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) return r;
  int ws = 0;
  rusage ru{};
  if (wait4(pid, &ws, 0, &ru) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peak_kb = ru.ru_maxrss;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = testkit::slurp(log.string());
  return r;
}

std::string last_status(const std::string& out) {
  const auto at = out.rfind("status:");
  if (at == std::string::npos) return "no status";
  return out.substr(at, out.find('\n', at) - at);
}

constexpr long kTmpfsMagic = 0x01021994;

bool on_tmpfs(const fs::path& dir) {
  struct statfs sf {};
  return ::statfs(dir.c_str(), &sf) == 0 && sf.f_type == kTmpfsMagic;
}

// Where the runs on disk are made.
fs::path disk_dir() {
  const char* d = std::getenv("PLX_DISK_DIR");
  return d && *d ? fs::path(d) : fs::path("/var/tmp");
}

// A new directory under `base` for the life of the object.
class RunDir {
 public:
  RunDir(const fs::path& base, const std::string& prefix) {
    std::string t = (base / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a directory in " + base.string());
    path_ = t;
  }
  ~RunDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

struct Figures {
  std::vector<double> seconds;
  long peak_kb = 0;
  bool failed = false;
  double median() const {
    std::vector<double> s = seconds;
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
};
std::map<std::string, Figures>& figures() {
  static std::map<std::string, Figures> f;
  return f;
}

// The base directory of a run: the temporary folder, or the disk one
// (none when that is missing or a tmpfs itself).
bool base_of(benchmark::State& state, bool disk, fs::path& base) {
  std::error_code ec;
  base = disk ? disk_dir() : fs::temp_directory_path(ec);
  if (ec || !fs::is_directory(base, ec)) {
    state.SkipWithError(("no directory " + base.string()).c_str());
    return false;
  }
  if (disk && on_tmpfs(base)) {
    state.SkipWithError((base.string() + " is a tmpfs: set PLX_DISK_DIR to a directory on disk").c_str());
    return false;
  }
  return true;
}

// One import of every coverage into a new workspace under `base`; a
// coverage that failed is named in `failures`.
void import_all(const fs::path& base, Figures& fig, long& peak, std::string& failures) {
  const std::string vokrun = std::string(VOK_BIN_DIR) + "/vokrun";
  RunDir dir(base, "plx-ibench-");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  fs::create_directories(dir / "ws");
  double seconds = 0;
  for (const char* cov : kCoverages) {
    const fs::path vpf = kLibrary / cov;
    const fs::path prim = fs::is_directory(vpf / kTile) ? vpf / kTile : vpf;
    const Run r =
        run({vokrun, "plexmor", "VPFIMPORT", "COVER", prim.string(), std::string("ws/") + cov, dir / "imp.ccf", "0"},
            dir.path(), dir / "log.txt");
    seconds += r.seconds;
    peak = std::max(peak, r.peak_kb);
    const std::string st = last_status(r.out);
    if (r.status != 0 || st != "status: AOK" || !fs::is_directory(dir / (std::string("ws/") + cov))) {
      fig.failed = true;
      // The first error reported names the step that failed.
      std::string why;
      for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t end = std::min(r.out.find('\n', at), r.out.size());
        const std::string line = r.out.substr(at, end - at);
        if (line.find("rror") != std::string::npos || line.find("not available") != std::string::npos) {
          why = line;
          break;
        }
        at = end + 1;
      }
      failures += std::string(failures.empty() ? "" : "; ") + cov + ": " + st + " (" + why + ")";
    }
  }
  fig.seconds.push_back(seconds);
}

// One run of ogr2ogr writing the library to a GeoPackage under `base` (on
// disk followed by `sync -f` of it): false with the reason in `why`.
bool anchor_once(const fs::path& base, bool disk, Figures& fig, long& peak, std::string& why) {
  RunDir dir(base, "plx-ogrbench-");
  Run r =
      run({"ogr2ogr", "-f", "GPKG", dir / "texash.gpkg", "gltp:/vrf" + kLibrary.string()}, dir.path(), dir / "log.txt");
  if (r.status == 0 && disk) {
    // On disk the GeoPackage is flushed, as the import flushes what it
    // writes before it ends.
    const Run s = run({"sync", "-f", dir / "texash.gpkg"}, dir.path(), dir / "sync.txt");
    r.seconds += s.seconds;
    if (s.status != 0) r = s;
  }
  if (r.status != 0) {
    fig.failed = true;
    why = "ogr2ogr failed: " + r.out;
    return false;
  }
  fig.seconds.push_back(r.seconds);
  peak = std::max(peak, r.peak_kb);
  return true;
}

// The import and ogr2ogr in turn: each iteration's time is the import's,
// the median of ogr2ogr's beside it in the counter anchor_s.
void BM_ImportBesideOgr2ogr(benchmark::State& state, bool disk) {
  if (!fs::is_directory(kLibrary)) {
    state.SkipWithError("no sample VPF library");
    return;
  }
  fs::path base;
  if (!base_of(state, disk, base)) return;
  const bool anchor = std::system("command -v ogr2ogr >/dev/null 2>&1") == 0;
  Figures& ours = figures()[disk ? "import-library-disk" : "import-library"];
  Figures& theirs = figures()[disk ? "anchor-disk" : "anchor"];
  long peak = 0, anchor_peak = 0;
  std::string failures, why;
  for (auto _ : state) {
    import_all(base, ours, peak, failures);
    state.SetIterationTime(ours.seconds.back());
    if (anchor && !theirs.failed && !anchor_once(base, disk, theirs, anchor_peak, why))
      std::fprintf(stderr, "%s\n", why.c_str());
  }
  ours.peak_kb = std::max(ours.peak_kb, peak);
  theirs.peak_kb = std::max(theirs.peak_kb, anchor_peak);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["coverages"] = static_cast<double>(std::size(kCoverages));
  state.counters["failed"] = ours.failed ? 1 : 0;
  if (!theirs.seconds.empty()) {
    state.counters["anchor_s"] = theirs.median();
    state.counters["anchor_peak_rss_MiB"] = static_cast<double>(anchor_peak) / 1024.0;
  }
  if (!anchor) std::fprintf(stderr, "ogr2ogr is not installed: no ratio\n");
  if (!failures.empty()) std::fprintf(stderr, "failed imports: %s\n", failures.c_str());
}

BENCHMARK_CAPTURE(BM_ImportBesideOgr2ogr, tmp, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ImportBesideOgr2ogr, disk, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void print_ratio(const char* name, const std::string& ours, const std::string& anchor) {
  const auto& f = figures();
  if (!f.count(ours) || !f.count(anchor) || f.at(ours).failed || f.at(anchor).failed || f.at(anchor).median() <= 0)
    return;
  std::printf("ratio %s ours/anchor %.2f (median %.3f s beside %.3f s, peak %.1f MiB beside %.1f MiB)\n", name,
              f.at(ours).median() / f.at(anchor).median(), f.at(ours).median(), f.at(anchor).median(),
              static_cast<double>(f.at(ours).peak_kb) / 1024.0, static_cast<double>(f.at(anchor).peak_kb) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  std::printf("temporary folder %s%s, disk folder %s\n", tmp.c_str(), on_tmpfs(tmp) ? " (tmpfs)" : "",
              disk_dir().c_str());
  print_ratio("import-library", "import-library", "anchor");
  print_ratio("import-library-disk", "import-library-disk", "anchor-disk");
  return 0;
}
