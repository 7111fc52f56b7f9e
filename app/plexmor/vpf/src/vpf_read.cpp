// Reading rows and elements: index look-ups, row reads from disk or memory,
// element access with the null mapping of floating-point columns.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

// ------------------------------------------------------------ nulls

namespace {
constexpr uint32_t kFloatNullBits = 0x7FFFFFFFu;
constexpr uint64_t kDoubleNullBits = 0x7FFFFFFFFFFFFFFFull;

bool float_null_at(const unsigned char* p) {
  uint32_t b;
  std::memcpy(&b, p, 4);
  return b == kFloatNullBits;
}
bool double_null_at(const unsigned char* p) {
  uint64_t b;
  std::memcpy(&b, p, 8);
  return b == kDoubleNullBits;
}
}  // namespace

void make_float_null(float* value) {
  if (value) std::memcpy(value, &kFloatNullBits, 4);
}
void make_double_null(double* value) {
  if (value) std::memcpy(value, &kDoubleNullBits, 8);
}
bool is_float_null(float value) { return float_null_at(reinterpret_cast<const unsigned char*>(&value)); }
bool is_double_null(double value) { return double_null_at(reinterpret_cast<const unsigned char*>(&value)); }

// ------------------------------------------------------------ index

namespace {
int32_t clamp_row(int32_t row_number, const vpf_table_rec& table) {
  if (row_number < 1) row_number = 1;
  if (row_number > table.nrows) row_number = table.nrows;
  return row_number;
}
}  // namespace

int32_t index_pos(int32_t row_number, const vpf_table_rec& table) {
  vpf_set_byte_order(table.byte_order);
  if (table.nrows < 1) return 0;
  row_number = clamp_row(row_number, table);
  switch (table.xstorage) {
    case RAM:
      if (static_cast<std::size_t>(row_number) > table.index.size()) return 0;
      return table.index[static_cast<std::size_t>(row_number - 1)].pos;
    case DISK: {
      int32_t pos = 0;
      if (!table.xfp || std::fseek(table.xfp.get(), 8L * row_number, SEEK_SET) != 0 ||
          !read_int(table.xfp.get(), pos, table.byte_order)) {
        vpf_error_print(" index_pos: error reading index.");
        return 0;
      }
      return pos;
    }
    case COMPUTE: {
      const int64_t pos = table.ddlen + 4 + static_cast<int64_t>(table.reclen) * (row_number - 1);
      return pos > INT32_MAX ? 0 : static_cast<int32_t>(pos);
    }
    default:
      vpf_error_printf("%s%s: unknown index storage flag: %d\n", table.path.c_str(), table.name.c_str(),
                       table.xstorage);
      return 0;
  }
}

int32_t index_length(int32_t row_number, const vpf_table_rec& table) {
  vpf_set_byte_order(table.byte_order);
  if (table.nrows < 1) return 0;
  row_number = clamp_row(row_number, table);
  switch (table.xstorage) {
    case RAM:
      if (static_cast<std::size_t>(row_number) > table.index.size()) return 0;
      return table.index[static_cast<std::size_t>(row_number - 1)].length;
    case DISK: {
      int32_t pos = 0, len = 0;
      if (!table.xfp || std::fseek(table.xfp.get(), 8L * row_number, SEEK_SET) != 0 ||
          !read_int(table.xfp.get(), pos, table.byte_order) || !read_int(table.xfp.get(), len, table.byte_order)) {
        vpf_error_print(" index_length: error reading index.");
        return 0;
      }
      return len;
    }
    case COMPUTE: return table.reclen;
    default:
      vpf_error_printf("%s%s: unknown index storage flag: %d\n", table.path.c_str(), table.name.c_str(),
                       table.xstorage);
      return 0;
  }
}

// ------------------------------------------------------------ rows

