// The by-reference entries of the font index: fonts by number, and text to
// character values and back.
#include <cstdio>

#include "vplib/fontidx/fontidx.hpp"

namespace vp {
namespace {

// Turns calls with by-reference arguments into calls on the font index and code set. A font number
// is written in decimal and looked up as a name, so number 4 finds the font that has 4 among its
// names. Results go back through the caller's fields, with counts held to the room given there.
std::string number_name(int number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", number);
  return buf;
}

void variable(int number, std::string_view key, vm::FStr text, int& status) {
  std::string value;
  status = fontidx_get_variable(number_name(number), key, value);
  // Any failure assigns an empty text; status tells an unknown font (1) from a missing variable
  // (2).
  text.assign(status == 0 ? value : std::string());
}

}  // namespace

void FIXNAM(const int& number, vm::FStr text, int& status) {
  int kind = 0, n = 0;
  std::string file;
  status = fontidx_find_font(number_name(number), kind, file, n);
  text.assign(status == 0 ? file : std::string());
}

void FIXLBL(const int& number, vm::FStr text, int& status) { variable(number, "NAME", text, status); }

void FIXPSN(const int& number, vm::FStr text, int& status) { variable(number, "PS-NAME", text, status); }

void FIXNUM(vm::CFStr text, int& number, int& status) {
  int kind = 0;
  std::string file;
  // An unknown name leaves number unchanged, because the lookup returns before setting it; status
  // must be tested first.
  status = fontidx_find_font(text.trimmed(), kind, file, number);
}

int FIXMAP(const int& length, vm::CFStr text, int& count, std::span<std::int32_t> values) {
  // A negative length counts as 0 and one beyond the field is cut to the field.
  const std::size_t n = length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), text.view().size());
  std::vector<std::uint32_t> v;
  fontidx_map_string(text.view().substr(0, n), v);
  // Values beyond the caller's array are dropped, and count reports how many were stored.
  count = static_cast<int>(std::min(v.size(), values.size()));
  for (int i = 0; i < count; ++i)
    values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v[static_cast<std::size_t>(i)]);
  return count;
}

void FIXUNM(const int& count, std::span<const std::int32_t> values, int& length, vm::FStr text) {
  const std::size_t n = count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), values.size());
  std::vector<std::uint32_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(values[i]);
  std::string out;
  fontidx_unmap_string(v, out);
  // A text longer than its field is cut to the field: LENGTH says how much
  // was kept.
  text.assign(out);
  length = static_cast<int>(std::min<std::size_t>(out.size(), static_cast<std::size_t>(std::max(text.n, 0))));
}

}  // namespace vp
