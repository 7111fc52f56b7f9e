// Thematic and gazetteer indexes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "vmbase/atomic.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/safe_path.hpp"
#include "vpf/vpf_tidx.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

void tidx_error(const std::string& detail) { vpf_error_printf("vpftidx: < %s >", detail.c_str()); }

bool swapped(unsigned char order) { return (order == MOST_SIGNIFICANT) != (std::endian::native == std::endian::big); }

// The column type of an index's values: one of T, D, I, S, F and R.
const vpf_column_type* value_type(char type) {
  const vpf_column_type* t = vpf_type_of(type);
  return t && (t->is_number() || t->part == vpf_part::text || t->part == vpf_part::date) ? t : nullptr;
}

bool numeric(char type) {
  const vpf_column_type* t = value_type(type);
  return t && t->is_number();
}

// Moves one value in the file's byte order.
bool read_value(std::FILE* fp, unsigned char* p, std::size_t width, char type, unsigned char order) {
  if (std::fread(p, 1, width, fp) != width) return false;
  if (numeric(type) && swapped(order)) std::reverse(p, p + width);
  return true;
}

bool write_value(std::FILE* fp, const unsigned char* p, std::size_t width, char type, unsigned char order) {
  if (numeric(type) && swapped(order)) {
    unsigned char tmp[8];
    std::memcpy(tmp, p, width);
    std::reverse(tmp, tmp + width);
    return std::fwrite(tmp, 1, width, fp) == width;
  }
  return std::fwrite(p, 1, width, fp) == width;
}

bool rd32(std::FILE* fp, int32_t& v, unsigned char order) { return VpfRead(&v, VpfInteger, 1, fp, order) == 1; }
bool wr32(std::FILE* fp, int32_t v, unsigned char order) { return VpfWrite(&v, VpfInteger, 1, fp, order) == 1; }

// Width in the file of one directory value; 0 for a type without one.
int value_width(char type, int32_t count) {
  const vpf_column_type* t = value_type(type);
  if (!t) return 0;
  if (t->part == vpf_part::text) return count >= 1 ? count : 0;
  return t->memory_width;
}

// Orders two directory values of a type: <0, 0, >0. Texts and dates by
// unsigned bytes; one-character texts likewise, in sorting and searching.
int compare_values(const unsigned char* a, const unsigned char* b, char type, std::size_t width) {
  const vpf_column_type* t = value_type(type);
  return t ? t->compare(a, b, width) : 0;
}

// A key in the column's form as a directory value of the width.
std::vector<unsigned char> key_value(const void* key, char type, std::size_t width) {
  std::vector<unsigned char> v(width, 0);
  if (!key) return v;
  if (!numeric(type)) {
    const auto* c = static_cast<const char*>(key);
    std::memcpy(v.data(), c, strnlen(c, width));
  } else {
    std::memcpy(v.data(), key, width);
  }
  return v;
}

// Equality of a stored value and a key, as the search sees it.
bool equal_values(const unsigned char* stored, const unsigned char* key, char type, std::size_t width) {
  const vpf_column_type* t = value_type(type);
  if (!t) return false;
  if (t->part == vpf_part::date) return std::memcmp(stored, key, std::min<std::size_t>(width, 21)) == 0;
  return t->compare(stored, key, width) == 0;
}

vpf_bitset empty_set() { return set_init(1); }

// The row ids of a list, added to a set.
bool add_list(std::FILE* fp, const thematic_index_header& h, unsigned char order, int32_t offset, int32_t n,
              vpf_bitset& set) {
  if (std::fseek(fp, offset, SEEK_SET) != 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t id;
    if (h.id_data_type == 'I') {
      if (!rd32(fp, id, order)) return false;
    } else {
      int16_t s;
      if (VpfRead(&s, VpfShort, 1, fp, order) != 1) return false;
      id = s;
    }
    set_insert(id, set);
  }
  return true;
}

// Reads directory entry k from the file.
bool read_entry(std::FILE* fp, const thematic_index_header& h, unsigned char order, int32_t k,
                std::vector<unsigned char>& value, int32_t& a, int32_t& b) {
  const int w = value_width(h.column_type, h.type_count);
  value.assign(static_cast<std::size_t>(w), 0);
  const long pos = 60L + static_cast<long>(k) * (w + 8);
  return std::fseek(fp, pos, SEEK_SET) == 0 &&
         read_value(fp, value.data(), static_cast<std::size_t>(w), h.column_type, order) && rd32(fp, a, order) &&
         rd32(fp, b, order);
}

