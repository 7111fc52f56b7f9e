#include "selsys/key_lists.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/vfile.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vplib/symbols/external_sort.hpp"

namespace sel {
namespace {

struct KeyChannel {
  int in_use = 0;
  int complement = 0;
  int count = 0;
  int slots = 0;
  int sorted = 1;
  int has_deleted = 0;
  int maximum = kDeletedKey;
  int cursor = -1;
  vm::MemChannelPtr mem;
};

std::vector<KeyChannel>& table() {
  static std::vector<KeyChannel> t;
  return t;
}

// One sort at a time: while it runs, opening a list does not sort it.
bool sort_running = false;

// A key made positive (the most negative number has no positive twin).
int positive(int key) { return key == INT_MIN ? INT_MAX : std::abs(key); }

void report(const char* routine, const char* text) {
  vm::MESRTN(std::string_view(routine));
  vm::NONFTL(std::string_view(text));
}

KeyChannel& channel(int ch, const char* routine) {
  auto& t = table();
  if (ch < 0 || ch >= static_cast<int>(t.size()) || !t[static_cast<std::size_t>(ch)].in_use) {
    vm::MESINT(ch);
    vm::MESRTN(std::string_view(routine));
    vm::FATAL("Bad channel number %1%.");
  }
  return t[static_cast<std::size_t>(ch)];
}

bool get(const KeyChannel& k, int pos, int& key) {
  std::int32_t v = 0;
  const bool ok = vm::MEM_Get(k.mem.get(), pos, &v) >= 0;
  key = v;
  return ok;
}

bool put(KeyChannel& k, int pos, int key) {
  const std::int32_t v = key;
  return vm::MEM_Put(k.mem.get(), pos, &v) >= 0;
}

bool universal(const KeyChannel& k) { return (k.count == -1 && !k.complement) || (k.count == 0 && k.complement); }
bool empty(const KeyChannel& k) { return (k.count == 0 && !k.complement) || (k.count == -1 && k.complement); }

// Record values as new, with a fresh memory channel.
bool reset(KeyChannel& k, int ch) {
  k.complement = 0;
  k.count = 0;
  k.slots = 0;
  k.sorted = 1;
  k.has_deleted = 0;
  k.maximum = kDeletedKey;
  k.cursor = -1;
  k.mem = vm::MEM_OpenChannel("keylist" + std::to_string(ch), 0, 4);
  return k.mem != nullptr;
}

// Position of a stored key (1 to slots), 0 when absent, -1 on a read error.
int find(const KeyChannel& k, int key) {
  int v = 0;
  if (!k.sorted) {
    for (int p = 1; p <= k.slots; ++p) {
      if (!get(k, p, v)) return -1;
      if (v == key) return p;
    }
    return 0;
  }
  if (k.cursor > 0 && k.cursor <= k.slots && get(k, k.cursor, v) && v == key) return k.cursor;
  int low = 1, high = k.slots;
  while (low <= high) {
    const int middle = (low + high) / 2;
    if (!get(k, middle, v)) return -1;
    if (v == kDeletedKey) {
      int live = 0, at = 0;
      for (int p = middle + 1; p <= high; ++p) {
        if (!get(k, p, live)) return -1;
        if (live != kDeletedKey) {
          at = p;
          break;
        }
      }
      if (at && live == key) return at;
      if (at && live < key) low = at + 1;
      else high = middle - 1;
    } else if (v < key) {
      low = middle + 1;
    } else if (v == key) {
      return middle;
    } else {
      high = middle - 1;
    }
  }
  return 0;
}

// Marks every stored copy of a key from position `from` on as deleted.
int delete_copies(KeyChannel& k, int from, int key) {
  int removed = 0;
  for (int p = from; p <= k.slots; ++p) {
    int v = 0;
    if (!get(k, p, v)) return -1;
    if (v != key) {
      if (k.sorted) break;
      continue;
    }
    if (!put(k, p, kDeletedKey)) return -3;
    ++removed;
  }
  k.has_deleted = 1;
  k.count -= removed;
  return 0;
}

int append(KeyChannel& k, int key) {
  if (!put(k, k.slots + 1, key)) return -1;
  if (key > k.maximum) k.maximum = key;
  else k.sorted = 0;
  ++k.count;
  ++k.slots;
  return 0;
}

// The live stored keys, positive, in position order.
bool live_keys(const KeyChannel& k, std::vector<int>& keys) {
  keys.clear();
  for (int p = 1; p <= k.slots; ++p) {
    int v = 0;
    if (!get(k, p, v)) return false;
    if (v != kDeletedKey) keys.push_back(positive(v));
  }
  return true;
}

// Stores sorted distinct keys as the whole list.
bool store(KeyChannel& k, const std::vector<int>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!put(k, static_cast<int>(i) + 1, keys[i])) return false;
  k.slots = static_cast<int>(keys.size());
  k.count = k.slots;
  k.sorted = 1;
  k.has_deleted = 0;
  k.maximum = keys.empty() ? kDeletedKey : keys.back();
  if (vm::MEM_ChannelRecords(k.mem.get()) > k.slots) vm::MEM_ReSizeChannel(k.mem.get(), k.slots);
  return true;
}

// Sorts a list through the external sort with a work area of 8192 words:
// 4 + 4 words of work space, then as many offsets and 4-word records as
// fit. The reader hands over the stored keys made positive; the writer
// stores each distinct key once, in place (the sort has read every key
// before it writes the first).
int sort_list(int ch) {
  KeyChannel& k = channel(ch, "S_KEYLIST_Sort");
  if ((k.sorted && !k.has_deleted) || universal(k)) return 0;
  constexpr int kAreaWords = 8192, kRecordWords = 4, kNoKey = -999999;
  constexpr int kRecords = (kAreaWords - 8) / (kRecordWords + 1);
  std::vector<int> offsets(kRecords);
  std::vector<std::int32_t> records(static_cast<std::size_t>(kRecords) * kRecordWords), buffer(kRecordWords);
  sort_running = true;
  int position = 0;
  bool read_error = false, write_error = false;
  const vp::SortGetRecord read = [&](int, std::int32_t* record, int& eof) {
    eof = 0;
    for (int v = 0; ++position <= k.slots;) {
      if (!get(k, position, v)) break;
      if (v == kDeletedKey) continue;
      record[0] = positive(v);
      record[1] = record[2] = record[3] = 0;
      return;
    }
    if (position <= k.slots) read_error = true;
    eof = 1;
  };
  const vp::SortCompare compare = [](const std::int32_t* a, const std::int32_t* b) {
    return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
  };
  int written = 0, previous = kNoKey, largest = kNoKey;
  const auto write_key = [&](int key) {
    if (write_error) return;
    if (!put(k, written + 1, key)) {
      write_error = true;
      return;
    }
    ++written;
    largest = std::max(largest, key);
  };
  const vp::SortPutRecord write = [&](int, const std::int32_t* record) {
    if (previous != kNoKey && previous != record[0]) write_key(previous);
    previous = record[0];
  };
  int sorted = 0, passes = 0;
  vp::SRTFL2(kRecordWords, kRecords, offsets, records, buffer, read, compare, write, sorted, passes);
  if (previous != kNoKey) write_key(previous);
  sort_running = false;
  k.cursor = -1;
  if (read_error) {
    report("S_KEYLIST_Sort", "Error reading from key list.");
    return -1;
  }
  if (write_error) {
    report("S_KEYLIST_SortWrite", "Error writing to key list.");
    return -3;
  }
  k.slots = k.count = written;
  k.sorted = 1;
  k.has_deleted = 0;
  k.maximum = written > 0 ? largest : kDeletedKey;
  if (vm::MEM_ChannelRecords(k.mem.get()) > k.slots) vm::MEM_ReSizeChannel(k.mem.get(), k.slots);
  return ch;
}

int sorted_or_fail(int ch) { return sort_list(ch) < 0 ? -1 : 0; }

int new_list(const std::vector<int>& keys, int complement) {
  const int ch = KEYLIST_Create();
  if (ch < 0) return -2;
  KeyChannel& k = table()[static_cast<std::size_t>(ch)];
  if (!store(k, keys)) {
    KEYLIST_Destroy(ch);
    return -3;
  }
  if (keys.empty()) k.maximum = 0;
  k.complement = complement;
  return ch;
}

std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> r;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
  return r;
}
std::vector<int> meet(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> r;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
  return r;
}
std::vector<int> minus(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> r;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
  return r;
}
std::vector<int> apart(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> r;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
  return r;
}

