// MERO tables: names, item codec, records, table changes, damage, crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/in_directory.hpp"
#include "testkit/locks.hpp"
#include "testkit/other_user.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;
using namespace vm;
using vm::base::testing::MessageCapture;

namespace {

using testkit::slurp;
using testkit::spit;

constexpr const char* kTable = R"(
workspace ws
table ws!T
  item NAME C 8 8 -1
  item N I 4 4 -1
  rec NAME="a" N=3
  rec NAME="b" N=1
  rec NAME="c" N=2
)";

struct Open {
  int ch = 0, n = 0, L = 0;
  Open(const std::string& ws, std::string_view name, int mode = 1) {
    MEROPN(CFStr(name), CFStr(ws), CFStr("VOK"), mode, ch, n, L);
  }
  ~Open() {
    if (ch > 0) MERCLS(ch);
  }
};

std::string get_text(int ch, int recno, const char* item) {
  int def[4], ans = 0, st = 0;
  MEREXI(ch, CFStr(std::string_view(item)), def, ans);
  std::vector<char> rec(static_cast<std::size_t>(MERINF(ch, 2)));
  MERGET(ch, recno, rec.data(), st);
  if (st != 0 || ans == 0) return "<" + std::to_string(st) + ">";
  double v = 0;
  char txt[320];
  MERDEC(rec.data(), MERINF(ch, 2), def[0], def[1], def[2], def[3], v, FStr(txt), st);
  const std::string t = FStr(txt).str();
  return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
}

}  // namespace