unsigned char header_order(const unsigned char* raw, int64_t file_bytes) {
  auto word = [&](int at, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(raw[at + (big ? 3 - i : i)]) << (8 * i);
    return static_cast<int32_t>(v);
  };
  for (const bool big : {false, true}) {
    const int32_t nbytes = word(0, big), nbins = word(4, big);
    if (nbytes >= 60 && nbytes <= file_bytes && nbins >= 0 && nbins <= (nbytes - 60)) return big;
  }
  return LEAST_SIGNIFICANT;
}

// The table's byte order from the first letter of its header text.
bool table_order(const std::string& path, unsigned char& order) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) fp = std::fopen((path + ".").c_str(), "rb");
  if (!fp) return false;
  unsigned char b[5];
  const bool ok = std::fread(b, 1, 5, fp) == 5;
  std::fclose(fp);
  if (!ok) return false;
  order = (b[4] == 'M' || b[4] == 'm') ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT;
  return true;
}

// A file opened for an index being written: a private name beside the
// index, renamed over it when complete and removed otherwise.
struct pending_file {
  std::optional<vm::base::PrivateFile> file;
  std::FILE* fp = nullptr;
  bool open(const std::string& path) {
    // The folder is reached as any table's is: never through another
    // user's link.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && vm::base::safe::refused_link(path.substr(0, slash == 0 ? 1 : slash))) {
      errno = EACCES;
      return false;
    }
    file.emplace(path);
    const int fd = file->ok() ? ::dup(file->fd()) : -1;
    if (fd < 0) {
      if (!file->ok()) errno = file->error();
      return false;
    }
    fp = ::fdopen(fd, "w+b");
    if (!fp) ::close(fd);
    return fp != nullptr;
  }
  // False with errno when the file could not be written whole or renamed.
  bool commit() {
    errno = 0;
    bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
    int why = errno;
    ok = std::fclose(fp) == 0 && ok;
    if (why == 0) why = errno;
    fp = nullptr;
    if (ok && !file->place(false)) {
      why = file->error();
      ok = false;
    }
    if (!ok) errno = why;
    return ok;
  }
  ~pending_file() {
    if (fp) std::fclose(fp);
  }
};

std::string header_table_name(std::string_view table_path) {
  std::string n = file_part(table_path).substr(0, 12);
  return n;
}

}  // namespace

unsigned char thematic_index_byte_order(std::string_view index_path) {
  const std::string path(index_path);
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return vpf_byte_order();
  unsigned char raw[60] = {};
  const bool ok = std::fread(raw, 1, 60, fp) == 60;
  const int64_t size = file_size(fp);
  std::fclose(fp);
  if (!ok) return vpf_byte_order();
  std::string table(reinterpret_cast<const char*>(raw + 19), 12);
  table.resize(strnlen(table.c_str(), 12));
  rtrim_blanks(table);
  unsigned char order;
  if (plain_name(table) && table_order(join(dir_part(path), table), order)) return order;
  return header_order(raw, size);
}

// ------------------------------------------------------------ header and directory

