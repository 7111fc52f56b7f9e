// A MERO record to a VPF row. The item bytes are read from the record as
// the feature library lays them out: dates as YYYYMMDD, characters blank
// padded, integers and numerics as decimal text, binaries and floats as
// big-endian numbers.
#include "record_to_row.hpp"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;
using text::rtrim_with_nuls;

using vpf::vpf_column_def;
using vpf::vpf_row;
using vpf::vpf_table_rec;

// The column's null value as a number (single-number columns).
double column_null(const vpf_column_def& c) {
  const vpf::vpf_column_type* t = vpf::vpf_type_of(c.type);
  return t && t->is_number() ? t->number(c.null_value.data()) : 0;
}

bool numeric_column(char letter) {
  const vpf::vpf_column_type* t = vpf::vpf_type_of(letter);
  return t && t->is_number();
}

// A double cut toward zero into 32 bits; values outside the range keep
// their side.
int32_t cut_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A number going to a numeric column: equal to the column's null value it
// becomes the null marker of the column type.
double null_tested(const vpf_column_def& c, double v) {
  const double nv = column_null(c);
  switch (c.type) {
    case 'F': return static_cast<float>(v) == static_cast<float>(nv) ? FLT_MAX : v;
    case 'I': return cut_int(v) == cut_int(nv) ? static_cast<double>(INT32_MIN) : v;
    case 'R': return v == nv ? DBL_MAX : v;
    case 'S': return static_cast<int16_t>(cut_int(v)) == static_cast<int16_t>(cut_int(nv)) ? -32768.0 : v;
    default: return v;
  }
}

int store(const vpf_table_rec& table, vpf_row& row, int column, const std::vector<unsigned char>& value,
          int32_t count) {
  return vpf::put_table_element(column, &row, table, value.data(), count) == 0 ? 1 : 0;
}

int incompatible() {
  vm::informC("  mero_to_vpf_field: incompatible mero and vpf fields");
  return 0;
}

std::string number_text(const char* fmt, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// The feeding item of a column, or null.
const mero_item_def* feeding_item(const mero_item_list& items, const vpf_column_def& c) {
  const int total = std::min<int>(items.total_count, static_cast<int>(items.defs.size()));
  for (int i = 0; i < total; ++i) {
    const mero_item_def& d = items.defs[static_cast<std::size_t>(i)];
    if (!iequal(d.name, "ID") && iequal(d.name, c.name)) return &d;
  }
  if (!c.source_item.empty())
    for (int i = 0; i < total; ++i) {
      const mero_item_def& d = items.defs[static_cast<std::size_t>(i)];
      if (iequal(d.name, c.source_item)) return &d;
    }
  return nullptr;
}

// The first element of a slot, for the null pass.
bool equals_null(const vpf_column_def& c, const vpf::row_field& slot) {
  if (slot.value.empty() || slot.count < 1) return false;
  const unsigned char* p = slot.value.data();
  switch (c.type) {
    case 'D': {
      if (slot.value.size() < 20) return false;
      return strncasecmp(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(c.null_value.data()), 20) == 0;
    }
    case 'F': {
      if (slot.value.size() < 4) return false;
      float v, nv;
      std::memcpy(&v, p, 4);
      std::memcpy(&nv, c.null_value.data(), 4);
      if (vpf::is_float_null(nv) || nv == FLT_MAX) return false;
      return v == nv;
    }
    case 'R': {
      if (slot.value.size() < 8) return false;
      double v, nv;
      std::memcpy(&v, p, 8);
      std::memcpy(&nv, c.null_value.data(), 8);
      if (vpf::is_double_null(nv) || nv == DBL_MAX) return false;
      return v == nv;
    }
    case 'I': {
      if (slot.value.size() < 4) return false;
      int32_t v, nv;
      std::memcpy(&v, p, 4);
      std::memcpy(&nv, c.null_value.data(), 4);
      return nv != INT32_MIN && v == nv;
    }
    case 'S': {
      if (slot.value.size() < 2) return false;
      int16_t v, nv;
      std::memcpy(&v, p, 2);
      std::memcpy(&nv, c.null_value.data(), 2);
      return v == nv;
    }
    case 'T': {
      if (c.count < 0) return false;
      if (c.count == 1)
        return p[0] == ' ' || (!c.null_text.empty() && p[0] == static_cast<unsigned char>(c.null_text[0]));
      const int n = std::min<int>(c.count, static_cast<int>(slot.value.size()));
      const char* t = reinterpret_cast<const char*>(p);
      if (all_blanks(t, n)) return true;
      return iequal(rtrim_with_nuls(std::string(t, static_cast<std::size_t>(n))), rtrim_with_nuls(c.null_text));
    }
    default: return false;
  }
}

}  // namespace