TEST(MeroNames, SplitJoinAndRefuseOverlongParts) {
  struct Case {
    std::string in;
    int st;
    const char *dir, *user, *table;
  };
  const std::string longtab(33, 'T');
  const Case cases[] = {
      {"/ws!own!codes.lut", 0, "/ws", "OWN", "CODES.LUT"},
      {"/ws!codes", 0, "/ws", "VOK", "CODES"},
      {"/ws/roads.pat", 0, "/ws", "VOK", "ROADS.PAT"},
      {"roads.pat", 0, "", "VOK", "ROADS.PAT"},
      {"/ws!" + longtab, -1, "", "", ""},
      {"/ws!toolonguser!t", -1, "", "", ""},
      {"", -1, "", "", ""},
      {"/ws!", -1, "", "", ""},
  };
  for (const Case& c : cases) {
    char dir[128], user[8], table[32];
    int st = 0;
    MERPTH(CFStr(c.in), FStr(dir), FStr(user), FStr(table), st);
    EXPECT_EQ(st, c.st) << c.in;
    if (c.st != 0) continue;
    EXPECT_EQ(FStr(dir).str(), c.dir) << c.in;
    EXPECT_EQ(FStr(user).str(), c.user) << c.in;
    EXPECT_EQ(FStr(table).str(), c.table) << c.in;
  }
  char full[20];
  int st = 0;
  MERFUL(CFStr("/ws"), CFStr("VOK"), CFStr("t"), FStr(full), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(FStr(full).str(), "/ws!VOK!T");
  MERFUL(CFStr("/a/much/longer/directory"), CFStr("VOK"), CFStr("t"), FStr(full), st);
  EXPECT_EQ(st, -1) << "never cut";
  char t[32];
  MERNAM(CFStr("roads"), 11, FStr(t), st);
  EXPECT_EQ(FStr(t).str(), "ROADS.ADD");
  MERNAM(CFStr("roads"), 99, FStr(t), st);
  EXPECT_EQ(st, -1);
}

TEST(MeroCodec, EncodeDecodeEveryType) {
  struct Case {
    int type, width, dec;
    double value;
    const char* text;
    int st;
    const char* field;  // nullptr: binary, compared through decoding
    double back;
    const char* backtext;
  };
  const Case cases[] = {
      {2, 6, -1, 0, "ab", 0, "ab    ", 0, "ab"},
      {2, 3, -1, 0, "abcdef", 0, "abc", 0, "abc"},
      {1, 8, -1, 20240131, "", 0, "20240131", 20240131, "20240131"},
      {1, 8, -1, 0, "", 0, "        ", 0, ""},
      {3, 4, -1, 2.5, "", 0, "   3", 3, "   3"},
      {3, 4, -1, -2.5, "", 0, "  -3", -3, "  -3"},
      {3, 3, -1, 12345, "", -2, "***", 0, ""},
      {4, 8, 2, 12.5, "", 0, "   12.50", 12.5, "   12.50"},
      {4, 4, 2, 123.0, "", -2, "****", 0, ""},
      {5, 2, -1, -300, "", 0, nullptr, -300, ""},
      {5, 2, -1, 40000, "", -2, "**", 0, ""},
      {5, 4, -1, 2147483647.0, "", 0, nullptr, 2147483647.0, ""},
      {6, 8, 3, 0.1, "", 0, nullptr, 0.1, ""},
      {6, 4, 3, 0.5, "", 0, nullptr, 0.5, ""},
      {7, 4, -1, 1, "", -1, nullptr, 0, ""},
      {5, 3, -1, 1, "", -1, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    char rec[24];
    std::memset(rec, '.', sizeof rec);
    int st = 0;
    MERENC(3, c.width, c.type, c.dec, c.value, CFStr(std::string_view(c.text)), 24, rec, st);
    EXPECT_EQ(st, c.st) << c.type << "/" << c.width << " " << c.value;
    if (c.field) {
      EXPECT_EQ(std::string(rec + 2, static_cast<std::size_t>(c.width)), c.field) << c.type;
    }
    EXPECT_EQ(rec[0], '.') << "outside the field";
    if (c.st != 0) continue;
    double v = -1;
    char txt[320];
    MERDEC(rec, 24, 3, c.width, c.type, c.dec, v, FStr(txt), st);
    EXPECT_EQ(st, 0);
    EXPECT_DOUBLE_EQ(v, c.back) << c.type;
    // The value decoded without its text is the same.
    double alone = -1;
    EXPECT_EQ(merdecC(rec, 24, 3, c.width, c.type, c.dec, &alone, nullptr), 0) << c.type;
    EXPECT_DOUBLE_EQ(alone, c.back) << c.type;
    if (*c.backtext) {
      EXPECT_EQ(FStr(txt).str(), std::string(c.backtext).substr(0, std::string(c.backtext).find_last_not_of(' ') + 1));
    }
  }
  char rec[8] = {};
  int st = 0;
  MERENC(7, 4, 2, -1, 0, CFStr("x"), 8, rec, st);
  EXPECT_EQ(st, -1) << "a field past the record";
  // A number that does not parse, and a field past the record, fail alike
  // with the text asked for or not.
  const char bad[8] = {' ', '1', 'x', '2', ' ', ' ', ' ', ' '};
  for (const int start : {1, 6}) {
    double with = -1, alone = -1;
    char txt[330];
    EXPECT_EQ(merdecC(bad, 8, start, 4, 3, -1, &alone, nullptr), merdecC(bad, 8, start, 4, 3, -1, &with, txt)) << start;
    EXPECT_EQ(alone, with) << start;
  }
  double v = -1;
  EXPECT_EQ(merdecC(bad, 8, 1, 4, 3, -1, &v, nullptr), -2);
}

// Integers and dates are laid out by hand: every field must be what
// "%*lld" and "%08lld" make of the rounded value, or stars where that is
// wider than the field, and nothing outside the field is touched.
TEST(MeroCodec, IntegersAndDatesAsPrintfLaysThemOut) {
  const double values[] = {0,
                           -0.0,
                           0.49,
                           -0.5,
                           0.5,
                           1,
                           -1,
                           9,
                           -9,
                           10,
                           -10,
                           99,
                           -99,
                           12345,
                           -12345,
                           999999999999999.0,
                           -999999999999999.0,
                           1e15,
                           -1e15,
                           9999999999999999.0,
                           -999999999999999.0 * 10,
                           2147483647.0,
                           -2147483648.0,
                           9.2e18,
                           -9.2e18,
                           9.2e18 + 4096,
                           static_cast<double>(INT64_MAX),
                           static_cast<double>(INT64_MIN),
                           1e300,
                           20240131,
                           19991231.4,
                           99991231,
                           99991231.6,
                           100000000,
                           HUGE_VAL,
                           -HUGE_VAL,
                           NAN};
  for (const double value : values) {
    for (int width = 1; width <= 16; ++width) {
      char rec[20];
      std::memset(rec, '.', sizeof rec);
      const int st = vm::feat::encode_value(rec, 19, 2, width, vm::feat::kInt, 0, value, "");
      std::string want;
      int want_st = -2;
      if (std::isfinite(value) && std::fabs(value) <= 9.2e18) {
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "%*lld", width, std::llround(value));
        if (n <= width) {
          want.assign(buf, static_cast<std::size_t>(width));
          want_st = 0;
        }
      }
      if (want_st != 0) want.assign(static_cast<std::size_t>(width), '*');
      EXPECT_EQ(st, want_st) << value << " in " << width;
      EXPECT_EQ(std::string(rec + 1, static_cast<std::size_t>(width)), want) << value << " in " << width;
      EXPECT_EQ(rec[0], '.');
      EXPECT_EQ(rec[1 + width], '.') << value << " in " << width;
    }
    char rec[10];
    std::memset(rec, '.', sizeof rec);
    const int st = vm::feat::encode_value(rec, 10, 2, 8, vm::feat::kDate, 0, value, "");
    std::string want(8, '*');
    int want_st = -2;
    if (std::isfinite(value) && value >= 0 && value <= 99991231) {
      want_st = 0;
      char buf[64];
      const long long v = std::llround(value);
      std::snprintf(buf, sizeof buf, "%08lld", v);
      want = v == 0 ? std::string(8, ' ') : std::string(buf, 8);
    }
    EXPECT_EQ(st, want_st) << value;
    EXPECT_EQ(std::string(rec + 1, 8), want) << value;
    EXPECT_EQ(rec[0], '.');
    EXPECT_EQ(rec[9], '.');
  }
}

// Binary integers are rounded by hand: every field must hold what
// std::round makes of the value, or stars where that does not fit.
TEST(MeroCodec, BinaryIntegersRoundAsTheLibraryRounds) {
  const double values[] = {0,
                           -0.0,
                           0.5,
                           -0.5,
                           1.5,
                           -1.5,
                           2.5,
                           -2.5,
                           0.49999999999999994,
                           -0.49999999999999994,
                           1e-310,
                           -1e-310,
                           32767.4,
                           32767.5,
                           -32768.5,
                           -32768.49,
                           65535.5,
                           2147483647.4,
                           2147483647.5,
                           -2147483648.5,
                           -2147483648.4,
                           4503599627370495.5,
                           -4503599627370495.5,
                           4503599627370496.0,
                           9007199254740993.0,
                           1e300,
                           -1e300,
                           123456.789,
                           -98765.4321};
  for (const double value : values) {
    for (const int width : {2, 4}) {
      char rec[8];
      std::memset(rec, '.', sizeof rec);
      const int st = vm::feat::encode_value(rec, 7, 2, width, vm::feat::kBin, 0, value, "");
      const double r = std::round(value);
      const bool fits = width == 2 ? r >= -32768 && r <= 32767 : r >= -2147483648.0 && r <= 2147483647.0;
      ASSERT_EQ(st, fits ? 0 : -2) << value << " in " << width;
      EXPECT_EQ(rec[0], '.');
      EXPECT_EQ(rec[1 + width], '.');
      if (!fits) {
        EXPECT_EQ(std::string(rec + 1, static_cast<std::size_t>(width)),
                  std::string(static_cast<std::size_t>(width), '*'));
        continue;
      }
      double back = -1;
      EXPECT_EQ(merdecC(rec, 7, 2, width, vm::feat::kBin, 0, &back, nullptr), 0);
      EXPECT_EQ(back, r) << value << " in " << width;
    }
  }
}

TEST(MeroTable, RecordsItemsAndAnswers) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  EXPECT_EQ(MEREXF(CFStr("t"), CFStr(ws), CFStr("")), 1);
  EXPECT_EQ(MEREXF(CFStr("none"), CFStr(ws), CFStr("VOK")), 0);
  Open t(ws, "T", 2);
  ASSERT_GT(t.ch, 0);
  EXPECT_EQ(t.n, 3);
  EXPECT_EQ(t.L, 12);
  EXPECT_EQ(MERINF(t.ch, 4), 2);
  EXPECT_EQ(MERINF(t.ch, 6), 3);
  int def[4], ans = 0;
  MEREXI(t.ch, CFStr("n"), def, ans);
  EXPECT_EQ(ans, 1);
  EXPECT_EQ(def[0], 9);
  EXPECT_EQ(def[1], 4);
  EXPECT_EQ(MERORD(t.ch, CFStr("N")), 2);
  // A redefined item over the first two characters of NAME.
  ASSERT_EQ(MERADI(t.ch, 1, CFStr("PRE"), CFStr(""), CFStr(""), 2, 2, 2, -1, 0, 0, 0, 0, 0, 0, 0), 0);
  MEREXI(t.ch, CFStr("pre"), def, ans);
  EXPECT_EQ(ans, 2);
  int def5[5] = {};
  EXPECT_EQ(merex2C(t.ch, "PRE", def5), 2);
  EXPECT_EQ(def5[1], 2);  // width
  EXPECT_EQ(def5[4], 2);  // output width
  EXPECT_EQ(merex2C(t.ch, "NONE", def5), 0);
  EXPECT_EQ(MERINF(t.ch, 2), 12) << "a redefined item does not grow the record";
  int st = 0;
  MessageCapture quiet;
  INXITM(CFStr("N"), t.ch, def, st);
  EXPECT_EQ(st, 0);
  MEREXI(t.ch, CFStr("N"), def, ans);
  EXPECT_EQ(ans, 101);
  EXPECT_EQ(MERADI(t.ch, 0, CFStr("NAME"), CFStr(""), CFStr(""), 2, 2, 2, -1, 0, 0, 0, 0, 0, 0, 0), -1) << "duplicate";
  EXPECT_EQ(MERADI(t.ch, 0, CFStr("X"), CFStr(""), CFStr(""), 5, 3, 2, -1, 0, 0, 0, 0, 0, 0, 0), -1) << "bad width";
  EXPECT_EQ(MERADI(t.ch, 0, CFStr("SEVENTEEN_CHARS_X"), CFStr(""), CFStr(""), 2, 2, 2, -1, 0, 0, 0, 0, 0, 0, 0), -1);
  // Records: past the end fills with blank records, deleted ones answer -2.
  std::vector<char> rec(12);
  MERIBF(t.ch, rec.data(), 12);
  EXPECT_EQ(std::string(rec.data(), 12), std::string(11, ' ') + "0");
  MERPUT(t.ch, 6, rec.data(), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(MERINF(t.ch, 6), 6);
  EXPECT_EQ(get_text(t.ch, 5, "N"), "0");
  MERGET(t.ch, 7, rec.data(), st);
  EXPECT_EQ(st, -1);
  MERDEL(t.ch, 2, st);
  MERGET(t.ch, 2, rec.data(), st);
  EXPECT_EQ(st, -2);
  quiet.clear();
  MERPUT(t.ch, 6 + static_cast<int>(feat::kMaxGrowth) + 1, rec.data(), st);
  EXPECT_EQ(st, -3) << "far past the end";
  EXPECT_TRUE(quiet.contains("too far past the end"));
  EXPECT_EQ(MERINF(t.ch, 6), 6);
  MERCLS(t.ch);
  t.ch = 0;
  Open again(ws, "T", 1);
  int st2 = 0;
  MERGET(again.ch, 2, rec.data(), st2);
  EXPECT_EQ(st2, -2) << "the deletion is kept";
  EXPECT_EQ(get_text(again.ch, 1, "NAME"), "a");
  MERPUT(again.ch, 1, rec.data(), st2);
  EXPECT_EQ(st2, -3) << "read-only";
}

// A channel's records are gathered in memory; a second channel opened on the
// same table, and the channel itself, read every record as last put.
TEST(MeroTable, RecordsPutOnOneChannelAreReadOnAnother) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  Open writer(ws, "T", 2);
  ASSERT_GT(writer.ch, 0);
  std::vector<char> rec(static_cast<std::size_t>(writer.L));
  int st = 0;
  const auto put = [&](int recno, const char* name) {
    MERIBF(writer.ch, rec.data(), writer.L);
    MERENC(1, 8, 2, -1, 0, CFStr(std::string_view(name)), writer.L, rec.data(), st);
    MERPUT(writer.ch, recno, rec.data(), st);
    ASSERT_EQ(st, 0);
  };
  put(4, "d");
  put(2, "B");
  EXPECT_EQ(get_text(writer.ch, 4, "NAME"), "d");
  EXPECT_EQ(get_text(writer.ch, 2, "NAME"), "B");
  {
    Open reader(ws, "T", 1);
    ASSERT_GT(reader.ch, 0);
    EXPECT_EQ(reader.n, 4) << "the appended record is on disk for a new channel";
    EXPECT_EQ(get_text(reader.ch, 2, "NAME"), "B");
    EXPECT_EQ(get_text(reader.ch, 4, "NAME"), "d");
    // While both are open, what one puts the other reads at once.
    put(1, "A");
    EXPECT_EQ(get_text(reader.ch, 1, "NAME"), "A");
  }
  MERCLS(writer.ch);
  writer.ch = 0;
  Open again(ws, "T", 1);
  EXPECT_EQ(again.n, 4);
  for (auto [recno, name] : std::vector<std::pair<int, std::string>>{{1, "A"}, {2, "B"}, {3, "c"}, {4, "d"}})
    EXPECT_EQ(get_text(again.ch, recno, "NAME"), name) << recno;
}

