// Sorting records of 4-byte words in bounded memory: runs of at most a
// given number of records are sorted in memory and spilled to an unnamed
// temporary file, then merged. The sort is stable.
//
// The record source, order and sink are plain callables, called directly
// (inlined) for every record:
//   get(std::int32_t* record) -> bool   false at the end
//   less(const std::int32_t* a, const std::int32_t* b) -> bool
//   put(const std::int32_t* record)
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <queue>
#include <span>
#include <utility>
#include <vector>

namespace gen::detail {

// Where a sort keeps one run: the caller's room when it holds a whole run
// (RUN records and one word of order for each), else memory of its own that
// grows with the records, from `expected` records on.
class SortRoom {
 public:
  SortRoom(std::size_t words, std::size_t run, std::span<std::int32_t> room, std::size_t expected);
  // Room for record n (from 0; n < run).
  std::int32_t* record(std::size_t n) {
    if (n >= have_) grow(n + 1);
    return records_ + n * words_;
  }
  const std::int32_t* at(std::uint32_t n) const { return records_ + static_cast<std::size_t>(n) * words_; }
  // The order of the first n records, 0 to n - 1.
  std::span<std::uint32_t> order(std::size_t n);
  void release();

 private:
  void grow(std::size_t need);
  std::size_t words_, run_;
  std::int32_t* records_ = nullptr;
  std::size_t have_ = 0;  // records there is room for
  std::uint32_t* order_ = nullptr;
  bool own_ = true;
  std::unique_ptr<std::int32_t[]> own_records_;
  std::vector<std::uint32_t> own_order_;
};

// The spilled runs of one sort, in an unnamed temporary file.
class SpillFile {
 public:
  bool write(const std::int32_t* record, std::size_t words);
  bool finish();
  // k records from record `offset` on, into `out`.
  bool read(long offset, long k, std::size_t words, std::int32_t* out);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

// False when the temporary file cannot be written or read back. `room`, when
// it holds RUN * (WORDS + 1) words, is where the records of a run are kept;
// `expected` says how many records to make room for at first otherwise.
template <class Get, class Less, class Put>
bool sort_records(int words, std::size_t run, Get&& get, Less&& less, Put&& put, std::span<std::int32_t> room = {},
                  std::size_t expected = 0) {
  const std::size_t w = static_cast<std::size_t>(words);
  run = std::max<std::size_t>(run, 1);
  SortRoom data(w, run, room, expected);
  SpillFile spill;
  std::vector<std::pair<long, long>> runs;  // first record, count
  long spilled = 0;
  bool more = true;
  while (more) {
    std::size_t n = 0;
    while (n < run) {
      if (!(more = get(data.record(n)))) break;
      ++n;
    }
    const std::span<std::uint32_t> order = data.order(n);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(data.at(a), data.at(b)); });
    if (!more && runs.empty()) {
      for (std::uint32_t i : order) put(data.at(i));
      return true;
    }
    for (std::uint32_t i : order)
      if (!spill.write(data.at(i), w)) return false;
    runs.emplace_back(spilled, static_cast<long>(n));
    spilled += static_cast<long>(n);
  }
  if (!spill.finish()) return false;
  data.release();

  // Merge, a block of each run in memory; ties go to the earlier run.
  struct RunReader {
    long offset = 0;  // of the next record not yet buffered, in records
    long left = 0;    // records not yet buffered
    std::vector<std::int32_t> buf;
    std::size_t at = 0, have = 0;  // records in buf
  };
  const std::size_t block = std::max<std::size_t>(1, run / std::max<std::size_t>(runs.size(), 1));
  std::vector<RunReader> readers(runs.size());
  auto refill = [&](std::size_t r) {
    RunReader& rd = readers[r];
    const long k = std::min<long>(rd.left, static_cast<long>(block));
    rd.buf.resize(static_cast<std::size_t>(k) * w);
    if (k > 0 && !spill.read(rd.offset, k, w, rd.buf.data())) return false;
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
