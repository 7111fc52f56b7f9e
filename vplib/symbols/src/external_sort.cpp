// Replacement selection follows Algorithm R of Knuth, The Art of Computer
// Programming, vol. 3, section 5.4.1 (a tree of losers); the merge takes the
// runs in groups of at most seven, queueing merged runs behind the others.
#include "vplib/symbols/external_sort.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "vmbase/file_sort.hpp"
#include "vmbase/msg.hpp"

namespace vp {

namespace {

constexpr int kMaxRuns = 9999;
constexpr std::size_t kFileBuffer = 1 << 16;

Srtfl2Common common;

// Removes what is left of the working area before a fatal report, so that
// a failed sort leaves no files of its own behind.
[[noreturn]] void fail(const char* message) {
  if (!common.directory.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(common.directory, ec);
    common.directory.clear();
  }
  vm::fatalC(message);
}

}  // namespace

bool SortRunFile::open(const std::string& path, const char* mode) {
  close();
  f_ = std::fopen(path.c_str(), mode);
  if (f_ == nullptr) return false;
  std::setvbuf(f_, nullptr, _IOFBF, kFileBuffer);
  return true;
}
bool SortRunFile::write(const std::int32_t* record, int L) {
  return f_ != nullptr &&
         std::fwrite(record, sizeof(std::int32_t), static_cast<std::size_t>(L), f_) == static_cast<std::size_t>(L);
}
bool SortRunFile::read(std::int32_t* record, int L) {
  return f_ != nullptr &&
         std::fread(record, sizeof(std::int32_t), static_cast<std::size_t>(L), f_) == static_cast<std::size_t>(L);
}
bool SortRunFile::close() {
  if (f_ == nullptr) return true;
  const bool ok = std::fclose(f_) == 0;
  f_ = nullptr;
  return ok;
}

void FL2QSR(SortWork& s, int n) {
  const auto rec = [&](int i) { return s.work.data() + s.idx[static_cast<std::size_t>(i)]; };
  struct Range {
    int lo, hi;
  };
  std::vector<Range> stack;
  int lo = 0, hi = n - 1;
  for (;;) {
    while (lo < hi) {
      const int pivot = s.idx[static_cast<std::size_t>(lo + (hi - lo) / 2)];
      const std::int32_t* p = s.work.data() + pivot;
      int i = lo, j = hi;
      while (i <= j) {
        while (s.cmp(rec(i), p) < 0) ++i;
        while (s.cmp(p, rec(j)) < 0) --j;
        if (i <= j) {
          std::swap(s.idx[static_cast<std::size_t>(i)], s.idx[static_cast<std::size_t>(j)]);
          ++i;
          --j;
        }
      }
      // Go on with the smaller part; the larger waits on the stack.
      if (j - lo < hi - i) {
        if (i < hi) stack.push_back({i, hi});
        hi = j;
      } else {
        if (lo < j) stack.push_back({lo, j});
        lo = i;
      }
    }
    if (stack.empty()) return;
    lo = stack.back().lo;
    hi = stack.back().hi;
    stack.pop_back();
  }
}

void FL2INI() {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "vok-sort-XXXXXX").string();
  if (ec || ::mkdtemp(tmpl.data()) == nullptr) vm::FATAL("Can not create working area (FL2INI)");
  common.directory = tmpl;
  common.work_name = tmpl + "/work";
  SortRunFile reserve;
  if (!reserve.create(common.work_name) || !reserve.close()) fail("Can not create working area (FL2INI)");
  common.base_name = common.work_name;
  common.base_length = static_cast<int>(common.base_name.size());
  common.runs = 0;
}

// Makes the next run file; its number.
int FL2GET(SortRunFile& unit) {
  if (++common.runs > kMaxRuns) fail("TOO MANY FILES (TORVE_FL2GET)");
  if (!unit.create(vm::SRTNAM(common.base_name, common.runs))) fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
  return common.runs;
}

void FL2OPN(int first, int last, std::span<SortRunFile> units) {
  for (int k = first; k <= last; ++k)
    if (!units[static_cast<std::size_t>(k - first)].open_read(vm::SRTNAM(common.base_name, k)))
      fail("UNABLE TO OPEN RUN FILE (FL2OPN)");
}

void FL2RMV(int number, SortRunFile& unit) {
  unit.close();
  if (std::remove(vm::SRTNAM(common.base_name, number).c_str()) != 0) fail("UNABLE TO DELETE RUN FILE (FL2RMV)");
}

void FL2CPY(SortWork& s) {
  SortRunFile unit;
  if (!unit.open_read(vm::SRTNAM(common.base_name, 1))) fail("UNABLE TO OPEN RUN FILE (FL2CPY)");
  while (unit.read(s.buf.data(), s.L)) s.put(s.L, s.buf.data());
  unit.close();
  if (std::remove(vm::SRTNAM(common.base_name, 1).c_str()) != 0) fail("UNABLE TO DELETE RUN FILE (FL2CPY)");
}

void FL2END() {
  if (std::remove(common.work_name.c_str()) != 0) fail("Can not delete working area (FL2END)");
  std::error_code ec;
  std::filesystem::remove(common.directory, ec);
  common.directory.clear();
}