int read_thematic_index_header(thematic_index_header& h, std::FILE* fp, unsigned char order) {
  if (!fp || std::fseek(fp, 0, SEEK_SET) != 0) return 0;
  char table[13] = {}, column[26] = {};
  if (!rd32(fp, h.nbytes, order) || !rd32(fp, h.nbins, order) || !rd32(fp, h.table_nrows, order) ||
      std::fread(&h.index_type, 1, 1, fp) != 1 || std::fread(&h.column_type, 1, 1, fp) != 1 ||
      !rd32(fp, h.type_count, order) || std::fread(&h.id_data_type, 1, 1, fp) != 1 ||
      std::fread(table, 1, 12, fp) != 12 || std::fread(column, 1, 25, fp) != 25 || std::fread(&h.sort, 1, 1, fp) != 1 ||
      std::fread(h.padding, 1, 3, fp) != 3) {
    vpf_error_print("read_thematic_index_header: error reading header");
    return 0;
  }
  table[12] = 0;
  column[24] = 0;
  h.vpf_table_name = table;
  h.vpf_column_name = column;
  h.sort = static_cast<char>(std::toupper(static_cast<unsigned char>(h.sort)));
  auto in = [](char c, const char* set) {
    return c && std::strchr(set, std::toupper(static_cast<unsigned char>(c))) != nullptr;
  };
  if (!in(h.index_type, "TGIB") || !in(h.column_type, "TDISFR") || !in(h.id_data_type, "IS") ||
      !(h.sort == 'S' || h.sort == ' '))
    return 0;
  h.index_type = static_cast<char>(std::toupper(static_cast<unsigned char>(h.index_type)));
  h.column_type = static_cast<char>(std::toupper(static_cast<unsigned char>(h.column_type)));
  h.id_data_type = static_cast<char>(std::toupper(static_cast<unsigned char>(h.id_data_type)));
  // Counts and lengths from the file must describe a file that can exist.
  const int64_t size = file_size(fp);
  if (h.nbytes < 60 || h.nbins < 0 || h.table_nrows < 0 || h.nbytes > size) return 0;
  if (h.index_type != 'G') {
    const int w = value_width(h.column_type, h.type_count);
    if (w <= 0 || w > size || static_cast<int64_t>(h.nbins) * (w + 8) > size - 60) return 0;
    // Every row of the table stands in one entry: alone in the entry itself,
    // or in a row-id list after the directory. More rows than that is a
    // count the file cannot hold.
    const int id_bytes = h.id_data_type == 'I' ? 4 : 2;
    if (h.table_nrows > h.nbins + (size - h.nbytes) / id_bytes) return 0;
  } else {
    // Every letter's bit array must be in the file, and rows need letters.
    if (static_cast<int64_t>(h.nbins) * (9 + (static_cast<int64_t>(h.table_nrows) + 7) / 8) > size - 60) return 0;
    if (h.nbins == 0 && h.table_nrows != 0) return 0;
  }
  return 1;
}

int write_thematic_index_header(const thematic_index_header& h, std::FILE* fp, unsigned char order) {
  const bool gaz = h.index_type == 'G';
  char table[12], column[25];
  std::memset(table, gaz ? 0 : ' ', sizeof table);
  std::memset(column, 0, sizeof column);
  std::memcpy(table, h.vpf_table_name.data(), std::min<std::size_t>(12, h.vpf_table_name.size()));
  std::memcpy(column, h.vpf_column_name.data(), std::min<std::size_t>(gaz ? 25 : 24, h.vpf_column_name.size()));
  const char pad[3] = {gaz ? ' ' : '\0', gaz ? ' ' : '\0', gaz ? ' ' : '\0'};
  if (!fp || std::fseek(fp, 0, SEEK_SET) != 0 || !wr32(fp, h.nbytes, order) || !wr32(fp, h.nbins, order) ||
      !wr32(fp, h.table_nrows, order) || std::fwrite(&h.index_type, 1, 1, fp) != 1 ||
      std::fwrite(&h.column_type, 1, 1, fp) != 1 || !wr32(fp, h.type_count, order) ||
      std::fwrite(&h.id_data_type, 1, 1, fp) != 1 || std::fwrite(table, 1, 12, fp) != 12 ||
      std::fwrite(column, 1, 25, fp) != 25 || std::fwrite(&h.sort, 1, 1, fp) != 1 || std::fwrite(pad, 1, 3, fp) != 3) {
    vpf_error_print("write_thematic_index_header: error reading header");
    return 0;
  }
  return 1;
}

int write_thematic_index_directory(const thematic_index_header& h, std::vector<tidx_directory_entry>& d, int id_width,
                                   std::FILE* fp, unsigned char order) {
  const int w = value_width(h.column_type, h.type_count);
  if (!fp || std::fseek(fp, 60, SEEK_SET) != 0) {
    vpf_error_print("write_thematic_index_directory: error reading header");
    return 0;
  }
  int32_t offset = h.nbytes;
  for (tidx_directory_entry& e : d) {
    int32_t a, b;
    if (e.num_items >= 2) {
      a = offset;
      b = e.num_items;
      offset += e.num_items * id_width;
    } else {
      a = e.start_offset;
      b = 0;
    }
    e.start_offset = a;
    if (!write_value(fp, e.value.data(), static_cast<std::size_t>(w), h.column_type, order) || !wr32(fp, a, order) ||
        !wr32(fp, b, order)) {
      vpf_error_print("write_thematic_index_directory: error reading header");
      return 0;
    }
  }
  return 1;
}

