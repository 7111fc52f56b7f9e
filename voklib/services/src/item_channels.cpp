#include "voklib/item_channels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "vmbase/cliaids.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/table_options.hpp"
#include "voklib/selection_state.hpp"

namespace vok {

GetSys& getsys() {
  static GetSys g;
  return g;
}

namespace {

TextContextNumbers& context_numbers() {
  static TextContextNumbers numbers;
  return numbers;
}
int context_precision() {
  const TextContextNumbers& n = context_numbers();
  return n.precision && n.number ? n.precision() : kFullContextPrecision;
}

using Channel = GetSys::Channel;
using Slot = GetSys::Slot;

constexpr int kMaxType = 100;
constexpr int kDate = 1, kCharacter = 2;
constexpr int kConstantInteger = 5, kConstantReal = 6;

template <std::size_t N>
void put(std::array<char, N>& field, std::string_view s) {
  vm::FStr(field.data(), static_cast<int>(N)).assign(s);
}
template <std::size_t N>
std::string_view text_of(const std::array<char, N>& field) {
  return vm::CFStr(field.data(), static_cast<int>(N)).trimmed();
}

bool blank(vm::CFStr t) { return t.trimmed().find_first_not_of(' ') == std::string_view::npos; }

Channel* channel_at(int channel) {
  if (channel < 1 || channel > kItemChannels) return nullptr;
  return &getsys().channels[static_cast<std::size_t>(channel - 1)];
}

void no_free_channels() {
  vm::MESRTN("GETOPN");
  vm::NONFTL("No free channels");
}

void cannot_open(vm::CFStr name) {
  vm::MESCHR(name);
  vm::NONFTL("Cannot open MERO file %1%");
}

void missing_item(std::string_view item, std::string_view table) {
  vm::MESCHR(vm::CFStr(item));
  vm::MESCHR(vm::CFStr(table));
  vm::NONFTL("%1% does not exist within %2%");
}

void set_selection_flag(int handle, bool on) {
  if (handle > 0 && handle <= vm::feat::kMaxChannels) getsys().selection[static_cast<std::size_t>(handle)] = on;
}

// Lowers a slot's use count; at 0 the table is closed and the slot cleared.
void release_slot(int slot_number) {
  if (slot_number < 1 || slot_number > kChannelTables) return;
  Slot& s = getsys().slots[static_cast<std::size_t>(slot_number - 1)];
  if (s.users > 0) --s.users;
  if (s.users != 0) return;
  if (s.handle > 0) vm::MERCLS(s.handle);
  if (getsys().cached_handle == s.handle) getsys().cached_feature = getsys().cached_handle = 0;
  set_selection_flag(s.handle, false);
  s = Slot{};
  s.name.fill(' ');
  s.dir.fill(' ');
  s.user.fill(' ');
}

void clear_channel(Channel& c) {
  c = Channel{};
  c.text.fill(' ');
  c.separators.fill(' ');
}

// Undoes an open that failed after the attribute table was taken.
void fail_open(Channel& c, int& status) {
  if (c.lookup > 0) vm::MERCLS(c.lookup);
  const int slot = c.slot;
  clear_channel(c);
  release_slot(slot);
  status = -2;
}

// The record buffers are never shorter than the records read into them.
void fit(std::vector<char>& buffer, int handle, int descriptor) {
  const std::size_t need =
      static_cast<std::size_t>(std::max({kRecordBuffer, descriptor, handle > 0 ? vm::MERINF(handle, 2) : 0}));
  if (buffer.size() < need) buffer.resize(need, ' ');
}

// Reads the feature's record of the channel's attribute table into the
// record buffer. 0, or the status GETVAL and GETSTR return.
int read_record(const Channel& c, int feature) {
  fit(getsys().record, c.table, c.descriptor);
  if (feature <= 0) return 0;
  if (getsys().cached_feature == feature && getsys().cached_handle == c.table) return 0;
  if (c.table > 0 && c.table <= vm::feat::kMaxChannels && !getsys().selection[static_cast<std::size_t>(c.table)]) {
    int bitmap = 0, st = 0;
    SELBIT(bitmap);
    vm::MEROPT(c.table, 3, bitmap, st);
    set_selection_flag(c.table, true);
  }
  int st = 0;
  vm::MERGET(c.table, feature, getsys().record.data(), st);
  if (st != 0) {
    getsys().cached_feature = getsys().cached_handle = 0;
    return st == -2 ? -10 : -3;
  }
  getsys().cached_feature = feature;
  getsys().cached_handle = c.table;
  return 0;
}

struct Decoded {
  double value = 0.0;
  char text[kItemTextWidth];
  Decoded() { std::memset(text, ' ', sizeof text); }
};

int decode(const std::vector<char>& buffer, int descriptor, const int (&def)[5], Decoded& out) {
  int st = 0;
  vm::MERDEC(buffer.data(), descriptor, def[0], def[1], def[2], def[3], out.value, out.text, st);
  return st;
}

// Looks the decoded key up and decodes the result item of the lookup
// record into `out`. 0, the MERDEC status, or -2 when the record cannot be
// read (reported).
int look_up(const Channel& c, const Decoded& key, Decoded& out, int& decode_status) {
  decode_status = 0;
  const int keydef[4] = {c.key[0], c.key[1], c.key[2], c.key[3]};
  int found = 0, record = 0;
  vm::MERBIN(c.lookup, keydef, c.lookup_count, key.value, vm::CFStr(key.text, kItemTextWidth), found, record);
  if (found == 0 && record > c.lookup_count) {
    vm::MESINT(record);
    vm::MESINT(c.lookup_count);
    vm::WARN("Attribute value for record %1% exceeds lookup table/&Last record (# %2%) in lookup table will be used");
    record = c.lookup_count;
  }
  std::vector<char>& buffer = getsys().lookup_record;
  fit(buffer, c.lookup, c.lookup_descriptor);
  int st = 0;
  vm::MERGET(c.lookup, record, buffer.data(), st);
  if (st != 0) {
    vm::MESINT(record);
    vm::NONFTL("Error reading record #%1% from lookup table");
    return -2;
  }
  decode_status = decode(buffer, c.lookup_descriptor, c.result, out);
  return 0;
}

void report_value_decode(int st) {
  switch (st) {
    case 0:
    case -3: break;
    case -1: vm::NONFTL("Illegal item type."); break;
    case -2: vm::NONFTL("Bad numeric value."); break;
    default: vm::NONFTL("Cannot decode MERO item"); break;
  }
}

void report_text_decode(int st) {
  if (st != 0 && st != -3) vm::NONFTL("Cannot decode MERO item");
}

// A decoded value as text by the item's definition.
std::string formatted(const int (&def)[5], const Decoded& d) {
  const int type = def[2];
  char out[kItemTextWidth];
  vm::FStr text(out);
  text.blank();
  if (type == kCharacter) return std::string(vm::CFStr(d.text, kItemTextWidth).trimmed());
  if (type == kDate) {
    char format[6];
    vm::MESRDF(format);
    vm::DTECHR(d.value, format, def[4], text);
  } else if (context_precision() != kFullContextPrecision && type != 3 && type != kConstantInteger) {
    context_numbers().number(d.value, text);
  } else {
    int length = 0;
    vm::CHRNUM(d.value, def[3], text, length);
  }
  return text.str();
}

// The stacked items' texts joined by their separators.
int stacked_text(const Channel& c, std::string& out) {
  for (int i = 0; i < c.stacked; ++i) {
    Decoded d;
    const int st = decode(getsys().record, c.descriptor, c.stacked_items[i], d);
    if (st != 0) {
      report_text_decode(st);
      return -2;
    }
    if (i > 0 && c.separators[static_cast<std::size_t>(i - 1)] == '\\') out += '\\';
    const std::string segment = formatted(c.stacked_items[i], d);
    // A blank item keeps its place as one blank.
    out += segment.empty() ? std::string(" ") : segment;
  }
  return 0;
}

// Parses a stacked item text into the channel's stacked definitions.
bool open_stacked(Channel& c, std::string_view item, std::string_view table) {
  std::string work(item);
  int position = 1;
  for (char& ch : work) {
    if (ch != '|' && ch != '\\') continue;
    c.separators[static_cast<std::size_t>(position - 1)] = ch;
    ch = '\\';
    if (++position > kStackedItems) {
      vm::MESINT(kStackedItems);
      vm::NONFTL("Maximum number of stacked items exceeds limit of %1%");
      return false;
    }
  }
  c.stacked = 0;
  std::size_t from = 0;
  while (c.stacked < kStackedItems) {
    const std::size_t to = work.find('\\', from);
    std::string segment = work.substr(from, to == std::string::npos ? std::string::npos : to - from);
    segment.erase(0, std::min(segment.find_first_not_of(' '), segment.size()));
    int ans = 0;
    vm::MEREX2(c.table, vm::CFStr(segment), c.stacked_items[c.stacked], ans);
    if (ans == 0) {
      missing_item(segment, table);
      return false;
    }
    ++c.stacked;
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return true;
}

// The attribute table's slot: one already open on the same table, or a
// free one with the table opened into it. The slot number, -1 no free
// slot, -2 the table cannot be opened.
int take_slot(std::string_view name, std::string_view dir, std::string_view user) {
  for (int i = 0; i < kChannelTables; ++i) {
    const Slot& s = getsys().slots[static_cast<std::size_t>(i)];
    if (s.handle > 0 && text_of(s.name) == name && text_of(s.dir) == dir && text_of(s.user) == user) return i + 1;
  }
  for (int i = 0; i < kChannelTables; ++i) {
    Slot& s = getsys().slots[static_cast<std::size_t>(i)];
    if (s.handle != 0) continue;
    int handle = 0, count = 0, length = 0;
    vm::MEROPN(vm::CFStr(name), vm::CFStr(dir), vm::CFStr(user), 1, handle, count, length);
    if (handle <= 0) {
      cannot_open(vm::CFStr(name));
      return -2;
    }
    s.handle = handle;
    s.count = count;
    s.descriptor = length;
    s.users = 0;
    put(s.name, name);
    put(s.dir, dir);
    put(s.user, user);
    return i + 1;
  }
  no_free_channels();
  return -1;
}

}  // namespace

void GETINT() {
  for (Slot& s : getsys().slots)
    if (s.handle > 0) vm::MERCLS(s.handle);
  for (Channel& c : getsys().channels) {
    if (c.lookup > 0) vm::MERCLS(c.lookup);
    clear_channel(c);
  }
  for (Slot& s : getsys().slots) {
    s = Slot{};
    s.name.fill(' ');
    s.dir.fill(' ');
    s.user.fill(' ');
  }
  getsys().cached_feature = getsys().cached_handle = 0;
  getsys().selection.fill(false);
  if (context_numbers().set_precision) context_numbers().set_precision(kFullContextPrecision);
}

void set_text_context_numbers(const TextContextNumbers& numbers) { context_numbers() = numbers; }

void GETOPE(int& channel, vm::CFStr dataset, const int& type, vm::CFStr feature_class, vm::CFStr item, vm::CFStr lookup,
            vm::CFStr result, int& status) {
  channel = 0;
  int number = 0;
  for (int i = 1; i <= kItemChannels && number == 0; ++i)
    if (channel_at(i)->table == 0) number = i;
  if (number == 0) {
    no_free_channels();
    status = -1;
    return;
  }
  Channel& c = *channel_at(number);
  clear_channel(c);
  if (type >= kMaxType) {
    vm::NONFTL("Invalid coverage type (GETOPE)");
    status = -2;
    return;
  }
  // The item text, at most 320 characters of it.
  const std::string_view item_text = item.trimmed().substr(0, kItemTextWidth);
  double value = 0.0;
  int st = 0;
  vm::DECSTR(vm::CFStr(item_text), value, st);
  if (st == 0) {
    const bool real = item_text.find('.') != std::string_view::npos || !(value > -2147483647.0 && value < 2147483647.0);
    c.item[2] = real ? kConstantReal : kConstantInteger;
    c.constant = real ? value : std::round(value);
    c.table = kConstantChannel;
    put(c.text, item_text);
    channel = number;
    status = 0;
    return;
  }
  const bool stacked = item_text.find_first_of("\\|") != std::string_view::npos;
  if (stacked) put(c.text, item_text);

  // Where the attribute table and the lookup table lie.
  char dir[128], user[8], table[32];
  if (type == 0) {
    vm::MERPTH(dataset, dir, user, table, st);
  } else {
    vm::MERARC(dataset, dir, user, table, st);
    if (st == 0 && type > 0) vm::MERCOV(dataset, type, feature_class, table, st);
  }
  if (st != 0) {
    cannot_open(dataset);
    clear_channel(c);
    status = -2;
    return;
  }
  const bool with_lookup = !blank(lookup) && !stacked;
  char lookup_dir[128], lookup_user[8], lookup_table[32];
  if (with_lookup) {
    vm::MERPTH(lookup, lookup_dir, lookup_user, lookup_table, st);
    if (st != 0) {
      cannot_open(lookup);
      clear_channel(c);
      status = -2;
      return;
    }
  }

  const std::string table_name = vm::FStr(table).str();
  const int slot = take_slot(table_name, vm::FStr(dir).str(), vm::FStr(user).str());
  if (slot < 0) {
    clear_channel(c);
    status = slot;
    return;
  }
  Slot& s = getsys().slots[static_cast<std::size_t>(slot - 1)];
  c.table = s.handle;
  c.count = s.count;
  c.descriptor = s.descriptor;
  c.slot = slot;
  ++s.users;

  if (with_lookup) {
    int handle = 0;
    vm::MEROPN(lookup_table, lookup_dir, lookup_user, 1, handle, c.lookup_count, c.lookup_descriptor);
    if (handle <= 0) {
      cannot_open(lookup);
      return fail_open(c, status);
    }
    c.lookup = handle;
  }

  c.stacked = 1;
  int ans = 0;
  if (stacked) {
    if (!open_stacked(c, item_text, table_name)) return fail_open(c, status);
  } else {
    vm::MEREX2(c.table, vm::CFStr(item_text), c.item, ans);
    if (ans == 0) {
      missing_item(item_text, table_name);
      return fail_open(c, status);
    }
  }

  if (with_lookup) {
    const std::size_t cut = item_text.rfind("//");
    const std::string_view key = cut == std::string_view::npos ? item_text : item_text.substr(cut + 2);
    const std::string lookup_name = vm::FStr(lookup_table).str();
    vm::MEREX2(c.lookup, vm::CFStr(key), c.key, ans);
    if (ans == 0) {
      missing_item(key, lookup_name);
      return fail_open(c, status);
    }
    if ((c.item[2] == kCharacter) != (c.key[2] == kCharacter)) {
      vm::MESCHR(vm::CFStr(item_text));
      vm::NONFTL("%1% is character in one file and numeric in the other");
      return fail_open(c, status);
    }
    vm::MEREX2(c.lookup, result, c.result, ans);
    if (ans == 0) {
      missing_item(result.trimmed(), lookup_name);
      return fail_open(c, status);
    }
  }
  set_selection_flag(c.table, false);
  channel = number;
  status = 0;
}

void GETOPN(int& channel, vm::CFStr dataset, const int& type, vm::CFStr item, vm::CFStr lookup, vm::CFStr result,
            int& status) {
  GETOPE(channel, dataset, type, " ", item, lookup, result, status);
}

void GETVAL(const int& channel, const int& feature, double& value, int& status) {
  value = 0.0;
  const Channel* cp = channel_at(channel);
  if (!cp || cp->table == 0) {
    vm::MESRTN("GETVAL");
    vm::NONFTL("Channel not open");
    status = -1;
    return;
  }
  const Channel& c = *cp;
  if (c.item[0] > 0 && feature == 0) vm::FATAL("NO ID FOR NON-RELATED ITEM (GETVAL)");
  if (c.table == kConstantChannel) {
    value = c.constant;
    status = 0;
    return;
  }
  const int type = c.lookup > 0 ? c.result[2] : c.item[2];
  if (type < 3) {
    vm::NONFTL("The MERO item is not numeric.");
    status = -2;
    return;
  }
  if ((status = read_record(c, feature)) != 0) return;
  Decoded item;
  int st = decode(getsys().record, c.descriptor, c.item, item);
  if (st == 0 && c.lookup > 0) {
    Decoded found;
    if (look_up(c, item, found, st) != 0) {
      status = -2;
      return;
    }
    item = found;
  }
  if (st != 0) {
    report_value_decode(st);
    status = -2;
    return;
  }
  value = item.value;
  status = 0;
}

void GETSTR(const int& channel, const int& feature, vm::FStr text, int& length, int& status) {
  text.blank();
  length = 0;
  const Channel* cp = channel_at(channel);
  if (!cp || cp->table == 0) {
    vm::MESRTN("GETSTR");
    vm::NONFTL("Channel not open");
    status = -1;
    return;
  }
  const Channel& c = *cp;
  if (c.item[0] > 0 && feature == 0) vm::FATAL("NO ID FOR NON-RELATED ITEM (GETSTR)");
  if (c.table == kConstantChannel) {
    text.assign(text_of(c.text));
    length = vm::LENCHR(text);
    status = 0;
    return;
  }
  if ((status = read_record(c, feature)) != 0) return;
  std::string out;
  if (!blank(vm::CFStr(c.text.data(), kItemTextWidth))) {
    if (stacked_text(c, out) != 0) {
      status = -2;
      return;
    }
    // The joined text is cut at the caller's width.
    text.assign(out);
    length = std::min(static_cast<int>(out.size()), text.n);
    status = 0;
    return;
  }
  Decoded item;
  int st = decode(getsys().record, c.descriptor, c.item, item);
  if (st == 0 && c.lookup > 0) {
    Decoded found;
    if (look_up(c, item, found, st) != 0) {
      status = -2;
      return;
    }
    if (st == 0) out = formatted(c.result, found);
  } else if (st == 0) {
    out = formatted(c.item, item);
  }
  if (st != 0) {
    report_text_decode(st);
    status = -2;
    return;
  }
  text.assign(out);
  length = vm::LENCHR(text);
  status = 0;
}

void GETCLS(const int& channel) {
  Channel* cp = channel_at(channel);
  if (!cp || cp->table == 0) return;
  if (cp->lookup > 0) vm::MERCLS(cp->lookup);
  const int slot = cp->slot;
  clear_channel(*cp);
  release_slot(slot);
}

int GETINF(const int& channel, const int& code) {
  const Channel* cp = channel_at(channel);
  if (!cp) {
    vm::MESRTN("GETINF");
    vm::NONFTL("Illegal GETSYS channel number");
    return 0;
  }
  const Channel& c = *cp;
  switch (code) {
    case 0:
    case 11: return 0;
    case 2: return c.descriptor;
    case 3: return c.item[2];
    case 4: return c.item[3];
    case 5: return c.key[2];
    case 6: return c.lookup_count;
    case 7: return c.lookup_descriptor;
    case 8: return c.result[2];
    case 9: return c.table;
    case 10: return c.item[0];
    default: return c.count;
  }
}

namespace {
vm::CFStr text_arg(const char* s) { return s ? vm::CFStr(std::string_view(s)) : vm::CFStr(" "); }
}  // namespace

void getintC() { GETINT(); }

void getclsC(int channel) { GETCLS(channel); }

int getopnC(const char* dataset, int type, const char* item, const char* lookup, const char* result) {
  int channel = 0, status = 0;
  GETOPN(channel, text_arg(dataset), type, text_arg(item), text_arg(lookup), text_arg(result), status);
  return status < 0 ? status : channel;
}

int getopeC(int* channel, const char* dataset, int type, const char* feature_class, const char* item,
            const char* lookup, const char* result) {
  int ch = 0, status = 0;
  GETOPE(ch, text_arg(dataset), type, text_arg(feature_class), text_arg(item), text_arg(lookup), text_arg(result),
         status);
  if (channel) *channel = ch;
  return status;
}

int getvalC(int channel, int feature, double* value) {
  double v = 0.0;
  int status = 0;
  GETVAL(channel, feature, v, status);
  if (value) *value = v;
  return status;
}

int getinfC(int channel, int code) { return GETINF(channel, code); }

int getstrC(int channel, int feature, char* text) {
  char buf[127];
  int length = 0, status = 0;
  GETSTR(channel, feature, buf, length, status);
  if (text) {
    const std::string_view t = vm::CFStr(buf).trimmed();
    std::memcpy(text, t.data(), t.size());
    text[t.size()] = '\0';
  }
  return status;
}

}  // namespace vok