int toggled_copy(int ch) {
  const int c = KEYLIST_Clone(ch);
  if (c < 0) return -2;
  KEYLIST_Inverse(c);
  return c;
}

int merge(int a, int b, int op, const char* routine) {
  KeyChannel& ka = channel(a, routine);
  KeyChannel& kb = channel(b, routine);
  if (sorted_or_fail(a) < 0 || sorted_or_fail(b) < 0) return -1;
  const bool ua = universal(ka), ub = universal(kb);
  if (ua || ub) {
    int r = -2;
    switch (op) {
      case 1:
        r = KEYLIST_Create();
        if (r >= 0) {
          table()[static_cast<std::size_t>(r)].count = -1;
          table()[static_cast<std::size_t>(r)].maximum = 0;
        }
        break;
      case 2: r = KEYLIST_Clone(ua ? b : a); break;
      case 3: r = !ub ? toggled_copy(b) : KEYLIST_Create(); break;
      default: r = !ub ? toggled_copy(b) : (!ua ? toggled_copy(a) : KEYLIST_Create());
    }
    return r < 0 ? -2 : r;
  }
  std::vector<int> A, B;
  if (!live_keys(ka, A) || !live_keys(kb, B)) return -1;
  const int ca = ka.complement, cb = kb.complement;
  std::vector<int> keys;
  int complement = 0;
  switch (op) {
    case 1:
      if (!ca && !cb) keys = unite(A, B);
      else if (ca && !cb) keys = minus(A, B), complement = 1;
      else if (!ca && cb) keys = minus(B, A), complement = 1;
      else keys = meet(A, B), complement = 1;
      break;
    case 2:
      if (!ca && !cb) keys = meet(A, B);
      else if (ca && !cb) keys = minus(B, A);
      else if (!ca && cb) keys = minus(A, B);
      else keys = unite(A, B), complement = 1;
      break;
    case 3:
      if (!ca && !cb) keys = minus(A, B);
      else if (ca && !cb) keys = unite(A, B), complement = 1;
      else if (!ca && cb) keys = meet(A, B);
      else keys = minus(B, A);
      break;
    default: keys = apart(A, B); complement = ca != cb ? 1 : 0;
  }
  return new_list(keys, complement);
}

}  // namespace

