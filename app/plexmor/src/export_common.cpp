/*
 * Shared helpers for writing export tables: they build paths, pass arguments to the message calls,
 * compose the start of a table header and fill the cells of a row. The cell writers look up the
 * column's type letter in the table header and convert the value to suit, passing it on to one
 * another where the types differ. A negative column index makes them do nothing, so callers can
 * pass on a failed column lookup unchecked. They fill a row in memory only; the caller writes it,
 * closes the table and then has it indexed.
 */
#include "export_common.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "plexmor/ccf_reader.hpp"
#include "column_defs.hpp"
#include "input_damage.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_tidx.hpp"
#include "vpf/vpf_types.hpp"

namespace plx::xp {

void give_table_access(int fd) { vm::base::give_made_mode(fd); }

// An empty part adds no slash: "a" and "edg" give "a/edg", as do "a/" and "edg", while an empty
// directory gives plain "edg".
std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}
std::string upper(std::string_view s) { return vm::base::upper(s); }
std::string lower(std::string_view s) { return vm::base::lower(s); }
std::string rtrim(std::string s) { return vm::base::trim_end(s, " \t\n\r"); }
std::string prim_dir(std::string_view coverage_path, std::string_view tile) {
  return tile.empty() ? std::string(coverage_path) : joined(std::string(coverage_path), std::string(tile));
}
std::string attribute_table_path(std::string_view coverage, std::string_view suffix) {
  char dir[300] = {}, user[16] = {}, stem[64] = {};
  vm::merarcC(std::string(coverage).c_str(), dir, user, stem);
  return std::string(dir) + "!" + stem + "." + upper(suffix);
}
// Takes the last path component after dropping trailing slashes, so "x/roads/" gives "roads". A
// lone "/" is kept by the trimming loop and then yields an empty name.
std::string cover_name(std::string_view coverage) {
  std::string c = rtrim(std::string(coverage));
  while (c.size() > 1 && c.back() == '/') c.pop_back();
  const auto slash = c.rfind('/');
  return slash == std::string::npos ? c : c.substr(slash + 1);
}

// Arguments are handed over before the template, in order. A view with a null data pointer counts
// as not given, while an empty string with a real pointer still fills its place.
void inform(const char* tmpl, std::string_view a, std::string_view b, std::string_view c) {
  for (std::string_view v : {a, b, c})
    if (v.data() != nullptr) vm::meschrC(std::string(v).c_str());
  vm::informC(tmpl);
}
void inform_n(const char* tmpl, long a) {
  vm::mesintC(static_cast<int>(a));
  vm::informC(tmpl);
}
void nonftl(const char* tmpl, std::string_view a) {
  if (a.data()) vm::meschrC(std::string(a).c_str());
  vm::nonftlC(tmpl);
}
void fatal(const char* tmpl, std::string_view a) {
  if (a.data()) vm::meschrC(std::string(a).c_str());
  vm::fatalC(tmpl);
  // Keeps control from going back to the caller even if the message call returns.
  std::abort();
}

// Yields byte order, description and narrative, each closed by a semicolon. With order 2 and no
// configured texts, a default of "Edges" gives "L;Edges;-;". An order other than 1 or 2 leaves the
// first part empty.
std::string header_start(std::string_view table, std::string_view default_description, const ConvCtrl* cc, int level) {
  std::string out;
  const std::int32_t order = ccf_byte_order();
  if (order == 1) out += "M";
  if (order == 2) out += "L";
  out += ";";
  const std::string name = lower(table);
  const std::string* d = get_setdescription(name, cc, level);
  out += d ? *d : std::string(default_description);
  out += ";";
  const std::string* n = get_setnarrative(name, cc, level);
  out += n ? *n : std::string("-");
  out += ";";
  return out;
}