int read_gazetteer_index_directory(std::vector<gazetteer_directory_entry>& d, const thematic_index_header& h,
                                   std::FILE* fp, unsigned char order) {
  if (!fp || std::fseek(fp, 60, SEEK_SET) != 0) return 0;
  d.assign(static_cast<std::size_t>(h.nbins), {});
  for (gazetteer_directory_entry& e : d) {
    if (std::fread(&e.value, 1, 1, fp) != 1 || !rd32(fp, e.start_offset, order) || !rd32(fp, e.num_items, order)) {
      vpf_error_print("read_gazetteer_index_directory: error reading dir");
      d.clear();
      return 0;
    }
  }
  return 1;
}

int write_gazetteer_index_directory(const thematic_index_header& h, const std::vector<gazetteer_directory_entry>& d,
                                    int32_t set_bytes, std::FILE* fp, unsigned char order) {
  if (!fp || std::fseek(fp, 60, SEEK_SET) != 0) {
    vpf_error_print("write_gazetteer_index_directory: error writing header");
    return 0;
  }
  int32_t offset = h.nbytes;
  for (const gazetteer_directory_entry& e : d) {
    if (std::fwrite(&e.value, 1, 1, fp) != 1 || !wr32(fp, offset, order) || !wr32(fp, 1, order)) {
      vpf_error_print("write_gazetteer_index_directory: error writing header");
      return 0;
    }
    offset += set_bytes;
  }
  return 1;
}

// ------------------------------------------------------------ creation

int tidx_index_type(std::string_view index_name, const ConvCtrl* ccf) {
  if (!ccf || ccf->export_flag != 1) return TIDX_SHORT;
  auto width = [](const ccf_statement& s) { return s.args.size() > 1 && s.args[1] == "LONG" ? TIDX_LONG : TIDX_SHORT; };
  int def = TIDX_SHORT;
  for (const ccf_statement& s : ccf->export_statements)
    if (s.valid == 1 && s.code == TIDX_TYPE && !s.args.empty() && iequal(s.args[0], "ALL")) {
      def = width(s);
      break;
    }
  for (const ccf_statement& s : ccf->export_statements)
    if (s.valid == 1 && s.code == TIDX_TYPE && !s.args.empty() && iequal(s.args[0], index_name)) return width(s);
  return def;
}

bool create_thematic_indexes(const vpf_table_rec& table, const ConvCtrl* ccf) {
  const std::string path = join(table.path, table.name);
  bool written = true;
  for (const vpf_column_def& col : table.header) {
    if (col.tdx.empty() || col.tdx == "-") continue;
    if (!check_plain_name(col.tdx, path)) continue;
    std::string column = col.name, letters;
    bool unwritten = false;
    create_thematic_index('I', path, join(table.path, col.tdx), column, letters, tidx_index_type(col.tdx, ccf),
                          &unwritten);
    written = written && !unwritten;
  }
  return written;
}