int KEYLIST_Create() {
  auto& t = table();
  std::size_t i = 0;
  while (i < t.size() && t[i].in_use) ++i;
  if (i == t.size()) t.resize(t.size() + 100);
  KeyChannel& k = t[i];
  if (!reset(k, static_cast<int>(i))) {
    report("KEYLIST_Create", "Unable to allocate memory for keylist.");
    return -2;
  }
  k.in_use = 1;
  return static_cast<int>(i);
}

int KEYLIST_Destroy(int ch) {
  KeyChannel& k = channel(ch, "KEYLIST_Destroy");
  const int r = k.mem ? vm::MEM_CloseChannel(k.mem, 3) : 0;
  k = KeyChannel{};
  return r;
}

void KEYLIST_DestroyAll() {
  for (std::size_t i = 0; i < table().size(); ++i)
    if (table()[i].in_use) KEYLIST_Destroy(static_cast<int>(i));
  table().clear();
  table().shrink_to_fit();
}

int KEYLIST_Clone(int ch) {
  channel(ch, "KEYLIST_Clone");
  if (sort_list(ch) < 0) return -1;
  const KeyChannel& k = table()[static_cast<std::size_t>(ch)];
  std::vector<int> keys;
  if (!live_keys(k, keys)) {
    report("KEYLIST_Clone", "Error reading from key list.");
    return -3;
  }
  const int c = KEYLIST_Create();
  if (c < 0) return c;
  KeyChannel& n = table()[static_cast<std::size_t>(c)];
  const KeyChannel& from = table()[static_cast<std::size_t>(ch)];
  if (!store(n, keys)) {
    KEYLIST_Destroy(c);
    report("KEYLIST_Clone", "Error writing to key list.");
    return -4;
  }
  n.complement = from.complement;
  n.count = from.count;
  n.maximum = from.maximum;
  return c;
}

