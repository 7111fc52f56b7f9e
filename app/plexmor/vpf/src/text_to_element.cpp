// Text to element conversion for rows under construction.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

#include "vpf/vpf_text.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

// The texts of the elements: element k is read up to "|" from where
// element k-1 ended; an element missing from the end is empty.
std::vector<std::string> elements(std::string_view text, std::size_t n) {
  std::vector<std::string> out;
  std::size_t p = 0;
  for (std::size_t k = 0; k < n; ++k) out.push_back(text_field(text, p, '|'));
  return out;
}

// Elements in a variable-length column other than text: as many as the text
// gives, one for each "|"-separated element.
std::size_t element_count(std::string_view text) {
  std::size_t n = 1;
  for (char c : text) n += c == '|';
  return n;
}

}  // namespace

int init_vpf_field(const vpf_table_rec& table, vpf_row* row, int field, std::string_view text) {
  if (text.empty()) return 0;
  if (field < 0 || field >= table.nfields || !row) {
    vpf_error_printf("put_table_element: invalid field number <%ld>", static_cast<long>(field));
    return -1;
  }
  const vpf_column_def& col = table.header[static_cast<std::size_t>(field)];
  const bool variable = col.count < 0;
  const std::size_t n = variable ? element_count(text) : static_cast<std::size_t>(col.count);
  const int32_t count = static_cast<int32_t>(n);

  auto store = [&](const void* value, int32_t c) {
    if (put_table_element(field, row, table, value, c) != 0) return -1;
    return field;
  };

  const vpf_column_type* type = vpf_type_of(col.type);
  if (!type || type->part == vpf_part::none) {
    vpf_error_print(" init_vpf_field: No such data type in VPF");
    return -1;
  }
  if (type->part == vpf_part::text) {
    const std::string s(text);
    return store(s.c_str(), variable ? static_cast<int32_t>(s.size()) : col.count);
  }
  const std::size_t w = static_cast<std::size_t>(type->memory_width);
  std::vector<unsigned char> v(n * w, 0);
  const std::vector<std::string> texts = elements(text, n);
  for (std::size_t k = 0; k < n; ++k) type->from_text(texts[k], field, v.data() + k * w);
  return store(v.data(), count);
}

int init_vpf_col(const vpf_table_rec& table, vpf_row* row, std::string_view column, std::string_view text) {
  const int field = find_column(column, table);
  if (field < 0) {
    vpf_error_printf("init_vpf_col: can not find VPF column <%.*s>", static_cast<int>(column.size()), column.data());
    return -1;
  }
  return init_vpf_field(table, row, field, text);
}

}  // namespace vpf