TEST(MeroTable, CopySortSearchRenameErase) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  int st = 0;
  CPYMER(CFStr("T"), CFStr(ws), CFStr("T2"), CFStr(ws), CFStr(""), st);
  EXPECT_EQ(st, 0);
  CPYMER(CFStr("T"), CFStr(ws), CFStr("T2"), CFStr(ws), CFStr(""), st);
  EXPECT_EQ(st, -2) << "target exists";
  {
    Open t(ws, "T2");
    ASSERT_GT(t.ch, 0);
    EXPECT_EQ(t.n, 3);
    MERSRT(t.ch, CFStr("S"), CFStr(ws), CFStr(""), CFStr("N"), st);
    EXPECT_EQ(st, 0);
  }
  Open s(ws, "S");
  ASSERT_GT(s.ch, 0);
  EXPECT_EQ(get_text(s.ch, 1, "NAME"), "b");
  EXPECT_EQ(get_text(s.ch, 3, "NAME"), "a");
  int key[4], ans = 0, found = 0, recno = 0;
  MEREXI(s.ch, CFStr("N"), key, ans);
  MERBIN(s.ch, key, 0, 2.0, CFStr(""), found, recno);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(recno, 2);
  MERBIN(s.ch, key, 0, 2.5, CFStr(""), found, recno);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(recno, 3);
  MERRNF(CFStr("T2"), CFStr("T3"), CFStr(ws), CFStr(""), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(MEREXF(CFStr("T3"), CFStr(ws), CFStr("")), 1);
  MERRNF(CFStr("T3"), CFStr("S"), CFStr(ws), CFStr(""), st);
  EXPECT_EQ(st, -1) << "the new name is taken";
  MERERS(CFStr("T3"), CFStr(ws), CFStr(""), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(MEREXF(CFStr("T3"), CFStr(ws), CFStr("")), 0);
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

// Killing a coverage's tables takes their index files with them, and
// leaves another coverage's tables and index files as they were.
TEST(MeroTable, KillingACoveragesTablesTakesTheirIndexes) {
  vmfix::TempWorkspace w(R"(
workspace ws
table ws!COV.AAT
  item N I 4 4 -1
  rec N=2
  rec N=1
table ws!COV.PAT
  item N I 4 4 -1
  rec N=5
table ws!OTHER.AAT
  item N I 4 4 -1
  rec N=7
)");
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  const auto indexes = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(ws) / "mero"))
      if (e.path().filename().string().find("r.") != std::string::npos) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> of_cov;  // the index files of COV's tables
  for (const char* name : {"COV.AAT", "COV.PAT", "OTHER.AAT"}) {
    Open t(ws, name, 2);
    ASSERT_GT(t.ch, 0) << name;
    int def[4], st = 0;
    INXITM(CFStr("N"), t.ch, def, st);
    ASSERT_EQ(st, 0) << name;
    if (std::string_view(name) == "COV.PAT") of_cov = indexes();
  }
  const std::vector<std::string> all = indexes();
  ASSERT_EQ(all.size(), 3u);
  int st = 0;
  KLMERO(CFStr(ws + "/cov"), 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(MEREXF(CFStr("COV.AAT"), CFStr(ws), CFStr("")), 0);
  EXPECT_EQ(MEREXF(CFStr("COV.PAT"), CFStr(ws), CFStr("")), 0);
  EXPECT_EQ(MEREXF(CFStr("OTHER.AAT"), CFStr(ws), CFStr("")), 1);
  std::vector<std::string> left = all;
  for (const std::string& f : of_cov) left.erase(std::find(left.begin(), left.end(), f));
  EXPECT_EQ(indexes(), left) << "only OTHER.AAT's index is left";
}

namespace {

// One binary item of 4 bytes, the item list of the tables below.
std::vector<feat::ItemDef> one_binary_item() {
  std::vector<feat::ItemDef> items(1);
  items[0].name = "N";
  items[0].type = feat::kBin;
  items[0].width = 4;
  items[0].outwidth = 10;
  items[0].position = 1;
  return items;
}

}  // namespace

// A coverage's tables are those named for it and the external ones whose
// data lies in its directory, however that directory is named: through a
// link, or the coverage itself named through one; another coverage's and a
// table whose data directory is gone are not.
TEST(MeroTable, ACoveragesTablesAreThoseWithDataInItsDirectory) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const fs::path ws = fs::path(w.path()) / "ws", md = ws / "mero";
  for (const char* d : {"cov", "other", "gone"}) fs::create_directories(ws / d);
  fs::create_directory_symlink(ws / "cov", ws / "alias");
  const std::vector<feat::ItemDef> items = one_binary_item();
  const struct {
    const char* name;
    const char* data;
  } tables[] = {{"X.ONE", "cov/one.dat"},   {"X.TWO", "alias/two.dat"},  {"X.THREE", "other/three.dat"},
                {"X.FOUR", "cov/four.dat"}, {"X.FIVE", "gone/five.dat"}, {"COV.OWN", "other/own.dat"}};
  for (const auto& t : tables) {
    int ch = 0;
    ASSERT_EQ(feat::table_create_external(ws.string(), "VOK", t.name, items, ws / t.data, ch), 0) << t.name;
    feat::table_close(ch);
  }
  fs::remove_all(ws / "gone");
  const auto names = [&](const fs::path& cov) {
    std::vector<std::string> out;
    for (const feat::DirEntry& e : feat::coverage_tables(md, "vok", cov)) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> of_cov = {"COV.OWN", "X.FOUR", "X.ONE", "X.TWO"};
  EXPECT_EQ(names(ws / "cov"), of_cov);
  EXPECT_EQ(names(ws / "alias"), (std::vector<std::string>{"X.FOUR", "X.ONE", "X.TWO"}));
  EXPECT_EQ(names(ws / "other"), (std::vector<std::string>{"COV.OWN", "X.THREE"}));
  EXPECT_TRUE(names(ws / "gone").empty());
}

// A coverage folder removed otherwise than by CDELET: the entries of the
// tables whose data lay in it go, named, also where the workspace is
// reached through a link; a table named after it whose data is elsewhere
// stays, and nothing goes for a folder that is there.
TEST(MeroTable, TheTablesOfACoverageFolderThatIsGoneAreDropped) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const fs::path ws = fs::path(w.path()) / "ws", md = ws / "mero";
  for (const char* d : {"cov", "gone"}) fs::create_directories(ws / d);
  fs::create_directory_symlink(ws, fs::path(w.path()) / "link");
  const std::vector<feat::ItemDef> items = one_binary_item();
  const struct {
    const char* name;
    const char* data;  // none: an internal table
  } tables[] = {{"GONE.PAT", "gone/pat.adf"},
                {"X.TWO", "gone/two.dat"},
                {"GONE.OWN", "cov/own.dat"},
                {"COV.PAT", "cov/pat.adf"},
                {"GONE.CODES", nullptr}};
  for (const auto& t : tables) {
    int ch = 0;
    ASSERT_EQ(t.data ? feat::table_create_external(ws.string(), "VOK", t.name, items, ws / t.data, ch)
                     : feat::table_create(ws.string(), "VOK", t.name, items, ch),
              0)
        << t.name;
    feat::table_close(ch);
  }
  EXPECT_TRUE(feat::drop_tables_of_gone_coverage(ws / "gone").empty());
  fs::remove_all(ws / "gone");
  EXPECT_TRUE(feat::drop_tables_of_gone_coverage(ws / "cov").empty());
  EXPECT_EQ(feat::drop_tables_of_gone_coverage(fs::path(w.path()) / "link/gone"),
            (std::vector<std::string>{"GONE.PAT", "X.TWO"}));
  std::vector<std::string> left;
  for (const feat::DirEntry& e : feat::list_tables(md, "VOK")) left.push_back(e.name);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"COV.PAT", "GONE.CODES", "GONE.OWN", "T"}));
  EXPECT_TRUE(feat::drop_tables_of_gone_coverage(ws / "gone").empty());
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

