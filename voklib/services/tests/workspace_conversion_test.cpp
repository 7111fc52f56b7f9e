#include "voklib/workspace_conversion.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;
using voktest::read_file;
using voktest::write_file;

// Every entry under a directory: its relative path and its bytes (a
// directory: "<dir>").
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    m[rel] = e.is_directory() ? "<dir>" : read_file(e.path());
  }
  return m;
}

// The entries in which two snapshots differ, one a line.
std::string differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& [k, v] : a)
    if (!b.count(k)) out += "only before: " + k + "\n";
    else if (b.at(k) != v) out += "changed: " + k + "\n";
  for (const auto& [k, v] : b)
    if (!a.count(k)) out += "only after: " + k + "\n";
  return out;
}

constexpr char kTables[] = R"(workspace ws
coverage ws/roads precision=single
  tic 1 0 0
  tic 2 10 10
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 10
  table aat
    rec FNODE#=1 TNODE#=2 LPOLY#=0 RPOLY#=0 LENGTH=14 ROADS#=1 ROADS-ID=1
table ws!T0
  item A I 4 4 -1
  rec A=10
table ws!T1
  item A I 4 4 -1
  item B C 8 8 -1
  rec A=11 B="one"
)";

TEST(WorkspaceConversion, FileNameRulesBothWays) {
  struct Case {
    const char* old_name;
    std::optional<std::string> new_name;  // none: kept in mode 2
    bool back;                            // the new name converts back to the old one
  };
  const Case cases[] = {
      {"q0x5y12", "w005012.adf", true},   {"q1x5y12x", "x005012x.adf", true}, {"q3x999y0", "z999000.adf", true},
      {"q0x1234y1", std::nullopt, false}, {"q2x5", std::nullopt, false},      {"roadstxt", "roads.txt", true},
      {"roadspat", "roads.pat", true},    {"lakesrxp", "lakes.rxp", true},    {"bnd", "bnd.adf", true},
      {"tic", "tic.adf", true},           {"log", std::nullopt, false},       {"tenv", std::nullopt, false},
      {"denv.", std::nullopt, false},     {"macro.zep", std::nullopt, false}, {"table.dbf", std::nullopt, false},
      {"pat", "pat.adf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_name);
    EXPECT_EQ(vok::new_coverage_file_name(c.old_name), c.new_name);
    if (c.new_name && c.back) {
      EXPECT_EQ(vok::old_coverage_file_name(*c.new_name), std::string(c.old_name));
    }
  }
  // Names the reverse rule leaves alone.
  for (const char* n : {".adf", "notes", "readme.zep"}) EXPECT_EQ(vok::old_coverage_file_name(n), std::nullopt) << n;
  // Not the six-digit form: the extension only goes.
  EXPECT_EQ(vok::old_coverage_file_name("w00501.adf"), std::string("w00501"));
}

// Both ways over a workspace of every kind of directory: the tree comes
// back as it was, and the directory file differs only in bytes 32 to 39.
TEST(WorkspaceConversion, RoundTripGivesTheTreeBack) {
  vmfix::TempWorkspace t(std::string(kTables) + R"(
coverage ws/lakes precision=double
  tic 1 0 0
  rxp water 1 2
)");
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  write_file(ws / "roads/w005012.adf", "cell");
  write_file(ws / "roads/q0x1234y1", "long");
  write_file(ws / "tin1/tdenv.adf", "d");
  write_file(ws / "tin1/tnxy.adf", "xy");
  write_file(ws / "tin1/prj.adf", "p");
  write_file(ws / "map1/env.dat", "m");
  // Index files of the items of T1 (table 4): items 1 and 2.
  write_file(ws / "mero/vok0004r.001", "i1");
  write_file(ws / "mero/vok0004h.002", "h2");
  const auto before = snapshot(ws);
  const std::string dir_before = read_file(ws / "mero/vok.dir");

  MessageCapture cap;
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone) << cap.text();
  EXPECT_TRUE(cap.contains("successfully converted")) << cap.text();
  struct Where {
    const char* path;
    bool present;
  };
  const Where after1[] = {{"roads/tic", true},          {"roads/tic.adf", false},   {"roads/q0x5y12", true},
                          {"roads/w005012.adf", false}, {"roads/q0x1234y1", true},  {"lakes/waterrxp", true},
                          {"lakes/dbltic", true},       {"tin1/tdenv", true},       {"tin1/tnxy", true},
                          {"tin1/prj", true},           {"map1/env", true},         {"mero/vokdr9", true},
                          {"mero/vok.dir", false},      {"mero/vok004dat", true},   {"mero/vok004nit", true},
                          {"mero/vok0040001", true},    {"mero/vok0040002h", true}, {"mero/vok0004r.001", false}};
  for (const Where& w : after1) EXPECT_EQ(fs::exists(ws / w.path), w.present) << w.path;
  // The attribute table's stored path follows its file (named relative to
  // the workspace).
  const std::string ext = read_file(ws / "mero/vok002dat");
  EXPECT_EQ((ws / ext.substr(0, ext.find(' '))).string(), (ws / "roads/aat").string());
  // The directory file differs only in the owner and number bytes.
  const std::string dir_after = read_file(ws / "mero/vokdr9");
  ASSERT_EQ(dir_after.size(), dir_before.size());
  for (std::size_t i = 0; i < dir_before.size(); ++i)
    if (dir_before[i] != dir_after[i]) {
      EXPECT_TRUE(i % vm::feat::kDirRecord >= vm::feat::dir_field::kUser &&
                  i % vm::feat::kDirRecord < vm::feat::dir_field::kNumber + vm::feat::dir_field::kNumberWidth)
          << "byte " << i;
    }

  ASSERT_EQ(vok::CONVERTWORKSPACE(2, ws.c_str()), vok::kConvertDone) << cap.text();
  EXPECT_EQ(differences(before, snapshot(ws)), "");
}

