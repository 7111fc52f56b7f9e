// Table files: header parsing, opening in read, write and update mode,
// closing, and the typed byte-order-aware reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

namespace {
unsigned char STORAGE_BYTE_ORDER = LEAST_SIGNIFICANT;
}  // namespace

void vpf_set_byte_order(unsigned char order) {
  STORAGE_BYTE_ORDER = order == MOST_SIGNIFICANT ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT;
}

unsigned char vpf_byte_order() { return STORAGE_BYTE_ORDER; }

namespace detail {

namespace {
bool blank_or_tab(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string field(std::string_view text, std::size_t& pos, char delim) {
  std::string out;
  const std::size_t n = text.size();
  while (pos < n && blank_or_tab(text[pos])) ++pos;
  if (pos < n && text[pos] == '#') {
    while (pos < n && text[pos] != '\\' && text[pos] != ':') ++pos;
    if (pos < n) ++pos;
  }
  if (pos >= n) return out;
  if (text[pos] == '"') {
    ++pos;
    while (pos < n && text[pos] != '"') {
      if ((text[pos] == '\\' || text[pos] == '\t') && pos + 1 < n) ++pos;
      out += text[pos++];
    }
    if (pos < n) ++pos;  // closing quote
    if (pos < n) ++pos;  // and the character after it
    return out;
  }
  if (text[pos] == ':') return out;
  while (pos < n && text[pos] != delim) {
    if ((text[pos] == '\\' && pos + 1 < n && text[pos + 1] == '\n')) {
      pos += 2;
      if (pos < n) out += text[pos++];
      continue;
    }
    if (text[pos] == '\t') {
      ++pos;
      if (pos < n) out += text[pos++];
      continue;
    }
    out += text[pos++];
  }
  if (pos < n) ++pos;  // the delimiter
  return out;
}

std::string text_field(std::string_view text, std::size_t& pos, char delim) {
  std::string s = field(text, pos, delim);
  if (s == "-") s.clear();
  return s;
}

int32_t count_field(std::string_view text, std::size_t& pos, char delim) {
  std::string s = field(text, pos, delim);
  if (s.find('*') != std::string::npos) return -1;
  // A count is decimal digits and nothing else (trailing blanks aside): a
  // sign, a stray character or a control byte makes the header unreadable.
  while (!s.empty() && blank_or_tab(s.back())) s.pop_back();
  if (s.empty()) return kBadCount;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return kBadCount;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(v);
}

char letter_field(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && blank_or_tab(text[pos])) ++pos;
  if (pos >= text.size()) return '\0';
  const char c = text[pos++];
  if (pos < text.size()) ++pos;
  return c;
}

int32_t leading_int(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > static_cast<int64_t>(INT32_MAX) + 1) break;
  }
  if (neg) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::string dir_part(std::string_view path) {
  const std::size_t i = path.find_last_of('/');
  if (i == std::string_view::npos) return {};
  return std::string(path.substr(0, i == 0 ? 1 : i));
}

std::string file_part(std::string_view path) {
  const std::size_t i = path.find_last_of('/');
  return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

std::string join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string r(dir);
  if (r.back() != '/') r += '/';
  r += name;
  return r;
}

int64_t file_size(std::FILE* fp) {
  if (!fp) return -1;
  struct stat st {};
  if (fileno(fp) >= 0) return fstat(fileno(fp), &st) == 0 ? st.st_size : -1;
  // A stream over memory: its end.
  const long at = std::ftell(fp);
  if (at < 0 || std::fseek(fp, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(fp);
  std::fseek(fp, at, SEEK_SET);
  return end;
}

bool read_int(std::FILE* fp, int32_t& value, unsigned char order) {
  return VpfRead(&value, VpfInteger, 1, fp, order) == 1;
}

bool write_int(std::FILE* fp, int32_t value, unsigned char order) {
  return VpfWrite(&value, VpfInteger, 1, fp, order) == 1;
}

}  // namespace detail

using namespace detail;

// ------------------------------------------------------------ widths

int vpf_disk_width(char type) {
  const vpf_column_type* t = vpf_type_of(type);
  return t ? t->disk_width : -1;  // K varies; anything else is unknown
}

int vpf_memory_width(char type) {
  const vpf_column_type* t = vpf_type_of(type);
  return t ? t->memory_width : 0;
}

// ------------------------------------------------------------ typed I/O

namespace {

// Bytes per item of an element code, from the column-type table (a
// coordinate's item is one of its numbers, a date's its 20 characters): 0
// for VpfNull, -1 for a code no type has.
int item_bytes(int type) {
  if (type == VpfNull) return 0;
  const vpf_column_type* t = vpf_type_of_code(type);
  return t ? t->disk_width / t->parts : -1;
}
// Items per element: a coordinate's numbers, else 1.
int items_per_element(int type) {
  const vpf_column_type* t = vpf_type_of_code(type);
  return t ? t->parts : 1;
}

}  // namespace

std::size_t VpfRead(void* to, int type, std::size_t count, std::FILE* from, unsigned char order) {
  const int w = item_bytes(type);
  if (w < 0) {
    vpf_error_printf("VpfRead: error on data type < %d >", type);
    return 0;
  }
  if (w == 0 || count == 0 || !from) return 0;
  const std::size_t items = count * static_cast<std::size_t>(items_per_element(type));
  const std::size_t got = std::fread(to, static_cast<std::size_t>(w), items, from);
  if (got && type != VpfChar && type != VpfDate && needs_swap(order))
    swap_items(static_cast<unsigned char*>(to), w, got);
  return got;
}

std::size_t detail::VpfRead(void* to, int type, std::size_t count, memory_reader& from, unsigned char order) {
  // item_bytes() and items_per_element() from one look-up of the type: this
  // runs for every element of every row read from memory.
  if (type == VpfNull) return 0;
  const vpf_column_type* t = vpf_type_of_code(type);
  const int w = t ? t->disk_width / t->parts : -1;
  if (w < 0) {
    vpf_error_printf("VpfRead: error on data type < %d >", type);
    return 0;
  }
  if (w == 0 || count == 0) return 0;
  const std::size_t items = count * static_cast<std::size_t>(t->parts);
  return read_numbers(from, static_cast<unsigned char*>(to), w, items, type == VpfChar || type == VpfDate, order);
}

std::size_t VpfWrite(const void* from, int type, std::size_t count, std::FILE* to, unsigned char order) {
  const int w = item_bytes(type);
  if (w < 0) {
    vpf_error_printf("VpfWrite: error on data type < %d >", type);
    return 0;
  }
  if (w == 0 || count == 0 || !to) return 0;
  const std::size_t items = count * static_cast<std::size_t>(items_per_element(type));
  if (type == VpfChar || type == VpfDate || !needs_swap(order))
    return std::fwrite(from, static_cast<std::size_t>(w), items, to);
  std::vector<unsigned char> tmp(static_cast<const unsigned char*>(from),
                                 static_cast<const unsigned char*>(from) + items * static_cast<std::size_t>(w));
  swap_items(tmp.data(), w, items);
  return std::fwrite(tmp.data(), static_cast<std::size_t>(w), items, to);
}

std::size_t VpfRead(void* to, int type, std::size_t count, std::FILE* from) {
  return VpfRead(to, type, count, from, vpf_byte_order());
}

std::size_t VpfWrite(const void* from, int type, std::size_t count, std::FILE* to) {
  return VpfWrite(from, type, count, to, vpf_byte_order());
}

// ------------------------------------------------------------ header parse

namespace {

unsigned char order_of(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == 'M' ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT;
}

// Largest element count a column may declare: far beyond any real table,
// small enough that its null value and row buffers stay bounded.
constexpr int32_t kMaxColumnCount = 1 << 24;

bool set_default_null(vpf_column_def& col) {
  col.null_value.fill(0);
  col.null_text.clear();
  const vpf_column_type* type = vpf_type_of(col.type);
  if (!type) return false;
  // Single numbers and dates have a null of their own; coordinates,
  // triplets and null columns are zero.
  if (type->is_number() || type->part == vpf_part::date) type->fill_null(col.null_value.data(), 1, false);
  if (type->part == vpf_part::text) col.null_text.assign(col.count < 0 ? 10 : static_cast<std::size_t>(col.count), ' ');
  return true;
}

// Reads `n` bytes at the stream's place into `to`, the stream moved past
// them; false on a short read. A table held in memory is read from there:
// its stream is unbuffered, and would fetch the bytes one at a time.
bool read_bytes(const vpf_table_rec& table, void* to, std::size_t n) {
  std::FILE* fp = table.fp.get();
  if (!fp) return false;
  const long at = table.image.empty() ? -1 : std::ftell(fp);
  if (at < 0 || static_cast<std::size_t>(at) > table.image.size()) return std::fread(to, 1, n, fp) == n;
  const std::size_t from = static_cast<std::size_t>(at);
  if (table.image.size() - from < n) return false;
  std::memcpy(to, table.image.data() + from, n);
  return std::fseek(fp, static_cast<long>(from + n), SEEK_SET) == 0;
}

}  // namespace

int32_t parse_data_def(vpf_table_rec& table) {
  std::string ddstr;
  bool from_file = false;
  if (table.mode == Read || table.mode == Update) {
    std::FILE* fp = table.fp.get();
    unsigned char raw[5];
    if (!fp || !read_bytes(table, raw, 5)) {
      vpf_error_print("parse_data_def: Bad VPF file.");
      return 0;
    }
    const char c = static_cast<char>(raw[4]);
    table.byte_order = order_of(c);
    vpf_set_byte_order(table.byte_order);
    int32_t len;
    std::memcpy(&len, raw, 4);
    if (needs_swap(table.byte_order)) swap_items(reinterpret_cast<unsigned char*>(&len), 4, 1);
    // The header must lie within the file: a length past it is as bad as a
    // negative one and must not drive an allocation.
    if (len <= 0 || static_cast<int64_t>(len) > table.size - 4) {
      vpf_error_print("parse_data_def: Bad VPF file.");
      return 0;
    }
    table.ddlen = len;
    ddstr.resize(static_cast<std::size_t>(len));
    ddstr[0] = c;
    if (len > 1 && !read_bytes(table, ddstr.data() + 1, static_cast<std::size_t>(len - 1))) {
      vpf_error_print("parse_data_def: Bad VPF file.");
      return 0;
    }
    // The length must end exactly at the header text's terminating ";".
    if (ddstr.back() != ';') {
      vpf_error_printf("parse_data_def: header length %d does not end at the header's terminator", len);
      return 0;
    }
    from_file = true;
  } else {
    ddstr = table.defstr;
    if (ddstr.empty()) {
      vpf_error_print("parse_data_def: Bad VPF file.");
      return 0;
    }
    table.ddlen = static_cast<int32_t>(ddstr.size());
    table.byte_order = order_of(ddstr[0]);
    vpf_set_byte_order(table.byte_order);
  }

  ddstr.pop_back();  // the last byte of the header text is always dropped
  const std::string_view text(ddstr);
  std::size_t p = 0;
  if (!text.empty() && std::strchr("LlMm", text[0])) ++p;
  if (p < text.size() && text[p] == ';') ++p;

  table.description = text_field(text, p, ';').substr(0, 80);
  table.narrative = text_field(text, p, ';').substr(0, 12);

  std::size_t ncols = 0;
  for (std::size_t i = p; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == ':') ++ncols;
  }
  table.header.clear();
  table.header.reserve(ncols + 1);
  table.nfields = static_cast<int32_t>(ncols);

  int64_t reclen = 0;
  for (std::size_t i = 0; i < ncols; ++i) {
    vpf_column_def col;
    std::string name = field(text, p, '=');
    if (const std::size_t nl = name.find('\n'); nl != std::string::npos) name.resize(nl);
    rtrim_blanks(name);
    col.name = std::move(name);
    col.type = static_cast<char>(std::toupper(static_cast<unsigned char>(letter_field(text, p))));
    col.count = count_field(text, p, ',');
    // Every column holds at least one element, or a variable number; only a
    // null column may hold none.
    if (col.count == kBadCount || (col.count == 0 && col.type != 'X')) {
      vpf_error_printf("parse_data_def: column <%s> has no valid element count", col.name.c_str());
      table.header.clear();
      table.nfields = 0;
      return 0;
    }
    if (col.count > kMaxColumnCount) {
      vpf_error_printf("parse_data_def: column <%s> count %d too large", col.name.c_str(), col.count);
      table.header.clear();
      table.nfields = 0;
      return 0;
    }
    if (!set_default_null(col)) {
      vpf_error_printf("parse_data_def: no such type < %c >", col.type ? col.type : ' ');
      table.header.clear();
      table.nfields = 0;
      return 0;
    }
    if (col.count == -1) reclen = -1;
    if (col.type == 'K') {
      reclen = -1;
    } else if (reclen >= 0) {
      reclen += static_cast<int64_t>(col.count) * vpf_disk_width(col.type);
      if (reclen > INT32_MAX) {
        vpf_error_print("parse_data_def: Bad VPF file.");
        table.header.clear();
        table.nfields = 0;
        return 0;
      }
    }
    col.keytype = letter_field(text, p);
    std::string desc = field(text, p, ',');
    rtrim_blanks(desc);
    col.description = desc.substr(0, 80);
    col.vdt = text_field(text, p, ',').substr(0, 12);
    col.tdx = text_field(text, p, ',');
    if (!(p + 1 < text.size() && text[p + 1] == ';')) col.narrative = text_field(text, p, ',');
    while (p < text.size() && text[p] != ':') {
      if (text[p] == '\\') ++p;
      ++p;
    }
    if (p < text.size()) ++p;
    table.header.push_back(std::move(col));
  }
  // Nothing but the terminator follows the last column's definition: what
  // does is the start of the rows, taken in by a header length too long.
  if (from_file && text.find_first_not_of(" \t\r\n", p) != std::string_view::npos) {
    vpf_error_printf("parse_data_def: header length %d does not end at the header's terminator", table.ddlen);
    table.header.clear();
    table.nfields = 0;
    return 0;
  }
  table.reclen = static_cast<int32_t>(reclen);
  return table.reclen;
}

// ------------------------------------------------------------ open / close

std::FILE* vpf_fopen(const std::string& path, std::string_view mode, std::string* refused) {
  int flags = 0;
  const char* how = nullptr;
  const bool plus = mode.find('+') != std::string_view::npos;
  switch (mode.empty() ? '\0' : mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY, how = plus ? "r+b" : "rb"; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC, how = plus ? "w+b" : "wb"; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, how = plus ? "a+b" : "ab"; break;
    default: errno = EINVAL; return nullptr;
  }
  // The open is not held up by a pipe put at the name; a table only read
  // is an input, a regular file no other user put in the way.
  vm::base::safe::Walk w =
      flags == O_RDONLY ? vm::base::safe::open_input(path) : vm::base::safe::open_path(path, flags | O_NONBLOCK, 0666);
  if (!w) {
    if (refused) *refused = w.link;
    errno = w.error;
    return nullptr;
  }
  ::fcntl(w.fd.get(), F_SETFL, ::fcntl(w.fd.get(), F_GETFL) & ~O_NONBLOCK);
  std::FILE* fp = ::fdopen(w.fd.get(), how);
  if (fp) w.fd.release();
  return fp;
}

std::string vpf_index_name(std::string_view table_path) {
  std::string idx(table_path);
  if (idx.empty()) return idx;
  std::size_t at = idx.size() - 1;
  if (idx[at] == '.' && at > 0) --at;
  std::string name = file_part(table_path);
  while (!name.empty() && name.back() == '.') name.pop_back();
  idx[at] = iequal(name, "fcs") ? 'z' : 'x';
  return idx;
}

namespace {

std::FILE* open_either(const std::string& path, const std::string& mode, bool with_dot) {
  std::string refused;
  std::FILE* fp = vpf_fopen(path, mode, &refused);
  if (!fp && with_dot && refused.empty()) {
    // The reason of the name as given is the one to tell.
    const int why = errno;
    fp = vpf_fopen(path + ".", mode, &refused);
    if (!fp) errno = why;
  }
  if (!refused.empty()) {
    const int why = errno;
    vpf_error_printf("Refused to follow <%s>: it is a link of another user.", refused.c_str());
    errno = why;
  }
  return fp;
}

// A file opened for reading is read whole into `image` and read from
// there, when it is not too big: rows are fetched in any order, and each
// seek and position on the file itself is a system call.
constexpr int64_t kImageLimit = 32 << 20;
void read_from_memory(file_handle& fp, file_image& image) {
  const int64_t size = file_size(fp.get());
  if (size <= 0 || size > kImageLimit || fileno(fp.get()) < 0) return;
  image.resize(static_cast<std::size_t>(size));
  std::FILE* m = nullptr;
  // Read through the descriptor: the stream, about to be dropped, needs no
  // buffer of its own.
  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = ::pread(fileno(fp.get()), image.data() + got, image.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == image.size()) m = fmemopen(image.data(), image.size(), "rb");
  // Unbuffered: a seek on a buffered stream over memory copies the next
  // block of the image into the stream's buffer, at every row fetched.
  if (m) std::setvbuf(m, nullptr, _IONBF, 0);
  if (!m) {
    image.clear();
    std::fseek(fp.get(), 0, SEEK_SET);
    return;
  }
  fp.reset(m);
}

// Whether the `extra` bytes after a fixed-length table's last whole row are
// one line end, which some producers append to the file; anything else
// there is a row cut short.
bool trailing_line_end(const vpf_table_rec& t, int64_t extra) {
  if (extra > 2) return false;
  char tail[2] = {};
  const long at = static_cast<long>(t.size - extra);
  const bool ok = std::fseek(t.fp.get(), at, SEEK_SET) == 0 &&
                  std::fread(tail, 1, static_cast<std::size_t>(extra), t.fp.get()) == static_cast<std::size_t>(extra);
  std::fseek(t.fp.get(), static_cast<long>(t.ddlen) + 4, SEEK_SET);
  return ok && (extra == 1 ? tail[0] == '\n' : tail[0] == '\r' && tail[1] == '\n');
}

// A failed open: everything the record holds is released.
vpf_table_rec failed(vpf_table_rec& t) {
  vpf_table_rec r;
  r.name = t.name;
  t = vpf_table_rec();
  return r;
}

}  // namespace

namespace {

// vpf_open_table(); with `missing` given, a table that is not there is no
// error of the open: `*missing` tells it and nothing is printed, so that
// the caller can name it in its own words without asking first.
vpf_table_rec open_table(std::string_view tablename, int storage, std::string_view mode, std::string_view defstr,
                         bool* missing) {
  std::string path(tablename);
  if (const std::size_t nl = path.find_first_of("\r\n"); nl != std::string::npos) path.resize(nl);
  rtrim_blanks(path);

  vpf_table_rec t;
  t.name = file_part(path).substr(0, 12);
  rtrim_blanks(t.name);
  t.path = dir_part(path);

  if (!mode.empty() && mode[0] == 'r') t.mode = mode.find("r+") != std::string_view::npos ? Update : Read;
  else t.mode = Write;

  const std::string mode_text(mode);
  t.fp.reset(open_either(path, mode_text, true));
  if (!t.fp) {
    const int why = errno;
    if (missing && !vpfexist(path)) {
      *missing = true;
      return failed(t);
    }
    vpf_error_printf("%s: %s", path.c_str(), std::strerror(why));
    vpf_error_printf("vpf_open_table: error opening <%s>", path.c_str());
    return failed(t);
  }
  if (t.mode == Write) t.defstr = std::string(defstr);
  if (t.mode == Read) read_from_memory(t.fp, t.image);
  t.size = file_size(t.fp.get());
  if (t.size < 0) t.size = 0;

  // A header that does not parse fails the open; nothing stays allocated.
  const int32_t reclen = parse_data_def(t);
  if (reclen == 0 && t.nfields == 0) {
    vpf_error_printf("vpf_open_table: bad header in <%s>", path.c_str());
    return failed(t);
  }

  if (t.mode == Write) {
    if (!write_int(t.fp.get(), t.ddlen, t.byte_order) ||
        std::fwrite(t.defstr.data(), 1, t.defstr.size(), t.fp.get()) != t.defstr.size()) {
      vpf_error_printf("vpf_open_table: error writing <%s>", path.c_str());
      return failed(t);
    }
    t.size += 4 + static_cast<int64_t>(t.ddlen);
    t.defstr.clear();
    t.defstr.shrink_to_fit();
    t.nrows = 0;
  }

  if (t.reclen > 0) {
    t.xstorage = COMPUTE;
    if (t.mode != Write) {
      const int64_t body = t.size - t.ddlen - 4;
      if (body % t.reclen != 0 && !trailing_line_end(t, body % t.reclen)) {
        vpf_error_printf(
            "vpf_open_table: <%s> ends inside a row: %lld bytes after the header are not a whole "
            "number of %d-byte rows",
            path.c_str(), static_cast<long long>(body), t.reclen);
        return failed(t);
      }
      t.nrows = static_cast<int32_t>(std::min<int64_t>(body / t.reclen, INT32_MAX));
    }
  } else if (t.reclen < 0 || t.nfields > 0) {
    // Variable-length table (a table of zero-width columns needs no rows).
    if (t.reclen == 0) {
      t.xstorage = COMPUTE;
      t.nrows = 0;
    } else {
      const std::string idxname = vpf_index_name(path);
      // A table whose name already ends in the index letter would have
      // itself as its index; writing it would destroy the table.
      if (idxname == path) {
        vpf_error_printf("vpf_open_table: <%s> cannot have a variable-length index", path.c_str());
        return failed(t);
      }
      t.xfp.reset(open_either(idxname, mode_text, t.mode != Write));
      if (!t.xfp) {
        vpf_error_printf("%s: %s", idxname.c_str(), std::strerror(errno));
        vpf_error_printf("vpf_open_table: error opening index <%s>", idxname.c_str());
        return failed(t);
      }
      if (t.mode == Read) read_from_memory(t.xfp, t.ximage);
      if (t.mode == Write) {
        if (!write_int(t.xfp.get(), t.ddlen, t.byte_order) || !write_int(t.xfp.get(), t.ddlen, t.byte_order)) {
          vpf_error_printf("vpf_open_table: error writing index <%s>", idxname.c_str());
          return failed(t);
        }
        t.xstorage = DISK;
      } else {
        int32_t n = 0, second = 0;
        const int64_t xsize = file_size(t.xfp.get());
        // An index holds its count of 8-byte entries and no more: a count
        // below its entries would hide rows of the table.
        if (!read_int(t.xfp.get(), n, t.byte_order) || !read_int(t.xfp.get(), second, t.byte_order) || n < 0 ||
            (xsize - 8) / 8 < static_cast<int64_t>(n) || (t.mode == Read && xsize != 8 + 8 * static_cast<int64_t>(n))) {
          vpf_error_printf("vpf_open_table: index <%s> is truncated or damaged", idxname.c_str());
          return failed(t);
        }
        t.nrows = n;
        if (t.mode == Read) {
          t.index.resize(static_cast<std::size_t>(n));
          static_assert(sizeof(vpf_index_entry) == 8);
          // An index read whole is taken from memory in one copy: the stream
          // over it is unbuffered, and would fetch it a byte at a time.
          const std::size_t want = static_cast<std::size_t>(n) * 2;
          std::size_t got = 0;
          if (n > 0 && !t.ximage.empty()) {
            memory_reader m{reinterpret_cast<const unsigned char*>(t.ximage.data()), t.ximage.size(), 8};
            got = VpfRead(t.index.data(), VpfInteger, want, m, t.byte_order);
          } else if (n > 0) {
            got = VpfRead(t.index.data(), VpfInteger, want, t.xfp.get(), t.byte_order);
          }
          if (n > 0 && got != want) {
            vpf_error_printf("vpf_open_table: index <%s> is truncated or damaged", idxname.c_str());
            return failed(t);
          }
          t.xfp.reset();
          t.xstorage = RAM;

        } else {
          t.xstorage = DISK;
        }
      }
    }
  } else {
    t.xstorage = COMPUTE;
    t.nrows = 0;
  }

  t.storage = DISK;
  if (storage != DISK && t.mode == Read && static_cast<int64_t>(t.nrows) * t.nfields * 4 + t.size < INT32_MAX) {
    t.row.reserve(static_cast<std::size_t>(t.nrows));
    for (int32_t i = 1; i <= t.nrows; ++i) {
      row_type r = read_row_at(i, t);
      if (!r) {
        vpf_error_printf("vpf_open_table: error reading row %d of <%s>", i, path.c_str());
        return failed(t);
      }
      t.row.push_back(std::move(*r));
    }
    t.fp.reset();
    t.storage = RAM;
  }
  t.status = 1;
  return t;
}

}  // namespace

vpf_table_rec vpf_open_table(std::string_view tablename, int storage, std::string_view mode, std::string_view defstr) {
  return open_table(tablename, storage, mode, defstr, nullptr);
}

namespace detail {

vpf_table_rec open_read_present(const std::string& path, bool& missing) {
  missing = false;
  return open_table(path, DISK, "rb", "", &missing);
}

}  // namespace detail

namespace {

// Flushes and closes a file written to; false, with errno, when a write to
// it failed then or before (the stream's error stays set).
bool flush_and_close(file_handle& fp) {
  std::FILE* f = fp.release();
  errno = 0;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  const int why = errno;
  ok = std::fclose(f) == 0 && ok;
  if (why != 0) errno = why;
  return ok;
}

}  // namespace

bool vpf_close_table(vpf_table_rec& table) {
  if (table.status != 1) return true;
  const bool writing = table.mode == Write || table.mode == Update;
  bool ok = true;
  const auto full = [&table] { return join(table.path, table.name); };
  if (writing && table.xfp) {
    errno = 0;
    if (std::fseek(table.xfp.get(), 0, SEEK_SET) != 0 && table.write_errno == 0) table.write_errno = errno;
    write_int(table.xfp.get(), table.nrows, table.byte_order);
    write_int(table.xfp.get(), table.ddlen + 4, table.byte_order);
    if (!flush_and_close(table.xfp)) {
      vpf::report_unwritten("VPF table", vpf_index_name(full()), errno != 0 ? errno : table.write_errno);
      ok = false;
    }
  }
  table.header.clear();

  if (table.storage == DISK) {
    if (table.fp) {
      if (writing) {
        errno = 0;
        if (std::fflush(table.fp.get()) != 0 || std::ferror(table.fp.get())) {
          vpf::report_unwritten("VPF table", full(), errno != 0 ? errno : table.write_errno);
          ok = false;
        }
      }
      const int64_t disk = file_size(table.fp.get());
      if (table.size < disk && table.mode != Read) {
        // Rows have shrunk: the file is cut back to its logical size in place.
        if (ftruncate(fileno(table.fp.get()), static_cast<off_t>(table.size)) != 0) {
          vm::meschrC(full().c_str());
          vm::informC("vpf_close_table: unable to resize %1%");
          ok = false;
        }
      } else if (table.size > disk) {
        // After a write reported as failed, the file is short of course.
        if (ok) {
          vpf_error_printf("Error: <%s> incorrect table size count\n", table.name.c_str());
          vpf_error_printf("Disk size: %lld,  Table reports: %lld\n", static_cast<long long>(disk),
                           static_cast<long long>(table.size));
        }
        if (writing) ok = false;
      }
      if (writing && ok && !flush_and_close(table.fp)) {
        vpf::report_unwritten("VPF table", full(), errno != 0 ? errno : table.write_errno);
        ok = false;
      }
    }
  } else if (table.storage == RAM) {
    table.row.clear();
  } else {
    vpf_error_printf("%s%s: unknown storage flag: %d\n", table.path.c_str(), table.name.c_str(), table.storage);
  }
  table.fp.reset();

  switch (table.xstorage) {
    case RAM: table.index.clear(); break;
    case DISK: table.xfp.reset(); break;
    case COMPUTE: break;
    default:
      vpf_error_printf("%s%s: unknown index storage flag: %d\n", table.path.c_str(), table.name.c_str(),
                       table.xstorage);
  }
  table.xfp.reset();
  table.xfp_appending = false;
  table.append_at = -1;
  table.write_errno = 0;
  table.index.clear();
  table.nfields = 0;
  table.path.clear();
  table.status = 0;
  return ok;
}

// ------------------------------------------------------------ header texts

std::string get_defstr(std::FILE* fp, bool* ok) {
  if (ok) *ok = false;
  if (!fp) return {};
  if (std::fseek(fp, 0, SEEK_SET) != 0) vpf_error_print("get_defstr: can't rewind file");
  // The header's first letter, after the length, gives the length's order.
  unsigned char raw[5];
  const std::size_t got = std::fread(raw, 1, 5, fp);
  const unsigned char order = got == 5 ? order_of(static_cast<char>(raw[4])) : vpf_byte_order();
  int32_t len = 0;
  if (got >= 4) {
    std::memcpy(&len, raw, 4);
    if (needs_swap(order)) swap_items(reinterpret_cast<unsigned char*>(&len), 4, 1);
  }
  if (got < 4 || std::fseek(fp, 4, SEEK_SET) != 0 || len < 0 || static_cast<int64_t>(len) > file_size(fp) - 4) {
    vpf_error_print("get_defstr: Bad VPF file.");
    return {};
  }
  std::string s(static_cast<std::size_t>(len), '\0');
  if (len && std::fread(s.data(), 1, s.size(), fp) != s.size()) {
    vpf_error_print("get_defstr: Bad VPF file.");
    return {};
  }
  if (ok) *ok = true;
  return s;
}

bool get_line(std::FILE* fp, std::string& line) {
  line.clear();
  if (!fp) return false;
  for (;;) {
    int c = std::fgetc(fp);
    if (c == EOF) return false;
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::fgetc(fp);
      continue;
    }
    while (c != EOF && c != '\n') {
      if (c == '\\') {
        const int d = std::fgetc(fp);
        if (d == '\n') {
          c = std::fgetc(fp);
          continue;
        }
        if (d == ' ') {
          int e = std::fgetc(fp);
          while (e != EOF && e != ' ') e = std::fgetc(fp);
          c = std::fgetc(fp);
          continue;
        }
        line += '\\';
        if (d == EOF) break;
        c = d;
      }
      line += static_cast<char>(c);
      c = std::fgetc(fp);
    }
    return true;
  }
}

