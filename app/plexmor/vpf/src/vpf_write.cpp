// Writing rows and elements: row builders, element setters with their null
// conversion, appending and rewriting rows, and moving the rest of the table
// when a rewritten row changes its length.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

bool known_type(char t) { return std::strchr("BCDFIKRSTXYZ", t) && t != '\0'; }

// Elements a slot puts on disk: a fixed column always has its declared
// count, so that every row of the table keeps its layout.
int32_t disk_count(const vpf_column_def& col, const row_field& slot) {
  if (col.count >= 0) return col.count;
  return std::max(slot.count, 0);
}

void put_null_bytes(char type, unsigned char* p, std::size_t n, bool vpf_null) {
  auto fl = [&](unsigned char* q) {
    if (vpf_null) {
      make_float_null(reinterpret_cast<float*>(q));
    } else {
      const float m = FLT_MAX;
      std::memcpy(q, &m, 4);
    }
  };
  auto db = [&](unsigned char* q) {
    if (vpf_null) {
      make_double_null(reinterpret_cast<double*>(q));
    } else {
      const double m = DBL_MAX;
      std::memcpy(q, &m, 8);
    }
  };
  for (std::size_t k = 0; k < n; ++k) {
    switch (type) {
      case 'B': db(p + 16 * k); db(p + 16 * k + 8); break;
      case 'C': fl(p + 8 * k); fl(p + 8 * k + 4); break;
      case 'Y': for (int j = 0; j < 3; ++j) db(p + 24 * k + 8 * j); break;
      case 'Z': for (int j = 0; j < 3; ++j) fl(p + 12 * k + 4 * j); break;
      case 'F': fl(p + 4 * k); break;
      case 'R': db(p + 8 * k); break;
      case 'I': {
        const int32_t v = INT32_MIN;
        std::memcpy(p + 4 * k, &v, 4);
        break;
      }
      case 'S': {
        const int16_t v = INT16_MIN;
        std::memcpy(p + 2 * k, &v, 2);
        break;
      }
      case 'D':
        std::memset(p + 21 * k, ' ', 20);
        p[21 * k + 20] = 0;
        break;
      case 'K': std::memset(p + 16 * k, 0, 16); break;
      default: break;
    }
  }
}

}  // namespace

// ------------------------------------------------------------ builders

row_type row_alloc(const vpf_table_rec& table) {
  auto row = std::make_unique<vpf_row>(static_cast<std::size_t>(table.nfields));
  for (int i = 0; i < table.nfields; ++i) (*row)[static_cast<std::size_t>(i)].count = table.header[static_cast<std::size_t>(i)].count;
  return row;
}

std::vector<unsigned char> col_malloc(char type, int32_t count) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 1));
  if (type == 'T') return std::vector<unsigned char>(n + 1, 0);
  if (type == 'X') return {};
  const int w = vpf_memory_width(type);
  if (w == 0) {
    vpf_error_printf(" col_malloc: No such data type <%c> in VPF ", type);
    return {};
  }
  return std::vector<unsigned char>(n * static_cast<std::size_t>(w), 0);
}

std::vector<unsigned char> col_malloc_init(int, char type, int32_t count) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 1));
  if (type == 'T') {
    std::vector<unsigned char> v(n + 1, ' ');
    v[n] = 0;
    return v;
  }
  if (type == 'X') return {};
  const int w = vpf_memory_width(type);
  if (w == 0) {
    vpf_error_printf(" col_malloc_init: No such data type <%c> in VPF ", type);
    return {};
  }
  std::vector<unsigned char> v(n * static_cast<std::size_t>(w), 0);
  put_null_bytes(type, v.data(), n, false);
  return v;
}

row_type row_malloc(const vpf_table_rec& table) {
  row_type row = row_alloc(table);
  for (int i = 0; i < table.nfields; ++i) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(i)];
    (*row)[static_cast<std::size_t>(i)].value = col_malloc(c.type, c.count < 0 ? 1 : c.count);
  }
  return row;
}