// An entry is found by its name as trim leaves it (blanks before it,
// blanks, tabs, NULs or a newline after it), and only by that name.
TEST(MeroTable, EntriesAreFoundByTheirNamesAsTrimLeavesThem) {
  using namespace std::string_literals;
  const struct {
    std::string field;      // the entry's name field (padded with blanks)
    std::string found;      // a name that finds it
    std::string not_found;  // one that does not
  } cases[] = {
      {"T", "T", "TT"},     {" T", "T", "TT"},
      {"\tT", "t", "TT"},   {"T\0\0"s, "T", "TT"},
      {"T\t\n", "T", "TT"}, {"TT", "TT", "T"},
      {"T T", "T T", "T"},  {std::string(32, 'X'), std::string(32, 'X'), std::string(31, 'X')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    vmfix::TempWorkspace w(kTable);
    ASSERT_TRUE(w.ok());
    const std::string ws = w / "ws";
    const std::string dirfile = (fs::path(ws) / "mero" / "vok.dir").string();
    std::string bytes = slurp(dirfile);
    ASSERT_EQ(bytes.compare(0, 2, "T "), 0);
    std::string field = c.field;
    field.resize(32, ' ');
    bytes.replace(0, 32, field);
    spit(dirfile, bytes);
    {
      Open t(ws, c.found);
      EXPECT_GT(t.ch, 0);
    }
    Open none(ws, c.not_found);
    EXPECT_EQ(none.ch, -1);
  }
}

TEST(MeroTable, AddingAnItemRewritesTheRecords) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  Open t(ws, "T", 2);
  ASSERT_EQ(MERADI(t.ch, 0, CFStr("W"), CFStr(""), CFStr(""), 6, 8, 24, 3, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(MERINF(t.ch, 2), 20);
  EXPECT_EQ(MERINF(t.ch, 6), 3);
  EXPECT_EQ(get_text(t.ch, 3, "NAME"), "c");
  EXPECT_EQ(get_text(t.ch, 3, "W"), "0.000");
  MERCLS(t.ch);
  t.ch = 0;
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

// A table rewrite and a directory update each go through several commits;
// stopping at every phase of every one of them leaves a readable table,
// either as it was or as it became.
TEST(MeroTable, InterruptedChangesLeaveTheOldOrTheNewState) {
  for (int commit = 0; commit < 6; ++commit) {
    for (int phase = 1; phase <= 3; ++phase) {
      vmfix::TempWorkspace w(kTable);
      ASSERT_TRUE(w.ok()) << w.error();
      const std::string ws = w / "ws";
      int ch = 0, n = 0, L = 0;
      MEROPN(CFStr("T"), CFStr(ws), CFStr(""), 2, ch, n, L);
      ASSERT_GT(ch, 0);
      vm::base::testing::set_commit_fault(phase, commit);
      {
        MessageCapture quiet;
        MERADI(ch, 0, CFStr("W"), CFStr(""), CFStr(""), 6, 8, 24, 3, 0, 0, 0, 0, 0, 0, 0);
        int nch = 0;
        MERDEF(CFStr("NEW"), CFStr(ws), CFStr(""), 0, nch);
        if (nch > 0) MERCLS(nch);
      }
      MERCLS(ch);
      const bool struck = vm::base::testing::commit_fault_struck();
      vm::base::testing::set_commit_fault(0);
      Open t(ws, "T");
      ASSERT_GT(t.ch, 0) << "commit " << commit << " phase " << phase;
      EXPECT_EQ(t.n, 3);
      EXPECT_TRUE(t.L == 12 || t.L == 20) << t.L;
      EXPECT_EQ(get_text(t.ch, 2, "NAME"), "b") << "commit " << commit << " phase " << phase;
      EXPECT_EQ(get_text(t.ch, 2, "N"), "1");
      const int e = MEREXF(CFStr("NEW"), CFStr(ws), CFStr(""));
      if (e == 1) {
        Open nt(ws, "NEW");
        EXPECT_GT(nt.ch, 0);
      }
      if (!struck) {
        EXPECT_EQ(t.L, 20);
      }
    }
  }
}

TEST(MeroTable, DamagedFilesGiveDamagedWithTheFileNamed) {
  struct Case {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> damage;
  };
  const Case cases[] = {
      {"item file cut", "vok0000.nit", [](const std::string& s) { return s.substr(0, 100); }},
      {"item with a bad type", "vok0000.nit",
       [](const std::string& s) {
         std::string b = s;
         b[31] = 9;
         return b;
       }},
      {"item width zero", "vok0000.nit",
       [](const std::string& s) {
         std::string b = s;
         b[16] = b[17] = 0;
         return b;
       }},
      {"data not whole records", "vok0000.dat", [](const std::string& s) { return s.substr(0, s.size() - 5); }},
      {"unsorted deleted list", "vok0000.set", [](const std::string&) { return std::string("\0\0\0\2\0\0\0\1", 8); }},
  };
  for (const Case& c : cases) {
    vmfix::TempWorkspace w(kTable);
    ASSERT_TRUE(w.ok());
    const fs::path f = w.path() / "ws" / "mero" / c.file;
    spit(f, c.damage(slurp(f)));
    MessageCapture cap;
    int ch = 0, n = 0, L = 0;
    MEROPN(CFStr("T"), CFStr(w / "ws"), CFStr(""), 1, ch, n, L);
    EXPECT_EQ(ch, -3) << c.what;
    EXPECT_TRUE(cap.contains(f.string())) << c.what << ": " << cap.text();
    std::string report;
    EXPECT_FALSE(vmfix::check(w.path(), report)) << c.what;
  }
  vmfix::TempWorkspace w(kTable);
  spit(w.path() / "ws" / "mero" / "vok.dir", slurp(w.path() / "ws" / "mero" / "vok.dir") + "partial");
  std::string report;
  EXPECT_FALSE(vmfix::check(w.path(), report));
  EXPECT_NE(report.find("partial record"), std::string::npos) << report;
}

// The directory entry counts the records of a table's data file: a file cut
// at a record's end, or grown by whole records, is found by the check and
// does not open (a reader would take fewer or more records for all).
TEST(MeroTable, DataFilesShorterOrLongerThanTheirRecordsAreFound) {
  const std::string record(12, 'x');
  struct Case {
    const char* what;
    // Made on the table before the damage: ws is the workspace.
    std::function<void(const std::string& ws)> before;
    std::function<std::string(const std::string&)> damage;
    const char* fault;  // in the check's report and the open's message
  };
  const Case cases[] = {
      {"cut by a record", [](const std::string&) {}, [](const std::string& s) { return s.substr(0, 24); },
       "is 24 bytes, not the 36 of its 3 records of 12 bytes"},
      {"cut to nothing", [](const std::string&) {}, [](const std::string&) { return std::string(); },
       "is 0 bytes, not the 36 of its 3 records of 12 bytes"},
      {"two records more", [](const std::string&) {}, [&](const std::string& s) { return s + record + record; },
       "is 60 bytes, not the 36 of its 3 records of 12 bytes"},
      {"cut after records were written on a channel",
       [](const std::string& ws) {
         Open t(ws, "T", 2);
         std::vector<char> rec(12, ' ');
         int st = 0;
         MERPUT(t.ch, 5, rec.data(), st);
         ASSERT_EQ(st, 0);
       },
       [](const std::string& s) { return s.substr(0, 48); }, "is 48 bytes, not the 60 of its 5 records of 12 bytes"},
      {"cut after an item was added to the records",
       [](const std::string& ws) {
         Open t(ws, "T", 2);
         ASSERT_EQ(MERADI(t.ch, 0, CFStr("W"), CFStr(""), CFStr(""), 6, 8, 24, 3, 0, 0, 0, 0, 0, 0, 0), 0);
       },
       [](const std::string& s) { return s.substr(0, 40); }, "is 40 bytes, not the 60 of its 3 records of 20 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmfix::TempWorkspace w(kTable);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    c.before(ws);
    std::string report;
    ASSERT_TRUE(vmfix::check(w.path(), report)) << report;
    std::vector<feat::DirEntry> entries;
    ASSERT_TRUE(feat::read_directory(fs::path(ws) / "mero/vok.dir", entries));
    std::erase_if(entries, [](const feat::DirEntry& e) { return e.free; });
    ASSERT_EQ(entries.size(), 1u);
    const fs::path f = feat::table_file(fs::path(ws) / "mero", "VOK", entries[0].number, "dat");
    spit(f, c.damage(slurp(f)));
    EXPECT_FALSE(vmfix::check(w.path(), report));
    EXPECT_NE(report.find("T: data file " + f.string() + " " + c.fault), std::string::npos) << report;
    MessageCapture cap;
    Open t(ws, "T");
    EXPECT_EQ(t.ch, -3);
    EXPECT_TRUE(cap.contains("Data file of table T " + std::string(c.fault) + ": " + f.string())) << cap.text();
  }
}

// A channel that writes a table counts its records only at its close: the
// table opens on another channel meanwhile (of this process or another),
// longer than it counts. An entry written before counts were kept counts
// none until a channel writes it.
TEST(MeroTable, ATableBeingWrittenOrCountingNoRecordsOpens) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  {
    Open writer(ws, "T", 2);
    std::vector<char> rec(12, ' ');
    int st = 0;
    MERPUT(writer.ch, 4, rec.data(), st);
    ASSERT_EQ(st, 0);
    Open reader(ws, "T");
    ASSERT_GT(reader.ch, 0);
    EXPECT_EQ(reader.n, 4);
    MERCLS(reader.ch);
    reader.ch = 0;
    const pid_t other = ::fork();
    if (other == 0) {
      int ch = 0, n = 0, L = 0;
      MEROPN(CFStr("T"), CFStr(ws), CFStr("VOK"), 1, ch, n, L);
      ::_exit(ch > 0 && n == 4 ? 0 : 1);
    }
    ASSERT_GT(other, 0);
    int ended = 0;
    ASSERT_EQ(::waitpid(other, &ended, 0), other);
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << ended;
  }
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
  // The count taken out of the entry, as an older directory has it.
  const fs::path dir = fs::path(ws) / "mero/vok.dir";
  std::string d = slurp(dir);
  ASSERT_EQ(d.substr(feat::dir_field::kCounted, feat::dir_field::kCountedWidth), "RC");
  d.replace(feat::dir_field::kCount, 6, std::string(4, '\0') + "  ");
  spit(dir, d);
  const fs::path dat = fs::path(ws) / "mero/vok0000.dat";
  spit(dat, slurp(dat).substr(0, 24));
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
  {
    Open t(ws, "T", 2);
    ASSERT_GT(t.ch, 0);
    EXPECT_EQ(t.n, 2);
    std::vector<char> rec(12, ' ');
    int st = 0;
    MERPUT(t.ch, 3, rec.data(), st);
  }
  spit(dat, slurp(dat).substr(0, 24));
  EXPECT_FALSE(vmfix::check(w.path(), report));
  EXPECT_NE(report.find("is 24 bytes, not the 36 of its 3 records"), std::string::npos) << report;
}

TEST(MeroTable, ExternalDataMustStayInsideTheWorkspace) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok());
  const std::string ws = w / "ws";
  {
    Open t(ws, "T", 2);
    int st = 0;
    MessageCapture cap;
    MERXTN(t.ch, CFStr(w / "elsewhere.dat"), st);
    EXPECT_EQ(st, -1) << "outside";
    MERXTN(t.ch, CFStr(ws + "/../escape.dat"), st);
    EXPECT_EQ(st, -1) << "outside through ..";
    MERXTN(t.ch, CFStr(ws + "/data/t.adf"), st);
    EXPECT_EQ(st, -1) << "no such directory yet";
    fs::create_directory(fs::path(ws) / "data");
    MERXTN(t.ch, CFStr(ws + "/data/t.adf"), st);
    EXPECT_EQ(st, 0);
  }
  EXPECT_EQ(MEREXF(CFStr("T"), CFStr(ws), CFStr("")), 2);
  {
    Open t(ws, "T");
    ASSERT_GT(t.ch, 0);
    EXPECT_EQ(get_text(t.ch, 3, "NAME"), "c");
  }
  // A stored path that leads out of the workspace is refused on opening.
  std::vector<feat::DirEntry> entries;
  ASSERT_TRUE(feat::read_directory(fs::path(ws) / "mero" / "vok.dir", entries));
  for (const auto& e : entries) {
    if (e.free || e.name != "T") continue;
    spit(feat::table_file(fs::path(ws) / "mero", "vok", e.number, "dat"), "../../../etc/passwd");
  }
  MessageCapture cap;
  Open t(ws, "T");
  EXPECT_EQ(t.ch, -3);
}

// The same for an attribute table whose data lies in its coverage.
TEST(MeroTable, InterruptedRewriteOfAnExternalTable) {
  const std::string desc =
      "workspace ws\ncoverage ws/c precision=double\n  table nat\n"
      "    rec ARC#=5 C#=1 C-ID=10\n    rec ARC#=6 C#=2 C-ID=20\n";
  for (int commit = 0; commit < 5; ++commit) {
    for (int phase = 1; phase <= 3; ++phase) {
      vmfix::TempWorkspace w(desc);
      ASSERT_TRUE(w.ok()) << w.error();
      const std::string ws = w / "ws";
      int ch = 0, n = 0, L = 0;
      MEROPN(CFStr("C.NAT"), CFStr(ws), CFStr(""), 2, ch, n, L);
      ASSERT_GT(ch, 0);
      ASSERT_EQ(L, 12);
      vm::base::testing::set_commit_fault(phase, commit);
      {
        MessageCapture quiet;
        MERADI(ch, 0, CFStr("W"), CFStr(""), CFStr(""), 2, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0);
      }
      MERCLS(ch);
      vm::base::testing::set_commit_fault(0);
      Open t(ws, "C.NAT");
      ASSERT_GT(t.ch, 0) << "commit " << commit << " phase " << phase;
      EXPECT_EQ(t.n, 2);
      EXPECT_TRUE(t.L == 12 || t.L == 16) << t.L;
      EXPECT_EQ(get_text(t.ch, 2, "C-ID"), "20") << "commit " << commit << " phase " << phase;
      EXPECT_EQ(feat::table_data_path(t.ch), w.path() / "ws" / "c" / "nat.adf");
    }
  }
}

// An external table's stored path is taken only when it stays inside the
// workspace once links and ".." are resolved, whether or not it exists.
TEST(MeroExternalPath, StaysInsideTheWorkspace) {
  vmfix::TempWorkspace w(kTable);
  const fs::path ws = fs::path(w.path()) / "ws";
  const fs::path md = ws / "mero";
  const fs::path out = fs::path(w.path()) / "elsewhere";
  fs::create_directories(out);
  fs::create_directories(ws / "data");
  spit((ws / "data" / "t.bin").string(), "x");
  fs::create_directory_symlink(out, ws / "away");
  fs::create_directory_symlink(ws / "data", ws / "near");
  const struct {
    std::string stored;
    bool taken;
  } cases[] = {
      {"data/t.bin", true},
      {"data/new.bin", true},
      {"data/missing/deeper/t.bin", true},
      {"near/t.bin", true},
      {"near/new.bin", true},
      {"data/missing/../t.bin", true},
      {(ws / "data" / "t.bin").string(), true},
      {"../elsewhere/t.bin", false},
      {"data/../../elsewhere", false},
      {"data/missing/../../../elsewhere/t.bin", false},
      {"away/t.bin", false},
      {"away/missing/t.bin", false},
      {"near/../../elsewhere/t.bin", false},
      {"data/t.bin/under-a-file", true},
      {(out / "t.bin").string(), false},
  };
  const fs::path dat = md / "probe.dat";
  for (const auto& c : cases) {
    spit(dat.string(), c.stored);
    const fs::path got = feat::external_target(md, dat);
    EXPECT_EQ(!got.empty(), c.taken) << c.stored;
  }
}

// The workspace is looked for again when its path names another directory
// between two checks: a link to it pointed elsewhere, the workspace moved
// and a link left in its place.
TEST(MeroExternalPath, AWorkspacePathThatNamesAnotherDirectorySince) {
  testkit::TempDir d;
  const fs::path root = d.path(), link = root / "ws", dat = root / "probe.dat";
  for (const char* dir : {"a/mero", "b/mero"}) fs::create_directories(root / dir);
  fs::create_directory_symlink(root / "a", link);
  const auto taken = [&](const fs::path& stored) {
    spit(dat.string(), stored.string());
    return !feat::external_target(link / "mero", dat).empty();
  };
  EXPECT_TRUE(taken(root / "a/t.bin"));
  EXPECT_TRUE(taken("t.bin"));
  fs::remove(link);
  fs::create_directory_symlink(root / "b", link);
  const struct {
    fs::path stored;
    bool taken;
  } retargeted[] = {{root / "a/t.bin", false}, {root / "b/t.bin", true}, {"t.bin", true}};
  for (const auto& c : retargeted) EXPECT_EQ(taken(c.stored), c.taken) << "retargeted " << c.stored;
  // The link's target itself moved, and linked from where it was.
  fs::rename(root / "b", root / "moved");
  fs::create_directory_symlink(root / "moved", root / "b");
  const struct {
    fs::path stored;
    bool taken;
  } moved[] = {{root / "moved/t.bin", true}, {"t.bin", true}, {root / "a/t.bin", false}};
  for (const auto& c : moved) EXPECT_EQ(taken(c.stored), c.taken) << "moved " << c.stored;
}

// In an import batch, which holds the workspace's lock, a path found inside
// is not resolved again; a path named through ".." after a link is not
// taken for the one it would be without the link, and once the batch lets
// the lock go a link pointed elsewhere meanwhile is seen.
TEST(MeroExternalPath, ABatchKeepsWhatItFoundUntilItsLockGoes) {
  vmfix::TempWorkspace w(kTable);
  const fs::path ws = fs::path(w.path()) / "ws", md = ws / "mero", dat = md / "probe.dat";
  const fs::path out = fs::path(w.path()) / "elsewhere";
  fs::create_directories(out / "sub");
  fs::create_directories(ws / "data");
  fs::create_directory_symlink(ws / "data", ws / "near");
  fs::create_directory_symlink(out / "sub", ws / "away");
  const auto taken = [&](const std::string& stored) {
    spit(dat.string(), stored);
    return !feat::external_target(md, dat).empty();
  };
  {
    base::ImportBatch batch(ws);
    ASSERT_NE(base::batch::lock_term(ws / base::batch::kWorkspaceLock), 0u);
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(taken("near/t.bin")) << round;
      EXPECT_TRUE(taken("t.bin")) << round;
      EXPECT_FALSE(taken("away/../t.bin")) << round;
      EXPECT_FALSE(taken("../elsewhere/t.bin")) << round;
    }
    ASSERT_TRUE(batch.commit());
  }
  EXPECT_EQ(base::batch::lock_term(ws / base::batch::kWorkspaceLock), 0u);
  fs::remove(ws / "near");
  fs::create_directory_symlink(out, ws / "near");
  EXPECT_FALSE(taken("near/t.bin"));
  {
    base::ImportBatch batch(ws);
    EXPECT_FALSE(taken("near/t.bin"));
    EXPECT_TRUE(taken("t.bin"));
    ASSERT_TRUE(batch.commit());
  }
}

