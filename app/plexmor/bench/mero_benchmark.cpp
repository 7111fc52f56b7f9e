// Exports a generated MERO table of n records to one VPF table with its
// extra item table, and imports it back; reports records per second and the
// growth of the time with n.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plexmor/drivers.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/mero.hpp"

namespace {

namespace fs = std::filesystem;
using vm::feat::ItemDef;

ItemDef item(const char* name, int type, int width, int output, int dec) {
  ItemDef d;
  d.name = name;
  d.type = type;
  d.width = width;
  d.outwidth = output;
  d.dec = dec;
  return d;
}

// A workspace "ws" holding table T of n records with one item of each type.
bool generate(const std::string& dir, int n) {
  const std::string ws = dir + "/ws";
  fs::create_directories(ws);
  if (!vm::feat::create_mero_dir(ws)) return false;
  std::vector<ItemDef> items = {item("DAY", 1, 8, 10, -1), item("NAME", 2, 12, 12, -1), item("CODE", 3, 6, 6, -1),
                                item("SCORE", 4, 8, 8, 2), item("COUNT", 5, 4, 12, -1), item("WEIGHT", 6, 8, 24, 3)};
  int pos = 1;
  for (ItemDef& d : items) {
    d.position = pos;
    pos += d.width;
  }
  int ch = 0;
  if (vm::feat::table_create(ws, "VOK", "T", items, ch) != 0) return false;
  const int reclen = pos - 1;
  std::vector<char> rec(static_cast<std::size_t>(reclen) + 5);
  char name[16];
  for (int r = 1; r <= n; ++r) {
    vm::feat::blank_record(items, rec.data(), reclen);
    std::snprintf(name, sizeof name, "item %d", r % 1000);
    vm::feat::encode_value(rec.data(), reclen, items[0].position, 8, 1, -1, 20000101 + r % 28, "");
    vm::feat::encode_value(rec.data(), reclen, items[1].position, 12, 2, -1, 0, name);
    vm::feat::encode_value(rec.data(), reclen, items[2].position, 6, 3, -1, r % 100000, "");
    vm::feat::encode_value(rec.data(), reclen, items[3].position, 8, 4, 2, r * 0.25, "");
    vm::feat::encode_value(rec.data(), reclen, items[4].position, 4, 5, -1, -r, "");
    vm::feat::encode_value(rec.data(), reclen, items[5].position, 8, 6, 3, r / 7.0, "");
    if (vm::merputC(ch, r, rec.data()) != 0) return false;
  }
  vm::merclsC(ch);
  return true;
}

void BM_MeroExportImport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  testkit::TempDir dir("plx-bench-");
  if (!generate(dir.path(), n)) {
    state.SkipWithError("cannot generate the table");
    return;
  }
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  int round = 0;
  for (auto _ : state) {
    const std::string db = "db" + std::to_string(round);
    const std::string ws2 = "ws" + std::to_string(round + 2);
    state.PauseTiming();
    fs::create_directories(db);
    fs::create_directories(ws2);
    vm::feat::create_mero_dir(ws2);
    state.ResumeTiming();
    const std::string vpf = dir.path() + "/" + db + "/t.tab";
    if (plx::vxmero("ws!VOK!T", vpf.c_str(), "", 1) != 0 ||
        plx::vimero(vpf.c_str(), (ws2 + "!VOK!T").c_str(), "", 1) != 0) {
      state.SkipWithError("conversion failed");
      break;
    }
    state.PauseTiming();
    fs::remove_all(db);
    fs::remove_all(ws2);
    ++round;
    state.ResumeTiming();
  }
  fs::current_path(cwd);
  state.SetComplexityN(n);
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_MeroExportImport)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