// The world files of images go between the two naming rules as the image
// library finds them: under the pre-7.0 rule any of "w", "W", ".world" and
// ".WORLD" after the image's name, and only a file of six numbers.
TEST(WorkspaceConversion, WorldFilesAreTheImageLibrarysOwn) {
  vmfix::TempWorkspace t(kTables);
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  MessageCapture cap;
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone) << cap.text();
  const std::string six = "2\n0\n0\n-2\n100\n200\n";
  for (const char* image : {"a.tif", "b.tif", "c.tif", "d.tif"}) write_file(ws / image, "image");
  write_file(ws / "a.tifw", six);
  write_file(ws / "b.tifW", six);
  write_file(ws / "c.tif.world", six);
  write_file(ws / "d.tifw", "2 0 0 -2 100\n");  // five numbers
  ASSERT_EQ(vok::CONVERTWORKSPACE(2, ws.c_str()), vok::kConvertDone) << cap.text();
  const struct {
    const char* path;
    bool present;
  } after[] = {{"a.tfw", true}, {"a.tifw", false},      {"b.tfw", true},  {"b.tifW", false},
               {"c.tfw", true}, {"c.tif.world", false}, {"d.tfw", false}, {"d.tifw", true}};
  for (const auto& w : after) EXPECT_EQ(fs::exists(ws / w.path), w.present) << w.path;
  EXPECT_EQ(read_file(ws / "b.tfw"), six);
  // And back: the new rule's file goes to the image's name and "w".
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone) << cap.text();
  for (const char* w : {"a.tifw", "b.tifw", "c.tifw"}) EXPECT_TRUE(fs::exists(ws / w)) << w;
}

TEST(WorkspaceConversion, SparseTablesAreRenumberedWithTheirFiles) {
  vmfix::TempWorkspace t(R"(workspace ws
table ws!T0
  item A I 4 4 -1
table ws!T1
  item A I 4 4 -1
table ws!T2
  item A I 4 4 -1
table ws!T3
  item A I 4 4 -1
table ws!T4
  item A I 4 4 -1
table ws!T5
  item A I 4 4 -1
  item C C 4 4 -1
  rec A=55 C="five"
)");
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string ws = t / "ws";
  // Tables 0, 1 and 5 stay.
  for (const char* n : {"T2", "T3", "T4"}) ASSERT_EQ(vm::feat::table_erase(ws, "VOK", n, false), 0) << n;
  write_file(ws + "/mero/vok0005r.002", "index of C");
  MessageCapture cap;
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone) << cap.text();
  const std::string dir = read_file(ws + "/mero/vokdr9");
  ASSERT_EQ(dir.size(), 3u * vm::feat::kDirRecord);
  const auto record = [&](int i) { return dir.data() + i * vm::feat::kDirRecord; };
  EXPECT_EQ(dir.substr(vm::feat::dir_field::kUser, 3), "VOK");
  EXPECT_EQ(vm::feat::dir_record_number(record(0)), "000  ");
  EXPECT_EQ(vm::feat::dir_record_number(record(1)), "001  ");
  EXPECT_EQ(vm::feat::dir_record_number(record(2)), "002  ");
  EXPECT_EQ(vm::feat::dir_record_name(record(2)), "T5");
  EXPECT_TRUE(fs::exists(ws + "/mero/vok002dat"));
  EXPECT_TRUE(fs::exists(ws + "/mero/vok0020002"));
  EXPECT_FALSE(fs::exists(ws + "/mero/vok005dat"));

  ASSERT_EQ(vok::CONVERTWORKSPACE(2, ws.c_str()), vok::kConvertDone) << cap.text();
  int ch = 0, nrec = 0, reclen = 0;
  ASSERT_EQ(vm::feat::table_open(ws, "VOK", "T5", 1, ch, nrec, reclen), 0);
  std::vector<char> rec(static_cast<std::size_t>(reclen));
  ASSERT_EQ(vm::feat::table_get(ch, 1, rec.data()), 0);
  EXPECT_EQ(std::string(rec.data() + 4, 4), "five");
  vm::feat::table_close(ch);
  EXPECT_TRUE(fs::exists(ws + "/mero/vok0002r.002"));
}

