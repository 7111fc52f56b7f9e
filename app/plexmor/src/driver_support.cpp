/*
 * Stateless helpers that join path parts, turn a row's field into a plain string or integer id,
 * and report finished text.
 */
#include "driver_support.hpp"

#include <filesystem>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace plx::drv {

std::string joined(std::string_view dir, std::string_view name) {
  const std::string d = vm::base::trim_field(dir), n = vm::base::trim_field(name);
  if (d.empty()) return n;
  if (n.empty()) return d;
  // An absolute right operand would replace d, so relative_path() strips its root: "/db" and
  // "/lib" give "/db/lib".
  return (std::filesystem::path(d) / std::filesystem::path(n).relative_path()).string();
}

std::string text_element(int field, const vpf::vpf_row* row, const vpf::vpf_table_rec& t) {
  std::int32_t count = 0;
  char one = ' ';
  std::vector<unsigned char> v = vpf::get_table_element(field, row, t, &one, count);
  // An empty vector means the value, if any, is the single character in `one`; its initial blank
  // trims to "".
  std::string s = v.empty() ? std::string(1, one) : std::string(v.begin(), v.end());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::int32_t key_element(int field, const vpf::vpf_row* row, const vpf::vpf_table_rec& t) {
  // The field must be a found column: -1 would index outside the header.
  const char type = t.header[static_cast<std::size_t>(field)].type;
  if (type == 'K') {
    // A triplet needs its own struct as the buffer, not an integer.
    vpf::vpf_triplet k;
    std::int32_t count = 0;
    vpf::get_table_element(field, row, t, &k, count);
    return k.exid;
  }
  return vpf::table_element_as_int(field, row, t, 0);
}

void inform_text(const std::string& t) {
  // Queued first, because informC fills %1% from it.
  vm::meschrC(t.c_str());
  vm::informC("%1%");
}

}  // namespace plx::drv
