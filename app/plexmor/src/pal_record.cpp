// Polygon records between memory and the PAL file, in blocks.
#include "plexmor/pal_record.hpp"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace plx {

namespace {

constexpr double kBigDouble = DBL_MAX;
constexpr double kBigFloat = static_cast<double>(FLT_MAX);

// The block a record crosses to or from the file in. It is not cleared: the
// file routines fill in the box, the count and the entries up to it, and
// only those are read back, so the rest of its 120 KB is never touched.
std::unique_ptr<vm::PalRecord> exchange_block() { return std::make_unique_for_overwrite<vm::PalRecord>(); }

void take_block(const vm::PalRecord& buf, int32_t from, int32_t n, pal_rec& rec) {
  for (int32_t k = 0; k < n; ++k) {
    const std::int32_t* e = buf.e + 3 * k;
    rec.arcs[static_cast<std::size_t>(from + k)] = pal_entry{e[0], e[1], e[2]};
  }
}

// Reads the blocks after the first; `total` entries in all.
int read_rest(int channel, int32_t total, vm::PalRecord& buf, pal_rec& rec) {
  for (int32_t first = vm::kPalBlock; first < total; first += vm::kPalBlock) {
    const int st = vm::palrdmC(channel, first + 1, &buf);
    if (st == -1) {
      rec.arcs.resize(static_cast<std::size_t>(first));
      return 0;
    }
    if (st < -1) {
      vm::informC("  Error reading pal file.");
      pal_rec_free(rec);
      return -1;
    }
    take_block(buf, first, std::min(vm::kPalBlock, total - first), rec);
  }
  return 0;
}

int finish_read(int st, int channel, vm::PalRecord& buf, pal_rec& rec) {
  if (st == -1 || st == 1) return -1;
  if (st != 0) {
    vm::informC("  Error reading pal file.");
    return -1;
  }
  pal_rec_init(rec);
  if (buf.n < 1) return 0;
  const int32_t total = buf.n;
  rec.arcs.resize(static_cast<std::size_t>(total));
  std::memcpy(rec.box, buf.box, sizeof rec.box);
  take_block(buf, 0, std::min(vm::kPalBlock, total), rec);
  return read_rest(channel, total, buf, rec);
}

// Fills the buffer with the block of entries that starts at `first`; the
// count field is the number of entries up to the block's end.
void fill_block(const pal_rec& rec, int32_t first, vm::PalRecord& buf) {
  std::memcpy(buf.box, rec.box, sizeof buf.box);
  const int32_t n = std::min(vm::kPalBlock, rec.count() - first);
  for (int32_t k = 0; k < n; ++k) {
    const pal_entry& e = rec.arcs[static_cast<std::size_t>(first + k)];
    buf.e[3 * k] = e.arc;
    buf.e[3 * k + 1] = e.node;
    buf.e[3 * k + 2] = e.poly;
  }
  buf.n = first + std::max(n, 0);
}

int write_rest(int channel, const pal_rec& rec, vm::PalRecord& buf) {
  for (int32_t first = vm::kPalBlock; first < rec.count(); first += vm::kPalBlock) {
    fill_block(rec, first, buf);
    if (vm::palwtmC(channel, &buf) != 0) return -1;
  }
  return 0;
}

}  // namespace

void pal_rec_init(pal_rec& rec) {
  rec.box[0] = kBigDouble;
  rec.box[1] = kBigDouble;
  rec.box[2] = -kBigFloat;
  rec.box[3] = -kBigFloat;
  rec.arcs.clear();
}

void pal_rec_free(pal_rec& rec) {
  rec.arcs.clear();
  rec.arcs.shrink_to_fit();
}

int pal_read(int channel, int record, pal_rec& rec) {
  auto buf = exchange_block();
  const int st = vm::palrdrC(channel, record, buf.get());
  return finish_read(st, channel, *buf, rec);
}

int pal_read_next(int channel, int& word, pal_rec& rec) {
  auto buf = exchange_block();
  const int st = vm::palrdC(channel, &word, buf.get());
  return finish_read(st, channel, *buf, rec);
}

int pal_write(int channel, int& word, const pal_rec& rec) {
  auto buf = exchange_block();
  fill_block(rec, 0, *buf);
  if (vm::palwtC(channel, &word, buf.get()) != 0) return -1;
  return write_rest(channel, rec, *buf);
}

int pal_write_at(int channel, int record, const pal_rec& rec) {
  auto buf = exchange_block();
  fill_block(rec, 0, *buf);
  if (vm::palwtrC(channel, record, buf.get()) != 0) return -1;
  return write_rest(channel, rec, *buf);
}

}  // namespace plx