bool all_blanks(const char* text, int length) {
  if (!text || length <= 0) return false;
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ') return false;
  return true;
}

std::vector<unsigned char> double_to_vpf_value(char type, int width, double value, int& status) {
  status = 0;
  std::vector<unsigned char> b;
  switch (type) {
    case 'F': {
      float f = value == FLT_MAX || std::fabs(value) > FLT_MAX ? FLT_MAX : static_cast<float>(value);
      if (f == FLT_MAX) vpf::make_float_null(&f);
      b.resize(4);
      std::memcpy(b.data(), &f, 4);
      return b;
    }
    case 'I': {
      const int32_t i = cut_int(value);
      b.resize(4);
      std::memcpy(b.data(), &i, 4);
      return b;
    }
    case 'R': {
      double d = value;
      if (d == DBL_MAX) vpf::make_double_null(&d);
      b.resize(8);
      std::memcpy(b.data(), &d, 8);
      return b;
    }
    case 'S': {
      const auto s = static_cast<int16_t>(cut_int(value));
      b.resize(2);
      std::memcpy(b.data(), &s, 2);
      return b;
    }
    case 'T': {
      const std::string t = vpf::padded_strdup(number_text("%f", value), static_cast<std::size_t>(std::max(width, 0)));
      b.assign(t.begin(), t.end());
      b.push_back(0);
      return b;
    }
    default: status = -1; return b;
  }
}

std::vector<unsigned char> int_to_vpf_value(char type, int width, int value, int& status) {
  if (type != 'T') return double_to_vpf_value(type, width, value, status);
  status = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", value);
  const std::string t = vpf::padded_strdup(buf, static_cast<std::size_t>(std::max(width, 0)));
  std::vector<unsigned char> b(t.begin(), t.end());
  b.push_back(0);
  return b;
}

int mero_to_vpf(const mero_item_def& item, const char* record, const vpf_table_rec& table, vpf_row& row, int column) {
  if (column < 0 || column >= table.nfields || static_cast<std::size_t>(column) >= row.size()) return 0;
  const vpf_column_def& c = table.header[static_cast<std::size_t>(column)];
  if (item.start_position < 1 || item.width < 1) return incompatible();
  const char* f = record + item.start_position - 1;
  const int w = item.width;
  // The slot's count: the column's, or for a variable column the item width.
  const int32_t count = c.count < 0 ? w : c.count;
  const char t = c.type;
  int st = 0;

  switch (item.type) {
    case vm::feat::kDate: {
      std::string d(f, static_cast<std::size_t>(std::min(w, 8)));
      for (char& ch : d)
        if (ch == ' ') ch = '0';
      if (t == 'D') {
        std::string v = d;
        v.resize(20, '0');
        v[14] = '.';
        std::vector<unsigned char> b(v.begin(), v.end());
        b.push_back(0);
        return store(table, row, column, b, 1);
      }
      const double num = std::strtod(d.c_str(), nullptr);
      if (numeric_column(t)) return store(table, row, column, double_to_vpf_value(t, 0, num, st), 1);
      if (t == 'T') return store(table, row, column, double_to_vpf_value(t, count, num, st), count);
      return incompatible();
    }
    case vm::feat::kChar: {
      if (numeric_column(t)) {
        const std::string s(f, static_cast<std::size_t>(w));
        const double v = null_tested(c, std::strtod(s.c_str(), nullptr));
        return store(table, row, column, double_to_vpf_value(t, 0, v, st), 1);
      }
      if (t != 'T') return incompatible();
      std::string s(f, static_cast<std::size_t>(c.count < 0 ? w : std::min(w, c.count)));
      if (c.count >= 0) {
        if (iequal(rtrim_with_nuls(s), rtrim_with_nuls(c.null_text))) s.assign(static_cast<std::size_t>(count), ' ');
        const std::string v = vpf::padded_strdup(s, static_cast<std::size_t>(count));
        std::vector<unsigned char> b(v.begin(), v.end());
        b.push_back(0);
        return store(table, row, column, b, count);
      }
      if (iequal(rtrim_with_nuls(s), rtrim_with_nuls(c.null_text))) {
        std::vector<unsigned char> none(1, 0);
        return store(table, row, column, none, 0);
      }
      s = rtrim_with_nuls(s);
      std::vector<unsigned char> b(s.begin(), s.end());
      b.push_back(0);
      return store(table, row, column, b, static_cast<int32_t>(s.size()));
    }
    case vm::feat::kInt:
    case vm::feat::kNum: {
      const std::string s(f, static_cast<std::size_t>(w));
      const bool integer = item.type == vm::feat::kInt;
      const double v =
          integer ? static_cast<double>(std::strtoll(s.c_str(), nullptr, 10)) : std::strtod(s.c_str(), nullptr);
      if (numeric_column(t)) return store(table, row, column, double_to_vpf_value(t, 0, null_tested(c, v), st), 1);
      if (t == 'T') {
        if (integer) return store(table, row, column, int_to_vpf_value(t, count, cut_int(v), st), count);
        return store(table, row, column, double_to_vpf_value(t, count, v, st), count);
      }
      return incompatible();
    }
    case vm::feat::kBin: {
      if (w != 2 && w != 4) return incompatible();
      double v = 0;
      vm::feat::decode_number(record, item.start_position - 1 + w, item.start_position, w, vm::feat::kBin, -1, v);
      if (numeric_column(t)) {
        if (v == column_null(c) && (t == 'I' || t == 'S')) v = w > 3 ? static_cast<double>(INT32_MIN) : -32768.0;
        else v = null_tested(c, v);
        return store(table, row, column, double_to_vpf_value(t, 0, v, st), 1);
      }
      if (t == 'T') return store(table, row, column, int_to_vpf_value(t, count, cut_int(v), st), count);
      return incompatible();
    }
    case vm::feat::kFloat: {
      if (w != 4 && w != 8) return incompatible();
      double v = 0;
      vm::feat::decode_number(record, item.start_position - 1 + w, item.start_position, w, vm::feat::kFloat, -1, v);
      if (numeric_column(t)) return store(table, row, column, double_to_vpf_value(t, 0, null_tested(c, v), st), 1);
      if (t == 'T') return store(table, row, column, double_to_vpf_value(t, count, v, st), count);
      return incompatible();
    }
    default: vm::informC(" mero_to_vpf_field: no such type."); return 0;
  }
}