namespace {

// One number of `width` bytes (1, 2 or 4) as VpfRead reads it.
bool read_one(std::FILE* from, void* to, int width, unsigned char order) {
  return VpfRead(to, width == 1 ? VpfChar : width == 2 ? VpfShort : VpfInteger, 1, from, order) == 1;
}
bool read_one(memory_reader& from, void* to, int width, unsigned char order) {
  return read_numbers(from, static_cast<unsigned char*>(to), width, 1, width == 1, order) == 1;
}

template <class Source>
vpf_triplet triplet_from(Source& from, unsigned char order, bool* ok) {
  vpf_triplet t;
  std::memset(static_cast<void*>(&t), 0, sizeof t);  // no stray padding bytes in rows
  bool good = read_one(from, &t.type, 1, order);
  auto part = [&](int shift, int32_t& v) {
    if (!good) return;
    switch ((t.type >> shift) & 3) {
      case 0: v = 0; break;
      case 1: {
        unsigned char b = 0;
        good = read_one(from, &b, 1, order);
        v = b;
        break;
      }
      case 2: {
        uint16_t s = 0;
        good = read_one(from, &s, 2, order);
        v = s;
        break;
      }
      case 3: good = read_one(from, &v, 4, order); break;
    }
  };
  part(6, t.id);
  part(4, t.tile);
  part(2, t.exid);
  if (ok) *ok = good;
  return t;
}

}  // namespace

vpf_triplet detail::read_triplet_from(std::FILE* fp, unsigned char order, bool* ok) {
  return triplet_from(fp, order, ok);
}

vpf_triplet detail::read_triplet_from(memory_reader& from, unsigned char order, bool* ok) {
  return triplet_from(from, order, ok);
}

vpf_triplet read_triplet(const vpf_table_rec& table, bool* ok) {
  vpf_set_byte_order(table.byte_order);
  return read_triplet_from(table.fp.get(), table.byte_order, ok);
}

bool detail::row_extent_fits(const vpf_table_rec& table, int32_t pos, int32_t length) {
  return length >= 0 && pos >= static_cast<int64_t>(table.ddlen) + 4 &&
         static_cast<int64_t>(pos) + length <= table.size;
}

