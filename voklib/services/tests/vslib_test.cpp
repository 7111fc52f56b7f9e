#include "voklib/vslib.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/history.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/tiling.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;

constexpr char kPolygons[] = R"(workspace ws
coverage ws/parcels precision=double
  tic 1 0 0
  arc 1 from=1 to=1 left=0 right=2 : 0 0, 0 10, 10 10, 10 0, 0 0
  label 7 poly=2 : 5 5 0 0 0 0
  pal box=0,0,10,10 : -1 1 2
  pal box=0,0,10,10 : 1 1 1
  cnt 0 0 :
  cnt 5 5 : 1
  table aat
    rec FNODE#=1 TNODE#=1 LPOLY#=1 RPOLY#=2 LENGTH=40 PARCELS#=1 PARCELS-ID=1
  table pat
    item OWNER C 8 8 -1
    rec AREA=-100 PERIMETER=40 PARCELS#=1 PARCELS-ID=0 OWNER="city"
    rec AREA=100 PERIMETER=40 PARCELS#=2 PARCELS-ID=7 OWNER="ann"
)";

// Reads item `item` of record `n` of the table open on `ch` as text.
std::string field(int ch, int n, const char* item) {
  int def[5] = {};
  if (vm::merex2C(ch, item, def) <= 0) return "(none)";
  std::vector<char> rec(static_cast<std::size_t>(vm::MERINF(ch, 2)), ' ');
  if (vm::mergetC(ch, n, rec.data()) != 0) return "(no record)";
  double v = 0;
  char txt[321];
  vm::merdecC(rec.data(), vm::MERINF(ch, 2), def[0], def[1], def[2], def[3], &v, txt);
  std::string t(txt);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  return t;
}