row_type row_malloc_init(const vpf_table_rec& table) {
  row_type row = row_alloc(table);
  for (int i = 0; i < table.nfields; ++i) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(i)];
    (*row)[static_cast<std::size_t>(i)].value = col_malloc_init(i, c.type, c.count < 0 ? 1 : c.count);
  }
  return row;
}

int col_init(int field, char type, vpf_row* row) {
  if (!row || field < 0 || static_cast<std::size_t>(field) >= row->size()) return -1;
  row_field& slot = (*row)[static_cast<std::size_t>(field)];
  if (slot.count <= 0) {
    vpf_error_printf("Variable length column <%d>, can not col_init().", field);
    return -1;
  }
  const std::size_t n = static_cast<std::size_t>(slot.count);
  if (type == 'T') {
    slot.value.assign(n + 1, ' ');
    slot.value[n] = 0;
    return 0;
  }
  if (type == 'X') return 0;
  const int w = vpf_memory_width(type);
  if (w == 0) {
    vpf_error_printf(" col_init: No such data type <%c> in VPF ", type);
    return 0;
  }
  // Only the elements the existing buffer holds are filled.
  const std::size_t have = std::min(n, slot.value.size() / static_cast<std::size_t>(w));
  put_null_bytes(type, slot.value.data(), have, false);
  return 0;
}

int row_init(const vpf_table_rec& table, vpf_row* row) {
  if (!row) return -1;
  int status = 0;
  for (int i = 0; i < table.nfields && static_cast<std::size_t>(i) < row->size(); ++i) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(i)];
    if ((*row)[static_cast<std::size_t>(i)].count > 0) {
      col_init(i, c.type, row);
    } else {
      vpf_error_printf("Variable length column <%s>, can not row_init().", c.name.c_str());
      status = -1;
    }
  }
  return status;
}

// ------------------------------------------------------------ elements

int put_table_element(int field, vpf_row* row, const vpf_table_rec& table, const void* value, int32_t count) {
  if (field < 0 || field >= table.nfields || !row || static_cast<std::size_t>(field) >= row->size()) {
    vpf_error_printf("put_table_element: invalid field number <%ld>", static_cast<long>(field));
    return -1;
  }
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  if (count != col.count && col.count > 0) {
    vpf_error_printf("Invalid element count! (%ld, %ld)", static_cast<long>(count), static_cast<long>(col.count));
    return -1;
  }
  if (count < 0) count = 0;
  if (!known_type(col.type)) {
    vpf_error_printf("text2vpf: No such data type < %c > in vpf", col.type);
    return -1;
  }
  row_field& slot = (*row)[static_cast<std::size_t>(field)];
  slot.count = count;
  slot.value.clear();
  const std::size_t n = static_cast<std::size_t>(count);
  const auto* src = static_cast<const unsigned char*>(value);

  switch (col.type) {
    case 'X': return 0;
    case 'T': {
      const std::size_t len = std::max<std::size_t>(n, static_cast<std::size_t>(std::max(col.count, 0)));
      slot.value.assign(len + 1, 0);
      std::size_t k = 0;
      if (src)
        for (; k < len && src[k]; ++k) slot.value[k] = src[k];
      for (std::size_t j = k; j < static_cast<std::size_t>(std::max(col.count, 0)); ++j) slot.value[j] = ' ';
      return 0;
    }
    default: break;
  }
  if (!src) return 0;  // no caller value: the slot keeps no value
  const std::size_t bytes = n * static_cast<std::size_t>(vpf_memory_width(col.type));
  slot.value.assign(src, src + bytes);
  unsigned char* p = slot.value.data();
  switch (col.type) {
    case 'F':
    case 'C':
    case 'Z':
      for (std::size_t k = 0; k + 4 <= bytes; k += 4) {
        float f;
        std::memcpy(&f, p + k, 4);
        if (f == FLT_MAX || std::isnan(f)) make_float_null(reinterpret_cast<float*>(p + k));
      }
      break;
    case 'R':
    case 'B':
    case 'Y':
      for (std::size_t k = 0; k + 8 <= bytes; k += 8) {
        double d;
        std::memcpy(&d, p + k, 8);
        if (d == DBL_MAX || std::isnan(d)) make_double_null(reinterpret_cast<double*>(p + k));
      }
      break;
    default: break;
  }
  return 0;
}

