// Rows of a table file held in memory, of which only some columns are
// wanted: the row is checked whole, as the row reader checks it, and only
// the wanted columns' values are made, in the form the reader gives them.
// A row this walk cannot vouch for (and a table it cannot walk) is left to
// the row reader, which reads it and reports what it finds.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"

namespace plx {

class image_rows {
 public:
  // `wanted[f]` tells whether column f is to be made.
  image_rows(const vpf::vpf_table_rec& t, const std::vector<bool>& wanted) : t_(t) {
    usable_ = t.storage == vpf::DISK && !t.image.empty() && t.fp && t.xstorage == vpf::RAM && t.nfields >= 0 &&
              static_cast<std::size_t>(t.nfields) <= t.header.size() &&
              wanted.size() >= static_cast<std::size_t>(t.nfields);
    swap_ = (t.byte_order == vpf::MOST_SIGNIFICANT) != (std::endian::native == std::endian::big);
    for (int f = 0; usable_ && f < t.nfields; ++f) {
      const vpf::vpf_column_def& c = t.header[static_cast<std::size_t>(f)];
      column k;
      k.type = c.type;
      k.count = c.count;
      k.wanted = wanted[static_cast<std::size_t>(f)];
      // Widths from the column type table: an element's bytes on file and
      // the number part swapped as a whole.
      if (const vpf::vpf_column_type* ty = vpf::vpf_type_of(c.type); !ty) {
        usable_ = false;  // the reader's to report
      } else if (ty->part == vpf::vpf_part::triplet) {
        // Triplets vary in length: walked over, never made here.
        k.disk = -1;
        if (k.wanted) usable_ = false;
      } else {
        k.disk = ty->disk_width;
        k.part = static_cast<int>(ty->part_width());
      }
      columns_.push_back(k);
    }
  }

  bool usable() const { return usable_; }

  // Row r into `row` (the wanted columns; the others are left as they
  // were): false, and `row` untouched, when the row is not walked.
  bool row(int32_t r, vpf::vpf_row& row) {
    if (!check(r)) return false;
    make(row);
    return true;
  }

  // Checks row r whole; its elements are then at elements(f).
  bool check(int32_t r) {
    if (!usable_ || r < 1 || r > t_.nrows || static_cast<std::size_t>(r) > t_.index.size()) return false;
    const vpf::vpf_index_entry& x = t_.index[static_cast<std::size_t>(r - 1)];
    const int64_t pos = x.pos, end = pos + static_cast<int64_t>(x.length);
    if (x.length < 0 || pos < static_cast<int64_t>(t_.ddlen) + 4 || end > t_.size ||
        end > static_cast<int64_t>(t_.image.size()))
      return false;
    const auto* data = reinterpret_cast<const unsigned char*>(t_.image.data());
    // The whole row is checked before any value is made.
    at_.resize(columns_.size());
    int64_t at = pos;
    for (std::size_t f = 0; f < columns_.size(); ++f) {
      const column& k = columns_[f];
      int64_t n_of = k.count;
      if (n_of == -1) {
        if (end - at < 4) return false;
        int32_t n = 0;
        std::memcpy(&n, data + at, 4);
        if (swap_) {
          const uint32_t u = static_cast<uint32_t>(n);
          n = static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
        }
        at += 4;
        if (n < 0) return false;
        n_of = n;
      }
      at_[f] = {at, n_of};
      if (k.disk >= 0) {
        const int64_t bytes = n_of * k.disk;
        if (bytes > end - at) return false;
        at += bytes;
        continue;
      }
      // Triplets: a type byte, then each part as its two bits say.
      static constexpr int kPart[4] = {0, 1, 2, 4};
      for (int64_t e = 0; e < n_of; ++e) {
        if (end - at < 1) return false;
        const unsigned char type = data[at];
        const int64_t bytes = 1 + kPart[(type >> 6) & 3] + kPart[(type >> 4) & 3] + kPart[(type >> 2) & 3];
        if (bytes > end - at) return false;
        at += bytes;
      }
    }
    return true;
  }

  // The element count of column f of the row checked last, and its bytes
  // in the table file.
  int64_t count(std::size_t f) const { return at_[f].count; }
  const unsigned char* elements(std::size_t f) const {
    return reinterpret_cast<const unsigned char*>(t_.image.data()) + at_[f].at;
  }

 private:
  // The wanted columns of the row checked last into `row`.
  void make(vpf::vpf_row& row) const {
    const auto* data = reinterpret_cast<const unsigned char*>(t_.image.data());
    row.resize(columns_.size());
    for (std::size_t f = 0; f < columns_.size(); ++f) {
      const column& k = columns_[f];
      if (!k.wanted) continue;
      const auto [from, elements_in_row] = at_[f];
      vpf::row_field& slot = row[f];
      slot.count = static_cast<int32_t>(elements_in_row);
      if (elements_in_row == 0) {
        slot.value.clear();
        continue;
      }
      const auto n = static_cast<std::size_t>(elements_in_row);
      const unsigned char* p = data + from;
      if (k.type == 'T') {
        // A text of more than one character keeps a terminating zero.
        slot.value.assign(n == 1 ? 1 : n + 1, 0);
        std::memcpy(slot.value.data(), p, n);
      } else if (k.type == 'D') {
        slot.value.assign(n * 21, 0);
        for (std::size_t e = 0; e < n; ++e) std::memcpy(slot.value.data() + 21 * e, p + 20 * e, 20);
      } else {
        const std::size_t bytes = n * static_cast<std::size_t>(k.disk);
        slot.value.assign(bytes, 0);
        if (bytes == 0) continue;
        std::memcpy(slot.value.data(), p, bytes);
        if (swap_ && k.part > 1)
          for (std::size_t b = 0; b < bytes; b += static_cast<std::size_t>(k.part))
            std::reverse(slot.value.begin() + static_cast<std::ptrdiff_t>(b),
                         slot.value.begin() + static_cast<std::ptrdiff_t>(b) + k.part);
      }
    }
  }

  struct column {
    char type = 'X';
    int32_t count = 0;
    int disk = 0;  // bytes of an element on file, -1 for triplets
    int part = 0;  // bytes of one number, swapped as a whole
    bool wanted = false;
  };
  struct extent {
    int64_t at = 0, count = 0;
  };
  const vpf::vpf_table_rec& t_;
  bool usable_ = false;
  bool swap_ = false;
  std::vector<column> columns_;
  std::vector<extent> at_;
};

}  // namespace plx