// Turns the rest of the input into runs; the number of records they hold.
int FL2RUN(SortWork& s) {
  const int P = (s.M - 1) / 2;
  // Node j (0..P-1) holds its record in work slot j + 1; its loser and the
  // loser's run are the two integers of IDX at 2j and 2j + 1.
  const auto record = [&](int node) { return s.slot(node + 1); };
  const auto loser = [&](int node) -> int& { return s.idx[static_cast<std::size_t>(2 * node)]; };
  const auto run = [&](int node) -> int& { return s.idx[static_cast<std::size_t>(2 * node + 1)]; };
  for (int j = 0; j < P; ++j) {
    loser(j) = j;
    run(j) = 0;
  }
  // The last key written, in a buffer of its own.
  std::vector<std::int32_t> last(static_cast<std::size_t>(s.L));
  bool written_any = false;
  int rmax = 0, rc = 0, q = 0, rq = 0, count = 0;
  bool input_ended = false;
  bool open = false;
  SortRunFile unit;
  for (;;) {
    if (rq != rc) {
      if (open) {
        if (!unit.close()) fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
        open = false;
      }
      if (rq > rmax) break;
      rc = rq;
      FL2GET(unit);
      open = true;
    }
    if (rq != 0) {
      if (!unit.write(record(q), s.L)) fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
      ++count;
      std::copy_n(record(q), s.L, last.data());
      written_any = true;
    }
    int eof = input_ended ? 1 : 0;
    if (!input_ended) s.get(s.L, record(q), eof);
    if (eof != 0) {
      input_ended = true;
      rq = rmax + 1;
    } else if (!written_any || s.cmp(record(q), last.data()) < 0) {
      // Before the first record is written the last key counts as above
      // every record: the first records go to run 1 (the dummies are run 0).
      ++rq;
      rmax = std::max(rmax, rq);
    }
    // Climb from the external node to the root.
    for (int t = (P + q) / 2;; t /= 2) {
      if (run(t) < rq || (run(t) == rq && s.cmp(record(loser(t)), record(q)) < 0)) {
        std::swap(loser(t), q);
        std::swap(run(t), rq);
      }
      if (t <= 1) break;
    }
  }
  return count;
}

void MERGF2(SortWork& s, int& npass) {
  const int F = std::min(7, s.M);
  int start = 1;
  for (;;) {
    const int R = common.runs;
    const int end = std::min(start + F - 1, R);
    const bool to_file = end < R;
    SortRunFile out;
    if (to_file) FL2GET(out);
    const int n = end - start + 1;
    std::vector<SortRunFile> units(static_cast<std::size_t>(n));
    FL2OPN(start, end, units);
    ++npass;
    const auto emit = [&](const std::int32_t* r) {
      if (to_file) {
        if (!out.write(r, s.L)) fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
      } else {
        s.put(s.L, r);
      }
    };
    // The runs still in the group, in order, each with its current record in
    // work slot m (its place in the group, from 1).
    std::vector<int> live;
    for (int m = 1; m <= n; ++m) {
      if (units[static_cast<std::size_t>(m - 1)].read(s.slot(m), s.L)) live.push_back(m);
      else FL2RMV(start + m - 1, units[static_cast<std::size_t>(m - 1)]);
    }
    while (live.size() > 1) {
      std::size_t best = 0;
      for (std::size_t k = 1; k < live.size(); ++k)
        if (s.cmp(s.slot(live[best]), s.slot(live[k])) == 1) best = k;
      const int m = live[best];
      emit(s.slot(m));
      SortRunFile& unit = units[static_cast<std::size_t>(m - 1)];
      if (!unit.read(s.slot(m), s.L)) {
        FL2RMV(start + m - 1, unit);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(best));
      }
    }
    if (live.size() == 1) {
      const int m = live.front();
      SortRunFile& unit = units[static_cast<std::size_t>(m - 1)];
      do emit(s.slot(m));
      while (unit.read(s.slot(m), s.L));
      FL2RMV(start + m - 1, unit);
    }
    if (!to_file) return;
    if (!out.close()) fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
    start = end + 1;
  }
}

Srtfl2Common& srtfl2() { return common; }

void SRTFL2(const int& L, const int& M, std::span<int> IDX, std::span<std::int32_t> WORK, std::span<std::int32_t> BUF,
            const SortGetRecord& GETREC, const SortCompare& CMPREC, const SortPutRecord& PUTREC, int& NREC,
            int& NPASS) {
  NREC = 0;
  NPASS = 0;
  if (M < 5) vm::FATAL("INSUFFICIENT WORK SPACE [<5] (SRTFL2)");
  if (L < 1 || IDX.size() < static_cast<std::size_t>(M) ||
      WORK.size() < static_cast<std::size_t>(M) * static_cast<std::size_t>(L) ||
      BUF.size() < static_cast<std::size_t>(L))
    vm::FATAL("INSUFFICIENT WORK SPACE [<5] (SRTFL2)");
  SortWork s{L, M, IDX, WORK, BUF, GETREC, CMPREC, PUTREC};
  int eof = 0;
  while (NREC < M) {
    GETREC(L, s.slot(NREC + 1), eof);
    if (eof != 0) break;
    IDX[static_cast<std::size_t>(NREC)] = NREC * L;
    ++NREC;
  }
  if (NREC == 0) return;
  FL2QSR(s, NREC);
  if (eof != 0) {
    for (int i = 0; i < NREC; ++i) PUTREC(L, WORK.data() + IDX[static_cast<std::size_t>(i)]);
    return;
  }
  FL2INI();
  {
    SortRunFile first;
    FL2GET(first);
    for (int i = 0; i < M; ++i)
      if (!first.write(WORK.data() + IDX[static_cast<std::size_t>(i)], L))
        fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
    if (!first.close()) fail("UNABLE TO CREATE RUN FILE (TORVE_FL2GET)");
  }
  NREC = M + FL2RUN(s);
  if (common.runs < 2) FL2CPY(s);
  else MERGF2(s, NPASS);
  FL2END();
}

}  // namespace vp
