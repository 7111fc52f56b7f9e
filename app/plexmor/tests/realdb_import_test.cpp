// Every feature table and value description table of the real VPF database
// among the shared test data imports as a MERO table with one record per
// row and the values of the default mapping. Skipped when the data is absent.
#include <gtest/gtest.h>

#include <strings.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>

#include "mero_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vmbase/text.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kDatabase = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2";

bool wanted(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pft" || ext == ".lft" || ext == ".aft" || ext == ".tft" || ext == ".vdt";
}

std::string upper(std::string s) { return vm::base::upper(s); }

// The value a column of a row gives its item under the default mapping, as
// the feature library prints it back.
bool expected_value(const vpf::vpf_table_rec& t, const vpf::vpf_row& row, int f, double& number, std::string& text) {
  const vpf::vpf_column_def& c = t.header[static_cast<std::size_t>(f)];
  unsigned char one[32] = {};
  int32_t n = 0;
  std::vector<unsigned char> many = vpf::get_table_element(f, &row, t, one, n);
  number = 0;
  text.clear();
  switch (c.type) {
    case 'I': {
      int32_t v;
      std::memcpy(&v, one, 4);
      number = v == INT32_MIN ? 0 : v;
      return true;
    }
    case 'S': {
      int16_t v;
      std::memcpy(&v, one, 2);
      number = v == INT16_MIN ? 0 : v;
      return true;
    }
    case 'F': {
      float v;
      std::memcpy(&v, one, 4);
      number = v == FLT_MAX ? 0 : v;
      return true;
    }
    case 'R': {
      double v;
      std::memcpy(&v, one, 8);
      number = v == DBL_MAX ? 0 : v;
      return true;
    }
    case 'T': {
      if (c.count == 1) {
        text.assign(1, static_cast<char>(one[0]));
      } else if (!many.empty()) {
        const char* s = reinterpret_cast<const char*>(many.data());
        text.assign(s, strnlen(s, static_cast<std::size_t>(n)));
        if (text.size() > 320) text.resize(320);
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(text.begin());
      return true;
    }
    default: return false;
  }
}

TEST(RealDatabaseImport, EveryFeatureAndValueTableImports) {
  if (!fs::is_directory(kDatabase)) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  vmfix::TempWorkspace ws("workspace ws\n");
  ASSERT_TRUE(ws.ok());
  vm::base::testing::MessageCapture quiet;
  int tables = 0;
  int64_t rows = 0, values = 0;
  for (const auto& e : fs::recursive_directory_iterator(kDatabase)) {
    if (!e.is_regular_file() || !wanted(e.path())) continue;
    const std::string path = e.path().string();
    SCOPED_TRACE(path);
    const std::string name = "T" + std::to_string(++tables);
    ASSERT_EQ(merotest::import_table(path, ws / ("ws!VOK!" + name), 0), 0);
    vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp);
    int ch = 0, nrec = 0, reclen = 0;
    vm::meropnC(name.c_str(), (ws / "ws").c_str(), "VOK", 1, &ch, &nrec, &reclen);
    ASSERT_GT(ch, 0);
    EXPECT_EQ(nrec, t.nrows);
    const auto& items = vm::feat::table_items(ch);
    std::vector<char> rec(static_cast<std::size_t>(reclen) + 5);
    for (int32_t r = 1; r <= t.nrows; ++r) {
      vpf::row_type row = vpf::fetch_row(r, t);
      ASSERT_TRUE(row);
      ASSERT_EQ(vm::mergetC(ch, r, rec.data()), 0);
      for (int f = 0; f < t.nfields; ++f) {
        const vpf::vpf_column_def& c = t.header[static_cast<std::size_t>(f)];
        double want = 0;
        std::string wtext;
        if (c.count != 1 && c.type != 'T') continue;
        if (!expected_value(t, *row, f, want, wtext)) continue;
        const std::string iname = upper(c.name);
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const vm::feat::ItemDef& d) { return d.name == iname; });
        ASSERT_NE(it, items.end()) << c.name;
        double got = 0;
        std::string gtext;
        vm::feat::decode_value(rec.data(), reclen, it->position, it->width, it->type, it->dec, got, gtext);
        if (c.type == 'T') {
          while (!gtext.empty() && gtext.front() == ' ') gtext.erase(gtext.begin());
          EXPECT_EQ(gtext, wtext) << c.name << " row " << r;
        } else if (c.type == 'F') {
          EXPECT_EQ(static_cast<float>(got), static_cast<float>(want)) << c.name << " row " << r;
        } else {
          EXPECT_EQ(got, want) << c.name << " row " << r;
        }
        ++values;
      }
      ++rows;
    }
    vm::merclsC(ch);
    vpf::vpf_close_table(t);
  }
  EXPECT_GT(tables, 60);
  RecordProperty("tables", tables);
  RecordProperty("rows", std::to_string(rows));
  RecordProperty("values", std::to_string(values));
}

}  // namespace