// A workspace whose own path cannot be resolved (here too long for the
// system) holds no external data: nothing is taken as inside it.
TEST(MeroExternalPath, AWorkspaceThatCannotBeResolvedTakesNoPath) {
  testkit::TempDir d;
  const fs::path dat = fs::path(d.path()) / "probe.dat";
  spit(dat.string(), (fs::path(d.path()) / "t.bin").string());
  spit((fs::path(d.path()) / "t.bin").string(), "x");
  const fs::path ws = fs::path(d.path()) / std::string(5000, 'w');
  EXPECT_TRUE(feat::external_target(ws / "mero", dat).empty());
}

// A MERO directory named by itself relative to the working directory (the
// workspace is then the working directory, its path empty): external data
// inside the workspace is taken, data outside it is not.
TEST(MeroExternalPath, AMeroDirectoryNamedRelativeToTheWorkingDirectory) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const fs::path ws = fs::path(w.path()) / "ws";
  fs::create_directories(ws / "data");
  fs::create_directories(fs::path(w.path()) / "elsewhere");
  testkit::InDirectory in_ws(ws);
  {
    MessageCapture cap;
    Open t("mero", "T", 2);
    ASSERT_GT(t.ch, 0);
    int st = 0;
    MERXTN(t.ch, CFStr((fs::path(w.path()) / "elsewhere" / "t.adf").string()), st);
    EXPECT_EQ(st, -1) << "outside";
    MERXTN(t.ch, CFStr("../elsewhere/t.adf"), st);
    EXPECT_EQ(st, -1) << "outside through ..";
    MERXTN(t.ch, CFStr("data/t.adf"), st);
    EXPECT_EQ(st, 0) << "inside";
  }
  {
    Open t("mero", "T");
    EXPECT_GT(t.ch, 0) << "the external table opened again";
  }
  const struct {
    std::string stored;
    bool taken;
  } cases[] = {
      {"data/t.adf", true},
      {"data/new.bin", true},
      {(ws / "data" / "t.adf").string(), true},
      {"../elsewhere/t.bin", false},
      {(fs::path(w.path()) / "elsewhere" / "t.bin").string(), false},
  };
  const fs::path dat = ws / "mero" / "probe.dat";
  for (const auto& c : cases) {
    spit(dat.string(), c.stored);
    EXPECT_EQ(!feat::external_target("mero", dat).empty(), c.taken) << c.stored;
  }
}

