#include "record_sort.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <queue>
#include <vector>

namespace gen::detail {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// One spilled run being merged, read a block at a time.
struct RunReader {
  long offset = 0;  // of the next record not yet buffered, in records
  long left = 0;    // records not yet buffered
  std::vector<std::int32_t> buf;
  std::size_t at = 0, have = 0;  // records in buf
};

}  // namespace

bool sort_records(int words, std::size_t run, const RecordGet& get, const RecordLess& less, const RecordPut& put) {
  const std::size_t w = static_cast<std::size_t>(words);
  run = std::max<std::size_t>(run, 1);
  // The records of a run; grown as records come, up to a whole run (a
  // small file does not pay for the room a big one may sort in).
  std::vector<std::int32_t> data;
  std::vector<std::uint32_t> order;
  std::unique_ptr<std::FILE, FileCloser> spill;
  std::vector<std::pair<long, long>> runs;  // first record, count
  long spilled = 0;
  bool more = true;
  while (more) {
    std::size_t n = 0;
    while (n < run) {
      if ((n + 1) * w > data.size()) data.resize(std::min(run, std::max<std::size_t>(2 * n, 1024)) * w);
      if (!(more = get(&data[n * w]))) break;
      ++n;
    }
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(&data[a * w], &data[b * w]); });
    if (!more && runs.empty()) {
      for (std::uint32_t i : order) put(&data[i * w]);
      return true;
    }
    if (!spill) spill.reset(std::tmpfile());
    if (!spill) return false;
    for (std::uint32_t i : order)
      if (std::fwrite(&data[i * w], 4, w, spill.get()) != w) return false;
    runs.emplace_back(spilled, static_cast<long>(n));
    spilled += static_cast<long>(n);
  }
  if (std::fflush(spill.get()) != 0) return false;
  data.clear();
  data.shrink_to_fit();

  // Merge, a block of each run in memory; ties go to the earlier run.
  const std::size_t block = std::max<std::size_t>(1, run / std::max<std::size_t>(runs.size(), 1));
  std::vector<RunReader> readers(runs.size());
  auto refill = [&](std::size_t r) {
    RunReader& rd = readers[r];
    const long k = std::min<long>(rd.left, static_cast<long>(block));
    rd.buf.resize(static_cast<std::size_t>(k) * w);
    if (k > 0) {
      if (std::fseek(spill.get(), rd.offset * static_cast<long>(4 * w), SEEK_SET) != 0) return false;
      if (std::fread(rd.buf.data(), 4 * w, static_cast<std::size_t>(k), spill.get()) != static_cast<std::size_t>(k))
        return false;
    }
    rd.offset += k;
    rd.left -= k;
    rd.at = 0;
    rd.have = static_cast<std::size_t>(k);
    return true;
  };
  auto head = [&](std::size_t r) { return &readers[r].buf[readers[r].at * w]; };
  auto later = [&](std::size_t a, std::size_t b) {
    if (less(head(b), head(a))) return true;
    if (less(head(a), head(b))) return false;
    return a > b;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    readers[r].offset = runs[r].first;
    readers[r].left = runs[r].second;
    if (!refill(r)) return false;
    if (readers[r].have > 0) heap.push(r);
  }
  while (!heap.empty()) {
    const std::size_t r = heap.top();
    heap.pop();
    put(head(r));
    RunReader& rd = readers[r];
    if (++rd.at == rd.have && !refill(r)) return false;
    if (rd.at < rd.have) heap.push(r);
  }
  return true;
}

}  // namespace gen::detail