int KEYLIST_Empty(int ch) {
  KeyChannel& k = channel(ch, "KEYLIST_Empty");
  if (k.mem && vm::MEM_CloseChannel(k.mem, 3) < 0) {
    report("KEYLIST_Empty", "Unable to release keylist resources.");
    return -1;
  }
  if (!reset(k, ch)) {
    report("KEYLIST_Empty", "Unable to allocate memory for keylist.");
    return -2;
  }
  return 0;
}

int KEYLIST_Universe(int ch) {
  // The emptying routine's own work, under its name.
  channel(ch, "KEYLIST_Empty");
  const int r = KEYLIST_Empty(ch);
  if (r == 0) table()[static_cast<std::size_t>(ch)].count = -1;
  return r;
}

int KEYLIST_Inverse(int ch) {
  KeyChannel& k = channel(ch, "KEYLIST_Inverse");
  // The complement of every key is the plain empty list (complementing a
  // count of -1 would give a list that later adds and deletes misread).
  if (universal(k)) return KEYLIST_Empty(ch);
  k.complement = k.complement ? 0 : 1;
  return 0;
}

int KEYLIST_IsInverse(int ch) { return channel(ch, "KEYLIST_IsInverse").complement; }
int KEYLIST_IsUniverse(int ch) { return universal(channel(ch, "KEYLIST_IsUniverse")) ? 1 : 0; }
int KEYLIST_IsEmpty(int ch) { return empty(channel(ch, "KEYLIST_IsEmpty")) ? 1 : 0; }
int KEYLIST_IsSorted(int ch) { return channel(ch, "KEYLIST_IsSorted").sorted; }

int KEYLIST_Count(int ch) {
  const KeyChannel& k = channel(ch, "KEYLIST_Count");
  return k.complement ? -k.count - 1 : k.count;
}

int KEYLIST_AddKey(int ch, int key) {
  KeyChannel& k = channel(ch, "KEYLIST_AddKey");
  if (universal(k)) return 0;
  if (k.complement) {
    if (key > k.maximum) return 0;
    const int at = find(k, key);
    if (at < 1) return 0;
    return delete_copies(k, at, key) == -3 ? -3 : 0;
  }
  return append(k, positive(key));
}

int KEYLIST_DeleteKey(int ch, int key) {
  KeyChannel& k = channel(ch, "KEYLIST_DeleteKey");
  key = positive(key);
  if (universal(k)) {
    if (!reset(k, ch) || !put(k, 1, key)) return -1;
    k.maximum = key;
    k.slots = 1;
    k.count = 1;
    k.complement = 1;
    return 0;
  }
  const int at = find(k, key);
  if (!k.complement) {
    if (k.count <= 0 || key > k.maximum || key == kDeletedKey) return -1;
    if (at == 0) return -1;
    if (at < 0) return at;
    // Every stored copy goes: a key added twice is no longer in the list.
    return delete_copies(k, at, key);
  }
  if (at < 0) return at;
  if (at == 0) return append(k, key);
  return 0;
}