namespace {

// Whether `op` waits while another open of the lock file `lock` holds it
// exclusively (as another process would), and ends once it is released:
// the table of locks shows it blocked on the file before it is let go.
bool waits_for_lock(const fs::path& lock, const std::function<void()>& op) {
  const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return false;
  std::atomic<bool> done{false};
  std::thread t([&] {
    op();
    done = true;
  });
  const bool waited = testkit::wait_until_waiting_for_lock(0, lock.string(), 120, [&] { return done.load(); });
  ::flock(fd, LOCK_UN);
  ::close(fd);
  t.join();
  return waited && done;
}

}  // namespace

// The process keeps its directory lock file open between changes: the lock
// means to other processes what it did when each change opened the file.
TEST(MeroLock, KeptOpenTheLockFileLocksAsOpenedEachTime) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  const fs::path lck = fs::path(ws) / "mero/vok.lck";
  auto open_table = [&](const std::string& at) {
    Open t(at, "T");
    EXPECT_GT(t.ch, 0);
  };
  open_table(ws);
  // Between changes no lock is held: a program started takes it at once,
  // and inherits no descriptor of the file.
  const testkit::Outcome fds = testkit::run_shell("ls -l /proc/self/fd/");
  EXPECT_EQ(fds.out.find("vok.lck"), std::string::npos) << fds.out;
  if (testkit::run_shell("command -v flock").code == 0) {
    EXPECT_EQ(testkit::run_shell("flock -n -x '" + lck.string() + "' true").code, 0);
  }
  EXPECT_TRUE(waits_for_lock(lck, [&] { open_table(ws); }));
  // The workspace moved aside and a copy put at its path, or deleted and
  // made again: the lock taken is that of the file the path names now.
  fs::rename(ws, ws + ".old");
  fs::copy(ws + ".old", ws, fs::copy_options::recursive);
  EXPECT_TRUE(waits_for_lock(lck, [&] { open_table(ws); })) << "moved aside";
  fs::remove_all(ws);
  fs::copy(ws + ".old", ws, fs::copy_options::recursive);
  EXPECT_TRUE(waits_for_lock(lck, [&] { open_table(ws); })) << "made again";
  // A workspace named relative to the working directory, which changes.
  vmfix::TempWorkspace other(kTable);
  ASSERT_TRUE(other.ok()) << other.error();
  const fs::path start = fs::current_path();
  fs::current_path(w.path());
  open_table("ws");
  fs::current_path(other.path());
  EXPECT_TRUE(waits_for_lock(other.path() / "ws/mero/vok.lck", [&] { open_table("ws"); })) << "other directory";
  fs::current_path(start);
}