int32_t create_thematic_index(char kind, std::string_view table_path, std::string_view index_path, std::string& column,
                              std::string& letters, int id_width, bool* unwritten) {
  if (unwritten) *unwritten = false;
  if (table_path.empty()) return tidx_error("Unspecified table name"), 0;
  if (index_path.empty()) return tidx_error("Unspecified index name"), 0;
  if (column.empty()) return tidx_error("Unspecified column name"), 0;
  if (kind == 'G' || kind == 'g') {
    if (letters.empty()) return tidx_error("Unspecified index set"), 0;
    return create_gazetteer_index(table_path, index_path, column, letters);
  }
  column = lower(column);
  std::string lookup = column;
  int part = 2;  // a triplet's external id unless a component is named
  if (const std::size_t bs = column.find('\\'); bs != std::string::npos) {
    const std::string sfx = column.substr(bs + 1);
    if (sfx.size() != 1 || std::strchr("eit", sfx[0]) == nullptr) return tidx_error("error in key column request"), 0;
    part = sfx[0] == 'e' ? 2 : sfx[0] == 'i' ? 0 : 1;
    lookup = column.substr(0, bs);
  }
  const std::string tpath(table_path);
  const table_reader table(vpf_open_table(tpath, DISK, "rb", ""));
  if (!table.ok()) {
    tidx_error("Error opening " + tpath + "\n");
    return 0;
  }
  const vpf_table_rec& t = table.t;
  const bool wide = id_width == TIDX_LONG || t.nrows > 32767;
  const int id_bytes = wide ? 4 : 2;
  const int field = find_column(lookup, t);
  if (field < 0) {
    tidx_error("Invalid column name (" + column + ") for " + tpath);
    return 0;
  }
  const vpf_column_def& col = t.header[static_cast<std::size_t>(field)];
  // Triplets are indexed by one of their numbers, as integers.
  const vpf_column_type* type = vpf_type_of(col.type);
  const bool triplet = type && type->part == vpf_part::triplet;
  const char ctype = triplet ? 'I' : col.type;
  if (type && type->is_coordinate()) return tidx_error("Cannot make index on Coordinate Column"), 0;
  if (type && type->part == vpf_part::none) return tidx_error("Cannot make index on Null Column"), 0;
  if (type && type->part == vpf_part::text && col.count < 1)
    return tidx_error("Cannot make bin index on variable length text column"), 0;
  const int w = value_width(ctype, col.count);
  if (w == 0) {
    tidx_error(std::string("No such type < ") + col.type + " >");
    return 0;
  }

  // Rows grouped by value, in order of first appearance.
  std::vector<tidx_directory_entry> d;
  std::vector<std::vector<int32_t>> rows_of;
  std::map<std::string, int32_t> seen;
  std::vector<unsigned char> v(static_cast<std::size_t>(w));
  for (int32_t n = 1; n <= t.nrows; ++n) {
    row_type row = read_row_at(n, t);
    std::fill(v.begin(), v.end(), 0);
    if (row) {
      unsigned char one[32] = {};
      int32_t count = 0;
      std::vector<unsigned char> many = get_table_element(field, row.get(), t, one, count);
      if (triplet) {
        const int32_t id = table_element_as_int(field, row.get(), t, part);
        std::memcpy(v.data(), &id, 4);
      } else if (type->part == vpf_part::text && col.count > 1) {
        if (!many.empty()) std::memcpy(v.data(), many.data(), std::min(many.size(), v.size()));
      } else if (type->part == vpf_part::date) {
        std::memcpy(v.data(), one, 20);
      } else {
        std::memcpy(v.data(), one, static_cast<std::size_t>(w));
      }
      // +0 and -0 are one value.
      if (type->part == vpf_part::float32) {
        float f;
        std::memcpy(&f, v.data(), 4);
        if (f == 0) f = 0, std::memcpy(v.data(), &f, 4);
      } else if (type->part == vpf_part::float64) {
        double x;
        std::memcpy(&x, v.data(), 8);
        if (x == 0) x = 0, std::memcpy(v.data(), &x, 8);
      }
    }
    const std::string k(reinterpret_cast<const char*>(v.data()), v.size());
    auto [it, fresh] = seen.try_emplace(k, static_cast<int32_t>(d.size()));
    if (fresh) {
      tidx_directory_entry e;
      e.value = v;
      e.num = it->second;
      d.push_back(std::move(e));
      rows_of.emplace_back();
    }
    tidx_directory_entry& e = d[static_cast<std::size_t>(it->second)];
    if (++e.num_items == 1) e.start_offset = n;
    rows_of[static_cast<std::size_t>(it->second)].push_back(n);
  }

  thematic_index_header h;
  h.nbytes = 60 + static_cast<int32_t>(d.size()) * (w + 8);
  h.nbins = static_cast<int32_t>(d.size());
  h.table_nrows = t.nrows;
  h.index_type = 'I';
  h.column_type = ctype;
  h.type_count = type->part == vpf_part::text ? col.count : 1;
  h.id_data_type = wide ? 'I' : 'S';
  h.vpf_table_name = header_table_name(table_path);
  h.vpf_column_name = column.substr(0, 24);
  h.sort = 'S';

  std::sort(d.begin(), d.end(), [&](const tidx_directory_entry& a, const tidx_directory_entry& b) {
    return compare_values(a.value.data(), b.value.data(), ctype, static_cast<std::size_t>(w)) < 0;
  });

  const auto failed = [&](const std::string& what) {
    const int why = errno;
    tidx_error(what);
    vpf::report_unwritten("thematic index", std::string(index_path), why);
    if (unwritten) *unwritten = true;
    return 0;
  };
  pending_file out;
  errno = 0;
  if (!out.open(std::string(index_path))) return failed(std::string(index_path));
  if (!write_thematic_index_header(h, out.fp, t.byte_order)) return failed("error writing index header");
  if (!write_thematic_index_directory(h, d, id_bytes, out.fp, t.byte_order))
    return failed("error writing index directory");
  // The row-id lists in directory order, each in ascending row order.
  for (const tidx_directory_entry& e : d) {
    if (e.num_items < 2) continue;
    for (const int32_t r : rows_of[static_cast<std::size_t>(e.num)]) {
      bool ok;
      if (wide) {
        ok = wr32(out.fp, r, t.byte_order);
      } else {
        const auto s = static_cast<int16_t>(r);
        ok = VpfWrite(&s, VpfShort, 1, out.fp, t.byte_order) == 1;
      }
      if (!ok) return failed("error writing index directory");
    }
  }
  if (!out.commit()) return failed(std::string(index_path));
  return h.nbins;
}

