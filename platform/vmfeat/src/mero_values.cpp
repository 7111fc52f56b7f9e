// The values of a MERO table: a record's values encoded and blanked, and
// the records and items on a channel.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "mero_internal.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmbase/text.hpp"
#include <functional>

namespace fs = std::filesystem;

namespace vm::feat {

using base::get_be16;
using base::get_be32;
using base::put_be16;
using base::put_be32;

using namespace detail;

// ---------------------------------------------------------------- values

namespace {

// `v` in decimal, right-aligned in the `width` characters at `f` with
// blanks before it, as "%*lld" lays it out; false, and `f` untouched, when
// it needs more than `width` characters.
bool put_integer(char* f, int width, long long v) {
  // A long long needs at most 19 digits and a sign, so 24 characters hold it. The digits are laid
  // down from the end backwards, which leaves them in reading order at `p`.
  char digits[24];
  char* p = digits + sizeof digits;
  // The magnitude unsigned: -LLONG_MIN does not fit a long long.
  unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  const auto len = static_cast<std::size_t>(digits + sizeof digits - p);
  const auto w = static_cast<std::size_t>(width);
  if (len > w) return false;
  std::memset(f, ' ', w - len);
  std::memcpy(f + (w - len), p, len);
  return true;
}

// The whole number nearest a finite `v`, halves away from zero, as
// std::round gives it but for the sign of a zero, without the library call.
double round_half_away(double v) {
  // The negated test also catches NaN, which goes back unchanged, and it keeps the cast below
  // within a long long.
  if (!(std::fabs(v) < 4503599627370496.0)) return v;  // from 2^52 on every double is whole
  const auto whole = static_cast<long long>(v);        // toward zero
  const double rest = v - static_cast<double>(whole);  // exact below 2^52
  // 2.5 splits into 2 and 0.5 and gives 3; -2.5 splits into -2 and -0.5 and gives -3.
  if (rest >= 0.5) return static_cast<double>(whole + 1);
  if (rest <= -0.5) return static_cast<double>(whole - 1);
  return static_cast<double>(whole);
}

}  // namespace

// `start` counts from 1. Returns 0 when the value is stored, -1 with `rec` untouched when the
// place, type or decimals are refused, and -2 when the value does not fit, with the field filled
// with asterisks.
int encode_value(char* rec, int reclen, int start, int width, int type, int dec, double value, std::string_view text) {
  if (start < 1 || width < 1 || start + width - 1 > reclen || !width_ok(type, width) || !decimals_ok(dec)) return -1;
  char* f = rec + start - 1;
  const auto stars = [&] {
    std::memset(f, '*', static_cast<std::size_t>(width));
    return -2;
  };
  char buf[400];
  switch (type) {
    case kChar: {
      std::string_view t = text;
      // Text longer than the field is cut without an error; shorter text is padded with blanks.
      const std::size_t k = std::min(t.size(), static_cast<std::size_t>(width));
      std::memcpy(f, t.data(), k);
      std::memset(f + k, ' ', static_cast<std::size_t>(width) - k);
      return 0;
    }
    case kDate: {
      if (!std::isfinite(value) || value < 0 || value > 99991231) return stars();
      long long v = std::llround(value);
      // Zero, or anything that rounds to it, is stored as blanks, which decode reads back as 0.
      if (v == 0) {
        std::memset(f, ' ', 8);
        return 0;
      }
      // 1 to 99991231: eight digits with leading zeros.
      for (int k = 7; k >= 0; --k, v /= 10) f[k] = static_cast<char>('0' + v % 10);
      return 0;
    }
    case kInt: {
      // The limit lies just under the largest long long, about 9.22e18, so llround stays in range.
      if (!std::isfinite(value) || std::fabs(value) > 9.2e18) return stars();
      if (!put_integer(f, width, std::llround(value))) return stars();
      return 0;
    }
    case kNum: {
      if (!std::isfinite(value) || std::fabs(value) > 1e300) return stars();
      // snprintf pads to `width` and returns the full length it needed. With width 6 and 2
      // decimals, 3.14159 becomes "  3.14", while 12345.678 needs 8 characters and gives
      // asterisks.
      const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, std::max(dec, 0), value);
      if (n > width) return stars();
      std::memcpy(f, buf, static_cast<std::size_t>(width));
      return 0;
    }
    case kBin: {
      if (!std::isfinite(value)) return stars();
      // Rounding comes before the range tests: in two bytes 32767.4 still fits as 32767, but
      // 32767.5 becomes 32768 and is refused.
      const double r = round_half_away(value);
      auto* u = reinterpret_cast<unsigned char*>(f);
      if (width == 2) {
        if (r < -32768 || r > 32767) return stars();
        put_be16(u, static_cast<int>(r));
      } else {
        if (r < -2147483648.0 || r > 2147483647.0) return stars();
        put_be32(u, static_cast<std::int32_t>(r));
      }
      return 0;
    }
    case kFloat: {
      auto* u = reinterpret_cast<unsigned char*>(f);
      if (width == 4) {
        // A finite value beyond the largest float is refused before the cast, which would be
        // undefined for it. Infinity and NaN pass, unlike in the other numeric types.
        if (std::isfinite(value) && std::fabs(value) > 3.4028234663852886e38) return stars();
        base::put_bef32(u, static_cast<float>(value));
      } else {
        base::put_bef64(u, value);
      }
      return 0;
    }
    default: return -1;
  }
}

