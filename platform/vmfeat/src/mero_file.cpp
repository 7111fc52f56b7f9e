/*
 * Keeps an open MERO table in a handle that holds its channel, its item definitions and a buffer
 * for one record. Opening or creating a table fills the handle; encoding and decoding then look an
 * item up by name and work on the buffer alone, so moving records between buffer and table is left
 * to the caller. Failures clear the handle's usable flag, and a later successful encode or decode
 * does not set it again, so one check after a series of calls covers them all. The channel is
 * closed once, by free_mero_file or by the destructor.
 */
#include "vmfeat/mero_file.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mero.hpp"

namespace vm::feat {
namespace {

constexpr const char* kUser = "VOK";

// The name must match exactly, case included. The pointer goes into h.items and is good only until
// that vector is refilled, as adding an item does.
const mero_item_def* find_item(std::string_view name, const mero_file& h) {
  for (const mero_item_def& d : h.items)
    if (d.name == name) return &d;
  return nullptr;
}

std::string trimmed(std::string s) { return vm::base::trim_end(s, vm::base::kFieldPad); }

// Opens the table named in the handle: its channel, record count, record
// buffer and item definitions, usable 1. A table that does not open leaves
// the handle usable 0 without items or buffer.
void open_table(mero_file& h, int mode) {
  // Everything is reset first, so that a return on failure leaves nothing of an earlier table. An
  // open channel must be closed before this point, since its number is overwritten here.
  h.usable = 0;
  h.channel = 0;
  h.item_count = 0;
  h.items.clear();
  h.record.clear();
  h.record_size = 0;
  h.record_count = 0;
  int ch = 0, nrec = 0, reclen = 0;
  vm::meropnC(h.table.c_str(), h.directory.c_str(), kUser, mode, &ch, &nrec, &reclen);
  if (ch <= 0) return;
  h.channel = ch;
  h.record_count = nrec;
  h.record_size = reclen;
  try {
    // One blank more than the record length: a length of 20 gives 21 characters, and 0 still gives
    // a buffer of one.
    h.record.assign(static_cast<std::size_t>(std::max(reclen, 0)) + 1, ' ');
    h.items = read_mero_item_defs(ch, h.item_count);
  } catch (const std::bad_alloc&) {
    vm::NONFTL("Memory allocation error in open_mero_file()");
    return;
  }
  h.usable = 1;
}

}  // namespace

mero_file::~mero_file() {
  if (channel > 0) vm::merclsC(channel);
}

std::vector<mero_item_def> read_mero_item_defs(int channel, int& item_count) {
  std::vector<mero_item_def> out;
  item_count = 0;
  int unit = 0, n = 0, reclen = 0;
  const int st = vm::merftiC(channel, &unit, &n, &reclen);
  // The item file the query opens is not read here: the definitions come
  // through the channel.
  if (unit > 0) vm::icloseC(unit);
  if (st != 0 || n <= 0) return out;
  for (int i = 1; i <= n; ++i) {
    std::array<char, vm::feat::kItemRecord> rec{};
    if (vm::irditmC(channel, i, rec.data()) != 0) break;
    const vm::feat::ItemDef d = vm::feat::decode_item(rec.data());
    mero_item_def m;
    m.name = trimmed(d.name.substr(0, 16));
    m.start_position = d.position;
    m.width = d.width;
    m.type = d.type;
    m.decimals = d.dec;
    m.output_width = d.outwidth;
    out.push_back(std::move(m));
  }
  // Counts the definitions really read, which is less than n when the loop stopped at an item that
  // failed.
  item_count = static_cast<int>(out.size());
  return out;
}

std::unique_ptr<mero_file> open_mero_file(std::string_view directory, std::string_view table, int mode) {
  std::unique_ptr<mero_file> h;
  try {
    h = std::make_unique<mero_file>();
    h->directory = directory;
    h->table = table;
  } catch (const std::bad_alloc&) {
    vm::NONFTL("Memory allocation error in open_mero_file()");
    return nullptr;
  }
  open_table(*h, mode);
  return h;
}

// Null means that the handle could not be allocated; a table that could not be created still gives
// a handle, with usable 0.
std::unique_ptr<mero_file> create_mero_file(std::string_view directory, std::string_view table, int item_count,
                                            std::span<const mero_item_def> items) {
  std::unique_ptr<mero_file> h;
  try {
    h = std::make_unique<mero_file>();
  } catch (const std::bad_alloc&) {
    vm::NONFTL("Memory allocation error in create_mero_file()");
    return nullptr;
  }
  h->usable = 1;
  h->directory = directory;
  h->table = table;
  const std::string dir(directory), name(table);
  int ch = 0;
  if (vm::merdefC(name.c_str(), dir.c_str(), kUser, 0, &ch) != 0 || ch <= 0) {
    vm::MESCHR(dir);
    vm::MESCHR(name);
    vm::NONFTL("Error creating %1%/%2%");
    h->usable = 0;
    return h;
  }
  h->channel = ch;
  // Limits the count to the definitions passed: 5 with a span of 3 gives 3, and -1 gives 0.
  const auto n = static_cast<std::size_t>(std::clamp(item_count, 0, static_cast<int>(items.size())));
  h->item_count = static_cast<int>(n);
  h->items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
  int start = 1;
  for (mero_item_def& d : h->items) {
    // Items are laid end to end from position 1, whatever start the caller gave: widths 8, 4 and
    // 16 start at 1, 9 and 13.
    d.start_position = start;
    start += d.width;
    if (vm::meradiC(ch, 0, d.name.c_str(), "", "", d.type, d.width, d.output_width, d.decimals, 0, 0, 0, 0, 0, 0, 0) !=
        0)
      h->usable = 0;
  }
  const int reclen = vm::MERINF(ch, 2);
  h->record_size = reclen;
  h->record.assign(static_cast<std::size_t>(std::max(reclen, 0)) + 1, ' ');
  return h;
}

void mero_file_add_item(std::string_view name, int width, int type, int decimals, int output_width, mero_file& h) {
  if (h.channel < 1) {
    h.usable = 0;
    return;
  }
  const std::string n(name);
  const int st = vm::meradiC(h.channel, 0, n.c_str(), " ", " ", type, width, output_width, decimals < 1 ? -1 : decimals,
                             0, 0, -1, -1, -1, -1, 0);
  vm::merclsC(h.channel);
  h.channel = 0;
  // Reopening reads the definitions and record length again and blanks the buffer, so values
  // encoded before the call are lost.
  open_table(h, 2);
  // Must follow open_table, which sets usable to 1 even when the item was not added.
  if (st != 0) h.usable = 0;
}

int free_mero_file(std::unique_ptr<mero_file> handle) {
  if (!handle) return 0;
  int st = 0;
  if (handle->channel > 0) st = vm::merclsC(handle->channel);
  // Keeps the destructor from closing the same channel again.
  handle->channel = 0;
  return st == 0 ? 0 : -1;
}

int encode_mero_item(std::string_view item, double value, std::string_view text, mero_file& h) {
  const mero_item_def* d = find_item(item, h);
  if (d == nullptr || h.record_size <= 0) {
    h.usable = 0;
    return 0;
  }
  const std::string t(text);
  if (vm::merencC(d->start_position, d->width, d->type, d->decimals, value, t.c_str(), h.record_size,
                  h.record.data()) != 0) {
    h.usable = 0;
    return 0;
  }
  return 1;
}

int decode_mero_item(std::string_view item, double& value, std::string& text, mero_file& h) {
  const mero_item_def* d = find_item(item, h);
  value = 0;
  text.clear();
  if (d == nullptr || h.record_size <= 0) {
    h.usable = 0;
    return 0;
  }
  char buf[321] = {};
  vm::merdecC(h.record.data(), h.record_size, d->start_position, d->width, d->type, d->decimals, &value, buf);
  if (d->type == vm::feat::kChar && d->start_position >= 1 && d->width >= 1 &&
      d->start_position + d->width - 1 <= h.record_size) {
    // Blanks in front of a text are part of it (the fields of a DFAD record
    // are fixed-width texts); only those behind it are padding.
    text = trimmed(std::string(h.record.data() + d->start_position - 1, static_cast<std::size_t>(d->width)));
  } else {
    text = trimmed(buf);
  }
  return 1;
}

}  // namespace vm::feat