std::vector<const mero_item_def*> feeding_items(const mero_table_rec& handle, const vpf_table_rec& table) {
  std::vector<const mero_item_def*> feeds;
  if (!handle.items) return feeds;
  const std::size_t n = std::min(table.header.size(), static_cast<std::size_t>(std::max(table.nfields, 0)));
  feeds.reserve(n);
  for (std::size_t i = 0; i < n; ++i) feeds.push_back(feeding_item(*handle.items, table.header[i]));
  return feeds;
}

int mero_record_to_row(const mero_table_rec& handle, vpf_row& row, const vpf_table_rec& table) {
  return mero_record_to_row(handle, row, table, feeding_items(handle, table));
}

int mero_record_to_row(const mero_table_rec& handle, vpf_row& row, const vpf_table_rec& table,
                       std::span<const mero_item_def* const> feeds) {
  if (!handle.items || row.size() < static_cast<std::size_t>(table.nfields) ||
      feeds.size() < static_cast<std::size_t>(table.nfields))
    return 0;
  for (int i = 0; i < table.nfields; ++i) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(i)];
    const mero_item_def* item = feeds[static_cast<std::size_t>(i)];
    if (!item) {
      if (iequal(c.name, "ID") && c.source_item.empty()) {
        const int32_t id = table.nrows + 1;
        std::vector<unsigned char> b(4);
        std::memcpy(b.data(), &id, 4);
        if (vpf::put_table_element(i, &row, table, b.data(), 1) != 0) return 0;
        continue;
      }
      // A column without an item holds nulls; the floating markers become
      // the VPF nulls as the slot is filled.
      const int32_t n = c.count < 1 ? 1 : c.count;
      std::vector<unsigned char> b = vpf::col_malloc_init(i, c.type, n);
      if (c.type == 'X') continue;
      vpf::put_table_element(i, &row, table, b.data(), n);
      continue;
    }
    const int end = item->start_position + item->width - 1;
    if (item->start_position < 1 || end > static_cast<int>(handle.record.size()) ||
        mero_to_vpf(*item, handle.record.data(), table, row, i) == 0) {
      vm::meschrC(item->name.c_str());
      vm::informC("  mero_to_vpf: bad compatibility in column <%1%>");
      return 0;
    }
    if (c.type == 'D' || c.type == 'F' || c.type == 'I' || c.type == 'R' || c.type == 'S' || c.type == 'T') {
      if (equals_null(c, row[static_cast<std::size_t>(i)])) vpf::null_table_element(i, &row, table);
    }
  }
  return 1;
}

}  // namespace plx