namespace {

// Where the rows are read from: the table's stream, or the table file held
// in memory (read exactly as the stream over it reads it).
struct stream_source {
  std::FILE* fp;
  int64_t tell() const { return std::ftell(fp); }
  bool eof() const { return std::feof(fp) != 0; }
  bool read_int(int32_t& v, unsigned char order) { return detail::read_int(fp, v, order); }
  bool read(const vpf_column_type& type, unsigned char order, std::size_t n, unsigned char* value) {
    return type.read(fp, order, n, value);
  }
};

struct memory_source {
  memory_reader& m;
  int64_t tell() const { return static_cast<int64_t>(m.at); }
  bool eof() const { return m.eof; }
  bool read_int(int32_t& v, unsigned char order) { return VpfRead(&v, VpfInteger, 1, m, order) == 1; }
  bool read(const vpf_column_type& type, unsigned char order, std::size_t n, unsigned char* value) {
    return read_elements(type, m, order, n, value);
  }
};

// Reads the row at the source's position into `row` (its slots' buffers
// kept for the next row); its elements must end by `end`, the end of the
// row as its index gives it or the end of the table. False at the end of
// the file and for a damaged row (reported); `row` then holds nothing of
// use.
template <class Source>
bool read_row_from(const vpf_table_rec& table, Source& src, int64_t end, vpf_row& row) {
  const long start = static_cast<long>(src.tell());
  auto remaining = [&]() -> int64_t { return end - src.tell(); };
  auto truncated = [&](int field) {
    vpf_error_printf("read_next_row: %s/%s -- Field %d truncated or damaged at offset %ld", table.path.c_str(),
                     table.name.c_str(), field, start);
    return false;
  };

  row.resize(static_cast<std::size_t>(table.nfields));
  for (int i = 0; i < table.nfields; ++i) {
    const vpf_column_def& col = table.header[static_cast<std::size_t>(i)];
    row_field& slot = row[static_cast<std::size_t>(i)];
    int32_t count = col.count;
    if (count == -1) {
      if (!src.read_int(count, table.byte_order)) {
        if (i == 0 && src.eof() && src.tell() == start) return false;  // end of the file
        return truncated(i);
      }
      if (count < 0) return truncated(i);
    }
    const vpf_column_type* type = vpf_type_of(col.type);
    if (!type) {
      vpf_error_printf("read_next_row: %s/%s -- Field %d no such type <%c>", table.path.c_str(), table.name.c_str(), i,
                       col.type);
      return false;
    }
    // The elements must fit in what is left of the file.
    const int w = type->disk_width < 0 ? 1 : type->disk_width;
    if (w > 0 && static_cast<int64_t>(count) * w > remaining()) {
      if (i == 0 && col.count != -1 && remaining() <= 0) return false;  // end of the file
      return truncated(i);
    }
    slot.count = count;
    if (count == 0) {
      slot.value.clear();
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(count);
    // The slot's buffer is sized, not cleared: the read writes every byte
    // of it but a text's terminating zero (a text of more than one
    // character keeps one) and a date's, set here.
    if (type->part == vpf_part::text) {
      slot.value.resize(n == 1 ? 1 : n + 1);
      if (n > 1) slot.value[n] = 0;
    } else {
      slot.value.resize(n * static_cast<std::size_t>(type->memory_width));
      if (type->part == vpf_part::date)
        for (std::size_t k = 0; k < n; ++k) slot.value[21 * k + 20] = 0;
    }
    const bool good = src.read(*type, table.byte_order, n, slot.value.data());
    if (!good) {
      if (i == 0 && src.eof() && src.tell() == start) return false;
      return truncated(i);
    }
  }
  return true;
}

// The row at offset `at` of a table file held in memory, read from there,
// the stream left where its own reads would have left it.
bool read_image_row(const vpf_table_rec& table, std::size_t at, int64_t end, vpf_row& row) {
  std::FILE* fp = table.fp.get();
  memory_reader m{reinterpret_cast<const unsigned char*>(table.image.data()), table.image.size(), at};
  memory_source src{m};
  const bool read = read_row_from(table, src, end, row);
  if (m.eof) {
    std::fseek(fp, 0, SEEK_END);
    std::fgetc(fp);
  } else {
    std::fseek(fp, static_cast<long>(m.at), SEEK_SET);
  }
  return read;
}

bool read_row_ending_by(const vpf_table_rec& table, int64_t end, vpf_row& row) {
  std::FILE* fp = table.fp.get();
  if (!fp || std::feof(fp)) return false;
  vpf_set_byte_order(table.byte_order);
  const long at = table.image.empty() ? -1 : std::ftell(fp);
  if (at < 0 || static_cast<std::size_t>(at) > table.image.size()) {
    stream_source src{fp};
    return read_row_from(table, src, end, row);
  }
  return read_image_row(table, static_cast<std::size_t>(at), end, row);
}

// Whether the row at `pos` is read from the table file held in memory.
bool in_image(const vpf_table_rec& table, int32_t pos) {
  return !table.image.empty() && pos >= 0 && static_cast<std::size_t>(pos) <= table.image.size();
}

row_type row_or_null(bool read, vpf_row& row) {
  if (!read) return nullptr;
  return std::make_unique<vpf_row>(std::move(row));
}

}  // namespace

bool read_next_row_into(const vpf_table_rec& table, vpf_row& row) { return read_row_ending_by(table, table.size, row); }

row_type read_next_row(const vpf_table_rec& table) {
  vpf_row row;
  const bool read = read_next_row_into(table, row);
  return row_or_null(read, row);
}

bool read_row_at_into(int32_t row_number, const vpf_table_rec& table, vpf_row& row) {
  vpf_set_byte_order(table.byte_order);
  if (!table.fp || table.nrows < 1) return false;
  const int32_t pos = index_pos(row_number, table);
  if (pos < table.ddlen + 4 || pos > table.size) {
    vpf_error_printf("read_row_at: %s/%s -- row %d has a bad offset %d", table.path.c_str(), table.name.c_str(),
                     row_number, pos);
    return false;
  }
  // A row held in memory is read there, with no seek to it first (the read
  // leaves the stream after it, as a seek and a read would).
  const bool held = in_image(table, pos);
  if (!held && std::fseek(table.fp.get(), pos, SEEK_SET) != 0) return false;
  if (table.xstorage == COMPUTE)
    return held ? read_image_row(table, static_cast<std::size_t>(pos), table.size, row)
                : read_next_row_into(table, row);
  // A row of a variable-length table must lie where its index says, and
  // its elements must fit the length the index gives it.
  const int32_t length = index_length(row_number, table);
  if (!row_extent_fits(table, pos, length)) {
    vpf_error_printf("read_row_at: %s/%s -- row %d at offset %d has a bad length %d", table.path.c_str(),
                     table.name.c_str(), row_number, pos, length);
    // The stream is left at the row, as the seek to it leaves it.
    if (held) std::fseek(table.fp.get(), pos, SEEK_SET);
    return false;
  }
  return held ? read_image_row(table, static_cast<std::size_t>(pos), static_cast<int64_t>(pos) + length, row)
              : read_row_ending_by(table, static_cast<int64_t>(pos) + length, row);
}

bool row_at_is(int32_t row_number, const vpf_table_rec& table, int64_t pos, int64_t end) {
  if (!table.fp || table.storage != DISK || table.nrows < 1 || row_number < 1 || row_number > table.nrows || pos < 0 ||
      end < pos)
    return false;
  if (index_pos(row_number, table) != pos || pos < table.ddlen + 4 || pos > table.size) return false;
  if (table.xstorage == COMPUTE) return true;
  const int32_t length = index_length(row_number, table);
  return row_extent_fits(table, static_cast<int32_t>(pos), length) && end <= pos + length;
}

row_type read_row_at(int32_t row_number, const vpf_table_rec& table) {
  vpf_row row;
  const bool read = read_row_at_into(row_number, table, row);
  return row_or_null(read, row);
}

row_type row_cpy(const vpf_row* row, int32_t nfields, const std::vector<vpf_column_def>&) {
  if (!row) return nullptr;
  auto r = std::make_unique<vpf_row>();
  r->reserve(static_cast<std::size_t>(nfields) + 1);
  r->assign(row->begin(), row->begin() + std::min<std::size_t>(row->size(), static_cast<std::size_t>(nfields)));
  return r;
}

bool fetch_row_into(int32_t row_number, const vpf_table_rec& table, vpf_row& row) {
  if (table.nrows < 1) return false;
  row_number = clamp_row(row_number, table);
  if (table.storage == RAM) {
    if (static_cast<std::size_t>(row_number) > table.row.size()) return false;
    const vpf_row& held = table.row[static_cast<std::size_t>(row_number - 1)];
    row.assign(held.begin(),
               held.begin() + std::min<std::size_t>(held.size(), static_cast<std::size_t>(table.nfields)));
    return true;
  }
  return read_row_at_into(row_number, table, row);
}

row_type fetch_row(int32_t row_number, const vpf_table_rec& table) {
  if (table.nrows < 1) return nullptr;
  row_number = clamp_row(row_number, table);
  if (table.storage == RAM) {
    if (static_cast<std::size_t>(row_number) > table.row.size()) return nullptr;
    return row_cpy(&table.row[static_cast<std::size_t>(row_number - 1)], table.nfields, table.header);
  }
  return read_row_at(row_number, table);
}

void row_free(row_type& row, int32_t) { row.reset(); }

int find_column(std::string_view name, const vpf_table_rec& table) {
  for (int i = 0; i < table.nfields && static_cast<std::size_t>(i) < table.header.size(); ++i)
    if (iequal(table.header[static_cast<std::size_t>(i)].name, name)) return i;
  return -1;
}

// ------------------------------------------------------------ elements

// The VPF nulls of floating-point components become the in-memory markers
// (the column type's map_nulls).
namespace {

// The slot of column `field` in `row`, its count given in `count`; none for
// a field the table does not have (reported) or the row does not hold.
const row_field* element_slot(int field, const vpf_row* row, const vpf_table_rec& table, int32_t& count) {
  if (field < 0 || field >= table.nfields) {
    vpf_error_printf("get_table_element: <%s> Invalid field number %d", table.name.c_str(), field);
    return nullptr;
  }
  if (!row || static_cast<std::size_t>(field) >= row->size()) return nullptr;
  const row_field& slot = (*row)[static_cast<std::size_t>(field)];
  count = slot.count;
  return &slot;
}

}  // namespace

std::vector<unsigned char> get_table_element(int field, const vpf_row* row, const vpf_table_rec& table, void* value,
                                             int32_t& count) {
  const row_field* at = element_slot(field, row, table, count);
  if (!at) return {};
  const row_field& slot = *at;
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  if (slot.count < 1) return {};
  const vpf_column_type* type = vpf_type_of(col.type);  // a type has a width
  if (!type || type->memory_width == 0 || col.type == 'X') return {};
  const auto w = static_cast<std::size_t>(type->memory_width);
  if (col.count == 1) {
    if (value && slot.value.size() >= w) {
      std::memcpy(value, slot.value.data(), w);
      type->map_nulls(static_cast<unsigned char*>(value), w, true);
    }
    return {};
  }
  std::vector<unsigned char> out = slot.value;
  if (col.type == 'T' && (out.empty() || out.back() != 0)) out.push_back(0);
  type->map_nulls(out.data(), out.size(), true);
  return out;
}

std::span<const unsigned char> table_elements(int field, const vpf_row* row, const vpf_table_rec& table,
                                              std::vector<unsigned char>& scratch, int32_t& count) {
  const row_field* at = element_slot(field, row, table, count);
  if (!at) return {};
  const row_field& slot = *at;
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  if (slot.count < 1 || col.count == 1) return {};
  const vpf_column_type* type = vpf_type_of(col.type);
  if (!type || type->memory_width == 0 || col.type == 'X') return {};
  const std::span<const unsigned char> own(slot.value);
  if (col.type == 'T') {
    if (!own.empty() && own.back() == 0) return own;
    scratch.assign(own.begin(), own.end());
    scratch.push_back(0);
    return scratch;
  }
  if (type->part != vpf_part::float32 && type->part != vpf_part::float64) return own;
  scratch.assign(own.begin(), own.end());
  type->map_nulls(scratch.data(), scratch.size(), true);
  return scratch;
}

std::vector<unsigned char> element_by_column_name(std::string_view name, int32_t row_number, const vpf_table_rec& table,
                                                  void* value, int32_t& count) {
  const int field = find_column(name, table);
  if (field < 0) {
    vpf_error_printf("%s: Invalid field name <%.*s>", table.name.c_str(), static_cast<int>(name.size()), name.data());
    return {};
  }
  row_type row = fetch_row(row_number, table);
  std::vector<unsigned char> r = get_table_element(field, row.get(), table, value, count);
  row_free(row, table.nfields);
  return r;
}

std::vector<unsigned char> element_of_row_number(int field, int32_t row_number, const vpf_table_rec& table, void* value,
                                                 int32_t& count) {
  row_type row = fetch_row(row_number, table);
  std::vector<unsigned char> r = get_table_element(field, row.get(), table, value, count);
  row_free(row, table.nfields);
  return r;
}

int32_t column_offset_in_row(int field, const vpf_row* row, const vpf_table_rec& table) {
  if (field < 0 || field >= table.nfields || !row) return -1;
  int64_t off = 0;
  for (int i = 0; i < field && static_cast<std::size_t>(i) < row->size(); ++i) {
    const row_field& slot = (*row)[static_cast<std::size_t>(i)];
    const char type = table.header[static_cast<std::size_t>(i)].type;
    const int32_t n = std::max(slot.count, 0);
    if (type == 'K') {  // triplets vary in length
      for (int32_t k = 0; k < n && static_cast<std::size_t>(k + 1) * sizeof(vpf_triplet) <= slot.value.size(); ++k) {
        vpf_triplet t;
        std::memcpy(&t, &slot.value[static_cast<std::size_t>(k) * sizeof t], sizeof t);
        off += triplet_size(t.type);
      }
    } else {
      off += static_cast<int64_t>(n) * std::max(vpf_disk_width(type), 0);
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(off, INT32_MAX));
}

namespace {

// The first element of a column in a scratch buffer; false for a slot
// without elements.
bool first_element(int field, const vpf_row* row, const vpf_table_rec& table, unsigned char (&buf)[32],
                   std::string& text) {
  std::memset(buf, 0, sizeof buf);
  int32_t count = 0;
  if (field < 0 || field >= table.nfields) {
    get_table_element(field, row, table, nullptr, count);  // reports the field
    return false;
  }
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  if (col.count == 1) {
    // get_table_element's single element, with one look-up of the type.
    if (!row || static_cast<std::size_t>(field) >= row->size()) return false;
    const row_field& slot = (*row)[static_cast<std::size_t>(field)];
    if (slot.count < 1) return false;
    const vpf_column_type* type = vpf_type_of(col.type);
    const std::size_t w = type ? static_cast<std::size_t>(type->memory_width) : 0;
    if (w != 0 && col.type != 'X' && slot.value.size() >= w) {
      std::memcpy(buf, slot.value.data(), w);
      type->map_nulls(buf, w, true);
    }
    if (col.type == 'T') text.assign(1, static_cast<char>(buf[0]));
    return true;
  }
  std::vector<unsigned char> scratch;
  const std::span<const unsigned char> many = table_elements(field, row, table, scratch, count);
  if (count < 1 || many.empty()) return false;
  if (col.type == 'T') text.assign(reinterpret_cast<const char*>(many.data()));
  else std::memcpy(buf, many.data(), std::min<std::size_t>(sizeof buf, many.size()));
  return true;
}

}  // namespace

int32_t table_element_as_int(int field, const vpf_row* row, const vpf_table_rec& table, int part) {
  unsigned char buf[32];
  std::string text;
  if (!first_element(field, row, table, buf, text)) return INT32_MIN;
  const vpf_column_type* type = vpf_type_of(table.header[static_cast<std::size_t>(field)].type);
  if (!type || type->is_coordinate()) return INT32_MIN;
  switch (type->part) {
    case vpf_part::float32: {
      float f;
      std::memcpy(&f, buf, 4);
      if (f == FLT_MAX || std::isnan(f) || f >= 2147483648.0f || f < -2147483648.0f) return INT32_MIN;
      return static_cast<int32_t>(f);
    }
    case vpf_part::float64: {
      double d;
      std::memcpy(&d, buf, 8);
      if (d == DBL_MAX || std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0) return INT32_MIN;
      return static_cast<int32_t>(d);
    }
    case vpf_part::int32: {
      int32_t v;
      std::memcpy(&v, buf, 4);
      return v;
    }
    case vpf_part::int16: {
      int16_t s;
      std::memcpy(&s, buf, 2);
      return s == INT16_MIN ? INT32_MIN : s;
    }
    case vpf_part::text: return leading_int(text);
    case vpf_part::triplet: {
      vpf_triplet t;
      std::memcpy(&t, buf, sizeof t);
      switch (part) {
        case 0: return t.id;
        case 1: return t.tile;
        case 2: return t.exid;
        default: return INT32_MIN;
      }
    }
    default: return INT32_MIN;
  }
}

double table_element_as_double(int field, const vpf_row* row, const vpf_table_rec& table, int part) {
  unsigned char buf[32];
  std::string text;
  if (!first_element(field, row, table, buf, text)) return DBL_MAX;
  const vpf_column_type* type = vpf_type_of(table.header[static_cast<std::size_t>(field)].type);
  if (!type || type->is_coordinate()) return DBL_MAX;
  switch (type->part) {
    case vpf_part::float32: {
      float f;
      std::memcpy(&f, buf, 4);
      if (f == FLT_MAX || std::isnan(f)) return DBL_MAX;
      return f;
    }
    case vpf_part::float64: {
      double d;
      std::memcpy(&d, buf, 8);
      return d;
    }
    case vpf_part::int32: {
      int32_t v;
      std::memcpy(&v, buf, 4);
      return v == INT32_MIN ? DBL_MAX : v;
    }
    case vpf_part::int16: {
      int16_t s;
      std::memcpy(&s, buf, 2);
      return s;
    }
    case vpf_part::text: return std::strtod(text.c_str(), nullptr);
    case vpf_part::triplet: {
      vpf_triplet t;
      std::memcpy(&t, buf, sizeof t);
      switch (part) {
        case 0: return t.id;
        case 1: return t.tile;
        case 2: return t.exid;
        default: return DBL_MAX;
      }
    }
    default: return DBL_MAX;
  }
}

}  // namespace vpf