namespace {

// decode_value; the value's text is formatted only when `format` is set
// (a text item's and a date's text, and the text of a number that does not
// parse, are given either way).
int decode(const char* rec, int reclen, int start, int width, int type, int dec, double& value, std::string& text,
           int outwidth, bool format) {
  // Both results are cleared first, so a refused call leaves 0 and an empty text.
  value = 0;
  text.clear();
  if (start < 1 || width < 1 || start + width - 1 > reclen || !width_ok(type, width) || !decimals_ok(dec)) return -1;
  const char* f = rec + start - 1;
  const auto* u = reinterpret_cast<const unsigned char*>(f);
  const std::string raw(f, static_cast<std::size_t>(width));
  switch (type) {
    case kChar: text = trim(raw); return 0;
    case kDate:
    case kInt:
    case kNum: {
      const std::string t = trim(raw);
      if (t.empty()) {
        value = 0;
      } else {
        char* end = nullptr;
        value = std::strtod(t.c_str(), &end);
        // The whole trimmed field must be a number: "12x" gives -2, value 0 and the text "12x".
        // strtod also accepts "inf" and "nan", hence the isfinite test.
        if (end == t.c_str() || *end != '\0' || !std::isfinite(value)) {
          value = 0;
          text = t;
          return -2;
        }
      }
      break;
    }
    case kBin: value = width == 2 ? get_be16(u) : get_be32(u); break;
    case kFloat: value = width == 4 ? base::get_bef32(u) : base::get_bef64(u); break;
    default: return -1;
  }
  if (type == kDate) {
    text = trim(raw);
    return 0;
  }
  if (!format) return 0;
  // With no `outwidth`, character numbers keep their own width and binary ones get three
  // characters a byte: 4 bytes give 12, enough for -2147483648.
  const int w = outwidth > 0 ? outwidth : (type == kInt || type == kNum ? width : 3 * width);
  char buf[512];
  // Without decimals, whole values below 1e18 print as integers, where the cast is sure to fit.
  // The rest, NaN and infinity included, take 17 significant digits, enough to restore a double
  // exactly.
  if (dec > 0) std::snprintf(buf, sizeof buf, "%*.*f", std::min(w, 320), std::min(dec, 30), value);
  else if (value == std::floor(value) && std::fabs(value) < 1e18)
    std::snprintf(buf, sizeof buf, "%*lld", std::min(w, 320), static_cast<long long>(value));
  else std::snprintf(buf, sizeof buf, "%*.17g", std::min(w, 320), value);
  text = buf;
  if (text.size() > 320) text.resize(320);
  return 0;
}

}  // namespace

int decode_value(const char* rec, int reclen, int start, int width, int type, int dec, double& value, std::string& text,
                 int outwidth) {
  return decode(rec, reclen, start, width, type, dec, value, text, outwidth, true);
}

int decode_number(const char* rec, int reclen, int start, int width, int type, int dec, double& value) {
  std::string text;
  return decode(rec, reclen, start, width, type, dec, value, text, 0, false);
}