TEST(VsLibrary, FeatureClassListHighestCodeFirst) {
  vmfix::TempWorkspace t(std::string(kPolygons) + R"(coverage ws/notes precision=single
  tic 1 0 0
  anno streets id=1 level=1 symbol=1 gap=-100 height=2 offx=0 offy=0 word=0 ppw=1 "Main" : 1 1, 2 1
coverage ws/buses precision=single
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 5 5
  table rat BUS
)");
  ASSERT_TRUE(t.ok()) << t.error();
  struct Case {
    const char* cov;
    std::vector<std::pair<int, std::string>> classes;
  };
  const Case cases[] = {
      {"ws/notes", {{6, "STREETS"}}},
      {"ws/buses", {{8, "BUS"}, {2, ""}}},
      {"ws/parcels", {{3, ""}, {2, ""}, {1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cov);
    std::vector<vok::FClassEntry> list;
    int count = -1;
    const vok::VsStatus& r = vok::vs_get_fclass_list((t / c.cov).c_str(), &list, &count);
    ASSERT_EQ(r.status, 0) << r.message;
    std::vector<std::pair<int, std::string>> got;
    for (const auto& e : list) got.emplace_back(e.code, e.subclass);
    EXPECT_EQ(got, c.classes);
    EXPECT_EQ(count, static_cast<int>(c.classes.size()));
    vok::vs_free_fclass_list(list, count);
    EXPECT_TRUE(list.empty());
  }
  struct Bad {
    const char* cov;
    bool with_list;
    int status;
    std::string message;
  };
  const Bad bad[] = {{"  ", true, -17, "Invalid coverage name."},
                     {"ws/parcels", false, -17, "Invalid pointer."},
                     {"ws/none", true, -38, "Unable to access coverage " + (t / "ws/none") + "."}};
  for (const Bad& b : bad) {
    std::vector<vok::FClassEntry> list;
    int count = 0;
    const std::string cov = b.cov[0] == ' ' ? std::string(b.cov) : t / b.cov;
    const vok::VsStatus& r = vok::vs_get_fclass_list(cov.c_str(), b.with_list ? &list : nullptr, &count);
    EXPECT_EQ(r.status, b.status) << b.cov;
    EXPECT_EQ(r.message, b.message);
  }
}

TEST(VsLibrary, HistoryCreatedEnabledAndDropped) {
  vmfix::TempWorkspace t(kPolygons);
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string cov = t / "ws/parcels", ws = t / "ws";
  EXPECT_EQ(vok::vs_history_enabled(cov.c_str()), 0);
  ASSERT_EQ(vok::vs_history_create(cov.c_str()), 0);
  EXPECT_EQ(vok::vs_history_enabled(cov.c_str()), 1);
  for (const char* f : {"harc.adf", "hlab.adf", "hcnt.adf", "hpal.adf"}) EXPECT_TRUE(fs::exists(cov + "/" + f)) << f;
  // The universe polygon is in the polygon history: ids zero, the rest kept.
  int ch = 0, nrec = 0, reclen = 0;
  ASSERT_EQ(vm::feat::table_open(ws, "VOK", "PARCELS.PAT__HIST", 1, ch, nrec, reclen), 0);
  EXPECT_EQ(nrec, 1);
  EXPECT_EQ(field(ch, 1, "create__id"), "0");
  EXPECT_EQ(field(ch, 1, "lock__id"), "0");
  EXPECT_EQ(field(ch, 1, "PARCELS#"), "0");
  EXPECT_EQ(field(ch, 1, "OWNER"), "city");
  vm::feat::table_close(ch);
  // A second creation changes nothing.
  EXPECT_EQ(vok::vs_history_create(cov.c_str()), 0);
  // The arc table loses its history, the polygon table keeps it.
  ASSERT_EQ(vok::vs_table_history_drop(cov.c_str(), 2, ""), 0);
  EXPECT_EQ(vok::vs_table_history_enabled(cov.c_str(), 2, ""), 0);
  EXPECT_EQ(vok::vs_table_history_enabled(cov.c_str(), 3, ""), 1);
  EXPECT_EQ(vok::vs_history_enabled(cov.c_str()), -97);
  ASSERT_EQ(vok::vs_history_drop(cov.c_str()), 0);
  EXPECT_EQ(vok::vs_history_enabled(cov.c_str()), 0);
  for (const char* f : {"harc.adf", "hlab.adf", "hcnt.adf", "hpal.adf"}) EXPECT_FALSE(fs::exists(cov + "/" + f)) << f;
  // The attribute records are as they were, without the item.
  ASSERT_EQ(vm::feat::table_open(ws, "VOK", "PARCELS.PAT", 1, ch, nrec, reclen), 0);
  EXPECT_EQ(nrec, 2);
  EXPECT_EQ(field(ch, 2, "OWNER"), "ann");
  EXPECT_EQ(field(ch, 2, "PARCELS-ID"), "7");
  EXPECT_EQ(field(ch, 2, "create__id"), "(none)");
  vm::feat::table_close(ch);
  EXPECT_EQ(vok::vs_history_enabled((t / "ws/none").c_str()), -38);
  EXPECT_EQ(vok::vs_table_history_enabled(cov.c_str(), 7, "NONE"), -33);
}

// A layer counts in the library's subdirectory and in tile 1 of the
// current scheme; the library adds its MERO tables.
TEST(VsLibrary, LayerAndLibraryHistory) {
  vmfix::TempWorkspace t(R"(workspace lib/sub
coverage lib/sub/roads precision=single
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  table aat
    rec FNODE#=1 TNODE#=2 LPOLY#=0 RPOLY#=0 LENGTH=1 ROADS#=1 ROADS-ID=1
workspace lib/tile_1
coverage lib/tile_1/roads precision=single
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  table aat
    rec FNODE#=1 TNODE#=2 LPOLY#=0 RPOLY#=0 LENGTH=1 ROADS#=1 ROADS-ID=1
workspace lib/sub/merotabs/w1
table lib/sub/merotabs/w1!NOTES
  item A I 4 4 -1
)");
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string lib = t / "lib";
  const double ext[4] = {0, 0, 1, 1};
  ASSERT_EQ(vok::Tiling_Default((lib + "/tiles.ts").c_str(), "lib", ext, 0), 0);
  ASSERT_EQ(vok::tiling_load((lib + "/tiles.ts").c_str()), 0);
  EXPECT_EQ(vok::vs_layer_history_enabled(lib.c_str(), "sub", "roads"), 0);
  EXPECT_EQ(vok::vs_library_history_enabled(lib.c_str(), "sub"), 0);
  ASSERT_EQ(vok::vs_history_create((lib + "/sub/roads").c_str()), 0);
  EXPECT_EQ(vok::vs_layer_history_enabled(lib.c_str(), "sub", "roads"), -97);
  ASSERT_EQ(vok::vs_history_create((lib + "/tile_1/roads").c_str()), 0);
  EXPECT_EQ(vok::vs_layer_history_enabled(lib.c_str(), "sub", "roads"), 1);
  // The MERO table has none: the library disagrees with itself.
  EXPECT_EQ(vok::vs_library_history_enabled(lib.c_str(), "sub"), -97);
  const std::string notes = lib + "/sub/merotabs/w1!NOTES";
  ASSERT_EQ(vok::vs_table_history_create(notes.c_str(), 0, ""), 0);
  EXPECT_EQ(vok::vs_table_history_enabled(notes.c_str(), 0, ""), 1);
  EXPECT_EQ(vok::vs_library_history_enabled(lib.c_str(), "sub"), 1);
  EXPECT_EQ(vok::vs_library_history_enabled(lib.c_str(), "none"), -40);
  vok::tiling_unload();
}

// Removing a table's history drops its "create__id" item first and then
// deletes the history table: an item that cannot be dropped (a redefined
// item lies across it) leaves the history table in place.
TEST(VsLibrary, RemovingHistoryDropsTheItemBeforeTheTable) {
  vmfix::TempWorkspace t(R"(workspace ws
table ws!NOTES
  item A C 4 4 -1
  rec A="ab"
)");
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string notes = t / "ws!NOTES";
  ASSERT_EQ(vok::vs_table_history_create(notes.c_str(), 0, ""), 0);
  ASSERT_EQ(vok::vs_table_history_enabled(notes.c_str(), 0, ""), 1);
  int ch = 0, nrec = 0, reclen = 0;
  ASSERT_EQ(vm::feat::table_open(t / "ws", "VOK", "NOTES", 2, ch, nrec, reclen), 0);
  ASSERT_EQ(vm::meradiC(ch, 3, "ACROSS", "", "", vm::feat::kChar, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0), 0);
  vm::feat::table_close(ch);
  EXPECT_EQ(vok::vs_table_history_drop(notes.c_str(), 0, ""), -94);
  EXPECT_EQ(vok::vs_table_history_enabled(notes.c_str(), 0, ""), 1);
  // Without dropping the item only the history table goes.
  EXPECT_EQ(vok::vs_table_history_remove(notes.c_str(), 0, "", false), 0);
  EXPECT_EQ(vok::vs_table_history_enabled(notes.c_str(), 0, ""), 0);
  ASSERT_EQ(vm::feat::table_open(t / "ws", "VOK", "NOTES", 1, ch, nrec, reclen), 0);
  EXPECT_EQ(field(ch, 1, "A"), "ab");
  EXPECT_NE(field(ch, 1, "create__id"), "(none)");
  vm::feat::table_close(ch);
}

constexpr char kArchive[] = R"(workspace arch
table arch!ARCHIVE.LOG
  item id I 8 8 -1
  item db_id I 8 8 -1
  item object C 32 32 -1
  item library C 32 32 -1
  item type I 4 4 -1
  item purge_t I 12 12 -1
  item start_t I 12 12 -1
  item end_t I 12 12 -1
  rec id=4 db_id=7 object="roads" library="city" type=2 purge_t=100 start_t=50 end_t=60
table arch!TRANSACTIONS.CLOSED
  item id I 8 8 -1
  item user C 8 8 -1
  item library C 16 16 -1
  item completed I 12 12 -1
  rec id=1 user="a" library="city" completed=100
  rec id=2 user="b" library="town" completed=200
  rec id=3 user="c" library="city" completed=300
table arch!DATA_SOURCES.CLOSED
  item id I 8 8 -1
  item type I 4 4 -1
  item name C 16 16 -1
  item name2 C 16 16 -1
  rec id=1 type=1 name="Survey" name2="x"
  rec id=3 type=5 name="survey" name2="y"
  rec id=2 type=0 name="survey" name2="x"
)";

TEST(VsLibrary, ArchiveLogKindAndDeletion) {
  vmfix::TempWorkspace t(kArchive);
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string arch = t / "arch";
  vok::ArchiveLog log;
  const vok::VsStatus& r = vok::vs_archive_log_read(arch.c_str(), log);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(log.id, 4);
  EXPECT_EQ(log.db_id, 7);
  EXPECT_EQ(log.object, "roads");
  EXPECT_EQ(log.library, "city");
  EXPECT_EQ(log.type, 2);
  EXPECT_EQ(log.purge_t, 100);
  EXPECT_EQ(log.end_t, 60);
  int kind = 0;
  EXPECT_TRUE(vok::vs_archive_kind(arch.c_str(), 2, &kind));
  EXPECT_EQ(kind, 2);
  EXPECT_FALSE(vok::vs_archive_kind(arch.c_str(), 1, &kind));
  const vok::VsStatus& missing = vok::vs_archive_log_read((t / "nowhere").c_str(), log);
  EXPECT_EQ(missing.status, -40);
  EXPECT_EQ(missing.message, "Unable to open " + (t / "nowhere/archive.log"));

  // A link inside the archive to a file outside: the link goes, the file stays.
  const std::string outside = t / "keep.txt";
  voktest::write_file(outside, "precious");
  fs::create_symlink(outside, arch + "/link");
  fs::create_directory_symlink(t.path(), arch + "/up");
  EXPECT_EQ(vok::vs_archive_delete(arch.c_str()), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(arch)));
  EXPECT_EQ(voktest::read_file(outside), "precious");
  MessageCapture cap;
  EXPECT_EQ(vok::vs_archive_delete(arch.c_str()), -33);
  EXPECT_TRUE(cap.contains("Archive " + arch + " not found.")) << cap.text();
  // A directory without a log is no archive.
  fs::create_directories(t / "plain");
  EXPECT_EQ(vok::vs_archive_delete((t / "plain").c_str()), -33);
  EXPECT_TRUE(fs::exists(t / "plain"));
}