int KEYLIST_ContainsKey(int ch, int key) {
  const KeyChannel& k = channel(ch, "KEYLIST_ContainsKey");
  return k.count >= 1 && key <= k.maximum && key != kDeletedKey && find(k, key) != 0 ? 1 : 0;
}

int KEYLIST_Purge(int ch) {
  KeyChannel& k = channel(ch, "KEYLIST_Purge");
  if (universal(k)) return 1;
  if (!k.has_deleted || k.slots == 0) return 0;
  if (k.count <= 0) {
    k.slots = 0;
    k.has_deleted = 0;
    return 0;
  }
  int to = 0;
  for (int p = 1; p <= k.slots; ++p) {
    int v = 0;
    if (!get(k, p, v)) return 1;
    if (v == kDeletedKey) continue;
    if (!put(k, ++to, v)) return -3;
  }
  k.slots = to;
  k.has_deleted = 0;
  k.cursor = -1;
  return k.slots != k.count ? 1 : 0;
}

int KEYLIST_Open(int ch) {
  KeyChannel& k = channel(ch, "KEYLIST_Open");
  k.cursor = -1;
  if (!sort_running && (!k.sorted || k.has_deleted) && sort_list(ch) < 0) return -1;
  k.cursor = 0;
  return 0;
}

int KEYLIST_Next(int ch, int& key) {
  KeyChannel& k = channel(ch, "KEYLIST_Next");
  key = 0;
  if (k.cursor == -1 || k.cursor > k.slots) return 1;
  if (universal(k)) return 0;
  while (++k.cursor <= k.slots) {
    int v = 0;
    if (!get(k, k.cursor, v)) return 1;
    if (v == kDeletedKey) continue;
    key = k.complement ? -v : v;
    return 0;
  }
  return 1;
}

int KEYLIST_Close(int ch) {
  channel(ch, "KEYLIST_Close").cursor = -1;
  return 0;
}

int KEYLIST_Sort(int ch) {
  channel(ch, "KEYLIST_Sort");
  const int r = sort_list(ch);
  return r < 0 ? r : 0;
}

int KEYLIST_ReadR(std::string_view file, int record) {
  vm::MemChannelPtr words = vm::MEM_OpenVrecord(file, record, 2, 4);
  if (!words) {
    report("KEYLIST_ReadR", "Error reading key list from file.");
    return -5;
  }
  const int ch = KEYLIST_Create();
  if (ch < 0) return ch;
  KeyChannel& k = table()[static_cast<std::size_t>(ch)];
  const int n = vm::MEM_ChannelRecords(words.get());
  int last = kDeletedKey;
  bool ascending = true;
  for (int p = 1; p <= n; ++p) {
    std::int32_t v = 0;
    if (vm::MEM_Get(words.get(), p, &v) < 0) {
      KEYLIST_Destroy(ch);
      report("KEYLIST_ReadR", "Error reading from key list.");
      return -3;
    }
    if (!put(k, p, v)) {
      KEYLIST_Destroy(ch);
      report("KEYLIST_ReadR", "Error writing to key list.");
      return -4;
    }
    // A file not written by KEYLIST_WriteR may hold keys out of order: such a
    // list is sorted before it is searched or combined.
    if (v < 1 || (p > 1 && v <= last)) ascending = false;
    last = v;
  }
  k.sorted = ascending ? 1 : 0;
  k.has_deleted = 0;
  k.complement = 0;
  k.slots = k.count = n;
  k.maximum = n ? last : kDeletedKey;
  if (!k.sorted) k.maximum = INT_MAX;
  return ch;
}