int create_gazetteer_index(std::string_view table_path, std::string_view index_path, std::string_view column,
                           std::string& letters) {
  if (table_path.empty()) return -2;
  if (index_path.empty() || letters.empty()) return -1;
  if (column.empty()) return -3;
  const table_reader table(vpf_open_table(std::string(table_path), DISK, "rb", ""));
  if (!table.ok()) return -2;
  const vpf_table_rec& t = table.t;
  const int field = find_column(column, t);
  if (field < 0) return -3;
  const vpf_column_type* type = vpf_type_of(t.header[static_cast<std::size_t>(field)].type);
  if (!type || type->part != vpf_part::text) return -4;
  letters = lower(letters);
  const int32_t set_bytes = (t.nrows + 7) / 8;
  std::vector<std::vector<unsigned char>> bits(letters.size(),
                                               std::vector<unsigned char>(static_cast<std::size_t>(set_bytes), 0));
  for (int32_t n = 1; n <= t.nrows; ++n) {
    row_type row = read_row_at(n, t);
    if (!row) continue;
    unsigned char one[32] = {};
    int32_t count = 0;
    std::vector<unsigned char> many = get_table_element(field, row.get(), t, one, count);
    std::string text;
    if (t.header[static_cast<std::size_t>(field)].count == 1) text.assign(1, static_cast<char>(one[0]));
    else if (!many.empty())
      text.assign(reinterpret_cast<const char*>(many.data()),
                  std::min<std::size_t>(many.size(), static_cast<std::size_t>(std::max(count, 0))));
    text = lower(text);
    for (std::size_t l = 0; l < letters.size(); ++l)
      if (text.find(letters[l]) != std::string::npos)
        bits[l][static_cast<std::size_t>((n - 1) / 8)] |= static_cast<unsigned char>(1u << ((n - 1) % 8));
  }
  thematic_index_header h;
  h.index_type = 'G';
  h.column_type = 'T';
  h.type_count = 1;
  h.id_data_type = 'S';
  h.sort = ' ';
  h.nbins = static_cast<int32_t>(letters.size());
  h.nbytes = 60 + 9 * h.nbins;
  h.table_nrows = t.nrows;
  h.vpf_table_name = header_table_name(table_path);
  h.vpf_column_name = std::string(column).substr(0, 25);
  std::vector<gazetteer_directory_entry> d(letters.size());
  for (std::size_t l = 0; l < letters.size(); ++l) d[l].value = letters[l];
  pending_file out;
  if (!out.open(std::string(index_path))) return -1;
  if (!write_thematic_index_header(h, out.fp, t.byte_order) ||
      !write_gazetteer_index_directory(h, d, set_bytes, out.fp, t.byte_order))
    return -1;
  for (const auto& b : bits)
    if (std::fwrite(b.data(), 1, b.size(), out.fp) != b.size()) return -1;
  return out.commit() ? 0 : -1;
}

// ------------------------------------------------------------ searching