void put_int(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int32_t v) {
  if (col < 0) return;
  const char type = t.header[static_cast<std::size_t>(col)].type;
  if (type == 'S') {
    // Narrowing keeps the low 16 bits, so 70000 would be stored as 4464; values must fit the short
    // range.
    const auto s = static_cast<std::int16_t>(v);
    vpf::put_table_element(col, row, t, &s, 1);
  } else if (type == 'K') {
    put_key(t, row, col, v);
  } else if (type == 'F' || type == 'R') {
    put_real(t, row, col, v);
  } else {
    vpf::put_table_element(col, row, t, &v, 1);
  }
}
void put_short(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int16_t v) { put_int(t, row, col, v); }
// Integer columns drop the fraction toward zero, 3.9 becoming 3. The hand-over to put_int cannot
// loop, because each of the two passes on only types that the other writes or sends to put_key.
// Any other type leaves the cell as it was.
void put_real(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, double v) {
  if (col < 0) return;
  const char type = t.header[static_cast<std::size_t>(col)].type;
  if (type == 'R') {
    vpf::put_table_element(col, row, t, &v, 1);
  } else if (type == 'F') {
    const float f = static_cast<float>(v);
    vpf::put_table_element(col, row, t, &f, 1);
  } else if (type == 'I' || type == 'S' || type == 'K') {
    put_int(t, row, col, static_cast<std::int32_t>(v));
  }
}
void put_text(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::string_view text) {
  if (col < 0) return;
  if (text.empty()) {
    vpf::null_table_element(col, row, t);
    return;
  }
  const std::string s(text);
  const std::int32_t declared = t.header[static_cast<std::size_t>(col)].count;
  vpf::put_table_element(col, row, t, s.c_str(), declared > 0 ? declared : static_cast<std::int32_t>(s.size()));
}
// The top two bits of the type byte grow with the bytes the id needs: 255 gives 0x40, 256 gives
// 0x80 and 65536 gives 0xC0. Ids below 1 return the triplet as default-constructed.
vpf::vpf_triplet id_triplet(std::int32_t id) {
  vpf::vpf_triplet k;
  if (id < 1) return k;
  k.id = id;
  k.type = id <= 255 ? 0x40 : id <= 65535 ? 0x80 : 0xC0;
  return k;
}
void put_key(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int32_t id) {
  if (col < 0) return;
  if (t.header[static_cast<std::size_t>(col)].type == 'K') {
    const vpf::vpf_triplet k = id_triplet(id);
    vpf::put_table_element(col, row, t, &k, 1);
  } else {
    // The id goes in as a plain 32-bit integer, zero included, so the column has to be of a type
    // that holds one.
    vpf::put_table_element(col, row, t, &id, 1);
  }
}
void put_coords(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, const double* xy, int n) {
  if (col < 0 || n < 0) return;
  const vpf::vpf_column_type* type = vpf::vpf_type_of(t.header[static_cast<std::size_t>(col)].type);
  if (!type || !type->is_coordinate()) return;
  // A coordinate that is no number or is infinite would be written as the
  // null of the table, a point no reader places: the feature is damaged.
  if (!std::all_of(xy, xy + 2 * static_cast<std::ptrdiff_t>(n), [](double c) { return std::isfinite(c); })) {
    // The row is still being filled and not yet counted, hence the one added.
    vm::mesintC(t.nrows + 1);
    vm::meschrC(t.name.c_str());
    vm::informC(
        "  Row %1% of the %2% table has a coordinate that is not a finite number: its feature cannot be "
        "exported.");
    passed_over_damaged();
  }
  // Elements of three parts get the in-memory null as their z.
  const std::size_t width = static_cast<std::size_t>(type->memory_width);
  std::vector<unsigned char> v(width * static_cast<std::size_t>(n));
  type->fill_null(v.data(), static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    unsigned char* e = v.data() + width * static_cast<std::size_t>(i);
    type->set_number(e, 0, xy[2 * i]);
    type->set_number(e, 1, xy[2 * i + 1]);
  }
  vpf::put_table_element(col, row, t, v.data(), n);
}
// Run this before filling a reused row buffer; otherwise a cell that the writers skip would keep
// the previous row's value.
void null_row(vpf::vpf_table_rec& t, vpf::vpf_row* row) {
  for (int i = 0; i < t.nfields; ++i) vpf::null_table_element(i, row, t);
}

// Reopens the table from disk for reading, so the writing handle must be closed first, as the edge
// export does.
bool index_table(const std::string& path, const ConvCtrl* cc) {
  vpf::table_handle back = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (!back.fp) return false;
  const vpf::ConvCtrl ic = index_control(cc);
  return vpf::create_thematic_indexes(back, &ic);
}

// Returns an open channel that the caller must close, or 0. Status tells the zeros apart: 0 when
// there is no label file, -1 when it cannot be opened or its first record cannot be read.
int open_labels(const std::string& coverage, int& status) {
  status = 0;
  if (!vm::labexiC(coverage.c_str())) {
    inform("  No lab file in coverage %1%.", coverage);
    return 0;
  }
  status = -1;
  const int ch = vm::labopnC(coverage.c_str(), 1, 1);
  if (ch <= 0) {
    inform("  Unable to open lab file in coverage %1%.", coverage);
    return 0;
  }
  vm::LabRecord lab{};
  if (vm::labrdrC(ch, 1, &lab) != 0) {
    inform(" Empty lab file in coverage < %1% >", coverage);
    vm::labclsC(ch);
    return 0;
  }
  // The probe above consumed the first record; rewinding lets the caller start from it.
  vm::labrewC(ch);
  status = 0;
  return ch;
}

}  // namespace plx::xp