// A raw directory record of table `i` whose files need not exist (its spare
// word is not 0).
std::string raw_record(int i) {
  namespace f = vm::feat::dir_field;
  std::string r(vm::feat::kDirRecord, ' ');
  const std::string name = "T" + std::to_string(i);
  std::memcpy(r.data() + f::kName, name.data(), name.size());
  char number[16];
  std::snprintf(number, sizeof number, "%04d", i);
  vm::feat::set_dir_record_number(r.data(), "VOK", number);
  r[f::kFree] = r[f::kFree + 1] = 0;
  r[f::kSpare] = 0;
  r[f::kSpare + 1] = 1;
  return r;
}

// A raw directory file of `used` used records, then `more`.
void raw_directory(const fs::path& file, int used, const std::string& more = {}) {
  std::string all;
  for (int i = 0; i < used; ++i) all += raw_record(i);
  write_file(file, all + more);
}

// A record of table `i` whose free word is 257: used, though its second
// byte alone is 1.
std::string odd_free_word(int i) {
  std::string r = raw_record(i);
  r[vm::feat::dir_field::kFree] = r[vm::feat::dir_field::kFree + 1] = 1;
  return r;
}

// A record that names no table, its free word 0: free.
std::string nameless(int i) {
  std::string r = raw_record(i);
  std::memset(r.data() + vm::feat::dir_field::kName, ' ', vm::feat::dir_field::kNameWidth);
  return r;
}

TEST(WorkspaceConversion, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    int mode;
    void (*setup)(const fs::path& ws);
    std::vector<const char*> messages;
  };
  const Case cases[] = {
      {"mixed formats",
       1,
       [](const fs::path& ws) { write_file(ws / "mero/vokdr9", ""); },
       {"has a mixture of pre-70 and new coverages", "You will have to remove the new coverages"}},
      {"already new", 2, [](const fs::path&) {}, {"is already a new workspace", "not eligible for conversion"}},
      {"already pre-70",
       1,
       [](const fs::path& ws) {
         fs::rename(ws / "mero/vok.dir", ws / "mero/vokdr9");
         fs::remove_all(ws / "roads");
       },
       {"is already a pre-70 workspace"}},
      {"1000 used records",
       1,
       [](const fs::path& ws) {
         fs::remove_all(ws / "mero");
         raw_directory(ws / "mero/vok.dir", 1000);
       },
       {"There are too many mero files in"}},
      {"999 used records and one whose free word is 257",
       1,
       [](const fs::path& ws) {
         fs::remove_all(ws / "mero");
         raw_directory(ws / "mero/vok.dir", 999, odd_free_word(999));
       },
       {"There are too many mero files in"}},
      {"nothing to convert", 2, [](const fs::path& ws) { fs::remove_all(ws / "mero"); }, {"not eligible"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmfix::TempWorkspace t(kTables);
    ASSERT_TRUE(t.ok()) << t.error();
    const fs::path ws = t.path() / "ws";
    c.setup(ws);
    const auto before = snapshot(ws);
    MessageCapture cap;
    EXPECT_EQ(vok::CONVERTWORKSPACE(c.mode, ws.c_str()), vok::kConvertDone);
    for (const char* m : c.messages) EXPECT_TRUE(cap.contains(m)) << m << "\n" << cap.text();
    EXPECT_EQ(differences(before, snapshot(ws)), "");
  }
  MessageCapture cap;
  EXPECT_EQ(vok::CONVERTWORKSPACE(1, "/no/such/workspace"), vok::kConvertMissing);
  EXPECT_TRUE(cap.contains("ERROR: Directory \"/no/such/workspace\" does not exist."));
}

// 999 used records are accepted, with a free one and one that names no
// table among them; neither of those is counted or converted.
TEST(WorkspaceConversion, NineHundredNinetyNineRecordsAreAccepted) {
  vmfix::TempWorkspace t;
  const fs::path ws = t.path() / "ws";
  std::string free_one = raw_record(999);
  free_one[vm::feat::dir_field::kFree + 1] = 1;
  raw_directory(ws / "mero/vok.dir", 999, free_one + nameless(1000));
  MessageCapture cap;
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone);
  EXPECT_TRUE(cap.contains("successfully converted")) << cap.text();
  const std::string dir = read_file(ws / "mero/vokdr9");
  ASSERT_EQ(dir.size(), 999u * vm::feat::kDirRecord);
  EXPECT_EQ(vm::feat::dir_record_name(dir.data() + 998 * vm::feat::kDirRecord), "T998");
  EXPECT_EQ(vm::feat::dir_record_number(dir.data() + 998 * vm::feat::kDirRecord), "998  ");
}

