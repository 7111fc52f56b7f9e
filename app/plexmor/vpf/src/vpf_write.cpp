// Writing rows and elements: row builders, element setters with their null
// conversion, appending and rewriting rows, and moving the rest of the table
// when a rewritten row changes its length.
#include <stdio_ext.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

bool known_type(char t) { return vpf_type_of(t) != nullptr; }

// Elements a slot puts on disk: a fixed column always has its declared
// count, so that every row of the table keeps its layout.
int32_t disk_count(const vpf_column_def& col, const row_field& slot) {
  if (col.count >= 0) return col.count;
  return std::max(slot.count, 0);
}

void put_null_bytes(char type, unsigned char* p, std::size_t n, bool vpf_null) {
  if (const vpf_column_type* t = vpf_type_of(type)) t->fill_null(p, n, vpf_null);
}

}  // namespace

// ------------------------------------------------------------ builders

row_type row_alloc(const vpf_table_rec& table) {
  auto row = std::make_unique<vpf_row>(static_cast<std::size_t>(table.nfields));
  for (int i = 0; i < table.nfields; ++i)
    (*row)[static_cast<std::size_t>(i)].count = table.header[static_cast<std::size_t>(i)].count;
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

  const vpf_column_type* type = vpf_type_of(col.type);
  if (type->part == vpf_part::none) return 0;
  if (type->part == vpf_part::text) {
    // Text up to its terminator, blank-padded to the declared count.
    const std::size_t len = std::max<std::size_t>(n, static_cast<std::size_t>(std::max(col.count, 0)));
    slot.value.assign(len + 1, 0);
    std::size_t k = 0;
    if (src)
      for (; k < len && src[k]; ++k) slot.value[k] = src[k];
    for (std::size_t j = k; j < static_cast<std::size_t>(std::max(col.count, 0)); ++j) slot.value[j] = ' ';
    return 0;
  }
  if (!src) return 0;  // no caller value: the slot keeps no value
  const std::size_t bytes = n * static_cast<std::size_t>(type->memory_width);
  slot.value.assign(src, src + bytes);
  type->map_nulls(slot.value.data(), bytes, false);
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
    const vpf_column_type& type = *vpf_type_of(col.type);
    // The slot's elements, padded with zeros (blanks for text) where the
    // slot holds fewer than it declares.
    const std::size_t mw = static_cast<std::size_t>(type.memory_width);
    buf.assign(un * mw, type.part == vpf_part::text ? ' ' : 0);
    std::memcpy(buf.data(), slot.value.data(), std::min(buf.size(), slot.value.size()));
    const int64_t wrote = type.write(fp, table.byte_order, un, buf.data());
    good = wrote >= 0;
    len += wrote;
  }
  if (!good) return -1;
  return static_cast<int32_t>(len);
}

// Whether a stream must be moved before the next write: unless its last
// operation was a write that left it where the next one goes. An fseek
// flushes the buffer and makes an update stream read the block it lands
// in: three system calls for every row appended.
bool must_seek(std::FILE* fp, bool there) { return !(there && __fwriting(fp)); }

}  // namespace

int32_t write_next_row(const vpf_row* row, vpf_table_rec& table) {
  if (table.mode == Read) {
    vpf_error_print("Error: write_next_row: vpf table is open for read");
    return -1;
  }
  if (!row || !table.fp) return -1;
  vpf_set_byte_order(table.byte_order);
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
  if (pos > INT32_MAX) return -1;
  // A seek writes out what the stream holds: its failure is a write's.
  errno = 0;
  if (must_seek(table.fp.get(), table.append_at == pos) &&
      std::fseek(table.fp.get(), static_cast<long>(pos), SEEK_SET) != 0) {
    if (table.write_errno == 0) table.write_errno = errno;
    return -1;
  }
  table.append_at = -1;
  errno = 0;
  const int32_t len = write_columns(row, table);
  if (len < 0) {
    if (table.write_errno == 0) table.write_errno = errno;
    vpf_error_printf("write_next_row: error writing <%s>", table.name.c_str());
    return -1;
  }
  ++table.nrows;
  table.size += len;
  table.append_at = pos + len;
  if (table.xfp) {
    // The entry goes at the end of the index file, where the entry last
    // appended left it unless something has moved it since.
    std::FILE* x = table.xfp.get();
    errno = 0;
    table.xfp_appending = (!must_seek(x, table.xfp_appending) || std::fseek(x, 0, SEEK_END) == 0) &&
                          write_int(x, static_cast<int32_t>(pos), table.byte_order) &&
                          write_int(x, len, table.byte_order);
    if (!table.xfp_appending && table.write_errno == 0) table.write_errno = errno;
  }
  return len;
}

int32_t write_row(int32_t row_number, const vpf_row* row, vpf_table_rec& table) {
  if (table.mode != Update) {
    vpf_error_print("Error: write_row must have a table mode of Update");
    return -1;
  }
  // A table without rows has no row to rewrite: its index would place the
  // row over the header.
  if (row_number > table.nrows || table.nrows < 1) {
    vpf_error_printf("Error: write_row can't write row %d.", row_number);
    vpf_error_printf("       Table has only %d rows.\n", table.nrows);
    return -1;
  }
  if (row_number < 1) row_number = 1;
  if (!row || !table.fp) return -1;
  for (int i = 0; i < table.nfields; ++i) {
    const char t = table.header[static_cast<std::size_t>(i)].type;
    if (!known_type(t)) {
      vpf_error_printf("write_row: no such type < %c >", t);
      return -1;
    }
  }
  // Rows rewritten one after another go out without a seek between them,
  // as rows appended do.
  const int64_t stood = table.append_at;
  table.append_at = -1;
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
  const int32_t pos = index_pos(row_number, table);  // sets the current byte order
  errno = 0;
  if (must_seek(table.fp.get(), new_len == old_len && stood == pos) && std::fseek(table.fp.get(), pos, SEEK_SET) != 0) {
    if (table.write_errno == 0) table.write_errno = errno;
    return -1;
  }
  errno = 0;
  const int32_t len = write_columns(row, table);
  if (len < 0) {
    if (table.write_errno == 0) table.write_errno = errno;
    vpf_error_printf("write_row: error writing <%s>", table.name.c_str());
    return -1;
  }
  table.append_at = static_cast<int64_t>(pos) + len;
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
  table.append_at = -1;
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
  table.append_at = -1;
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
      table.xfp_appending = false;
      // Entries of row n and every row after it, read, changed and written
      // back in one pass.
      const std::size_t n = static_cast<std::size_t>(table.nrows - row_number + 1);
      std::vector<vpf_index_entry> e(n);
      if (!xfp || std::fseek(xfp, 8L * row_number, SEEK_SET) != 0 ||
          VpfRead(e.data(), VpfInteger, 2 * n, xfp, table.byte_order) != 2 * n)
        fatal_str("Read error in adjust_index");
      e[0].length += change;
      for (std::size_t i = 1; i < n; ++i) e[i].pos += change;
      if (std::fseek(xfp, 8L * row_number, SEEK_SET) != 0 ||
          VpfWrite(e.data(), VpfInteger, 2 * n, xfp, table.byte_order) != 2 * n)
        fatal_str("Write error in adjust_index");
      return;
    }
    default: fatal_str("Error: index not found in adjust_index");
  }
}

void resize_row_space(int32_t row_number, vpf_table_rec& table, int32_t change) {
  if (change > 0) increase_table_size(row_number, table, change);
  else if (change < 0) decrease_table_size(row_number, table, change);
  adjust_index(row_number, table, change);
  table.size += change;
}

}  // namespace vpf