void null_table_element(int field, vpf_row* row, const vpf_table_rec& table) {
  if (field < 0 || field >= table.nfields || !row || static_cast<std::size_t>(field) >= row->size()) return;
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  row_field& slot = (*row)[static_cast<std::size_t>(field)];
  slot.value.clear();
  slot.count = col.count;
  if (col.count < 0) {
    slot.count = 0;
    return;
  }
  if (col.type == 'X' || !known_type(col.type) || col.count == 0) return;
  const std::size_t n = static_cast<std::size_t>(col.count);
  if (col.type == 'T') {
    if (n == 1) {
      slot.value = {'-'};
    } else if (n == 2) {
      slot.value = {'-', '-', 0};
    } else {
      slot.value.assign(n + 1, ' ');
      std::memcpy(slot.value.data(), "N/A", 3);
      slot.value[n] = 0;
    }
    return;
  }
  slot.value.assign(n * static_cast<std::size_t>(vpf_memory_width(col.type)), 0);
  put_null_bytes(col.type, slot.value.data(), n, true);
}

void clear_table_element(int field, vpf_row* row, const vpf_table_rec& table) {
  if (field < 0 || field >= table.nfields || !row || static_cast<std::size_t>(field) >= row->size()) return;
  row_field& slot = (*row)[static_cast<std::size_t>(field)];
  if (slot.value.empty()) return;
  slot.value.clear();
  slot.count = table.header[static_cast<std::size_t>(field)].count;
}

// ------------------------------------------------------------ triplets

int32_t triplet_size(unsigned char type) {
  static constexpr int32_t kBytes[4] = {0, 1, 2, 4};
  return 1 + kBytes[(type >> 6) & 3] + kBytes[(type >> 4) & 3] + kBytes[(type >> 2) & 3];
}

int32_t write_triplet(const vpf_triplet& triplet, std::FILE* fp) {
  return write_triplet(triplet, fp, vpf_byte_order());
}

int32_t write_triplet(const vpf_triplet& triplet, std::FILE* fp, unsigned char order) {
  int32_t n = static_cast<int32_t>(VpfWrite(&triplet.type, VpfChar, 1, fp, order));
  auto part = [&](int shift, int32_t v) {
    switch ((triplet.type >> shift) & 3) {
      case 1: {
        const unsigned char b = static_cast<unsigned char>(v);
        n += static_cast<int32_t>(VpfWrite(&b, VpfChar, 1, fp, order));
        break;
      }
      case 2: {
        const uint16_t s = static_cast<uint16_t>(v);
        n += 2 * static_cast<int32_t>(VpfWrite(&s, VpfShort, 1, fp, order));
        break;
      }
      case 3: n += 4 * static_cast<int32_t>(VpfWrite(&v, VpfInteger, 1, fp, order)); break;
      default: break;
    }
  };
  part(6, triplet.id);
  part(4, triplet.tile);
  part(2, triplet.exid);
  return n;
}

// ------------------------------------------------------------ rows

