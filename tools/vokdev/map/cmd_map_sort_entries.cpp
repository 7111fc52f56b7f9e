// The routines of "vokdev map run" of the external merge sort. Records are
// given and handed back as one flat [array] of words, L words a record; the
// comparison is word by word, as signed integers. The steps below SRTFL2
// work on one sort bench kept for the run: its run files stay open between
// FL2OPN and FL2RMV, and the working area from FL2INI to FL2END.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vplib/symbols/external_sort.hpp"

namespace {

using gkscript::Call;

int compare_words(int L, const std::int32_t* a, const std::int32_t* b) {
  for (int k = 0; k < L; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

// The records a script gives, their output, and the run files the steps
// hold open.
struct SortBench {
  int L = 1;
  std::vector<std::int32_t> input;
  std::size_t next = 0;
  std::vector<std::int32_t> output;
  std::vector<vp::SortRunFile> units;
  int first_open = 0;
  // A working area a script left behind goes with the run.
  ~SortBench() {
    std::error_code ec;
    if (!vp::srtfl2().directory.empty()) std::filesystem::remove_all(vp::srtfl2().directory, ec);
  }
};
SortBench& bench() {
  static SortBench b;
  return b;
}

int record_length(Call& c) {
  const int L = c.integer();
  if (L < 1 || L > 4096) throw std::runtime_error("a record length of 1 to 4096 words was expected");
  return L;
}
int work_records(Call& c) {
  const int M = c.integer();
  if (M < 0 || M > 1 << 20) throw std::runtime_error("a work area of 0 to 1048576 records was expected");
  return M;
}
// The records of the next [array], L words each.
std::vector<std::int32_t> records(Call& c, int L) {
  std::vector<std::int32_t> r = c.next_is_array() ? c.ints() : std::vector<std::int32_t>{};
  if (r.size() % static_cast<std::size_t>(L) != 0) throw std::runtime_error("the records end inside a record");
  return r;
}
void need_working_area() {
  if (vp::srtfl2().directory.empty()) throw std::runtime_error("no working area (FL2INI makes it)");
}

// One step of the sort on a work area of M records, reading the bench's
// input and writing its output.
template <class Step>
void with_work(int L, int M, Step step) {
  SortBench& b = bench();
  b.L = L;
  b.output.clear();
  const std::size_t slots = static_cast<std::size_t>(std::max(M, 1));
  std::vector<int> idx(slots);
  std::vector<std::int32_t> work(slots * static_cast<std::size_t>(L)), buf(static_cast<std::size_t>(L));
  const vp::SortGetRecord get = [&b](int n, std::int32_t* record, int& eof) {
    eof = b.next + static_cast<std::size_t>(n) > b.input.size() ? 1 : 0;
    if (eof != 0) return;
    std::copy_n(b.input.begin() + static_cast<std::ptrdiff_t>(b.next), n, record);
    b.next += static_cast<std::size_t>(n);
  };
  const vp::SortCompare cmp = [L](const std::int32_t* a, const std::int32_t* x) { return compare_words(L, a, x); };
  const vp::SortPutRecord put = [&b](int n, const std::int32_t* record) {
    b.output.insert(b.output.end(), record, record + n);
  };
  vp::SortWork s{L, M, idx, work, buf, get, cmp, put};
  step(s, idx, work, buf, get, cmp, put);
}

}  // namespace

const gkscript::Table& sort_entry_routines() {
  // clang-format off
  static const gkscript::Table table = {
      // SRTFL2 L M [RECORDS]: NREC NPASS [SORTED]
      {"SRTFL2", [](Call& c) {
         const int L = record_length(c), M = work_records(c);
         bench().input = records(c, L);
         bench().next = 0;
         int nrec = 0, npass = 0;
         with_work(L, M, [&](vp::SortWork&, auto& idx, auto& work, auto& buf, auto& get, auto& cmp, auto& put) {
           vp::SRTFL2(L, M, idx, work, buf, get, cmp, put, nrec, npass);
         });
         c.out(nrec);
         c.out(npass);
         c.out_array(bench().output);
       }},
      // FL2QSR L [RECORDS]: [SORTED] (the index array sorted in memory)
      {"FL2QSR", [](Call& c) {
         const int L = record_length(c);
         const std::vector<std::int32_t> r = records(c, L);
         const int n = static_cast<int>(r.size() / static_cast<std::size_t>(L));
         with_work(L, n, [&](vp::SortWork& s, auto& idx, auto& work, auto&, auto&, auto&, auto&) {
           std::copy(r.begin(), r.end(), work.begin());
           for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i * L;
           vp::FL2QSR(s, n);
           for (int i = 0; i < n; ++i) {
             const auto at = work.begin() + idx[static_cast<std::size_t>(i)];
             bench().output.insert(bench().output.end(), at, at + L);
           }
         });
         c.out_array(bench().output);
       }},
      // FL2INI: RUNS (the run counter, 0)
      {"FL2INI", [](Call& c) {
         bench();
         vp::FL2INI();
         c.out(vp::srtfl2().runs);
       }},
      // FL2GET L [RECORDS]: NUMBER (a new run file holding RECORDS)
      {"FL2GET", [](Call& c) {
         need_working_area();
         const int L = record_length(c);
         const std::vector<std::int32_t> r = records(c, L);
         vp::SortRunFile unit;
         const int number = vp::FL2GET(unit);
         for (std::size_t k = 0; k < r.size(); k += static_cast<std::size_t>(L))
           if (!unit.write(r.data() + k, L)) throw std::runtime_error("the run file was not written");
         if (!unit.close()) throw std::runtime_error("the run file was not written");
         c.out(number);
       }},
      // FL2RUN L M [INPUT]: COUNT RUNS (replacement selection of INPUT)
      {"FL2RUN", [](Call& c) {
         need_working_area();
         const int L = record_length(c), M = work_records(c);
         if (M < 5) throw std::runtime_error("a work area of at least 5 records was expected");
         bench().input = records(c, L);
         bench().next = 0;
         int count = 0;
         with_work(L, M, [&](vp::SortWork& s, auto&...) { count = vp::FL2RUN(s); });
         c.out(count);
         c.out(vp::srtfl2().runs);
       }},
      // MERGF2 L M: NPASS [MERGED] (every run file, merged)
      {"MERGF2", [](Call& c) {
         need_working_area();
         const int L = record_length(c), M = work_records(c);
         if (M < 1) throw std::runtime_error("a work area of at least 1 record was expected");
         int npass = 0;
         with_work(L, M, [&](vp::SortWork& s, auto&...) { vp::MERGF2(s, npass); });
         c.out(npass);
         c.out_array(bench().output);
       }},
      // FL2CPY L: [RECORDS] (run 1, deleted after)
      {"FL2CPY", [](Call& c) {
         need_working_area();
         const int L = record_length(c);
         with_work(L, 1, [&](vp::SortWork& s, auto&...) { vp::FL2CPY(s); });
         c.out_array(bench().output);
       }},
      // FL2OPN FIRST LAST: COUNT (the run files held open)
      {"FL2OPN", [](Call& c) {
         need_working_area();
         const int first = c.integer(), last = c.integer();
         if (first < 1 || last < first || last > vp::srtfl2().runs)
           throw std::runtime_error("run files within 1 and the run counter were expected");
         SortBench& b = bench();
         b.units = std::vector<vp::SortRunFile>(static_cast<std::size_t>(last - first + 1));
         b.first_open = first;
         vp::FL2OPN(first, last, b.units);
         c.out(static_cast<double>(b.units.size()));
       }},
      // FL2RMV NUMBER (closes it when FL2OPN holds it, and deletes it)
      {"FL2RMV", [](Call& c) {
         need_working_area();
         const int number = c.integer();
         SortBench& b = bench();
         const int k = number - b.first_open;
         vp::SortRunFile none;
         vp::SortRunFile& unit =
             k >= 0 && k < static_cast<int>(b.units.size()) ? b.units[static_cast<std::size_t>(k)] : none;
         vp::FL2RMV(number, unit);
       }},
      // FL2END
      {"FL2END", [](Call&) {
         need_working_area();
         bench().units.clear();
         vp::FL2END();
       }},
  };
  // clang-format on
  return table;
}