namespace {

// Searches the directory on file; the found entry's A and B. `failed` is set
// when an entry could not be read: the search is then no answer at all.
bool find_on_file(std::FILE* fp, const thematic_index_header& h, unsigned char order, const void* key, int32_t& a,
                  int32_t& b, bool& failed) {
  failed = false;
  const int w = value_width(h.column_type, h.type_count);
  const std::vector<unsigned char> k = key_value(key, h.column_type, static_cast<std::size_t>(w));
  std::vector<unsigned char> v;
  if (h.sort == 'S') {
    int32_t lo = 0, hi = h.nbins - 1;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (!read_entry(fp, h, order, mid, v, a, b)) {
        failed = true;
        return false;
      }
      const int c = compare_values(k.data(), v.data(), h.column_type, static_cast<std::size_t>(w));
      if (c == 0) return true;
      if (c < 0) hi = mid - 1;
      else lo = mid + 1;
    }
    return false;
  }
  for (int32_t i = 0; i < h.nbins; ++i) {
    if (!read_entry(fp, h, order, i, v, a, b)) {
      failed = true;
      return false;
    }
    if (equal_values(v.data(), k.data(), h.column_type, static_cast<std::size_t>(w))) return true;
  }
  return false;
}

// The rows of an entry found with A and B.
bool rows_of_entry(std::FILE* fp, const thematic_index_header& h, unsigned char order, int32_t a, int32_t b,
                   vpf_bitset& set) {
  if (a == 0) return true;
  if (b == 0) {
    set_insert(a, set);
    return true;
  }
  if (b < 0 || a < h.nbytes ||
      static_cast<int64_t>(a) + static_cast<int64_t>(b) * (h.id_data_type == 'I' ? 4 : 2) > file_size(fp))
    return false;
  return add_list(fp, h, order, a, b, set);
}

// The intersection of the letters' bit arrays, renumbered so that bit n
// stands for row n.
vpf_bitset gazetteer_rows(std::FILE* fp, const thematic_index_header& h, std::vector<gazetteer_directory_entry>& d,
                          std::string_view query, bool& ok) {
  ok = true;
  const int32_t nrows = h.table_nrows;
  const auto set_bytes = static_cast<std::size_t>((static_cast<int64_t>(nrows) + 7) / 8);
  std::vector<unsigned char> acc(set_bytes, 0xFF);
  for (gazetteer_directory_entry& e : d) e.num_items = 0;
  const memblock arr = tidx_malloc(set_bytes);
  for (char q : query) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(q)));
    auto it = std::find_if(d.begin(), d.end(), [&](const gazetteer_directory_entry& e) { return e.value == c; });
    if (it == d.end()) continue;  // a letter the index does not hold narrows nothing
    if (it->num_items++ > 0) continue;
    if (std::fseek(fp, it->start_offset, SEEK_SET) != 0 ||
        (set_bytes > 0 && std::fread(arr.get(), 1, set_bytes, fp) != set_bytes)) {
      vpf_error_print("read_gazetteer_index: error reading index");
      ok = false;
      break;
    }
    for (std::size_t i = 0; i < set_bytes; ++i) acc[i] &= arr[i];
  }
  vpf_bitset r = set_init(nrows);
  if (!ok) return r;
  for (int32_t k = 0; k < nrows; ++k)
    if (acc[static_cast<std::size_t>(k / 8)] & (1u << (k % 8))) set_insert(k + 1, r);
  return r;
}

}  // namespace

memblock tidx_malloc(std::size_t size) {
  if (size == 0) return {};
  memblock b(static_cast<unsigned char*>(std::malloc(size)));
  if (!b) {
    char text[96];
    std::snprintf(text, sizeof text, "VPFTIDX malloc:  Failed to allocate %lu bytes.\n",
                  static_cast<unsigned long>(size));
    fatal_str(text);
  }
  return b;
}

vpf_bitset read_gazetteer_index(std::string_view index_path, std::string_view query) {
  if (index_path.empty()) return empty_set();
  const std::string path(index_path);
  const unsigned char order = thematic_index_byte_order(path);
  file_handle fp(std::fopen(path.c_str(), "rb"));
  thematic_index_header h;
  if (!fp || !read_thematic_index_header(h, fp.get(), order)) return empty_set();
  std::vector<gazetteer_directory_entry> d;
  if (!read_gazetteer_index_directory(d, h, fp.get(), order)) return empty_set();
  bool ok;
  return gazetteer_rows(fp.get(), h, d, query, ok);
}