int32_t row_byte_length(const vpf_row* row, const vpf_table_rec& table) {
  if (!row) return -1;
  int64_t len = 0;
  for (int i = 0; i < table.nfields; ++i) {
    const vpf_column_def& col = table.header[static_cast<std::size_t>(i)];
    const row_field empty;
    const row_field& slot = static_cast<std::size_t>(i) < row->size() ? (*row)[static_cast<std::size_t>(i)] : empty;
    if (col.count < 0) len += 4;
    const int32_t n = disk_count(col, slot);
    if (col.type == 'K') {
      for (int32_t k = 0; k < n; ++k) {
        vpf_triplet t;
        if (static_cast<std::size_t>(k + 1) * sizeof t <= slot.value.size())
          std::memcpy(&t, &slot.value[static_cast<std::size_t>(k) * sizeof t], sizeof t);
        len += triplet_size(t.type);
      }
      continue;
    }
    const int w = vpf_disk_width(col.type);
    if (w < 0) {
      vpf_error_printf("write_row: no such type < %c >", col.type);
      return -1;
    }
    len += static_cast<int64_t>(n) * w;
  }
  return len > INT32_MAX ? -1 : static_cast<int32_t>(len);
}

namespace {

// Writes the row's columns at the table file's current position; returns the
// bytes written, or -1 on a write failure.
int32_t write_columns(const vpf_row* row, vpf_table_rec& table) {
  std::FILE* fp = table.fp.get();
  int64_t len = 0;
  bool good = true;
  std::vector<unsigned char> buf;
  for (int i = 0; i < table.nfields && good; ++i) {
    const vpf_column_def& col = table.header[static_cast<std::size_t>(i)];
    const row_field empty;
    const row_field& slot = static_cast<std::size_t>(i) < row->size() ? (*row)[static_cast<std::size_t>(i)] : empty;
    const int32_t n = disk_count(col, slot);
    if (col.count < 0) {
      good = write_int(fp, n, table.byte_order);
      len += 4;
    }
    if (n == 0 || col.type == 'X') continue;
    const std::size_t un = static_cast<std::size_t>(n);
    if (col.type == 'K') {
      for (std::size_t k = 0; k < un && good; ++k) {
        vpf_triplet t;
        if ((k + 1) * sizeof t <= slot.value.size()) std::memcpy(&t, &slot.value[k * sizeof t], sizeof t);
        const int32_t want = triplet_size(t.type);
        good = write_triplet(t, fp, table.byte_order) == want;
        len += want;
      }
      continue;
    }
    // The slot's elements, padded with zeros (blanks for text) where the
    // slot holds fewer than it declares.
    const std::size_t mw = static_cast<std::size_t>(vpf_memory_width(col.type));
    buf.assign(un * mw, col.type == 'T' ? ' ' : 0);
    std::memcpy(buf.data(), slot.value.data(), std::min(buf.size(), slot.value.size()));
    switch (col.type) {
      case 'T':
        for (auto& c : buf)
          if (c == 0) c = ' ';
        good = VpfWrite(buf.data(), VpfChar, un, fp, table.byte_order) == un;
        break;
      case 'D':
        for (std::size_t k = 0; k < un && good; ++k) good = VpfWrite(&buf[k * 21], VpfDate, 1, fp, table.byte_order) == 1;
        break;
      case 'B': good = VpfWrite(buf.data(), VpfDoubleCoordinate, un, fp, table.byte_order) == 2 * un; break;
      case 'C': good = VpfWrite(buf.data(), VpfCoordinate, un, fp, table.byte_order) == 2 * un; break;
      case 'F': good = VpfWrite(buf.data(), VpfFloat, un, fp, table.byte_order) == un; break;
      case 'I': good = VpfWrite(buf.data(), VpfInteger, un, fp, table.byte_order) == un; break;
      case 'R': good = VpfWrite(buf.data(), VpfDouble, un, fp, table.byte_order) == un; break;
      case 'S': good = VpfWrite(buf.data(), VpfShort, un, fp, table.byte_order) == un; break;
      case 'Y': good = VpfWrite(buf.data(), VpfDoubleTriCoordinate, un, fp, table.byte_order) == 3 * un; break;
      case 'Z': good = VpfWrite(buf.data(), VpfTriCoordinate, un, fp, table.byte_order) == 3 * un; break;
      default: good = false; break;
    }
    len += static_cast<int64_t>(un) * vpf_disk_width(col.type);
  }
  if (!good) return -1;
  return static_cast<int32_t>(len);
}

}  // namespace