// Numbers start as zero in their own form: a character number of width 5 becomes "    0", a binary
// or float one all zero bytes. Other types stay blank.
void blank_record(const std::vector<ItemDef>& items, char* rec, int reclen) {
  if (reclen <= 0) return;
  std::memset(rec, ' ', static_cast<std::size_t>(reclen));
  for (const ItemDef& d : items) {
    if (d.redefined || d.position + d.width - 1 > reclen) continue;
    char* f = rec + d.position - 1;
    switch (d.type) {
      case kInt:
      case kNum: f[d.width - 1] = '0'; break;
      case kBin:
      case kFloat: std::memset(f, 0, static_cast<std::size_t>(d.width)); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------- records and items on a channel

namespace detail {

// The search relies on `deleted` being in ascending order.
bool is_deleted(const Table& t, int n) { return std::binary_search(t.deleted.begin(), t.deleted.end(), n); }

// Returns -1 for a number outside the file, -2 for a deleted record and -3 for a failed read.
// `buf` must hold `reclen` bytes.
int get_record(Table& t, int n, char* buf) {
  if (n < 1 || t.reclen <= 0 || n > t.file.count()) return -1;
  if (is_deleted(t, n)) return -2;
  return t.file.read(n, {buf, static_cast<std::size_t>(t.reclen)}) == 0 ? 0 : -3;
}

int put_record(Table& t, int n, const char* buf) {
  if (t.mode != 2 || t.reclen <= 0) return -3;
  // A record is as long as the items on disk say.
  if (t.items_pending && commit_pending_items(t) != 0) return -3;
  t.wrote = true;
  const std::int64_t count = t.file.count();
  // `count` is 64 bits wide, so the subtraction cannot overflow. The limit also bounds the filling
  // below.
  if (n < 1 || n > base::kMaxRecordNumber || n - count > kMaxGrowth) {
    MESINT(n);
    MESCHR(CFStr(t.name));
    MESRTN("MERPUT");
    NONFTL("Record %1% is too far past the end of %2%");
    return -3;
  }
  // With 10 records and `n` 15, records 11 to 14 are filled here and 15 is written afterwards; `n`
  // 11 simply appends.
  if (n > count + 1) {
    // Blank records fill the gap, written in blocks.
    std::vector<char> blank(static_cast<std::size_t>(t.reclen));
    blank_record(t.items, blank.data(), t.reclen);
    std::string block;
    for (std::int64_t k = count + 1; k < n;) {
      const std::int64_t m = std::min<std::int64_t>(n - k, 4096);
      block.clear();
      for (std::int64_t j = 0; j < m; ++j) block.append(blank.data(), blank.size());
      // Record 1 starts at byte 0. A short write counts as a failure, and the record itself is
      // then not written.
      if (::pwrite(t.file.fd(), block.data(), block.size(), static_cast<off_t>((k - 1) * t.reclen)) !=
          static_cast<ssize_t>(block.size()))
        return -3;
      k += m;
    }
  }
  if (t.file.write(n, {buf, static_cast<std::size_t>(t.reclen)}) != 0) return -3;
  // Writing a deleted record brings it back. This comes after the write, so a failed one leaves
  // the record deleted.
  auto it = std::lower_bound(t.deleted.begin(), t.deleted.end(), n);
  if (it != t.deleted.end() && *it == n) {
    t.deleted.erase(it);
    t.deleted_dirty = true;
  }
  return 0;
}

// Case is ignored, and so are blanks around `name`. The first match wins; `order` counts from 1
// and is untouched when nothing matches. The pointer leads into `t.items` and lasts only until
// that vector changes.
const ItemDef* find_item(const Table& t, std::string_view name, int* order) {
  const std::string want = upper(trim(name));
  for (std::size_t i = 0; i < t.items.size(); ++i) {
    if (upper(t.items[i].name) == want) {
      if (order) *order = static_cast<int>(i) + 1;
      return &t.items[i];
    }
  }
  return nullptr;
}

fs::path index_file(const Table& t, int k) {
  char buf[32];
  // User "AB", number 12 and `k` 10 give "ab0012r.00a": the number is decimal, the suffix
  // hexadecimal.
  std::snprintf(buf, sizeof buf, "%s%04dr.%03x", lower(t.user).c_str(), t.number, k);
  return t.merodir / buf;
}

std::string cstr(const char* s) { return s ? std::string(s) : std::string(); }

void copy_out(char* dst, std::size_t cap, const std::string& s) {
  if (!dst) return;
  // `cap` includes the closing null and must be at least 1, as `cap - 1` would wrap at 0. With
  // `cap` 5, "abcdef" is cut to "abcd".
  const std::size_t k = std::min(cap - 1, s.size());
  std::memcpy(dst, s.data(), k);
  dst[k] = '\0';
}

}  // namespace detail
using namespace detail;

// Unlike table_get, this does not look at the deleted list, so a deleted record's bytes are read
// too.
int table_get_raw(int ch, int n, char* buf) {
  Table* t = table_of(ch);
  if (!t) return -3;
  if (n < 1 || t->reclen <= 0 || n > t->file.count()) return -1;
  return t->file.read(n, {buf, static_cast<std::size_t>(t->reclen)}) == 0 ? 0 : -3;
}

// Record copy helpers for the table-level routines below.
int table_get(int ch, int n, char* buf) {
  Table* t = table_of(ch);
  return t ? get_record(*t, n, buf) : -3;
}

}  // namespace vm::feat
