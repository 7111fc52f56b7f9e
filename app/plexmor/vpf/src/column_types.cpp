// The table of VPF column types and what each type does with its elements.
#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

using P = vpf_part;

// letter, part, parts, disk width, memory width, element code, blank text is null
constexpr std::array<vpf_column_type, 12> kTypes{{
    {'T', P::text, 1, 1, 1, VpfChar, false},
    {'S', P::int16, 1, 2, 2, VpfShort, false},
    {'I', P::int32, 1, 4, 4, VpfInteger, true},
    {'F', P::float32, 1, 4, 4, VpfFloat, true},
    {'R', P::float64, 1, 8, 8, VpfDouble, true},
    {'D', P::date, 1, 20, 21, VpfDate, false},
    {'C', P::float32, 2, 8, 8, VpfCoordinate, true},
    {'Z', P::float32, 3, 12, 12, VpfTriCoordinate, false},
    {'B', P::float64, 2, 16, 16, VpfDoubleCoordinate, false},
    {'Y', P::float64, 3, 24, 24, VpfDoubleTriCoordinate, false},
    {'K', P::triplet, 3, -1, static_cast<int>(sizeof(vpf_triplet)), VpfNull, false},
    {'X', P::none, 0, 0, 0, VpfNull, false},
}};
static_assert(std::all_of(kTypes.begin(), kTypes.end(), [](const vpf_column_type& t) { return t.element_code < 16; }),
              "vpf_type_of_code's table holds codes below 16");

// Bytes of one part of an element.
std::size_t part_bytes(vpf_part p) {
  switch (p) {
    case P::int16: return 2;
    case P::int32:
    case P::float32: return 4;
    case P::float64: return 8;
    default: return 1;
  }
}

template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// One number part from its text.
void number_from_text(vpf_part part, const std::string& text, unsigned char* p) {
  switch (part) {
    case P::int16: store(p, static_cast<int16_t>(leading_int(text))); break;
    case P::int32: store(p, leading_int(text)); break;
    case P::float32: store(p, std::strtof(text.c_str(), nullptr)); break;
    case P::float64: store(p, std::strtod(text.c_str(), nullptr)); break;
    default: break;
  }
}

std::string number_text(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

int width_code(int32_t v) {
  if (v <= 0) return 0;
  if (v <= 255) return 1;
  if (v <= 65535) return 2;
  return 3;
}

}  // namespace

const vpf_column_type* vpf_type_of(char letter) {
  // Asked for every element read: a table by letter, the first type of a
  // letter as the list gives it.
  static const auto by_letter = [] {
    std::array<const vpf_column_type*, 256> a{};
    for (const vpf_column_type& t : kTypes) {
      const auto k = static_cast<unsigned char>(t.letter);
      if (t.letter != '\0' && !a[k]) a[k] = &t;
    }
    return a;
  }();
  return by_letter[static_cast<unsigned char>(letter)];
}

const vpf_column_type* detail::vpf_type_of_code(int code) {
  // Asked for every element read as well: a table by code, the first type
  // of a code as the list gives it.
  static const auto by_code = [] {
    std::array<const vpf_column_type*, 16> a{};
    for (const vpf_column_type& t : kTypes) {
      const auto k = static_cast<std::size_t>(t.element_code);
      if (t.element_code != VpfNull && k < a.size() && !a[k]) a[k] = &t;
    }
    return a;
  }();
  if (code <= VpfNull || static_cast<std::size_t>(code) >= by_code.size()) return nullptr;
  return by_code[static_cast<std::size_t>(code)];
}

bool vpf_column_type::read(std::FILE* fp, unsigned char order, std::size_t n, unsigned char* value) const {
  switch (part) {
    case P::none: return true;
    case P::date:
      for (std::size_t k = 0; k < n; ++k)
        if (VpfRead(value + k * 21, VpfDate, 1, fp, order) != 1) return false;
      return true;
    case P::triplet: {
      bool good = true;
      for (std::size_t k = 0; k < n && good; ++k) {
        const vpf_triplet t = read_triplet_from(fp, order, &good);
        std::memcpy(value + k * sizeof(vpf_triplet), &t, sizeof t);
      }
      return good;
    }
    default: return VpfRead(value, element_code, n, fp, order) == n * static_cast<std::size_t>(parts);
  }
}

