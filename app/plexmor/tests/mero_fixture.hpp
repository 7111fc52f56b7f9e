// Helpers for the tests of the MERO table conversions: workspaces built
// from a description, MERO records read back as texts, VPF rows as texts,
// and the import of a VPF table by the import driver.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "plexmor/drivers.hpp"
#include "mero_handle.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_text.hpp"

namespace merotest {

// A valid (or not) conversion control statement.
inline plx::ccf_statement stmt(int code, std::vector<std::string> args, int valid = 1) {
  plx::ccf_statement s;
  s.code = code;
  s.valid = static_cast<int16_t>(valid);
  s.args = std::move(args);
  return s;
}

// A VPF table from a header and rows of texts, one per column ("" leaves
// the column null).
inline void make_table(const std::string& path, const std::string& header,
                       const std::vector<std::vector<std::string>>& rows) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "w+b", header);
  ASSERT_TRUE(t.fp) << header;
  for (const std::vector<std::string>& r : rows) {
    vpf::row_type row = vpf::row_alloc(t);
    for (int f = 0; f < t.nfields; ++f) {
      vpf::null_table_element(f, row.get(), t);
      if (static_cast<std::size_t>(f) < r.size() && !r[static_cast<std::size_t>(f)].empty())
        vpf::init_vpf_field(t, row.get(), f, r[static_cast<std::size_t>(f)]);
    }
    ASSERT_GT(vpf::write_next_row(row.get(), t), 0);
  }
  vpf::vpf_close_table(t);
}

// The values of a record of a table on a channel, item by item, as the
// feature library decodes them ("NAME=text").
inline std::vector<std::string> record_texts(int ch, int n) {
  std::vector<std::string> out;
  const auto& items = vm::feat::table_items(ch);
  const int reclen = vm::MERINF(ch, 2);
  std::vector<char> rec(static_cast<std::size_t>(reclen) + 5);
  if (vm::mergetC(ch, n, rec.data()) != 0) return out;
  for (const auto& d : items) {
    double v = 0;
    std::string t;
    vm::feat::decode_value(rec.data(), reclen, d.position, d.width, d.type, d.dec, v, t);
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    out.push_back(d.name + "=" + t);
  }
  return out;
}

// One column of a VPF row as text: numbers with %.9g, texts as stored
// (trailing blanks removed), "NULL" for a floating or integer VPF null.
inline std::string cell(const vpf::vpf_table_rec& t, const vpf::vpf_row& row, int f) {
  const vpf::vpf_column_def& c = t.header[static_cast<std::size_t>(f)];
  unsigned char one[32] = {};
  int32_t n = 0;
  std::vector<unsigned char> many = vpf::get_table_element(f, &row, t, one, n);
  char b[64];
  const unsigned char* p = c.count == 1 ? one : many.data();
  if (c.type == 'T') {
    std::string s =
        c.count == 1
            ? std::string(1, static_cast<char>(one[0]))
            : (many.empty() ? std::string()
                            : std::string(reinterpret_cast<const char*>(p),
                                          strnlen(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  if (!p) return "";
  switch (c.type) {
    case 'I': {
      int32_t v;
      std::memcpy(&v, p, 4);
      if (v == INT32_MIN) return "NULL";
      return std::to_string(v);
    }
    case 'S': {
      int16_t v;
      std::memcpy(&v, p, 2);
      if (v == INT16_MIN) return "NULL";
      return std::to_string(v);
    }
    case 'F': {
      float v;
      std::memcpy(&v, p, 4);
      if (v == 3.4028234663852886e38f) return "NULL";
      std::snprintf(b, sizeof b, "%.9g", v);
      return b;
    }
    case 'R': {
      double v;
      std::memcpy(&v, p, 8);
      if (v == 1.7976931348623157e308) return "NULL";
      std::snprintf(b, sizeof b, "%.9g", v);
      return b;
    }
    case 'D': return std::string(reinterpret_cast<const char*>(p), 20);
    default: return "?";
  }
}

inline std::vector<std::string> row_texts(const vpf::vpf_table_rec& t, int32_t r) {
  std::vector<std::string> out;
  vpf::row_type row = vpf::read_row_at(r, t);
  if (!row) return out;
  for (int f = 0; f < t.nfields; ++f)
    out.push_back(t.header[static_cast<std::size_t>(f)].name + "=" + cell(t, *row, f));
  return out;
}

// The raw header text of a VPF table file.
inline std::string header_text(const std::string& path) {
  vpf::file_handle fp(std::fopen(path.c_str(), "rb"));
  if (!fp) return {};
  return vpf::get_defstr(fp.get());
}

// A VPF table imported as a new MERO table by the import driver, without
// conversion control unless a CCF is named: the driver's result.
inline int import_table(const std::string& vpf_path, const std::string& mero_path, int option,
                        const std::string& ccf = "") {
  return plx::vimero(vpf_path.c_str(), mero_path.c_str(), ccf.c_str(), option);
}

}  // namespace merotest
