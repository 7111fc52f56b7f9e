// VPF rows to MERO records. Values reach the record through the feature
// library's item encoder, which lays a number or a text into an item by its
// type.
#include "row_to_record.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"

namespace plx {

namespace {

using vpf::vpf_column_def;

// Longest text, in characters, handed on from a T column; the rest is cut off.
constexpr std::size_t kTextLimit = 320;

// Walks the items a column feeds, one after another.
class ItemCursor {
 public:
  // Clips the entry's range to the table's items: index 8 with count 5 among 10 items leaves two.
  // A missing item list, a negative index or one past the end leaves no items, and put() then does
  // nothing. The span points into the handle's definitions, so the handle must outlive the cursor.
  ItemCursor(const mero_table_rec& handle, const convmap_entry& entry, char* record, int length)
      : record_(record), length_(length) {
    if (!handle.items || entry.item_index < 0) return;
    const auto& defs = handle.items->defs;
    const std::size_t first = static_cast<std::size_t>(entry.item_index);
    const std::size_t end = std::min(defs.size(), first + static_cast<std::size_t>(std::max<int>(entry.item_count, 0)));
    if (first < end) items_ = std::span<const mero_item_def>(defs).subspan(first, end - first);
  }
  bool more() const { return next_ < items_.size(); }
  // Looks at an item without using it up, or gives null past the last one. Callers that need the
  // item's type must ask before put() moves on.
  const mero_item_def* peek(std::size_t ahead = 0) const {
    return next_ + ahead < items_.size() ? &items_[next_ + ahead] : nullptr;
  }
  // Encodes into the next item and moves on.
  void put(double value, const std::string& text) {
    put(value, [&]() -> const std::string& { return text; });
  }
  // The same with the value's text made by `text_of`, asked only for an
  // item that takes text: the others take the number alone.
  template <std::invocable TextOf>
  void put(double value, TextOf&& text_of) {
    // Values beyond the last item are dropped without a message.
    if (!more()) return;
    // Moves on before the check below, so an item without a position still uses up its value and
    // the following values stay with their own items.
    const mero_item_def& d = items_[next_++];
    if (d.start_position < 1) return;  // an item the table could not take
    const int st =
        d.type == vm::feat::kChar
            ? vm::merencC(d.start_position, d.width, d.type, d.decimals, value, text_of().c_str(), length_, record_)
            : vm::merencC(d.start_position, d.width, d.type, d.decimals, value, "", length_, record_);
    // An encoding failure is reported but not returned; the remaining items are still filled.
    if (st != 0) {
      vm::meschrC(d.name.c_str());
      vm::informC(" MERO item %1% encode error. ");
    }
  }
  void skip() {
    if (more()) ++next_;
  }