bool detail::read_elements(const vpf_column_type& type, memory_reader& from, unsigned char order, std::size_t n,
                           unsigned char* value) {
  switch (type.part) {
    case P::none: return true;
    case P::date:
      for (std::size_t k = 0; k < n; ++k)
        if (VpfRead(value + k * 21, VpfDate, 1, from, order) != 1) return false;
      return true;
    case P::triplet: {
      bool good = true;
      for (std::size_t k = 0; k < n && good; ++k) {
        const vpf_triplet t = read_triplet_from(from, order, &good);
        std::memcpy(value + k * sizeof(vpf_triplet), &t, sizeof t);
      }
      return good;
    }
    default: {
      // VpfRead of the type's element code, its widths taken from the type.
      const std::size_t items = n * static_cast<std::size_t>(type.parts);
      return read_numbers(from, value, type.disk_width / type.parts, items, type.element_code == VpfChar, order) ==
             items;
    }
  }
}

int64_t vpf_column_type::write(std::FILE* fp, unsigned char order, std::size_t n, const unsigned char* value) const {
  switch (part) {
    case P::none: return 0;
    case P::text: {
      // Zero bytes go to the file as blanks.
      std::vector<unsigned char> text(value, value + n);
      for (auto& c : text)
        if (c == 0) c = ' ';
      return VpfWrite(text.data(), VpfChar, n, fp, order) == n ? static_cast<int64_t>(n) : -1;
    }
    case P::date:
      for (std::size_t k = 0; k < n; ++k)
        if (VpfWrite(value + k * 21, VpfDate, 1, fp, order) != 1) return -1;
      return static_cast<int64_t>(n) * disk_width;
    case P::triplet: {
      int64_t len = 0;
      for (std::size_t k = 0; k < n; ++k) {
        vpf_triplet t;
        std::memcpy(&t, value + k * sizeof t, sizeof t);
        const int32_t want = triplet_size(t.type);
        if (write_triplet(t, fp, order) != want) return -1;
        len += want;
      }
      return len;
    }
    default:
      if (VpfWrite(value, element_code, n, fp, order) != n * static_cast<std::size_t>(parts)) return -1;
      return static_cast<int64_t>(n) * disk_width;
  }
}

void vpf_column_type::fill_null(unsigned char* value, std::size_t n, bool vpf_null) const {
  const std::size_t numbers = n * static_cast<std::size_t>(std::max(parts, 1));
  switch (part) {
    case P::float32:
      for (std::size_t k = 0; k < numbers; ++k) {
        if (vpf_null) make_float_null(reinterpret_cast<float*>(value + 4 * k));
        else store(value + 4 * k, FLT_MAX);
      }
      break;
    case P::float64:
      for (std::size_t k = 0; k < numbers; ++k) {
        if (vpf_null) make_double_null(reinterpret_cast<double*>(value + 8 * k));
        else store(value + 8 * k, DBL_MAX);
      }
      break;
    case P::int32:
      for (std::size_t k = 0; k < n; ++k) store(value + 4 * k, INT32_MIN);
      break;
    case P::int16:
      for (std::size_t k = 0; k < n; ++k) store(value + 2 * k, static_cast<int16_t>(INT16_MIN));
      break;
    case P::date:
      for (std::size_t k = 0; k < n; ++k) {
        std::memset(value + 21 * k, ' ', 20);
        value[21 * k + 20] = 0;
      }
      break;
    case P::triplet: std::memset(value, 0, n * sizeof(vpf_triplet)); break;
    default: break;
  }
}

void vpf_column_type::map_nulls(unsigned char* value, std::size_t bytes, bool to_memory) const {
  if (part == P::float32) {
    for (std::size_t k = 0; k + 4 <= bytes; k += 4) {
      const float f = load<float>(value + k);
      if (to_memory && is_float_null(f)) store(value + k, FLT_MAX);
      if (!to_memory && (f == FLT_MAX || std::isnan(f))) make_float_null(reinterpret_cast<float*>(value + k));
    }
  } else if (part == P::float64) {
    for (std::size_t k = 0; k + 8 <= bytes; k += 8) {
      const double d = load<double>(value + k);
      if (to_memory && is_double_null(d)) store(value + k, DBL_MAX);
      if (!to_memory && (d == DBL_MAX || std::isnan(d))) make_double_null(reinterpret_cast<double*>(value + k));
    }
  }
}

