// Reads every row of every table of the sample VPF database and reports rows
// per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vpf/vpf.hpp"

namespace {

// Every table file under a directory: index files (".x", fcz), thematic
// indexes (".?ti") and spatial indexes ("?si") are not tables.
std::vector<std::string> tables_under(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    while (!name.empty() && name.back() == '.') name.pop_back();
    const std::size_t dot = name.find('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (name.empty() || name.back() == 'x' || name == "fcz") continue;
    if (ext.size() == 3 && ext.substr(1) == "ti") continue;
    if (dot == std::string::npos && name.size() == 3 && name.substr(1) == "si") continue;
    out.push_back(it->path().string());
  }
  return out;
}

const std::string kSample = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2";

void BM_ReadEveryRow(benchmark::State& state) {
  const std::vector<std::string> tables = tables_under(kSample);
  if (tables.empty()) {
    state.SkipWithError("sample VPF database not found");
    return;
  }
  int64_t rows = 0;
  const int storage = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const std::string& path : tables) {
      vpf::table_handle t = vpf::vpf_open_table(path, storage, "rb", "");
      for (int32_t r = 1; r <= t.nrows; ++r) {
        vpf::row_type row = vpf::fetch_row(r, t);
        benchmark::DoNotOptimize(row);
        ++rows;
      }
    }
  }
  state.SetItemsProcessed(rows);
  state.counters["tables"] = static_cast<double>(tables.size());
}
// Argument: 1 rows read from disk, 0 tables read whole into memory.
BENCHMARK(BM_ReadEveryRow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
