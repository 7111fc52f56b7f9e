// MERO data files filled item by item through a record buffer.
#include "mero_file.hpp"

#include <algorithm>
#include <new>

#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmfeat/mero.hpp"

namespace plx {

namespace {

constexpr const char* kUser = "VOK";

mero_file_handle new_handle(const char* routine) {
  try {
    return std::make_unique<mero_file>();
  } catch (const std::bad_alloc&) {
    vm::nonftlC((std::string("Memory allocation error in ") + routine + "()").c_str());
    return nullptr;
  }
}

// Opens the table named in the handle and reads its items.
void open_table(mero_file& h) {
  h.status = 0;
  h.channel = 0;
  int ch = 0, nrec = 0, reclen = 0;
  vm::meropnC(h.table.c_str(), h.directory.c_str(), kUser, 2, &ch, &nrec, &reclen);
  if (ch < 1) return;
  h.channel = ch;
  h.record_count = nrec;
  h.record_length = reclen;
  try {
    h.record.assign(static_cast<std::size_t>(std::max(reclen, 0)), ' ');
    h.item_count = mero_file_items(ch, h.items);
  } catch (const std::bad_alloc&) {
    vm::nonftlC("Memory allocation error in open_mero_file()");
    return;
  }
  h.status = 1;
}

const mero_file_item* find_item(const mero_file& h, std::string_view name) {
  for (const mero_file_item& i : h.items)
    if (i.name == name) return &i;
  return nullptr;
}

}  // namespace

int mero_file_items(int channel, std::vector<mero_file_item>& items) {
  items.clear();
  int unit = 0, count = 0, length = 0;
  const int st = vm::merftiC(channel, &unit, &count, &length);
  if (unit > 0) vm::icloseC(unit);
  if (st != 0) return 0;
  char rec[vm::feat::kItemRecord];
  for (int i = 1; i <= count; ++i) {
    if (vm::irditmC(channel, i, rec) != 0) break;
    const vm::feat::ItemDef d = vm::feat::decode_item(rec);
    mero_file_item it;
    it.name = d.name;
    while (!it.name.empty() && it.name.back() == ' ') it.name.pop_back();
    it.start = d.position;
    it.width = d.width;
    it.type = d.type;
    it.decimals = d.dec;
    it.output_width = d.outwidth;
    items.push_back(std::move(it));
  }
  return static_cast<int>(items.size());
}

mero_file_handle open_mero_file(std::string_view directory, std::string_view table) {
  mero_file_handle h = new_handle("open_mero_file");
  if (!h) return h;
  h->directory = directory;
  h->table = table;
  open_table(*h);
  return h;
}

mero_file_handle create_mero_file(std::string_view directory, std::string_view table, int item_count,
                                  std::span<const mero_file_item> items) {
  mero_file_handle h = new_handle("create_mero_file");
  if (!h) return h;
  h->directory = directory;
  h->table = table;
  int ch = 0;
  if (vm::merdefC(h->table.c_str(), h->directory.c_str(), kUser, 0, &ch) != 0 || ch < 1) {
    vm::meschrC(h->directory.c_str());
    vm::meschrC(h->table.c_str());
    vm::nonftlC("Error creating %1%/%2%");
    return h;
  }
  h->channel = ch;
  int start = 1;
  const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max(item_count, 0)));
  vm::feat::ItemBatch batch(ch);
  try {
    for (std::size_t i = 0; i < n; ++i) {
      mero_file_item it = items[i];
      it.start = start;
      if (vm::meradiC(ch, start, it.name.c_str(), " ", " ", it.type, it.width, it.output_width,
                      it.decimals < 1 ? -1 : it.decimals, 0, 0, -1, -1, -1, -1, 0) != 0)
        return h;
      start += it.width;
      h->items.push_back(std::move(it));
    }
    h->item_count = static_cast<int>(h->items.size());
    h->record_length = vm::MERINF(ch, 2);
    h->record.assign(static_cast<std::size_t>(std::max(h->record_length, 0)), ' ');
  } catch (const std::bad_alloc&) {
    vm::nonftlC("Memory allocation error in create_mero_file()");
    return h;
  }
  h->status = 1;
  return h;
}

void mero_file_add_item(std::string_view name, int width, int type, int decimals, int output_width, mero_file& h) {
  if (h.channel < 1) {
    h.status = 0;
    return;
  }
  const std::string n(name);
  const int st = vm::meradiC(h.channel, 0, n.c_str(), " ", " ", type, width, output_width, decimals < 1 ? -1 : decimals,
                             0, 0, -1, -1, -1, -1, 0);
  vm::merclsC(h.channel);
  h.items.clear();
  h.record.clear();
  open_table(h);
  if (st != 0) h.status = 0;
}

int mero_file_put(std::string_view item, double value, std::string_view text, mero_file& h) {
  const mero_file_item* it = find_item(h, item);
  if (!it || h.record.empty()) {
    h.status = 0;
    return 0;
  }
  const std::string t(text);
  vm::merencC(it->start, it->width, it->type, it->decimals, value, t.c_str(), h.record_length, h.record.data());
  return 1;
}

int mero_file_get(std::string_view item, double& value, std::string& text, mero_file& h) {
  const mero_file_item* it = find_item(h, item);
  if (!it || h.record.empty()) {
    h.status = 0;
    return 0;
  }
  char t[321] = {};
  value = 0;
  vm::merdecC(h.record.data(), h.record_length, it->start, it->width, it->type, it->decimals, &value, t);
  text = t;
  return 1;
}

void mero_file_free(mero_file_handle& h) {
  if (!h) return;
  if (h->channel > 0) vm::merclsC(h->channel);
  h.reset();
}

}  // namespace plx
