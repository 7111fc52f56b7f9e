// Small helpers shared by the property, index and relate routines.
#include <cctype>

#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"
#include "vmbase/text.hpp"

namespace vpf::detail {

// Reads text out of table rows, vets names taken from files, and forwards casing and trimming to
// the vmbase text routines. text_value asks get_table_element for a column and takes a single
// element from `one`, several from the returned vector. Only type 'T' yields text; a field out of
// range, a null row or another type gives an empty string.
std::string text_value(const vpf_table_rec& table, const vpf_row* row, int field) {
  if (field < 0 || field >= table.nfields || !row) return {};
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  unsigned char one[32] = {};
  int32_t count = 0;
  std::vector<unsigned char> many = get_table_element(field, row, table, one, count);
  std::string s;
  if (count < 1) return s;
  if (col.type == 'T') {
    if (col.count == 1) s.assign(1, static_cast<char>(one[0]));
    else if (!many.empty())
      s.assign(reinterpret_cast<const char*>(many.data()),
               std::min<std::size_t>(many.size(), static_cast<std::size_t>(count)));
    // Cutting at the first NUL comes before the trim, so blanks ahead of a terminator go too:
    // "AB", blank, NUL becomes "AB".
    const std::size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
  }
  rtrim_white(s);
  return s;
}

bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast keeps bytes of 128 and up from turning negative where char is signed and failing the
  // control-character test.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

bool check_plain_name(std::string_view name, std::string_view source) {
  if (plain_name(name)) return true;
  vpf_error_printf("vpf: name <%.*s> in %.*s is not a plain name inside its directory; refused",
                   static_cast<int>(name.size()), name.data(), static_cast<int>(source.size()), source.data());
  return false;
}

std::string upper(std::string_view text) { return vm::base::upper(text); }

std::string lower(std::string_view text) { return vm::base::lower(text); }

std::string trim_white(std::string_view text) { return vm::base::trim(text, vm::base::kWhite); }

vpf_table_rec open_read(const std::string& path) { return vpf_open_table(path, DISK, "rb", ""); }

}  // namespace vpf::detail
