// Fuzz target: opens a table (and its index) built from the input, in every
// mode, and reads every row and element.
//
// Input: a 4-byte little-endian length n, then n bytes of table file, then
// the index file. Run with -close_fd_mask=3 to keep the library's reports
// out of the fuzzer's output.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vpf/vpf.hpp"

namespace {

const std::string& work_dir() {
  static const std::string dir = [] {
    std::string tmpl = "/tmp/vpf-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    static const std::string dir_for_cleanup = tmpl;
    std::atexit([] {
      for (const char* name : {"/t.tab", "/t.tax"}) std::remove((dir_for_cleanup + name).c_str());
      ::rmdir(dir_for_cleanup.c_str());
    });
    return tmpl;
  }();
  return dir;
}

void put(const std::string& path, const uint8_t* p, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (n) std::fwrite(p, 1, n, f);
  std::fclose(f);
}

void read_all(const vpf::vpf_table_rec& t) {
  const int32_t last = std::min<int32_t>(t.nrows, 2000);
  for (int32_t r = 1; r <= last; ++r) {
    vpf::row_type row = vpf::fetch_row(r, t);
    if (!row) continue;
    for (int f = 0; f < t.nfields; ++f) {
      unsigned char one[32];
      int32_t n = 0;
      vpf::get_table_element(f, row.get(), t, one, n);
      vpf::table_element_as_int(f, row.get(), t, 0);
      vpf::table_element_as_double(f, row.get(), t, 2);
      vpf::column_offset_in_row(f, row.get(), t);
    }
    vpf::row_byte_length(row.get(), t);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  uint32_t n;
  std::memcpy(&n, data, 4);
  n = std::min<uint32_t>(n, static_cast<uint32_t>(size - 4));
  const std::string table = work_dir() + "/t.tab";
  const std::string index = work_dir() + "/t.tax";
  put(table, data + 4, n);
  put(index, data + 4 + n, size - 4 - n);

  vpf::has_vpf_header(table);
  for (int storage : {vpf::DISK, vpf::RAM}) {
    vpf::table_handle t = vpf::vpf_open_table(table, storage, "rb", "");
    if (t.status == 1) {
      read_all(t);
      if (t.fp) vpf::get_defstr(t.fp.get());
    }
  }
  // Update mode: rewrite the first row with itself.
  vpf::table_handle u = vpf::vpf_open_table(table, vpf::DISK, "r+b", "");
  if (u.status == 1 && u.nrows > 0) {
    vpf::row_type row = vpf::fetch_row(1, u);
    if (row) vpf::write_row(1, row.get(), u);
  }
  return 0;
}
