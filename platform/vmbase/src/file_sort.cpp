#include "vmbase/file_sort.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <queue>
#include <span>
#include <utility>
#include <vector>

namespace vm {
namespace {

// The spilled runs of one sort, in an unnamed temporary file.
class SpillFile {
 public:
  bool write(const std::int32_t* record, std::size_t words) {
    if (!file_) file_.reset(std::tmpfile());
    return file_ && std::fwrite(record, 4, words, file_.get()) == words;
  }
  bool finish() { return file_ && std::fflush(file_.get()) == 0; }
  // K records from record OFFSET on, into OUT.
  bool read(long offset, long k, std::size_t words, std::int32_t* out) {
    if (!file_) return false;
    if (std::fseek(file_.get(), offset * static_cast<long>(4 * words), SEEK_SET) != 0) return false;
    return std::fread(out, 4 * words, static_cast<std::size_t>(k), file_.get()) == static_cast<std::size_t>(k);
  }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

// A run being merged: a block of its records in memory.
struct RunReader {
  long offset = 0;  // of the next record not yet buffered, in records
  long left = 0;    // records not yet buffered
  std::vector<std::int32_t> buf;
  std::size_t at = 0, have = 0;  // records in buf
};

// Merges the runs of SPILL, a block of each in memory; ties go to the
// earlier run, so equal records keep the order they were read in.
bool merge(SpillFile& spill, const std::vector<std::pair<long, long>>& runs, std::size_t words, std::size_t per_pass,
           const SortCompare& compare, const SortWrite& write, int length, int& count) {
  const std::size_t block = std::max<std::size_t>(1, per_pass / std::max<std::size_t>(runs.size(), 1));
  std::vector<RunReader> readers(runs.size());
  auto refill = [&](std::size_t r) {
    RunReader& rd = readers[r];
    const long k = std::min<long>(rd.left, static_cast<long>(block));
    rd.buf.resize(static_cast<std::size_t>(k) * words);
    if (k > 0 && !spill.read(rd.offset, k, words, rd.buf.data())) return false;
    rd.offset += k;
    rd.left -= k;
    rd.at = 0;
    rd.have = static_cast<std::size_t>(k);
    return true;
  };
  auto head = [&](std::size_t r) { return &readers[r].buf[readers[r].at * words]; };
  auto later = [&](std::size_t a, std::size_t b) {
    const int c = compare(head(a), head(b));
    return c != 0 ? c > 0 : a > b;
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
    write(length, head(r));
    ++count;
    RunReader& rd = readers[r];
    if (++rd.at == rd.have && !refill(r)) return false;
    if (rd.at < rd.have) heap.push(r);
  }
  return true;
}

}  // namespace

void SRTFIL(const int& length, const int& per_pass, std::int32_t* pointers, std::int32_t* records, std::int32_t* first,
            std::int32_t* second, const SortRead& read, const SortCompare& compare, const SortWrite& write, int& count,
            int& status) {
  // SECOND is the caller's to offer; FIRST holds the record read past a
  // full pass, which begins the next one.
  (void)second;
  count = 0;
  status = 0;
  if (length < 1 || per_pass < 1 || !pointers || !records) {
    status = -1;
    return;
  }
  const std::size_t words = static_cast<std::size_t>(length), pass = static_cast<std::size_t>(per_pass);
  std::vector<std::int32_t> own_carry(first ? 0 : words);
  std::int32_t* const carry = first ? first : own_carry.data();
  const std::span<std::int32_t> order(pointers, pass);
  SpillFile spill;
  std::vector<std::pair<long, long>> runs;  // first record, count
  long spilled = 0;
  bool carried = false;
  for (bool more = true; more;) {
    std::size_t n = 0;
    if (carried) std::memcpy(records, carry, words * sizeof(std::int32_t)), n = 1;
    for (; n < pass; ++n) {
      int end = 0;
      read(length, records + n * words, end);
      if (end != 0) {
        more = false;
        break;
      }
    }
    if (more) {
      int end = 0;
      read(length, carry, end);
      more = carried = end == 0;
    }
    std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), 1);
    std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
                     [&](std::int32_t a, std::int32_t b) {
                       return compare(records + static_cast<std::size_t>(a - 1) * words,
                                      records + static_cast<std::size_t>(b - 1) * words) < 0;
                     });
    if (!more && runs.empty()) {
      // One pass: the records go out from the work area.
      for (std::size_t k = 0; k < n; ++k) {
        write(length, records + static_cast<std::size_t>(order[k] - 1) * words);
        ++count;
      }
      return;
    }
    for (std::size_t k = 0; k < n; ++k)
      if (!spill.write(records + static_cast<std::size_t>(order[k] - 1) * words, words)) {
        status = -2;
        return;
      }
    runs.emplace_back(spilled, static_cast<long>(n));
    spilled += static_cast<long>(n);
  }
  if (!spill.finish() || !merge(spill, runs, words, pass, compare, write, length, count)) status = -2;
}

int srtfilC(int length, int per_pass, std::int32_t* pointers, std::int32_t* records, std::int32_t* first,
            std::int32_t* second, const SortRead& read, const SortCompare& compare, const SortWrite& write,
            int* count) {
  int n = 0, status = 0;
  SRTFIL(length, per_pass, pointers, records, first, second, read, compare, write, n, status);
  if (count) *count = n;
  return status;
}

std::string SRTNAM(std::string_view base, int number) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%04d", number);
  return std::string(base) + suffix;
}

}  // namespace vm