int32_t write_next_row(const vpf_row* row, vpf_table_rec& table) {
  if (table.mode == Read) {
    vpf_error_print("Error: write_next_row: vpf table is open for read");
    return -1;
  }
  if (!row || !table.fp) return -1;
  // Every type is checked before anything is written, so that a bad row
  // leaves neither a partial row nor a row count without an index entry.
  for (int i = 0; i < table.nfields; ++i) {
    const char t = table.header[static_cast<std::size_t>(i)].type;
    if (!known_type(t)) {
      vpf_error_printf("write_next_row: no such type < %c >", t);
      return -1;
    }
  }
  if (row_byte_length(row, table) < 0) return -1;
  // Rows are appended at the logical end: after a row has shrunk the file
  // may still hold the old tail beyond it.
  const int64_t pos = table.size;
  if (pos > INT32_MAX || std::fseek(table.fp.get(), static_cast<long>(pos), SEEK_SET) != 0) return -1;
  const int32_t len = write_columns(row, table);
  if (len < 0) {
    vpf_error_printf("write_next_row: error writing <%s>", table.name.c_str());
    return -1;
  }
  ++table.nrows;
  table.size += len;
  if (table.xfp) {
    std::fseek(table.xfp.get(), 0, SEEK_END);
    write_int(table.xfp.get(), static_cast<int32_t>(pos), table.byte_order);
    write_int(table.xfp.get(), len, table.byte_order);
  }
  return len;
}

int32_t write_row(int32_t row_number, const vpf_row* row, vpf_table_rec& table) {
  if (table.mode != Update) {
    vpf_error_print("Error: write_row must have a table mode of Update");
    return -1;
  }
  if (row_number > table.nrows || row_number < 1) {
    vpf_error_printf("Error: write_row can't write row %d.", row_number);
    vpf_error_printf("       Table has only %d rows.\n", table.nrows);
    return -1;
  }
  if (!row || !table.fp) return -1;
  for (int i = 0; i < table.nfields; ++i) {
    const char t = table.header[static_cast<std::size_t>(i)].type;
    if (!known_type(t)) {
      vpf_error_printf("write_row: no such type < %c >", t);
      return -1;
    }
  }
  const int32_t old_pos = index_pos(row_number, table);
  const int32_t old_len = index_length(row_number, table);
  const int32_t new_len = row_byte_length(row, table);
  if (new_len < 0) return -1;
  // The row being replaced must lie inside the table: a damaged index entry
  // must not make the tail move to a place outside the file.
  if (old_pos < table.ddlen + 4 || old_len < 0 || static_cast<int64_t>(old_pos) + old_len > table.size) {
    vpf_error_printf("write_row: %s/%s -- row %d has a bad index entry", table.path.c_str(), table.name.c_str(),
                     row_number);
    return -1;
  }
  if (new_len != old_len) resize_row_space(row_number, table, new_len - old_len);
  const int32_t pos = index_pos(row_number, table);
  if (std::fseek(table.fp.get(), pos, SEEK_SET) != 0) return -1;
  const int32_t len = write_columns(row, table);
  if (len < 0) {
    vpf_error_printf("write_row: error writing <%s>", table.name.c_str());
    return -1;
  }
  return len;
}

// ------------------------------------------------------------ moving rows

namespace {

std::vector<unsigned char> tail_buffer(int64_t tail, const char* routine) {
  std::size_t size = static_cast<std::size_t>(tail);
  while (size > 0) {
    try {
      return std::vector<unsigned char>(size);
    } catch (const std::bad_alloc&) {
      size /= 2;
    }
  }
  char text[80];
  std::snprintf(text, sizeof text, "Out of memory in %s", routine);
  fatal_str(text);
}

void move_bytes(std::FILE* fp, int64_t from, int64_t to, std::size_t n, unsigned char* buf, const char* routine) {
  char text[80];
  if (std::fseek(fp, static_cast<long>(from), SEEK_SET) != 0 || std::fread(buf, 1, n, fp) != n) {
    std::snprintf(text, sizeof text, "Read error in %s", routine);
    fatal_str(text);
  }
  if (std::fseek(fp, static_cast<long>(to), SEEK_SET) != 0 || std::fwrite(buf, 1, n, fp) != n) {
    std::snprintf(text, sizeof text, "Write error in %s", routine);
    fatal_str(text);
  }
}

}  // namespace

