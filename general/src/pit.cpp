#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "polrtn.hpp"
#include "vmbase/file_sort.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "voklib/workspaces.hpp"

namespace gen {

PolRtn polrtn;
SrtCmn srtcmn;

namespace {

constexpr int kLength[3] = {5, 2, 7};
constexpr int kSumWords = 14;
constexpr int kCodes[3][3] = {{0, 0, 0}, {58, 59, 60}, {62, 63, 64}};
constexpr int kAccCode = 61;
constexpr int kNoPolygon = 1000000000;

[[noreturn]] void fatal(const char* routine, const char* text) {
  vm::MESRTN(std::string_view(routine));
  vm::FATAL(std::string_view(text));
}

std::string file_of(vm::CFStr coverage, int code) { return vm::base::aname(coverage.trimmed(), code); }

void new_sums(int channel, int record) {
  double r[7] = {0.0, 0.0, 0.0, 9.999e35, 9.999e35, -9.999e35, -9.999e35};
  vm::MEMPUT(channel, record, r);
}

int sums_channel() { return polrtn.sums[polrtn.current]; }

// The PIT files are read back only through their channels, and go once
// sorted and scanned: they are not compacted when they close.
void scratch(int unit) {
  if (vm::base::RecordFile* f = vm::VFILE(unit)) f->set_scratch(true);
}

}  // namespace

void PITINI() { polrtn = PolRtn{}; }

void PITCRE(int& pit, vm::CFStr coverage, const int& code, int& status) {
  if (code != 1 && code != 2) fatal("PITCRE", "Invalid CODE (PITCRE)");
  if (polrtn.units[code][0] != 0) fatal("PITCRE", "Channel in use (PITCRE)");
  pit = code;
  status = 0;
  for (int f = 0; f < 3; ++f) {
    const std::string name = file_of(coverage, kCodes[code][f]);
    int st = 0;
    vm::VDELET(name, st);
    errno = 0;
    vm::VCREAT(name, 0, 0, 0, 0, 0, polrtn.units[code][f], status);
    if (status != 0) {
      // The file and the system's reason are named.
      const int why = errno;
      polrtn.units[code][f] = 0;
      vm::MESCHR(std::string_view(why != 0 ? std::strerror(why) : "cannot create"));
      vm::MESCHR(name);
      vm::NONFTL("cannot write: %1%: %2%");
      return;
    }
    scratch(polrtn.units[code][f]);
  }
  if (code == 1) {
    vm::MEMCRE(kSumWords, polrtn.sums[1], status);
    if (status != 0) return;
    new_sums(polrtn.sums[1], 1);
    polrtn.NPOLY = 1;
    polrtn.saved = false;
    polrtn.saved_channel = 0;
  } else {
    polrtn.sums[2] = polrtn.sums[1];
  }
}

void PITOPN(int& pit, vm::CFStr coverage, const int& code, int& status) {
  if (code != 1) fatal("PITOPN", "Invalid CODE (PITOPN)");
  if (polrtn.units[1][0] != 0) fatal("PITOPN", "Channel in use (PITOPN)");
  pit = 1;
  for (int f = 0; f < 3; ++f) {
    int type = 0, info[4];
    vm::VOPEN(file_of(coverage, kCodes[1][f]), 2, 0, polrtn.units[1][f], type, info, status);
    if (status != 0) {
      polrtn.units[1][f] = 0;
      return;
    }
    scratch(polrtn.units[1][f]);
  }
  if (polrtn.sums[2] != 0) {
    polrtn.sums[1] = polrtn.sums[2];
  } else if (polrtn.saved_channel != 0) {
    polrtn.sums[1] = polrtn.saved_channel;
    polrtn.saved = true;
  } else {
    const std::string acc = file_of(coverage, kAccCode);
    int unit = 0;
    vm::IOPEN(unit, acc, kSumWords * 4, 1, status);
    if (status != 0) return;
    polrtn.NPOLY = vm::IRECS(unit, kSumWords * 4);
    vm::MEMCRE(kSumWords, polrtn.sums[1], status);
    double r[7];
    for (int n = 1; n <= polrtn.NPOLY; ++n) {
      int st = 0;
      vm::IREAD(unit, r, kSumWords * 4, n, st);
      vm::MEMPUT(polrtn.sums[1], n, r);
    }
    vm::ICLOSE(unit);
    int st = 0;
    vm::IDELET(acc, st);
  }
  status = 0;
}

void PITCLS(const int& pit) {
  if (pit != 1 && pit != 2) return;
  for (int f = 0; f < 3; ++f) {
    if (polrtn.units[pit][f] != 0) {
      int st = 0;
      vm::VCLOSE(polrtn.units[pit][f], st);
    }
    polrtn.units[pit][f] = 0;
  }
  const int other = 3 - pit;
  const int ch = polrtn.sums[pit];
  if (ch != 0 && polrtn.sums[other] != ch) {
    if (polrtn.saved) {
      vm::MEMDEL(ch);
      polrtn.sums[1] = polrtn.sums[2] = 0;
      polrtn.saved = false;
      polrtn.saved_channel = 0;
    } else {
      polrtn.saved_channel = ch;
    }
  }
  polrtn.sums[pit] = 0;
}

void PITREW(const int& pit) {
  if (pit != 2) fatal("PITREW", "Invalid CODE (PITREW)");
  for (int f = 0; f < 3; ++f) vm::VREWND(polrtn.units[2][f]);
}

void PITDEL(vm::CFStr coverage, const int& code, int& status) {
  if (code != 2) fatal("PITDEL", "Invalid CODE (PITDEL)");
  if (polrtn.units[2][0] != 0) fatal("PITDEL", "Channel in use (PITDEL)");
  status = 0;
  for (int f = 0; f < 3 && status == 0; ++f) vm::VDELET(file_of(coverage, kCodes[2][f]), status);
}

namespace {
void read_ahead(int pit, int f) {
  int recno = 0, len = 0, st = 0;
  vm::VREAD(polrtn.units[pit][f], recno, polrtn.buffer[pit][f], kLength[f], len, st);
  polrtn.at_end[pit][f] = st != 0;
}
}  // namespace

void PITBGN(const int& pit) {
  if (pit != 2) fatal("PITBGN", "Invalid CODE (PITBGN)");
  for (int f = 0; f < 3; ++f) read_ahead(2, f);
}

void PITNXT(const int& pit, int& kind, int (&record)[7], int& done) {
  if (pit != 2) fatal("PITNXT", "Invalid CODE (PITNXT)");
  if (polrtn.at_end[2][0] && polrtn.at_end[2][1] && polrtn.at_end[2][2]) {
    done = 1;
    return;
  }
  done = 0;
  int best = kNoPolygon, chosen = -1;
  for (int f = 2; f >= 0; --f)
    if (!polrtn.at_end[2][f] && polrtn.buffer[2][f][0] < best) {
      best = polrtn.buffer[2][f][0];
      chosen = f;
    }
  if (chosen < 0) {
    done = 1;
    return;
  }
  std::copy_n(polrtn.buffer[2][chosen], kLength[chosen], record);
  kind = chosen + 1;
  read_ahead(2, chosen);
}

void PITACC(const int& pit, const int& polygon, double& perimeter, double& sx, double& sy, double (&box)[4]) {
  if (pit != 2) fatal("PITACC", "Invalid CODE (PITACC)");
  if (polygon == -1) return;
  double r[7];
  int st = 0;
  vm::MEMGET(polrtn.sums[2], polygon, r, st);
  if (st != 0) fatal("PITACC", "Error reading PIT (PITACC)");
  perimeter = r[0];
  sx = r[1];
  sy = r[2];
  std::copy_n(r + 3, 4, box);
}

void PITSAV(vm::CFStr coverage) {
  int unit = 0, st = 0;
  const std::string acc = file_of(coverage, kAccCode);
  if (!acc.empty()) vm::ICREAT(unit, acc, kSumWords * 4, st);
  if (acc.empty() || st != 0) fatal("PITSAV", "Unable to create PITACC file (PITSAV).");
  double r[7];
  for (int n = 1; n <= polrtn.NPOLY; ++n) {
    vm::MEMGET(polrtn.sums[1], n, r, st);
    vm::IWRITE(unit, r, kSumWords * 4, n, st);
  }
  vm::ICLOSE(unit);
  polrtn.saved = true;
}

void PITGET(const int& size, int* record, int& end) {
  end = 1;
  if (srtcmn.in < 1 || srtcmn.in > 2 || srtcmn.file < 1 || srtcmn.file > 3 || size < 1) return;
  const int unit = polrtn.units[srtcmn.in][srtcmn.file - 1];
  if (unit == 0) return;
  int recno = 0, len = 0, st = 0;
  vm::VREAD(unit, recno, record, size, len, st);
  if (st != 0) return;
  end = 0;
  if (srtcmn.file < 3) vok::ALIGET(record[0], record[0]);
}

int PITCMP(const int* a, const int* b) {
  const int keys = srtcmn.file == 1 ? 3 : 2;
  for (int k = 0; k < keys; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

void PITPUT(const int& size, const int* record) {
  if (srtcmn.out < 1 || srtcmn.out > 2 || srtcmn.file < 1 || srtcmn.file > 3 || size < 1) return;
  const int unit = polrtn.units[srtcmn.out][srtcmn.file - 1];
  if (unit == 0) return;
  int recno = 0;
  vm::VWRITE(unit, record, size, recno);
}

void POLSRG(const int& size, int* record, int& end) { PITGET(size, record, end); }
int POLSRC(const int* a, const int* b) { return PITCMP(a, b); }
void POLSRP(const int& size, const int* record) { PITPUT(size, record); }

// The records of each file are sorted by polygon, then by the file's keys,
// equal keys in the order they were filed, with the base library's file
// sort: the work array holds m = size / (n + 1) record pointers and then m
// records of n words, a pass of m records sorted there at a time.
void PITSRT(const int& option, const int& in, const int& out, vm::CFStr coverage, int* work, const int& size) {
  srtcmn.in = in;
  srtcmn.out = out;
  srtcmn.option = option;
  for (int f = 0; f < 3; ++f) {
    const int n = kLength[f];
    srtcmn.file = f + 1;
    int m = work && size > 0 ? size / (n + 1) : 0;
    // A work array that holds not one record still sorts, a record a pass.
    std::int32_t one[8], first[7], second[7];
    std::int32_t* area = work;
    if (m < 1) area = one, m = 1;
    int count = 0, status = 0;
    vm::SRTFIL(n, m, area, area + m, first, second, PITGET, PITCMP, PITPUT, count, status);
    if (status != 0) fatal("PITSRT", "Sort work file error (PITSRT)");
    int st = 0;
    vm::VCLOSE(polrtn.units[in][f], st);
    polrtn.units[in][f] = 0;
    vm::VDELET(file_of(coverage, kCodes[1][f]), st);
  }
  if (polrtn.sums[in] != 0 && polrtn.sums[in] != polrtn.sums[out]) vm::MEMDEL(polrtn.sums[in]);
  polrtn.sums[in] = 0;
}

// ---- the collecting side ----

void POLCRE(vm::CFStr coverage) {
  for (auto& u : polrtn.units)
    for (int& x : u) x = 0;
  polrtn.sums[1] = polrtn.sums[2] = 0;
  polrtn.saved = false;
  polrtn.saved_channel = 0;
  vok::ALICRE(coverage);
  int st = 0;
  PITCRE(polrtn.current, coverage, 1, st);
  if (st != 0) fatal("POLCRE", "Unable to create PIT (POLCRE)");
}

void POLOPN(vm::CFStr coverage, int& status) {
  vok::ALIOPN(coverage, status);
  if (status != 0) return;
  PITOPN(polrtn.current, coverage, 1, status);
  if (status != 0) vok::ALIDEL(coverage);
}

void POLARC(const int& polygon, const int& arc, const int& from, const int& to, const int& other, const double& area,
            const double& perimeter, const double& sx, const double& sy, const double (&box)[4]) {
  std::int32_t rec[7] = {polygon, arc, from, to, other, 0, 0};
  std::memcpy(&rec[5], &area, sizeof area);
  int recno = 0;
  vm::VWRITE(polrtn.units[polrtn.current][2], rec, 7, recno);
  const int ch = sums_channel();
  for (int n = polrtn.NPOLY + 1; n <= polygon; ++n) new_sums(ch, n);
  polrtn.NPOLY = std::max(polrtn.NPOLY, polygon);
  vm::MemChannel* sums = vm::MEMCHN(ch);
  double r[7];
  vm::MEM_Get(sums, polygon, r);
  r[0] += perimeter;
  r[1] += sx;
  r[2] += sy;
  if (box[0] < r[3]) r[3] = box[0];
  if (box[1] < r[4]) r[4] = box[1];
  if (box[2] > r[5]) r[5] = box[2];
  if (box[3] > r[6]) r[6] = box[3];
  vm::MEM_Put(sums, polygon, r);
}

void POLXRF(const int& polygon, const int& a, const int& b, const double& value) {
  std::int32_t rec[5] = {polygon, a, b, 0, 0};
  std::memcpy(&rec[3], &value, sizeof value);
  int recno = 0;
  vm::VWRITE(polrtn.units[polrtn.current][0], rec, 5, recno);
}

void POLLAB(const int& polygon, const int& label) {
  const std::int32_t rec[2] = {polygon, label};
  int recno = 0;
  vm::VWRITE(polrtn.units[polrtn.current][1], rec, 2, recno);
}

void POLNUM(int& count) { vok::ALINUM(count); }
void POLALI(const int& a, const int& b, int& id) { vok::ALIAS(a, b, id); }
void POLGET(const int& id, int& out) { vok::ALIGET(id, out); }
void POLCLS() {
  PITCLS(polrtn.current);
  vok::ALICLS();
}
void POLSAV(vm::CFStr coverage) {
  PITSAV(coverage);
  vok::ALIREM(coverage);
}
void POLDEL(vm::CFStr coverage) { vok::ALIDEL(coverage); }

void remove_pit_files(std::string_view coverage) {
  const vm::CFStr cov{coverage};
  for (int code : {kCodes[1][0], kCodes[1][1], kCodes[1][2], kAccCode, kCodes[2][0], kCodes[2][1], kCodes[2][2]}) {
    std::error_code ec;
    std::filesystem::remove(file_of(cov, code), ec);
  }
}

}  // namespace gen