// A break lets the conversion finish and makes it answer -1; the break is
// kept, so a later conversion of the same run also runs to its end and
// answers -1.
TEST(WorkspaceConversion, BreakFinishesAndIsKeptForTheRun) {
  vmfix::TempWorkspace t(kTables);
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  const auto before = snapshot(ws);
  bool raised = false;
  vok::testing::set_conversion_step_hook([&] {
    if (!raised) std::raise(SIGINT);
    raised = true;
  });
  MessageCapture cap;
  testing::internal::CaptureStdout();
  const int first = vok::CONVERTWORKSPACE(1, ws.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  vok::testing::set_conversion_step_hook(nullptr);
  EXPECT_EQ(first, vok::kConvertMissing);
  EXPECT_NE(out.find("BREAK: Command will terminate upon complete conversion of current workspace."),
            std::string::npos);
  EXPECT_TRUE(fs::exists(ws / "mero/vokdr9"));
  EXPECT_TRUE(fs::exists(ws / "roads/arc"));
  // The next conversion runs, and is answered as broken too.
  EXPECT_EQ(vok::CONVERTWORKSPACE(2, ws.c_str()), vok::kConvertMissing);
  EXPECT_EQ(differences(before, snapshot(ws)), "");
  vok::testing::clear_break_for_test();
  EXPECT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone);
}

// A directory of no kind to convert is not looked into: a file in it that
// may not be written is neither reported nor a reason to refuse.
TEST(WorkspaceConversion, OtherDirectoriesAreNotTestedForWriteAccess) {
  if (::geteuid() == 0) GTEST_SKIP() << "every file is writable for root";
  vmfix::TempWorkspace t(kTables);
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  write_file(ws / "notes/readme", "kept");
  fs::permissions(ws / "notes/readme", fs::perms::owner_read);
  MessageCapture cap;
  testing::internal::CaptureStdout();
  EXPECT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(cap.contains("lack write access")) << cap.text();
  EXPECT_TRUE(fs::exists(ws / "mero/vokdr9")) << cap.text();
  fs::permissions(ws / "notes/readme", fs::perms::owner_all);
}

// A rename that would replace a file fails instead; the conversion then
// answers that it failed part way (through both entries), and the file is
// still there.
TEST(WorkspaceConversion, FailureAfterRenamesBeganHasItsOwnStatus) {
  for (const bool fixed_width : {false, true}) {
    SCOPED_TRACE(fixed_width);
    vmfix::TempWorkspace t(kTables);
    ASSERT_TRUE(t.ok()) << t.error();
    const fs::path ws = t.path() / "ws";
    write_file(ws / "mero/vok001nit", "in the way");
    MessageCapture cap;
    testing::internal::CaptureStdout();
    int r = 0;
    if (fixed_width) vok::CONVERT_WORKSPACE_F(1, vm::CFStr(std::string_view(ws.c_str())), r);
    else r = vok::CONVERTWORKSPACE(1, ws.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, vok::kConvertPartial);
    EXPECT_NE(out.find("ERROR: Process failed - data must be restored from backup"), std::string::npos) << out;
    EXPECT_EQ(read_file(ws / "mero/vok001nit"), "in the way");
    EXPECT_TRUE(fs::exists(ws / "mero/vok0001.nit"));
  }
}

