// Sorted item indexes and selection by key values.
#include "vmfeat/lookup.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vmbase/bebytes.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/mero.hpp"

namespace vm {

namespace {

using feat::kChar;
using feat::kDate;
using feat::kFloat;

constexpr int kIndexFileType = 120;
constexpr int kMaxChannels = 30;
constexpr int kMaxWidth = 320;

bool textual(int type) { return type == kChar || type == kDate; }
int padded(int width) { return (width + 3) / 4 * 4; }

struct Entry {
  std::string key;  // the item's bytes as stored
  int record = 0;
  double num = 0;
  std::string text;  // without trailing blanks
};

struct Index {
  std::filesystem::path path;
  int access = 1;
  int type = kChar, width = 1, dec = -1;
  bool dirty = false;
  std::vector<Entry> entries;
  // The ranges of the last seek, and the walk's place in them.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t range = 0, at = 0;
};

std::map<int, std::unique_ptr<Index>>& channels() {
  static std::map<int, std::unique_ptr<Index>> c;
  return c;
}

Index* index_of(int ch) {
  auto it = channels().find(ch);
  return it == channels().end() ? nullptr : it->second.get();
}

void decode(const Index& ix, Entry& e) {
  std::array<char, kMaxWidth> txt{};
  int st = 0;
  MERDEC(e.key.data(), ix.width, 1, ix.width, ix.type, ix.dec, e.num, FStr(txt.data(), kMaxWidth), st);
  e.text = base::trim_end(std::string_view(txt.data(), txt.size()));
}

// -1, 0 or 1 as the entry stands before, at or after the value.
int compare(const Index& ix, const Entry& e, double value, const std::string& text) {
  if (textual(ix.type)) {
    const int c = e.text.compare(text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return e.num < value ? -1 : (e.num > value ? 1 : 0);
}

bool entry_less(const Index& ix, const Entry& a, const Entry& b) {
  if (textual(ix.type)) return a.text < b.text;
  return a.num < b.num;
}

Entry make_entry(const Index& ix, double value, std::string_view text, int record) {
  Entry e;
  e.key.assign(static_cast<std::size_t>(ix.width), ' ');
  int st = 0;
  MERENC(1, ix.width, ix.type, ix.dec, value, CFStr(text), ix.width, e.key.data(), st);
  e.record = record;
  decode(ix, e);
  return e;
}

// The ranges of entries in relation OP to the value; false for a bad code.
bool ranges_of(const Index& ix, double value, const std::string& text, int op,
               std::vector<std::pair<std::size_t, std::size_t>>& out) {
  const auto& v = ix.entries;
  const std::size_t lo = static_cast<std::size_t>(
      std::partition_point(v.begin(), v.end(), [&](const Entry& e) { return compare(ix, e, value, text) < 0; }) -
      v.begin());
  const std::size_t hi = static_cast<std::size_t>(
      std::partition_point(v.begin(), v.end(), [&](const Entry& e) { return compare(ix, e, value, text) <= 0; }) -
      v.begin());
  out.clear();
  switch (op) {
    case 1: out.emplace_back(lo, hi); break;
    case 2:
      out.emplace_back(0, lo);
      out.emplace_back(hi, v.size());
      break;
    case 3: out.emplace_back(lo, v.size()); break;
    case 4: out.emplace_back(0, hi); break;
    case 5: out.emplace_back(0, lo); break;
    case 6: out.emplace_back(hi, v.size()); break;
    default: return false;
  }
  return true;
}

std::string text_key(const Index& ix, CFStr text, double value) {
  if (textual(ix.type)) return std::string(text.trimmed());
  return make_entry(ix, value, text.view(), 0).text;
}

// Reads an index file: 0, -1 missing, -2 not an index or damaged.
int load(const std::filesystem::path& path, Index& ix) {
  base::RecordFile f;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return -1;
  if (!f.open(path, 1) || f.type() != kIndexFileType || f.count() < 1) return -2;
  std::vector<char> rec;
  if (f.read(1, rec) != 0 || rec.size() != 8) return -2;
  const auto* u = reinterpret_cast<const unsigned char*>(rec.data());
  ix.type = base::get_be32(u);
  ix.width = base::get_be32(u + 4);
  ix.dec = f.info()[3];
  // The decimals go into the format of every key made for a seek.
  if (ix.type < kDate || ix.type > kFloat || ix.width < 1 || ix.width > kMaxWidth || !feat::decimals_ok(ix.dec))
    return -2;
  const std::size_t size = static_cast<std::size_t>(padded(ix.width) + 4);
  ix.entries.clear();
  ix.entries.reserve(static_cast<std::size_t>(f.count() - 1));
  for (std::int64_t r = 2; r <= f.count(); ++r) {
    const int rs = f.read(r, rec);
    if (rs == 1 || rs == -2) continue;
    if (rs != 0 || rec.size() != size) return -2;
    Entry e;
    e.key.assign(rec.data(), static_cast<std::size_t>(ix.width));
    e.record = base::get_be32(reinterpret_cast<const unsigned char*>(rec.data()) + size - 4);
    // A record number no table can hold marks a damaged index (MTMAP puts
    // each one in a bit map).
    if (e.record < 0 || e.record > kBitMapMaxNumber) return -2;
    decode(ix, e);
    if (!ix.entries.empty() && entry_less(ix, e, ix.entries.back())) return -2;
    ix.entries.push_back(std::move(e));
  }
  return 0;
}

// Writes the entries as a new index file: true when done.
bool save(const std::filesystem::path& path, const Index& ix) {
  base::RecordFile f;
  if (!f.create(path, kIndexFileType, {ix.type, ix.width, 0, ix.dec})) return false;
  unsigned char hdr[8];
  base::put_be32(hdr, ix.type);
  base::put_be32(hdr + 4, ix.width);
  if (f.append({reinterpret_cast<const char*>(hdr), 8}) == 0) return false;
  std::string p;
  for (const Entry& e : ix.entries) {
    p = e.key;
    p.resize(static_cast<std::size_t>(padded(ix.width)), ' ');
    unsigned char rn[4];
    base::put_be32(rn, e.record);
    p.append(reinterpret_cast<const char*>(rn), 4);
    if (f.append({p.data(), p.size()}) == 0) return false;
  }
  return f.close();
}

}  // namespace

void MTCRE(CFStr name, const int& type, const int& width, const int& dec, int& st) {
  if (type < kDate || type > kFloat || width < 1 || width > kMaxWidth || !feat::decimals_ok(dec)) {
    st = -2;
    return;
  }
  Index ix;
  ix.type = type;
  ix.width = width;
  ix.dec = dec;
  st = save(std::filesystem::path(std::string(name.trimmed())), ix) ? 0 : -1;
}

void MTOPEN(CFStr name, const int& access, int& ch, int& st) {
  ch = 0;
  auto ix = std::make_unique<Index>();
  ix->path = std::string(name.trimmed());
  ix->access = access == 2 ? 2 : 1;
  st = load(ix->path, *ix);
  if (st != 0) return;
  for (int c = 1; c <= kMaxChannels; ++c) {
    if (channels().count(c)) continue;
    channels().emplace(c, std::move(ix));
    ch = c;
    return;
  }
  st = -1;
}

void MTSEEK(const int& ch, const double& value, CFStr text, const int& op, int& st) {
  Index* ix = index_of(ch);
  if (!ix) {
    st = -1;
    return;
  }
  if (!ranges_of(*ix, value, text_key(*ix, text, value), op, ix->ranges)) {
    ix->ranges.clear();
    st = -2;
    return;
  }
  ix->range = 0;
  ix->at = ix->ranges.empty() ? 0 : ix->ranges[0].first;
  bool any = false;
  for (const auto& r : ix->ranges) any = any || r.first < r.second;
  st = any ? 0 : 1;
}

void MTTOP(const int& ch, int& st) {
  Index* ix = index_of(ch);
  if (!ix) {
    st = -1;
    return;
  }
  ix->ranges.assign(1, {0, ix->entries.size()});
  ix->range = 0;
  ix->at = 0;
  st = 0;
}

void MTNEXT(const int& ch, double& value, FStr text, int& record, int& st) {
  value = 0;
  record = 0;
  text.blank();
  Index* ix = index_of(ch);
  if (!ix) {
    st = -1;
    return;
  }
  while (ix->range < ix->ranges.size()) {
    const auto [from, to] = ix->ranges[ix->range];
    if (ix->at < from) ix->at = from;
    if (ix->at < to && ix->at < ix->entries.size()) {
      const Entry& e = ix->entries[ix->at++];
      value = e.num;
      text.assign(e.text);
      record = e.record;
      st = 1;
      return;
    }
    ++ix->range;
  }
  st = 0;
}

void MTMAP(const int& ch, const double& value, CFStr text, const int& op, int& bitmap, int& st) {
  Index* ix = index_of(ch);
  if (!ix) {
    st = -1;
    return;
  }
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (!ranges_of(*ix, value, text_key(*ix, text, value), op, ranges)) {
    st = -2;
    return;
  }
  if (bitmap == 0) BITCRE(bitmap);
  for (const auto& [from, to] : ranges)
    for (std::size_t i = from; i < to; ++i)
      if (ix->entries[i].record > 0) BITSET(ix->entries[i].record, 1, bitmap);
  st = 0;
}

void MTADD(const int& ch, const double& value, CFStr text, const int& record, int& st) {
  Index* ix = index_of(ch);
  if (!ix || ix->access != 2) {
    st = -1;
    return;
  }
  Entry e = make_entry(*ix, value, text.view(), record);
  auto at = std::upper_bound(ix->entries.begin(), ix->entries.end(), e,
                             [&](const Entry& a, const Entry& b) { return entry_less(*ix, a, b); });
  ix->entries.insert(at, std::move(e));
  ix->ranges.clear();
  ix->dirty = true;
  st = 0;
}

void MTDEL(const int& ch, const double& value, CFStr text, const int& record, int& st) {
  Index* ix = index_of(ch);
  if (!ix || ix->access != 2) {
    st = -1;
    return;
  }
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  ranges_of(*ix, value, text_key(*ix, text, value), 1, ranges);
  st = 1;
  for (std::size_t i = ranges[0].first; i < ranges[0].second; ++i) {
    if (ix->entries[i].record != record) continue;
    ix->entries.erase(ix->entries.begin() + static_cast<std::ptrdiff_t>(i));
    ix->ranges.clear();
    ix->dirty = true;
    st = 0;
    return;
  }
}

void MTCLS(const int& ch, int& st) {
  auto it = channels().find(ch);
  st = 0;
  if (it == channels().end()) return;
  if (it->second->dirty && !save(it->second->path, *it->second)) st = -1;
  channels().erase(it);
}

void MTCLS(const int& ch) {
  int st = 0;
  MTCLS(ch, st);
}

int mtcreC(const char* name, int type, int width, int dec) {
  int st = 0;
  MTCRE(CFStr(std::string_view(name ? name : "")), type, width, dec, st);
  return st;
}
int mtopenC(const char* name, int access, int* ch) {
  int c = 0, st = 0;
  MTOPEN(CFStr(std::string_view(name ? name : "")), access, c, st);
  if (ch) *ch = c;
  return st;
}
int mtseekC(int ch, double value, const char* text, int op) {
  int st = 0;
  MTSEEK(ch, value, CFStr(std::string_view(text ? text : "")), op, st);
  return st;
}
int mtnextC(int ch, double* value, char* text321, int* record) {
  char t[kMaxWidth];
  double v = 0;
  int r = 0, st = 0;
  MTNEXT(ch, v, FStr(t), r, st);
  if (value) *value = v;
  if (record) *record = r;
  if (text321) {
    const std::string s = FStr(t).str();
    std::memcpy(text321, s.data(), s.size());
    text321[s.size()] = '\0';
  }
  return st;
}
int mtmapC(int ch, double value, const char* text, int op, int* bitmap) {
  int m = bitmap ? *bitmap : 0, st = 0;
  MTMAP(ch, value, CFStr(std::string_view(text ? text : "")), op, m, st);
  if (bitmap) *bitmap = m;
  return st;
}
int mtaddC(int ch, double value, const char* text, int record) {
  int st = 0;
  MTADD(ch, value, CFStr(std::string_view(text ? text : "")), record, st);
  return st;
}
int mtdelC(int ch, double value, const char* text, int record) {
  int st = 0;
  MTDEL(ch, value, CFStr(std::string_view(text ? text : "")), record, st);
  return st;
}
int mtclsC(int ch) {
  int st = 0;
  MTCLS(ch, st);
  return st;
}

void MERKEY(const int& ch, CFStr item, const int& keych, CFStr keyitem, const int& keyset, const int& mode,
            const int& nrec, const int& bitmap, int& nsel, int& st) {
  nsel = 0;
  if (mode < 1 || mode > 4) {
    st = -2;
    return;
  }
  if (mode == 3) {
    BITNOT(bitmap);
    if (nrec > 0) BITSET(nrec, BITGET(nrec, bitmap), bitmap);
    BITCNT(bitmap, nrec, nsel);
    st = 0;
    return;
  }
  int def[4] = {}, kdef[4] = {}, ans = 0, kans = 0;
  MEREXI(ch, item, def, ans);
  MEREXI(keych, keyitem, kdef, kans);
  if (ans <= 0 || kans <= 0) {
    st = -1;
    return;
  }
  // Texts when both items hold texts, numbers otherwise.
  const bool by_text = textual(def[2]) && textual(kdef[2]);
  std::set<std::string> texts;
  std::set<double> numbers;
  std::vector<char> rec(static_cast<std::size_t>(std::max(MERINF(keych, 2), 1)));
  std::array<char, kMaxWidth> txt{};
  const int nkeys = MERINF(keych, 6);
  auto take = [&](int r) {
    int rs = 0;
    MERGET(keych, r, rec.data(), rs);
    if (rs == -2) return true;  // a deleted key record
    if (rs != 0) return false;
    double v = 0;
    MERDEC(rec.data(), static_cast<int>(rec.size()), kdef[0], kdef[1], kdef[2], kdef[3], v, FStr(txt.data(), kMaxWidth),
           rs);
    if (by_text) texts.insert(base::trim_end(std::string_view(txt.data(), txt.size())));
    else numbers.insert(v);
    return true;
  };
  if (keyset > 0) {
    for (int r = 0; BITNXT(r + 1, r, keyset) != 0 && r <= nkeys;)
      if (!take(r)) {
        st = -3;
        return;
      }
  } else {
    for (int r = 1; r <= nkeys; ++r)
      if (!take(r)) {
        st = -3;
        return;
      }
  }
  rec.assign(static_cast<std::size_t>(std::max(MERINF(ch, 2), 1)), ' ');
  for (int r = 1; r <= nrec; ++r) {
    const bool selected = BITGET(r, bitmap) != 0;
    // Mode 1 looks only at the records outside the set, 2 and 4 inside it.
    if ((mode == 1) == selected) continue;
    int rs = 0;
    MERGET(ch, r, rec.data(), rs);
    bool match = false;
    if (rs == 0) {
      double v = 0;
      MERDEC(rec.data(), static_cast<int>(rec.size()), def[0], def[1], def[2], def[3], v, FStr(txt.data(), kMaxWidth),
             rs);
      match =
          by_text ? texts.count(base::trim_end(std::string_view(txt.data(), txt.size()))) > 0 : numbers.count(v) > 0;
    }
    if (mode == 1 && match) BITSET(r, 1, bitmap);
    if ((mode == 2 && !match) || (mode == 4 && match)) BITSET(r, 0, bitmap);
  }
  BITCNT(bitmap, nrec, nsel);
  st = 0;
}

}  // namespace vm