 private:
  std::span<const mero_item_def> items_;  // the items the column feeds
  std::size_t next_ = 0;
  char* record_;
  int length_;
};

std::string fmt_double(double v) {
  // Large enough for any double: the greatest has 309 digits before the point, and with sign,
  // point and six decimals comes to 317 characters.
  char b[512];
  std::snprintf(b, sizeof b, "%f", v);
  return b;
}

std::string fmt_int(long long v) { return std::to_string(v); }

// Both the largest float and the VPF null become 0; the function below does the same for doubles.
double float_value(float f) { return f == FLT_MAX || vpf::is_float_null(f) ? 0.0 : f; }
double double_value(double d) { return d == DBL_MAX || vpf::is_double_null(d) ? 0.0 : d; }

// The elements of the column in the row: one element in `one`, several
// where table_elements() leaves them (the row itself or `many`).
const unsigned char* elements(const vpf::vpf_table_rec& table, const vpf::vpf_row& row, int column,
                              unsigned char (&one)[32], std::vector<unsigned char>& many, int32_t& count) {
  // The result may point into `one`, `many` or the row, so all three must stay alive while it is
  // used. It is null when there are no elements.
  const vpf_column_def& c = table.header[static_cast<std::size_t>(column)];
  if (c.count == 1) {
    vpf::get_table_element(column, &row, table, one, count);
    return one;
  }
  const std::span<const unsigned char> all = vpf::table_elements(column, &row, table, many, count);
  return all.empty() ? nullptr : all.data();
}

}  // namespace

// Splits a VPF date into a number of the form YYYYMMDD and a text HH:MM:SS. Shorter input is
// padded with blanks and longer input cut at 20 characters. "199500001430" gives 19950101 and
// "14:30:00".
int vpf_date_parts(std::string_view date, double& number, std::string& time) {
  char d[21];
  std::memset(d, ' ', 20);
  d[20] = 0;
  std::memcpy(d, date.data(), std::min<std::size_t>(date.size(), 20));
  auto pair = [&](int at) {
    std::string p(d + at, 2);
    // A missing pair counts as 00, so a time with hours alone is still complete.
    if (p == "  " || p[0] == '\0') p = "00";
    return p;
  };
  const std::string hh = pair(8), mm = pair(10), ss = pair(12);
  long long v = 0;
  // Stops at the first character that is not a digit, so a blank date gives 0.
  for (int i = 0; i < 8 && std::isdigit(static_cast<unsigned char>(d[i])); ++i) v = v * 10 + (d[i] - '0');
  // Month 00 and day 00 become 01, as 19950000 + 100 + 1 = 19950101. A date of 0 is left alone, or
  // a null date would turn into 101.
  if (v != 0) {
    if (d[4] == '0' && d[5] == '0') v += 100;
    if (d[6] == '0' && d[7] == '0') v += 1;
  }
  number = static_cast<double>(v);
  // With hours, minutes and seconds all blank, the time is eight blanks rather than "00:00:00".
  bool blank = true;
  for (int i = 8; i < 14; ++i) blank = blank && d[i] == ' ';
  time = blank ? std::string(8, ' ') : hh + ":" + mm + ":" + ss;
  return 0;
}

// Returns 0 when the column was handled or has nothing to write, and -1 for a type it does not
// know. Failures to encode single items are not part of the result.
int vpf_column_to_items(const vpf::vpf_table_rec& table, const vpf::vpf_row& row, const mero_table_rec& handle,
                        const convmap_entry& entry, char* record, int length) {
  if (entry.skip || entry.item_index < 0 || entry.column_index < 0 || entry.column_index >= table.nfields) return 0;
  const int col = entry.column_index;
  const vpf_column_def& c = table.header[static_cast<std::size_t>(col)];
  // Columns of variable length, count -1, are converted only when they hold text.
  if (c.count == -1 && c.type != 'T') return 0;
  ItemCursor items(handle, entry, record, length);
  unsigned char one[32] = {};
  std::vector<unsigned char> many;
  int32_t n = 0;
  const unsigned char* p = nullptr;
  if (c.type != 'X') p = elements(table, row, col, one, many, n);
  const int elems = c.count == 1 ? 1 : n;
  // Does nothing when no elements were found, so the items keep what the record already holds.
  const auto scalar = [&](int k, auto&& value_of) {
    for (int e = 0; e < k && p; ++e) value_of(e);
  };

  // Numbers and coordinates: one item per number of each element; a null
  // number gives 0.
  if (const vpf::vpf_column_type* t = vpf::vpf_type_of(c.type); t && (t->is_number() || t->is_coordinate())) {
    const std::size_t width = static_cast<std::size_t>(t->memory_width);
    const std::size_t part_width = t->part_width();
    scalar(elems, [&](int e) {
      for (int j = 0; j < t->parts; ++j) {
        // Steps over whole elements, then over the parts within one. With pairs of 4-byte floats,
        // the second part of element 1 starts at 8 + 4 = 12. The bytes are copied out because they
        // need not be aligned for their type.
        const unsigned char* q = p + width * static_cast<std::size_t>(e) + part_width * static_cast<std::size_t>(j);
        switch (t->part) {
          case vpf::vpf_part::int16: {
            int16_t value;
            std::memcpy(&value, q, 2);
            // The smallest value of the integer type is VPF's null; the 32-bit case follows the
            // same rule.
            const long long v = value == INT16_MIN ? 0 : value;
            items.put(static_cast<double>(v), [&] { return fmt_int(v); });
            break;
          }
          case vpf::vpf_part::int32: {
            int32_t value;
            std::memcpy(&value, q, 4);
            const long long v = value == INT32_MIN ? 0 : value;
            items.put(static_cast<double>(v), [&] { return fmt_int(v); });
            break;
          }
          case vpf::vpf_part::float32: {
            float f;
            std::memcpy(&f, q, 4);
            const double v = float_value(f);
            items.put(v, [&] { return fmt_double(v); });
            break;
          }
          default: {
            double d;
            std::memcpy(&d, q, 8);
            const double v = double_value(d);
            items.put(v, [&] { return fmt_double(v); });
            break;
          }
        }
      }
    });
    return 0;
  }

  switch (c.type) {
    case 'K':
      scalar(elems, [&](int e) {
        vpf::vpf_triplet t;
        std::memcpy(&t, p + sizeof t * static_cast<std::size_t>(e), sizeof t);
        const int32_t part[3] = {t.id, t.tile, t.exid};
        for (int j = 0; j < 3; ++j) {
          // A single triplet writes only the parts that have items.
          const bool wanted =
              c.count != 1 || !entry.triplet_parts || (*entry.triplet_parts)[static_cast<std::size_t>(j)] != 0;
          // A part without an item must not reach put(), or it would take the next part's item.
          // With parts {0, 1, 1} the tile goes to the first item and exid to the second.
          if (wanted) items.put(part[j], [&] { return fmt_int(part[j]); });
        }
      });
      return 0;
    case 'D':
      scalar(elems, [&](int e) {
        double number = 0;
        std::string time;
        // Each date takes 21 bytes in memory, 20 characters and a terminator.
        vpf_date_parts(std::string_view(reinterpret_cast<const char*>(p + 21 * e), 20), number, time);
        // Fetched before put() moves past it, since its extra_index is needed for the choice
        // below.
        const mero_item_def* first = items.peek();
        items.put(number, [&] { return fmt_double(number); });
        // The time needs a second item. For a single date the first item must also have an
        // extra_index of -1; repeated dates depend on the item count alone.
        const bool with_time = entry.item_count >= 2 && (c.count != 1 || (first && first->extra_index == -1));
        if (with_time) items.put(number, time);
      });
      return 0;
    case 'T': {
      std::string text;
      if (c.count == 1) {
        text.assign(1, static_cast<char>(one[0]));
      } else if (p && n > 0) {
        const char* s = reinterpret_cast<const char*>(p);
        // Text ends at the first zero byte or after n characters, whichever comes first.
        text.assign(s, strnlen(s, static_cast<std::size_t>(n)));
        if (text.size() > kTextLimit) text.resize(kTextLimit);
      }
      const mero_item_def* d = items.peek();
      double v = 0;
      if (d) {
        // The item's type decides how the text is read as a number: "12.7" gives 12.7 for the two
        // decimal types and 12 for the others. Text that is no number gives 0. A character item
        // takes the text itself.
        switch (d->type) {
          case vm::feat::kFloat:
          case vm::feat::kNum: v = std::strtod(text.c_str(), nullptr); break;
          case vm::feat::kChar: v = 0; break;
          default: v = static_cast<double>(std::strtol(text.c_str(), nullptr, 10)); break;
        }
      }
      items.put(v, text);
      return 0;
    }
    case 'X': return 0;
    default: std::fprintf(stderr, "\n **Invalid field type <%c>", c.type); return -1;
  }
}

// Copies row r to record r for the whole table. Returns -1, -2 or -3 for an unusable table, handle
// or map, and -4 at the first row that cannot be read or saved; the records before it are already
// written by then.
int vpf_2_mero_121(const vpf::vpf_table_rec* table, const mero_table_rec* handle, const convmap* map) {
  if (!table || !table->fp) {
    vm::informC(" vpf_2_mero_121: Invalid VPF table pointer. ");
    return -1;
  }
  if (!handle || handle->channel == 0) {
    vm::informC(" vpf_2_mero_121: Invalid MERO pointer. ");
    return -2;
  }
  if (!map) {
    vm::informC(" vpf_2_mero_121: Invalid VPF to MERO table conversion map.");
    return -3;
  }
  const int ch = static_cast<int>(handle->channel);
  // The record buffer has the table's own record length.
  const int reclen = std::max(vm::MERINF(ch, 2), 1);
  std::vector<char> record(static_cast<std::size_t>(reclen) + 5);
  for (int32_t r = 1; r <= table->nrows; ++r) {
    vpf::row_type row = vpf::fetch_row(r, *table);
    if (!row) {
      vm::mesintC(r);
      vm::informC(" vpf_2_mero_121: row %1% cannot be read.");
      return -4;
    }
    // One buffer serves all rows, so it is initialised for each; otherwise items that no column
    // feeds could carry values over from the row before.
    vm::meribfC(ch, record.data(), reclen);
    for (const convmap_entry& e : *map) {
      if (e.skip || e.item_index < 0) continue;
      vpf_column_to_items(*table, *row, *handle, e, record.data(), reclen);
    }
    if (vm::merputC(ch, r, record.data()) != 0) {
      vm::mesintC(r);
      vm::informC(" Error save MERO record %1%. ");
      return -4;
    }
  }
  return 0;
}

}  // namespace plx