// A table just made is open for writing as it would be when opened again:
// its items, record length, data file and deleted records are those its
// files name (also when a deleted list was left behind on its number).
TEST(MeroTable, ATableJustMadeIsOpenAsWhenOpenedAgain) {
  struct Case {
    const char* what;
    bool external;
    bool stale_set;
  };
  const Case cases[] = {
      {"internal", false, false},
      {"internal on a number with a deleted list left", false, true},
      {"external", true, false},
      {"external on a number with a deleted list left", true, true},
  };
  for (const Case& c : cases) {
    vmfix::TempWorkspace w(kTable);
    ASSERT_TRUE(w.ok());
    const fs::path ws = fs::path(w / "ws");
    const fs::path md = ws / "mero";
    // T has number 0: the new table takes number 1.
    if (c.stale_set) spit(feat::table_file(md, "vok", 1, "set"), std::string("\0\0\0\1", 4));
    std::vector<feat::ItemDef> items(3);
    items[0].name = "CODE";
    items[0].type = feat::kChar;
    items[0].width = items[0].outwidth = 6;
    items[0].position = 1;
    items[1].name = "VALUE";
    items[1].type = feat::kBin;
    items[1].width = 4;
    items[1].outwidth = 10;
    items[1].position = 7;
    items[2].name = "PREFIX";  // redefines the first two columns of CODE
    items[2].type = feat::kChar;
    items[2].width = items[2].outwidth = 2;
    items[2].position = 1;
    int ch = 0;
    const fs::path data = ws / "u.dat";
    const int st = c.external ? feat::table_create_external(ws.string(), "VOK", "U", items, data, ch)
                              : feat::table_create(ws.string(), "VOK", "U", items, ch);
    ASSERT_EQ(st, 0) << c.what;
    ASSERT_GT(ch, 0) << c.what;
    const std::vector<feat::ItemDef> made = feat::table_items(ch);
    const int reclen = feat::table_reclen(ch), count = feat::table_count(ch);
    const fs::path path = feat::table_data_path(ch);
    const bool external = feat::table_external(ch);
    const std::vector<int> deleted = feat::table_deleted(ch);
    EXPECT_EQ(reclen, 10) << c.what;
    EXPECT_EQ(count, 0) << c.what;
    EXPECT_EQ(external, c.external) << c.what;
    EXPECT_EQ(path, c.external ? data : feat::table_file(md, "vok", 1, "dat")) << c.what;
    EXPECT_TRUE(deleted.empty()) << c.what;
    EXPECT_FALSE(fs::exists(feat::table_file(md, "vok", 1, "set"))) << c.what;
    std::string rec(static_cast<std::size_t>(reclen), ' ');
    int pst = 0;
    MERPUT(ch, 1, rec.data(), pst);
    EXPECT_EQ(pst, 0) << c.what;
    feat::table_close(ch);

    int n = 0, L = 0;
    ASSERT_EQ(feat::table_open(ws.string(), "VOK", "U", 2, ch, n, L), 0) << c.what;
    const std::vector<feat::ItemDef> again = feat::table_items(ch);
    ASSERT_EQ(again.size(), made.size()) << c.what;
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(again[i].name, made[i].name) << c.what;
      EXPECT_EQ(again[i].position, made[i].position) << c.what;
      EXPECT_EQ(again[i].width, made[i].width) << c.what;
      EXPECT_EQ(again[i].type, made[i].type) << c.what;
      EXPECT_EQ(again[i].redefined, made[i].redefined) << c.what;
      EXPECT_EQ(again[i].altname, made[i].altname) << c.what;
    }
    EXPECT_TRUE(again[2].redefined) << c.what;
    EXPECT_EQ(L, reclen) << c.what;
    EXPECT_EQ(n, 1) << c.what;
    EXPECT_EQ(feat::table_data_path(ch), path) << c.what;
    EXPECT_EQ(feat::table_external(ch), external) << c.what;
    EXPECT_EQ(feat::table_deleted(ch), deleted) << c.what;
    feat::table_close(ch);
  }
}