void vpf_column_type::from_text(std::string_view element, int field, unsigned char* value) const {
  switch (part) {
    case P::none:
    case P::text: return;
    case P::date: {
      std::string e(element);
      if (e.empty()) e = "00000000000000.00000";
      if (e.size() > 20) {
        vpf_error_printf("text2vpf: record <%d> date has < %d > chars - truncating.", field,
                         static_cast<int>(e.size()));
        e.resize(20);
      }
      e.resize(20, '0');
      e[14] = '.';
      std::memcpy(value, e.data(), 20);
      value[20] = 0;
      return;
    }
    case P::triplet: {
      vpf_triplet t;
      std::memset(static_cast<void*>(&t), 0, sizeof t);
      std::size_t p = 0;
      const std::string id = text_field(element, p, '^');
      if (!id.empty()) {
        t.id = leading_int(id);
        t.type = static_cast<unsigned char>(width_code(t.id) << 6);
        const std::string tile = text_field(element, p, '^');
        if (!tile.empty()) {
          t.tile = leading_int(tile);
          t.exid = leading_int(text_field(element, p, '^'));
          t.type |= static_cast<unsigned char>(width_code(t.tile) << 4 | width_code(t.exid) << 2);
        }
      }
      std::memcpy(value, &t, sizeof t);
      return;
    }
    default:
      if (element.empty() && blank_text_is_null) {
        fill_null(value, 1, false);
        return;
      }
      if (parts == 1) {
        number_from_text(part, std::string(element), value);
        return;
      }
      std::size_t p = 0;
      for (int k = 0; k < parts; ++k)
        number_from_text(part, text_field(element, p, '^'), value + static_cast<std::size_t>(k) * part_bytes(part));
  }
}

std::string vpf_column_type::to_text(const unsigned char* element, char separator) const {
  std::string out;
  auto add = [&](const std::string& s) {
    if (!out.empty()) out += separator;
    out += s;
  };
  switch (part) {
    case P::none: break;
    case P::text: out.assign(reinterpret_cast<const char*>(element), 1); break;
    case P::date: out.assign(reinterpret_cast<const char*>(element), 20); break;
    case P::triplet: {
      vpf_triplet t;
      std::memcpy(&t, element, sizeof t);
      add(std::to_string(t.id));
      add(std::to_string(t.tile));
      add(std::to_string(t.exid));
      break;
    }
    default:
      for (int k = 0; k < parts; ++k) {
        const unsigned char* p = element + static_cast<std::size_t>(k) * part_bytes(part);
        switch (part) {
          case P::int16: add(std::to_string(load<int16_t>(p))); break;
          case P::int32: add(std::to_string(load<int32_t>(p))); break;
          case P::float32: add(number_text(load<float>(p))); break;
          default: add(number_text(load<double>(p))); break;
        }
      }
  }
  return out;
}

std::size_t vpf_column_type::part_width() const { return part == P::none || part == P::triplet ? 0 : part_bytes(part); }

double vpf_column_type::number(const unsigned char* element, int k) const {
  const unsigned char* p = element + static_cast<std::size_t>(k) * part_bytes(part);
  switch (part) {
    case P::int16: return load<int16_t>(p);
    case P::int32: return load<int32_t>(p);
    case P::float32: return load<float>(p);
    case P::float64: return load<double>(p);
    default: return 0;
  }
}

void vpf_column_type::set_number(unsigned char* element, int k, double v) const {
  unsigned char* p = element + static_cast<std::size_t>(k) * part_bytes(part);
  switch (part) {
    case P::int16: store(p, static_cast<int16_t>(std::isnan(v) ? 0 : std::clamp(v, -32768.0, 32767.0))); break;
    case P::int32:
      store(p, static_cast<int32_t>(std::isnan(v) ? 0 : std::clamp(v, -2147483648.0, 2147483647.0)));
      break;
    case P::float32: store(p, static_cast<float>(v)); break;
    case P::float64: store(p, v); break;
    default: break;
  }
}

int vpf_column_type::compare(const unsigned char* a, const unsigned char* b, std::size_t width) const {
  auto order = [](auto x, auto y) { return x < y ? -1 : x > y; };
  switch (part) {
    case P::int32: return order(load<int32_t>(a), load<int32_t>(b));
    case P::int16: return order(load<int16_t>(a), load<int16_t>(b));
    case P::float32: return order(load<float>(a), load<float>(b));
    case P::float64: return order(load<double>(a), load<double>(b));
    case P::date:
    case P::text: {
      // Texts and dates by unsigned bytes up to their terminator or width.
      const auto* ca = reinterpret_cast<const char*>(a);
      const auto* cb = reinterpret_cast<const char*>(b);
      const std::string_view x(ca, strnlen(ca, width)), y(cb, strnlen(cb, width));
      const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
      if (c) return c;
      return x.size() < y.size() ? -1 : x.size() > y.size();
    }
    default: return 0;
  }
}

}  // namespace vpf
