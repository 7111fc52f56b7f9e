// A MERO table written as one VPF table, and read back.
#include "plexmor/mero_export.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "mero_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;

const char* const kTable = R"(workspace ws
workspace ws2
table ws!T
  item DAY D 8 10 -1
  item NAME C 12 12 -1
  item CODE I 4 4 -1
  item SCORE N 8 8 2
  item COUNT B 4 12 -1
  item SMALL B 2 6 -1
  item WEIGHT F 8 24 3
  item RATIO F 4 12 3
  item NOTE C 40 40 -1
  rec DAY=20240131 NAME="road" CODE=1 SCORE=12.5 COUNT=-3 SMALL=4 WEIGHT=0.1 RATIO=0.5 NOTE="a long text"
  rec COUNT=-2147483648 WEIGHT=1.7976931348623157e308 RATIO=3.4028234663852886e38
  rec DAY=20240300 NAME="x" CODE=-7 SCORE=-1.25 COUNT=7 SMALL=-32768 WEIGHT=2.5 RATIO=1e-3 NOTE="b"
)";

TEST(MeroExport, SmokeRoundTrip) {
  vmfix::TempWorkspace ws(kTable);
  ASSERT_TRUE(ws.ok()) << ws.error();
  fs::create_directories(ws / "db");
  plx::mero_table_rec h;
  const std::string mpath = ws / "ws!VOK!T";
  ASSERT_EQ(plx::open_mero(h, mpath), 0);
  const std::string vpath = ws / "db/t.tab";
  ASSERT_EQ(plx::export_mero(h, mpath, vpath, nullptr), 0);
  std::printf("%s\n", merotest::header_text(vpath).c_str());
  vpf::vpf_table_rec t = vpf::vpf_open_table(vpath, vpf::DISK, "rb", "");
  for (int r = 1; r <= t.nrows; ++r) {
    for (auto& c : merotest::row_texts(t, r)) std::printf("%s | ", c.c_str());
    std::printf("\n");
  }
  vpf::vpf_close_table(t);
  ASSERT_EQ(plx::write_x_itmdef(h, (ws / "db"), nullptr), 0);
  vm::merclsC(static_cast<int>(h.channel));
  ASSERT_EQ(merotest::import_table(vpath, ws / "ws2!VOK!T", 1), 0);
  ASSERT_EQ(merotest::import_table(vpath, ws / "ws2!VOK!U", 0), 0);
  for (const char* name : {"T", "U"}) {
    int ch = 0, n = 0, l = 0;
    vm::meropnC(name, (ws / "ws2").c_str(), "VOK", 1, &ch, &n, &l);
    ASSERT_GT(ch, 0);
    for (const auto& d : vm::feat::table_items(ch))
      std::printf("%s %d %d %d %d %d\n", d.name.c_str(), d.type, d.width, d.outwidth, d.dec, d.position);
    for (int r = 1; r <= n; ++r) {
      for (auto& c : merotest::record_texts(ch, r)) std::printf("%s | ", c.c_str());
      std::printf("\n");
    }
    vm::merclsC(ch);
  }
}

}  // namespace
