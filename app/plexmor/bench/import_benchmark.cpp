// Imports every coverage of the sample VPF library (texash) through vokrun,
// as the command processor runs it, beside GDAL's ogr2ogr writing the whole
// library to a GeoPackage in the same run. Reports the wall time of each
// and the peak resident memory of the largest process of each.
//
//   plexmor_import_benchmark [--benchmark_...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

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

void BM_ImportAllCoverages(benchmark::State& state) {
  if (!fs::is_directory(kLibrary)) {
    state.SkipWithError("no sample VPF library");
    return;
  }
  const std::string vokrun = std::string(VOK_BIN_DIR) + "/vokrun";
  long peak = 0;
  int failed = 0;
  std::string failures;
  for (auto _ : state) {
    testkit::TempDir dir("plx-ibench-");
    testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    fs::create_directories(dir / "ws");
    double seconds = 0;
    failed = 0;
    failures.clear();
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
        ++failed;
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
    state.SetIterationTime(seconds);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["coverages"] = static_cast<double>(std::size(kCoverages));
  state.counters["failed"] = failed;
  if (!failures.empty()) std::fprintf(stderr, "failed imports: %s\n", failures.c_str());
}

void BM_Ogr2ogrLibraryToGeoPackage(benchmark::State& state) {
  if (!fs::is_directory(kLibrary)) {
    state.SkipWithError("no sample VPF library");
    return;
  }
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
    state.SkipWithError("ogr2ogr is not installed");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    testkit::TempDir dir("plx-ogrbench-");
    const Run r = run({"ogr2ogr", "-f", "GPKG", dir / "texash.gpkg", "gltp:/vrf" + kLibrary.string()}, dir.path(),
                      dir / "log.txt");
    if (r.status != 0) {
      state.SkipWithError(("ogr2ogr failed: " + r.out).c_str());
      break;
    }
    state.SetIterationTime(r.seconds);
    peak = std::max(peak, r.peak_kb);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

// Both in turn, each repeated, so that a busy machine weighs on both alike.
BENCHMARK(BM_ImportAllCoverages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Ogr2ogrLibraryToGeoPackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