// A table made while another channel of the same MERO directory holds back
// items (an item batch) writes them first, as an open does, and is made and
// opened: also when the directory is named another way than the channel
// named it (the two locks are then on two openings of the lock file).
TEST(MeroTable, ATableIsMadeWhileAnotherChannelHoldsBackItems) {
  for (const char* spelled : {"ws", "./ws"}) {
    SCOPED_TRACE(spelled);
    vmfix::TempWorkspace w(kTable);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    const std::string at = (fs::path(w.path()) / spelled).string();
    const fs::path nit = fs::path(ws) / "mero/vok0000.nit";
    // In another process, ended should it wait.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(10);
      const int code = [&] {
        Open t(ws, "T", 2);
        if (t.ch <= 0) return 2;
        feat::ItemBatch batch(t.ch);
        if (MERADI(t.ch, 1, CFStr("PRE"), CFStr(""), CFStr(""), 2, 2, 2, -1, 0, 0, 0, 0, 0, 0, 0) != 0) return 3;
        std::vector<feat::ItemDef> items(1);
        items[0].name = "A";
        items[0].type = feat::kChar;
        items[0].width = items[0].outwidth = 4;
        items[0].position = 1;
        int ch = 0;
        if (feat::table_create(at, "VOK", "U", items, ch) != 0 || ch <= 0) return 4;
        // T's items were written before U was opened.
        if (slurp(nit).size() != 3u * feat::kItemRecord) return 5;
        feat::table_close(ch);
        return 0;
      }();
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "stopped by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(MEREXF(CFStr("U"), CFStr(ws), CFStr("VOK")), 1);
    EXPECT_EQ(slurp(nit).size(), 3u * feat::kItemRecord);
  }
}

// Whether a table is named, by the user's directory file in the MERO
// directory the workspace or the directory itself leads to.
TEST(MeroTable, ATableIsFoundInTheDirectoryOfItsUser) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const fs::path ws = fs::path(w / "ws");
  fs::create_directory(w.path() / "plain");
  fs::create_directories(w.path() / "odd" / "mero" / "vok.dir");  // not a file
  struct Case {
    const char* what;
    fs::path dir;
    const char* table;
    const char* user;
    int want;
  };
  const Case cases[] = {
      {"the workspace", ws, "T", "", 1},
      {"the MERO directory itself", ws / "mero", "t", "VOK", 1},
      {"VOK in lower case", ws, "T", "vok", 1},
      {"a table not there", ws, "U", "", 0},
      {"a user without a directory file", ws, "T", "OTH", 0},
      {"a directory without MERO tables", w.path() / "plain", "T", "", 0},
      {"a directory file that is a directory", w.path() / "odd", "T", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MEREXF(CFStr(std::string_view(c.table)), CFStr(c.dir.string()), CFStr(std::string_view(c.user))), c.want)
        << c.what;
}

// The item file of an open table as read whole: its whole records as the
// file holds them now, and the count of ordinary items.
TEST(MeroTable, TheItemFileOfAnOpenTableIsReadWhole) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  const fs::path nit = fs::path(ws) / "mero" / "vok0000.nit";
  Open t(ws, "T", 2);
  ASSERT_GT(t.ch, 0);
  std::string recs;
  int nitems = 0;
  ASSERT_TRUE(feat::table_item_file(t.ch, recs, nitems));
  EXPECT_EQ(recs, slurp(nit));
  EXPECT_EQ(recs.size(), 2u * feat::kItemRecord);
  EXPECT_EQ(nitems, 2);
  // A redefined item is in the file, not among the ordinary items.
  ASSERT_EQ(MERADI(t.ch, 1, CFStr("PRE"), CFStr(""), CFStr(""), 2, 2, 2, -1, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_TRUE(feat::table_item_file(t.ch, recs, nitems));
  EXPECT_EQ(recs, slurp(nit));
  EXPECT_EQ(recs.size(), 3u * feat::kItemRecord);
  EXPECT_EQ(nitems, 2);
  // Bytes past the last whole record are not a record.
  const std::string whole = slurp(nit);
  spit(nit, whole + "partial");
  ASSERT_TRUE(feat::table_item_file(t.ch, recs, nitems));
  EXPECT_EQ(recs, whole);
  // No item file that opens as a file, no channel: nothing read.
  fs::remove(nit);
  fs::create_directory(nit);
  EXPECT_FALSE(feat::table_item_file(t.ch, recs, nitems));
  EXPECT_TRUE(recs.empty());
  fs::remove(nit);
  EXPECT_FALSE(feat::table_item_file(t.ch, recs, nitems));
  EXPECT_FALSE(feat::table_item_file(99, recs, nitems));
  spit(nit, whole);
}

// A table folder that another user made first in a sticky workspace (or
// her link at its name) is not taken as the workspace's: refused, named,
// and nothing written into it. One of this user's own is made whole.
TEST(MeroDirectory, AnotherUsersTableFolderFoundWhereItWasToBeMadeIsRefused) {
  testkit::TempDir dir{"mero-dir-"};
  const fs::path ws = dir / "ws";
  fs::create_directory(ws);
  ASSERT_TRUE(feat::create_mero_dir(ws));
  EXPECT_TRUE(fs::is_regular_file(ws / "mero/vok.dir"));
  EXPECT_EQ(fs::status(ws / "mero").permissions() & fs::perms::others_write, fs::perms::none);
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  const fs::path shared = dir / "shared";
  ASSERT_TRUE(testkit::make_shared_folder(shared.string()));
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "her link" : "her folder");
    const fs::path there = shared / (link ? "b" : "a"), mero = there / "mero", hers = shared / "hers";
    fs::create_directory(there);
    ASSERT_EQ(::chmod(there.c_str(), 01777), 0);
    ASSERT_EQ(testkit::run_as(*other,
                              [&] {
                                std::error_code ec;
                                fs::create_directory(hers, ec);
                                if (link) fs::create_directory_symlink(hers, mero, ec);
                                else fs::create_directory(mero, ec);
                                return ec ? 1 : 0;
                              }),
              0);
    MessageCapture cap;
    EXPECT_FALSE(feat::create_mero_dir(there));
    EXPECT_TRUE(cap.contains("Refused to write below <" + mero.string() +
                             ">: " + (link ? "it is a link of another user." : "it belongs to another user.")))
        << cap.text();
    EXPECT_TRUE(fs::is_empty(hers));
    if (!link) {
      EXPECT_TRUE(fs::is_empty(mero));
    }
  }
}