int KEYLIST_WriteR(std::string_view file, int record, int ch) {
  channel(ch, "KEYLIST_WriteR");
  if (sort_list(ch) < 0) return -1;
  KeyChannel& k = table()[static_cast<std::size_t>(ch)];
  // Only the stored keys go to the file: a universal list is written empty.
  std::vector<int> keys;
  if (!universal(k) && !live_keys(k, keys)) {
    report("KEYLIST_Clone", "Error reading from key list.");
    return -3;
  }
  vm::MemChannelPtr copy = vm::MEM_OpenChannel("", 0, 4);
  bool ok = copy != nullptr;
  for (std::size_t i = 0; ok && i < keys.size(); ++i) {
    const std::int32_t v = keys[i];
    ok = vm::MEM_Put(copy.get(), static_cast<int>(i) + 1, &v) >= 0;
  }
  if (!ok) {
    report("KEYLIST_Clone", "Error writing to key list.");
    return -4;
  }
  const int r = vm::MEM_SaveVrecord(copy.get(), file, record);
  vm::MEM_CloseChannel(copy, 3);
  if (r < 0) {
    report("KEYLIST_WriteR", "Error writing key list to file.");
    return -2;
  }
  return r;
}

int KEYLIST_ReadRecord(int file, int record) {
  // The record's length first; a record longer than any list kept in
  // memory is refused.
  constexpr int kMostKeys = 1 << 26;
  std::int32_t probe = 0;
  int len = 0, st = 0;
  vm::VREADR(file, record, &probe, 0, len, st);
  if (st != 0 || len < 0 || len > kMostKeys) {
    report("KEYLIST_ReadR", "Error reading key list from file.");
    return -5;
  }
  std::vector<std::int32_t> words(static_cast<std::size_t>(len) + 1);
  vm::VREADR(file, record, words.data(), len, len, st);
  if (st != 0) {
    report("KEYLIST_ReadR", "Error reading key list from file.");
    return -5;
  }
  if (len > 0) vm::SWI4TN(words.data(), len);
  const int ch = KEYLIST_Create();
  if (ch < 0) return ch;
  // Keys are positive: anything else in the record is passed over, and
  // the list is sorted before it is used.
  for (int i = 0; i < len; ++i)
    if (words[static_cast<std::size_t>(i)] > 0 && KEYLIST_AddKey(ch, words[static_cast<std::size_t>(i)]) < 0) {
      KEYLIST_Destroy(ch);
      return -4;
    }
  if (sort_list(ch) < 0) {
    KEYLIST_Destroy(ch);
    return -3;
  }
  return ch;
}

int KEYLIST_WriteRecord(int file, int record, int ch) {
  channel(ch, "KEYLIST_WriteR");
  if (sort_list(ch) < 0) return -1;
  KeyChannel& k = table()[static_cast<std::size_t>(ch)];
  std::vector<int> keys;
  if (!universal(k) && !live_keys(k, keys)) {
    report("KEYLIST_Clone", "Error reading from key list.");
    return -3;
  }
  std::vector<std::int32_t> words(keys.begin(), keys.end());
  if (words.empty()) words.push_back(0);
  vm::SWI4FN(words.data(), static_cast<int>(words.size()));
  int st = 0;
  vm::VWRITR(file, record, words.data(), static_cast<int>(words.size()), st);
  if (st != 0) {
    report("KEYLIST_WriteR", "Error writing key list to file.");
    return -2;
  }
  return 0;
}

int KEYLIST_Union(int a, int b) { return merge(a, b, 1, "KEYLIST_Union"); }
int KEYLIST_Intersect(int a, int b) { return merge(a, b, 2, "KEYLIST_Intersect"); }
int KEYLIST_Diff(int a, int b) { return merge(a, b, 3, "KEYLIST_Diff"); }
int KEYLIST_SymDiff(int a, int b) { return merge(a, b, 4, "KEYLIST_SymDiff"); }

}  // namespace sel