TEST(VsLibrary, ClosedTransactions) {
  vmfix::TempWorkspace t(kArchive);
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string arch = t / "arch";
  struct Case {
    int type;
    const char* source;
    const char* second;
    const char* library;
    long long from, to;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {0, "*", "", "*", 5, 5, {1, 2, 3}}, {0, "*", "", "city", 0, 0, {1, 3}},  {1, "SURVEY", "", "*", 0, 0, {1, 3}},
      {0, "survey", "", "*", 0, 0, {2}},  {1, "survey", "", "*", 150, 0, {3}}, {1, "survey", "", "*", 0, 150, {1}},
      {-1, "survey", "x", "*", 0, 0, {}}, {0, "*", "", "village", 0, 0, {}},
  };
  for (const Case& c : cases) {
    vok::TransactionList list;
    const vok::VsStatus& r =
        vok::vs_transactions_query(arch.c_str(), c.type, c.source, c.second, c.library, c.from, c.to, list);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(list.ids, c.ids) << c.source << " " << c.library << " " << c.from << " " << c.to;
  }
  vok::TransactionList list;
  const vok::VsStatus& r = vok::vs_transactions_query((t / "none").c_str(), 0, "*", "", "*", 0, 0, list);
  EXPECT_EQ(r.status, -40);
  EXPECT_EQ(r.message, "Unable to open transactions.closed table for archive " + (t / "none") + " .");
}