void increase_table_size(int32_t row_number, vpf_table_rec& table, int32_t change) {
  const int64_t tail_start = static_cast<int64_t>(index_pos(row_number, table)) + index_length(row_number, table);
  const int64_t end = table.size;
  const int64_t tail = end - tail_start;
  if (tail <= 0) return;
  std::vector<unsigned char> buf = tail_buffer(tail, "increase_table_size");
  const int64_t piece = static_cast<int64_t>(buf.size());
  for (int64_t hi = end; hi > tail_start;) {
    const int64_t lo = std::max(tail_start, hi - piece);
    move_bytes(table.fp.get(), lo, lo + change, static_cast<std::size_t>(hi - lo), buf.data(), "increase_table_size");
    hi = lo;
  }
}

void decrease_table_size(int32_t row_number, vpf_table_rec& table, int32_t change) {
  const int64_t tail_start = static_cast<int64_t>(index_pos(row_number, table)) + index_length(row_number, table);
  const int64_t end = table.size;
  const int64_t tail = end - tail_start;
  if (tail <= 0) return;
  const int64_t shift = change < 0 ? -static_cast<int64_t>(change) : change;
  std::vector<unsigned char> buf = tail_buffer(tail, "decrease_table_size");
  const int64_t piece = static_cast<int64_t>(buf.size());
  for (int64_t lo = tail_start; lo < end;) {
    const int64_t hi = std::min(end, lo + piece);
    move_bytes(table.fp.get(), lo, lo - shift, static_cast<std::size_t>(hi - lo), buf.data(), "decrease_table_size");
    lo = hi;
  }
}

void adjust_index(int32_t row_number, vpf_table_rec& table, int32_t change) {
  if (table.nrows < 1) return;
  row_number = std::clamp(row_number, 1, table.nrows);
  switch (table.xstorage) {
    case RAM: {
      auto& idx = table.index;
      if (static_cast<std::size_t>(row_number) > idx.size()) return;
      idx[static_cast<std::size_t>(row_number - 1)].length += change;
      for (std::size_t i = static_cast<std::size_t>(row_number); i < idx.size(); ++i) idx[i].pos += change;
      return;
    }
    case DISK: {
          std::FILE* xfp = table.xfp.get();
      // Entries of row n and every row after it, read, changed and written
      // back in one pass.
      const std::size_t n = static_cast<std::size_t>(table.nrows - row_number + 1);
      std::vector<vpf_index_entry> e(n);
      if (!xfp || std::fseek(xfp, 8L * row_number, SEEK_SET) != 0 ||
          VpfRead(e.data(), VpfInteger, 2 * n, xfp, table.byte_order) != 2 * n)
        fatal_str("Read error in adjust_index");
      e[0].length += change;
      for (std::size_t i = 1; i < n; ++i) e[i].pos += change;
      if (std::fseek(xfp, 8L * row_number, SEEK_SET) != 0 || VpfWrite(e.data(), VpfInteger, 2 * n, xfp, table.byte_order) != 2 * n)
        fatal_str("Write error in adjust_index");
      return;
    }
    default: fatal_str("Error: index not found in adjust_index");
  }
}

void resize_row_space(int32_t row_number, vpf_table_rec& table, int32_t change) {
  if (change > 0)
    increase_table_size(row_number, table, change);
  else if (change < 0)
    decrease_table_size(row_number, table, change);
  adjust_index(row_number, table, change);
  table.size += change;
}

}  // namespace vpf