std::string read_text_defstr(std::FILE* fp, bool* ok) {
  if (ok) *ok = false;
  std::string line;
  if (fp) std::fseek(fp, 0, SEEK_SET);
  if (fp && get_line(fp, line) && !line.empty() && line.back() == ';') {
    if (ok) *ok = true;
    return line;
  }
  vpf_error_print(" read_text_defstr: No definition string in input file.");
  return {};
}

int add_null_values(std::string_view path, vpf_table_rec& table) {
  file_handle fp(std::fopen(std::string(path).c_str(), "r"));
  if (!fp) return 0;
  std::string line;
  while (get_line(fp.get(), line)) {
    std::size_t p = 0;
    const std::string name = field(line, p, ',');
    const int col = find_column(name, table);
    if (col < 0) continue;  // a column the table does not have is skipped
    vpf_column_def& c = table.header[static_cast<std::size_t>(col)];
    const vpf_column_type* type = vpf_type_of(c.type);
    // Integer nulls keep their sign (the count form alone would read -99 as 0).
    if (type && type->is_number()) {
      // An empty value is zero here, not the type's null.
      const std::string v = field(line, p, ',');
      std::memset(c.null_value.data(), 0, static_cast<std::size_t>(type->memory_width));
      if (!v.empty()) type->from_text(v, col, c.null_value.data());
    } else if (type && type->part == vpf_part::text) {
      c.null_text = field(line, p, ',');
    } else {
      vpf_error_printf("add_null_values: column definition < %c > not supported", c.type);
      return 0;
    }
  }
  return 1;
}

bool has_vpf_header(std::string_view path) {
  file_handle fp(std::fopen(std::string(path).c_str(), "rb"));
  if (!fp) return false;
  unsigned char head[5];
  if (std::fread(head, 1, 5, fp.get()) != 5) return false;
  const unsigned char order = order_of(static_cast<char>(head[4]));
  vpf_set_byte_order(order);
  int32_t len;
  std::memcpy(&len, head, 4);
  if (needs_swap(order)) swap_items(reinterpret_cast<unsigned char*>(&len), 4, 1);
  if (len <= 0 || static_cast<int64_t>(len) > file_size(fp.get()) - 4) return false;
  if (std::fseek(fp.get(), 4 + static_cast<long>(len) - 1, SEEK_SET) != 0) return false;
  return std::fgetc(fp.get()) == ';';
}

void vpf_table_clear(vpf_table_rec& table) {
  const int64_t size = table.size;
  table = vpf_table_rec();
  table.storage = RAM;
  table.xstorage = RAM;
  table.size = size;
}

}  // namespace vpf