TEST(VsLibrary, TimeTexts) {
  const long long now = static_cast<long long>(std::time(nullptr));
  for (const char* t : {"NOW", "now", "", "  ", "#"}) {
    long long s = 0;
    EXPECT_EQ(vok::vs_parse_time(t, &s), 0) << t;
    EXPECT_LE(std::llabs(s - now), 2) << t;
  }
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mon = 0;
  tm.tm_mday = 31;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  const long long noon = static_cast<long long>(std::mktime(&tm));
  struct Case {
    const char* text;
    int status;
    long long seconds;
  };
  const Case cases[] = {{"2024-01-31 12:00:00", 0, noon}, {"2024/01/31 12:00", 0, noon},
                        {"01/31/2024 12:00:00", 0, noon}, {"yesterday", -17, 0},
                        {"2024-13-45", -17, 0},           {"2024-01-31 12:00:00 extra", -17, 0}};
  for (const Case& c : cases) {
    long long s = 99;
    EXPECT_EQ(vok::vs_parse_time(c.text, &s), c.status) << c.text;
    EXPECT_EQ(s, c.seconds) << c.text;
  }
}

// Suspending twice and restoring once gives back what the first kept: the
// messages and the watch file.
TEST(VsLibrary, MessageSwitchRestoresOnce) {
  vmfix::TempWorkspace t;
  const std::string watch = t / "watch.txt";
  int st = 0;
  vm::MESWAT(2, vm::CFStr(std::string_view(watch)), st);
  ASSERT_EQ(st, 0);
  vok::MESSAG(0);
  EXPECT_FALSE(vm::base::all_enabled());
  EXPECT_FALSE(vm::meswat_open());
  vm::MESON();  // a change between the two suspensions is forgotten
  vok::MESSAG(0);
  vok::messagC(7);
  EXPECT_TRUE(vm::base::all_enabled());
  EXPECT_TRUE(vm::base::info_enabled());
  EXPECT_TRUE(vm::meswat_open());
  EXPECT_EQ(vm::meswat_name(), watch);
  vok::MESSAG(1);  // nothing to restore
  EXPECT_TRUE(vm::meswat_open());
  vm::MESOFF(0);
  vok::MESSAG(0);
  vok::MESSAG(1);
  EXPECT_FALSE(vm::base::info_enabled());
  EXPECT_TRUE(vm::base::all_enabled());
  vm::MESON();
  vm::MESWAT(1, vm::CFStr(std::string_view("")), st);
}

}  // namespace