vpf_bitset search_thematic_index(std::string_view index_path, const void* key) {
  const std::string path(index_path);
  const unsigned char order = thematic_index_byte_order(path);
  file_handle fp(std::fopen(path.c_str(), "rb"));
  if (!fp) {
    tidx_error("No such index < " + path + " >");
    return empty_set();
  }
  thematic_index_header h;
  if (!read_thematic_index_header(h, fp.get(), order)) {
    tidx_error("error reading index header");
    return empty_set();
  }
  if (h.index_type == 'G') {
    fp.reset();
    return read_gazetteer_index(path, key ? static_cast<const char*>(key) : "");
  }
  vpf_bitset set = set_init(h.table_nrows);
  int32_t a = 0, b = 0;
  bool failed = false;
  const bool found = find_on_file(fp.get(), h, order, key, a, b, failed);
  if (failed || (found && !rows_of_entry(fp.get(), h, order, a, b, set))) {
    tidx_error("error in fseek");
    return empty_set();
  }
  return set;
}

thematic_index_handle open_thematic_index(std::string_view index_path, bool keep_on_disk) {
  thematic_index_handle hd;
  const std::string path(index_path);
  hd.byte_order = thematic_index_byte_order(path);
  hd.fp.reset(std::fopen(path.c_str(), "rb"));
  if (!hd.fp) {
    tidx_error("No such index < " + path + " >");
    return hd;
  }
  if (!read_thematic_index_header(hd.h, hd.fp.get(), hd.byte_order)) {
    tidx_error("error reading index header");
    hd.fp.reset();
    return hd;
  }
  if (hd.h.index_type == 'G') {
    if (!read_gazetteer_index_directory(hd.gid, hd.h, hd.fp.get(), hd.byte_order)) hd.fp.reset();
    return hd;
  }
  if (keep_on_disk) return hd;
  const int w = value_width(hd.h.column_type, hd.h.type_count);
  hd.d.resize(static_cast<std::size_t>(hd.h.nbins));
  for (int32_t i = 0; i < hd.h.nbins; ++i) {
    tidx_directory_entry& e = hd.d[static_cast<std::size_t>(i)];
    if (!read_entry(hd.fp.get(), hd.h, hd.byte_order, i, e.value, e.start_offset, e.num_items)) {
      hd.d.clear();
      return hd;
    }
    e.num = i;
  }
  if (hd.h.sort != 'S')
    std::sort(hd.d.begin(), hd.d.end(), [&](const tidx_directory_entry& a, const tidx_directory_entry& b) {
      return compare_values(a.value.data(), b.value.data(), hd.h.column_type, static_cast<std::size_t>(w)) < 0;
    });
  hd.directory_in_memory = true;
  return hd;
}

vpf_bitset search_open_thematic_index(thematic_index_handle& hd, const void* key) {
  if (!hd.fp) return empty_set();
  if (hd.h.index_type == 'G') {
    bool ok;
    vpf_bitset r = gazetteer_rows(hd.fp.get(), hd.h, hd.gid, key ? static_cast<const char*>(key) : "", ok);
    return ok ? r : empty_set();
  }
  vpf_bitset set = set_init(hd.h.table_nrows);
  int32_t a = 0, b = 0;
  bool found;
  if (hd.directory_in_memory) {
    const int w = value_width(hd.h.column_type, hd.h.type_count);
    const std::vector<unsigned char> k = key_value(key, hd.h.column_type, static_cast<std::size_t>(w));
    auto it = std::lower_bound(
        hd.d.begin(), hd.d.end(), k, [&](const tidx_directory_entry& e, const std::vector<unsigned char>& kv) {
          return compare_values(e.value.data(), kv.data(), hd.h.column_type, static_cast<std::size_t>(w)) < 0;
        });
    found = it != hd.d.end() &&
            compare_values(it->value.data(), k.data(), hd.h.column_type, static_cast<std::size_t>(w)) == 0;
    if (found) {
      a = it->start_offset;
      b = it->num_items;
    }
  } else {
    bool failed = false;
    found = find_on_file(hd.fp.get(), hd.h, hd.byte_order, key, a, b, failed);
    if (failed) {
      vpf_error_print("error in fseek");
      return empty_set();
    }
  }
  if (found && !rows_of_entry(hd.fp.get(), hd.h, hd.byte_order, a, b, set)) {
    vpf_error_print("error in fseek");
    return empty_set();
  }
  return set;
}

void close_thematic_index(thematic_index_handle& hd) {
  hd.fp.reset();
  hd.d.clear();
  hd.gid.clear();
  hd.directory_in_memory = false;
}

}  // namespace vpf