// Damaged directory files end with a status, never a crash: a number that
// is not one, and a short last record.
TEST(WorkspaceConversion, DamagedDirectoryFiles) {
  vmfix::TempWorkspace t(kTables);
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  std::string dir = read_file(ws / "mero/vok.dir");
  std::string bad = dir;
  std::memcpy(bad.data() + vm::feat::kDirRecord + vm::feat::dir_field::kNumber, "../x", 4);
  write_file(ws / "mero/vok.dir", bad);
  MessageCapture cap;
  testing::internal::CaptureStdout();
  EXPECT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertPartial);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(ws / "x"));

  vmfix::TempWorkspace u(kTables);
  const fs::path ws2 = u.path() / "ws";
  dir = read_file(ws2 / "mero/vok.dir");
  write_file(ws2 / "mero/vok.dir", dir + std::string(100, 'z'));
  EXPECT_EQ(vok::CONVERTWORKSPACE(1, ws2.c_str()), vok::kConvertDone);
  EXPECT_EQ(read_file(ws2 / "mero/vokdr9").size(), dir.size());

  // An item file shorter than one item record: no item index is looked
  // for, and the emptiness is told.
  vmfix::TempWorkspace v(kTables);
  const fs::path ws3 = v.path() / "ws";
  write_file(ws3 / "mero/vok0003.nit", std::string(100, 'x'));
  write_file(ws3 / "mero/vok0003r.001", "index");
  MessageCapture cap3;
  EXPECT_EQ(vok::CONVERTWORKSPACE(1, ws3.c_str()), vok::kConvertDone);
  EXPECT_TRUE(cap3.contains("WARN : \"T0\" has an empty \"vok003nit\" file.")) << cap3.text();
  EXPECT_TRUE(fs::exists(ws3 / "mero/vok0003r.001"));
}

}  // namespace

namespace {

// A stored path that grows with its new name is written whole, not cut to
// the length it had.
TEST(WorkspaceConversion, ExternalPathIsWrittenWhole) {
  vmfix::TempWorkspace t(kTables);
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  MessageCapture cap;
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone) << cap.text();
  const std::string shorter = (ws / "roads/aat").string();
  write_file(ws / "mero/vok002dat", shorter);
  ASSERT_EQ(vok::CONVERTWORKSPACE(2, ws.c_str()), vok::kConvertDone) << cap.text();
  EXPECT_EQ(read_file(ws / "mero/vok0002.dat"), shorter + ".adf");
  // An empty one only warns.
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone);
  write_file(ws / "mero/vok002dat", "");
  cap.clear();
  ASSERT_EQ(vok::CONVERTWORKSPACE(2, ws.c_str()), vok::kConvertDone);
  EXPECT_TRUE(cap.contains("WARN : ROADS.AAT has an empty")) << cap.text();
}

}  // namespace

namespace {

// Every file of a coverage is renamed, however many it holds, and links
// to places outside the workspace are neither followed nor renamed.
TEST(WorkspaceConversion, AllEntriesAndNoLinksFollowed) {
  vmfix::TempWorkspace t(kTables);
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path ws = t.path() / "ws";
  for (int i = 0; i < 1200; ++i) write_file(ws / "roads" / ("f" + std::to_string(i) + ".adf"), "");
  const fs::path outside = t.path() / "outside";
  write_file(outside / "cov/tic.adf", "theirs");
  write_file(outside / "file.adf", "theirs");
  fs::create_directory_symlink(outside / "cov", ws / "linked");
  fs::create_symlink(outside / "file.adf", ws / "roads/link.adf");
  MessageCapture cap;
  ASSERT_EQ(vok::CONVERTWORKSPACE(1, ws.c_str()), vok::kConvertDone) << cap.text();
  EXPECT_TRUE(fs::exists(ws / "roads/f0"));
  EXPECT_TRUE(fs::exists(ws / "roads/f1199"));
  EXPECT_FALSE(fs::exists(ws / "roads/f1199.adf"));
  EXPECT_TRUE(fs::exists(outside / "cov/tic.adf"));
  EXPECT_TRUE(fs::is_symlink(ws / "roads/link.adf"));
  EXPECT_EQ(read_file(outside / "file.adf"), "theirs");
}

}  // namespace
