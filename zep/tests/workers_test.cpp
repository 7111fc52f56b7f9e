// The workers of the function library: dates on fixed clocks, unquoting,
// the dataset kind codes and EXISTS on built fixtures, the file units and
// their channels, TASK and SCRATCHNAME.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/tin.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/state_transfer.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/mero.hpp"
#include "zep/choosers.hpp"
#include "zep/workers.hpp"

namespace zep {
namespace {

namespace fs = std::filesystem;

std::string expand(const std::string& line) {
  std::string out;
  return text_expand(line, out) ? out : "REFUSED";
}

// ---- dates ----------------------------------------------------------------------

TEST(Dates, EveryFormatOnFixedClocks) {
  // Tuesday 5 January 2027 00:05:09.07, Wednesday 15 December 2027 13:05:00.99,
  // Sunday 1 August 2027 12:30:45.00.
  const DateClock jan{2027, 1, 5, 0, 5, 9, 7, 2};
  const DateClock dec{2027, 12, 15, 13, 5, 0, 99, 3};
  const DateClock aug{2027, 8, 1, 12, 30, 45, 0, 7};
  struct Row {
    const DateClock* clock;
    int format;
    const char* text;
  };
  const std::vector<Row> rows = {
      {&jan, 1, "27-01-05"},
      {&jan, 2, "27-01-05.00:05:09.Tue"},
      {&jan, 3, "01/05/27"},
      {&dec, 4, "12/15/27.13:05:00.Wed"},
      {&jan, 5, "05 Jan 27 00:05:09 Tuesday"},
      {&dec, 6, "15"},
      {&dec, 7, "December"},
      {&jan, 8, "2027"},
      {&aug, 9, "01 Aug 27"},
      {&jan, 10, "00.05.09"},
      {&jan, 11, "0:05 AM"},
      {&aug, 11, "12:30 PM"},
      {&dec, 11, "1:05 PM"},
      {&aug, 12, "Sunday"},
      {&jan, 13, "January 05, 2027"},
      {&dec, 14, "271215"},
      {&dec, 15, "271215.130500"},
      {&jan, 16, "05-JAN-2027"},
      {&dec, 17, "13:05:00.99"},
      {&aug, 18, "01-AUG-2027:12:30:45.00"},
      {&jan, 19, "1/5/2027"},
      {&dec, 19, "12/15/2027"},
      {&aug, 19, "8/1/2027"},
  };
  for (const Row& r : rows) {
    std::string t;
    EXPECT_EQ(zep_date_text(r.format, *r.clock, t), 0) << r.format;
    EXPECT_EQ(t, r.text) << r.format;
  }
  std::string t;
  EXPECT_EQ(zep_date_text(0, jan, t), 1);
  EXPECT_EQ(zep_date_text(21, jan, t), 1);
}

TEST(Dates, TheMessageDateFormatAndTheRoom) {
  const DateClock jan{2027, 1, 5, 0, 5, 9, 7, 2};
  std::string t;
  ASSERT_EQ(zep_date_text(20, jan, t), 0);
  char fmt[6];
  vm::MESRDF(fmt);
  char want[128];
  vm::DTECHR(20270105.0, vm::CFStr(fmt, 6), 0, want);
  EXPECT_EQ(t, vm::CFStr(want).str());
  // A value that does not fit: -1; the formatted date is cut instead.
  char small[4];
  int len = 0, st = 0;
  FUNDAT(8, small, 3, len, st);
  EXPECT_EQ(st, -1);
  FUNDAT(20, small, 3, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(len, 3);
  FUNDAT(21, small, 4, len, st);
  EXPECT_EQ(st, 1);
}

// ---- unquoting ----------------------------------------------------------------------

TEST(Unquoting, QuotedPartsDoubledApostrophesAndAnUnclosedPart) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"abc", "abc"}, {"'a''b'", "a'b"},         {"x'y'z", "xyz"},   {"'abc", "'abc"},   {"'a b' 'c", "a b 'c"},
      {"''", ""},     {"'it''s' ok", "it's ok"}, {"a'b''", "a'b''"}, {"'a'b'c", "ab'c"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(FUNUQC(in), out) << in;
  char small[2];
  int len = 0, st = 0;
  FUNUNQ(vm::CFStr("'abc'"), 5, small, len, st);
  EXPECT_EQ(st, -1);
  FUNUNQ(vm::CFStr("'ab'"), 4, small, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(small, 2), "ab");
}

// ---- dataset kinds --------------------------------------------------------------------

TEST(DatasetKinds, NameSplitAndTheSubclassRule) {
  const std::vector<std::tuple<std::string, std::string, std::string>> splits = {
      {"-ROUTE.BUS", "-ROUTE", "BUS"}, {".a.b", "a", "b"}, {"lib.", "lib.", ""},
      {"a.b.c", "a", "b.c"},           {".", "", ""},      {"plain", "plain", ""},
  };
  for (const auto& [text, name, second] : splits) {
    std::string n, s;
    FUNNSP(text, n, s);
    EXPECT_EQ(n, name) << text;
    EXPECT_EQ(s, second) << text;
  }
  struct Rule {
    int kind, sub;
    const char* subclass;
    int status;
  };
  const std::vector<Rule> rules = {
      {2, 1, "", 0},   {2, 1, "bus", -1}, {2, 6, "t", 0},   {2, 7, "s", 0},  {2, 8, "r", 0},
      {2, 11, "g", 0}, {3, 6, "a", 0},    {1, 1, "x", -1},  {22, 8, "r", 0}, {26, 11, "g", 0},
      {23, 6, "a", 0}, {24, 4, "n", -1},  {60, 1, "x", -1},
  };
  for (const Rule& r : rules) {
    int st = 9;
    FUNSCK(r.kind, r.sub, vm::CFStr(std::string_view(r.subclass)), st);
    EXPECT_EQ(st, r.status) << r.kind << " " << r.sub;
  }
}

TEST(DatasetKinds, TheArgumentParserOfExists) {
  struct Row {
    std::vector<std::string> args;
    int status, kind, sub;
    const char* name;
    const char* second;
  };
  const std::vector<Row> rows = {
      {{"f"}, 0, 60, 1, "f", ""},
      {{"roads", "-ROUTE.bus"}, 0, 2, 8, "roads", "bus"},
      {{"roads", "-pol"}, 0, 2, 3, "roads", ""},
      {{"roads", "-po"}, 2, 0, 0, nullptr, nullptr},
      {{"roads", "-POINT.bus"}, 2, 0, 0, nullptr, nullptr},
      {{"roads", "-DBMSTABLE"}, 2, 0, 0, nullptr, nullptr},
      {{"t", "-MEROTABLE"}, 0, 50, 1, "t", ""},
      {{"roads", "-POLYGON", "a", "b", "c"}, 0, 2, 3, "roads", ""},
      {{"roads", "-TIN", "x"}, -2, 0, 0, nullptr, nullptr},
      {{"lib.lay", "-LAYER"}, 0, 21, 1, "lib", "lay"},
      {{"db.lib", "-VSLIBRARY"}, 0, 13, 1, "db", "lib"},
      {{"a.b.c", "-VSLAYER"}, 0, 25, 1, "", ""},
      {{"t", "-VSDBMSTABLE", "conn", "db"}, 0, 15, 1, "conn@db@t", ""},
      {{"t", "-VSDBMSTABLE", "conn"}, -2, 0, 0, nullptr, nullptr},
      {{"lay", "-VSHISTORY", "v3"}, 0, 16, 14, "lay", "v3"},
      {{"t", "-VSHISTORY", "v3", "c", "d"}, 0, 16, 15, "c@d@t", "v3"},
      {{"t", "-VSHISTORY", "v3", "c"}, -2, 0, 0, nullptr, nullptr},
      {{"v", "-VSHVIEW", "-LAYER"}, 0, 17, 25, "v", ""},
      {{"v", "-VSHVIEW", "-MEROTABLE"}, 0, 17, 14, "v", ""},
      {{"v", "-VSHVIEW", "-TIN"}, 3, 0, 0, nullptr, nullptr},
      {{"v", "-VSHVIEW", "-NOSUCH"}, 3, 0, 0, nullptr, nullptr},
      {{"a", "-XYZ"}, 2, 0, 0, nullptr, nullptr},
      {{}, -2, 0, 0, nullptr, nullptr},
      {{"a", "b", "c", "d", "e", "f"}, -2, 0, 0, nullptr, nullptr},
  };
  for (const Row& r : rows) {
    std::string name, second;
    int kind = 0, sub = 0, st = 9;
    FUNAEX(r.args, name, second, kind, sub, st);
    const std::string what = r.args.empty() ? "()" : r.args[0] + " " + (r.args.size() > 1 ? r.args[1] : "");
    EXPECT_EQ(st, r.status) << what;
    if (r.status != 0) continue;
    EXPECT_EQ(kind, r.kind) << what;
    EXPECT_EQ(sub, r.sub) << what;
    EXPECT_EQ(name, r.name) << what;
    EXPECT_EQ(second, r.second) << what;
  }
}

// The datasets of every kind EXISTS tests, built once: a workspace with a
// coverage of every feature class and subclass, a coverage of label points
// without attribute table, a table, a map library in the installation's
// catalog, a VokStorm database with a library and a layer, a TIN, a grid
// with its value table and a stack.
constexpr const char* kDatasets = R"(
workspace ws
coverage ws/roads precision=double
  tic 1 0 0
  bnd 0 0 100 100
  arc 1 from=1 to=2 left=2 right=1 : 0 0, 50 0, 100 0
  label 10 poly=2 : 25 25 0 0 0 0
  pal box=0,0,100,100 : 1 1 0
  anno - id=1 level=1 symbol=1 gap=-100 height=2.5 offx=0 offy=0 word=0 ppw=1 "Main St" : 10 10, 20 10
  anno streets id=1 level=1 symbol=1 gap=-100 height=2.5 offx=0 offy=0 word=0 ppw=1 "Main St" : 10 10, 20 10
  rxp lakes 1 2
  table aat
  table pat
  table nat
  table tat streets
  table rat bus
  table sec bus
  table regionpat lakes
coverage ws/wells precision=single
  tic 1 0 0
  label 1 poly=0 : 5 5 0 0 0 0
table ws!CODES.LUT
  item CODE I 4 4 -1
  rec CODE=1
workspace maplibs
table maplibs!LIBRARIES
  item NAME C 32 32 -1
  item LOCATION C 128 128 -1
  rec NAME="ROADLIB" LOCATION="@DIR@/lib"
workspace lib
coverage lib/streets precision=single
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  table aat
table lib!LAYERS
  item NAME C 16 16 -1
  item COVERAGE C 32 32 -1
  rec NAME="STREETS" COVERAGE="streets"
workspace vs/parcels
coverage vs/parcels/owners precision=single
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  table aat
)";

class Exists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new vmfix::TempWorkspace;
    std::string d = kDatasets;
    d.replace(d.find("@DIR@"), 5, dir->path().string());
    std::string err;
    built = dir->ok() && vmfix::build(d, dir->path(), err);
    const fs::path p = dir->path();
    for (const char* f : {"ws/roads/build.adf", "ws/roads/pax.adf", "ws/roads/add.adf", "grids/elev/hdr.adf",
                          "grids/elev/vat.adf", "grids/land/hdr.adf", "grids/st/stk.adf"}) {
      fs::create_directories((p / f).parent_path());
      testkit::spit(p / f, "x");
    }
    const std::string tin = vok::TIN_ComponentPath((p / "tins/surf").string(), 75);
    fs::create_directories(fs::path(tin).parent_path());
    testkit::spit(tin, "x");
    fs::create_directories(p / "vokstorm");
    testkit::spit(p / "vokstorm/db", "LOC " + (p / "vs").string() + "\nN node1\nD 7\n");
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(built);
    old_ = fs::current_path();
    fs::current_path(dir->path());
    const char* h = std::getenv("VOKHOME");
    had_home_ = h != nullptr;
    if (h) home_ = h;
    ::setenv("VOKHOME", dir->path().c_str(), 1);
    zep_record_init();
    ZEPINI();
  }
  void TearDown() override {
    if (had_home_) ::setenv("VOKHOME", home_.c_str(), 1);
    else ::unsetenv("VOKHOME");
    fs::current_path(old_);
  }
  static inline vmfix::TempWorkspace* dir = nullptr;
  static inline bool built = false;
  fs::path old_;
  bool had_home_ = false;
  std::string home_;
};

TEST_F(Exists, EveryDatasetKindOnBuiltFixtures) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"[EXISTS ws/roads -COVERAGE] [EXISTS ws/roads -CLEAN] [EXISTS ws/wells -CLEAN] [EXISTS ws/roads -ADDRESS] "
       "[EXISTS ws/wells -ADDRESS] [EXISTS ws/none -COVERAGE] [EXISTS ws -COVERAGE]",
       ".TRUE. .TRUE. .FALSE. .TRUE. .FALSE. .FALSE. .FALSE."},
      {"[EXISTS ws/roads -POINT] [EXISTS ws/wells -POINT] [EXISTS ws/roads -LINE] [EXISTS ws/roads -ARC] "
       "[EXISTS ws/wells -LINE] [EXISTS ws/roads -POLYGON] [EXISTS ws/roads -NODE] [EXISTS ws/wells -NODE]",
       ".TRUE. .FALSE. .TRUE. .TRUE. .FALSE. .TRUE. .TRUE. .FALSE."},
      {"[EXISTS ws/roads -TAT] [EXISTS ws/roads -TAT.streets] [EXISTS ws/roads -TAT.nope] [EXISTS ws/wells -TAT] "
       "[EXISTS ws/roads -ROUTE] [EXISTS ws/roads -ROUTE.bus] [EXISTS ws/roads -ROUTE.B*] [EXISTS ws/roads -ROUTE.x*]",
       ".TRUE. .TRUE. .FALSE. .FALSE. .TRUE. .TRUE. .TRUE. .FALSE."},
      {"[EXISTS ws/roads -SECTION.bus] [EXISTS ws/roads -SECTION.tram] [EXISTS ws/roads -REGION] "
       "[EXISTS ws/roads -REGION.lakes] [EXISTS ws/roads -REGION.seas] [EXISTS ws/wells -REGION]",
       ".TRUE. .FALSE. .TRUE. .TRUE. .FALSE. .FALSE."},
      {"[EXISTS ws/roads -ANNOTATIONS] [EXISTS ws/roads -ANNO.streets] [EXISTS ws/roads -ANNO.none] "
       "[EXISTS ws/wells -ANNO] [EXISTS ws/roads -NETWORK] [EXISTS ws/roads -LINK] [EXISTS ws/wells -LINK]",
       ".TRUE. .TRUE. .FALSE. .FALSE. .TRUE. .TRUE. .FALSE."},
      {"[EXISTS ws!CODES.LUT -MERO] [EXISTS ws!codes.lut -MEROTABLE] [EXISTS ws!NONE.LUT -MERO] "
       "[EXISTS none!CODES.LUT -MERO]",
       ".TRUE. .TRUE. .FALSE. .FALSE."},
      {"[EXISTS ws -WORKSPACE] [EXISTS ws/roads -WORKSPACE] [EXISTS ws -DIRECTORY] [EXISTS ws/roads/arc.adf] "
       "[EXISTS ws/roads/arc.adf -DIRECTORY] [EXISTS ws -FILE] [EXISTS ws/none]",
       ".TRUE. .FALSE. .TRUE. .TRUE. .FALSE. .FALSE. .FALSE."},
      {"[EXISTS roadlib -LIBRARY] [EXISTS otherlib -LIBRARY] [EXISTS roadlib.streets -LAYER] "
       "[EXISTS roadlib.streets -LINE] [EXISTS roadlib.streets -POINT] [EXISTS nolib.streets -LINE]",
       ".TRUE. .FALSE. .TRUE. .TRUE. .FALSE. .FALSE."},
      {"[EXISTS db -VSDATABASE] [EXISTS nodb -VSDATABASE] [EXISTS db.parcels -VSLIBRARY] "
       "[EXISTS db.nolib -VSLIBRARY] [EXISTS db.parcels.owners -VSLAYER] [EXISTS db.parcels.owners -LINE] "
       "[EXISTS db.parcels.none -VSLAYER]",
       ".TRUE. .FALSE. .TRUE. .FALSE. .TRUE. .TRUE. .FALSE."},
      {"[EXISTS tins/surf -TIN] [EXISTS tins/none -TIN] [EXISTS grids/elev -GRID] [EXISTS grids/elev -VAT] "
       "[EXISTS grids/land -VAT] [EXISTS grids/st -GRID] [EXISTS grids/st -STACK] [EXISTS grids/elev -STACK]",
       ".TRUE. .FALSE. .TRUE. .TRUE. .FALSE. .FALSE. .TRUE. .FALSE."},
      // No image library or layer manager in these programs: nothing is one.
      {"[EXISTS ws/roads/arc.adf -IMAGE] [EXISTS streets -DEFLAYER] [EXISTS v -VSHVIEW] [EXISTS c -VSCONNECT]",
       ".FALSE. .FALSE. .FALSE. .FALSE."},
  };
  for (const auto& [line, want] : rows) EXPECT_EQ(expand(line), want) << line;
}

TEST_F(Exists, WorkspacesAndTablesAreCopiedRenamedAndGivenScratchNames) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"[COPY ws cws -WORKSPACE] [EXISTS cws -WORKSPACE] [EXISTS cws/roads -LINE] [COPY ws cws -WORK]",
       "0 .TRUE. .TRUE. 102"},
      {"[RENAME cws rws -WORKSPACE] [EXISTS cws -WORKSPACE] [EXISTS rws -WORKSPACE] [RENAME rws ws -WORKSPACE]",
       "0 .FALSE. .TRUE. 101"},
      {"[COPY ws!CODES.LUT ws!CODES2.LUT -MERO] [EXISTS ws!CODES2.LUT -MERO] [COPY ws!CODES.LUT ws!CODES2.LUT -MERO]",
       "0 .TRUE. 102"},
      {"[RENAME ws!CODES2.LUT ws!CODES3.LUT -MERO] [EXISTS ws!CODES2.LUT -MERO] [EXISTS ws!CODES3.LUT -MERO]",
       "0 .FALSE. .TRUE."},
      {"[RENAME ws!NONE.LUT ws!OTHER.LUT -MERO] [COPY ws!NONE.LUT ws!OTHER.LUT -MERO]", "101 101"},
      {"[SCRATCHNAME -MERO -PREFIX ws!codes3.lut] [SCRATCHNAME -PREFIX ws!T -MERO -FULL]",
       "CODES3.LUT00000 " + vm::base::lower(dir->path().string()) + "/ws!vok!t00000"},
      // A table's full name has a full directory.
      {"[PATHNAME ws!Codes.LUT -MERO]", vm::base::lower(dir->path().string()) + "/ws!vok!codes.lut"},
  };
  for (const auto& [line, want] : rows) EXPECT_EQ(expand(line), want) << line;
}

// ITEMINFO -INDEXED of a VokStorm layer also answers true when the item's
// index file is there.
TEST_F(Exists, ItemOfAVokStormLayerIsIndexedWhenItsIndexFileIsThere) {
  const std::string line =
      "[ITEMINFO db.parcels.owners -LINE LENGTH -INDEXED] [ITEMINFO ws/roads -LINE LENGTH -INDEXED]";
  EXPECT_EQ(expand(line), ".FALSE. .FALSE.");
  int ch = 0, st = 0;
  FUNOTB("db.parcels.owners", " ", 27, 2, ch, st);
  ASSERT_EQ(st, 0);
  char name[1024];
  vm::MERCNM(ch, vm::MERORD(ch, vm::CFStr("LENGTH")), vm::FStr(name, sizeof name), st);
  vm::MERCLS(ch);
  ASSERT_EQ(st, 0);
  const std::string index = vm::CFStr(name, sizeof name).str();
  testkit::spit(index, "x");
  EXPECT_EQ(expand(line), ".TRUE. .FALSE.");
  fs::remove(index);
}

// GETUNIQUE's and LISTUNIQUE's dataset is of the kind its class word gives,
// whatever the name: a VokStorm layer's name is no coverage's.
TEST_F(Exists, UniqueValuesTakeTheKindOfTheClassWord) {
  UniqueOptions o;
  int st = 0;
  FUNAUN(std::vector<std::string>{"db.parcels.owners", "-LINE", "LENGTH"}, o, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(o.kind, 2);
  EXPECT_EQ(o.sub, 2);
}

// A selected set decides which records LISTUNIQUE reads: some of them, only
// those; all or none, every record.
struct TownSelection {
  static inline int selected = 0, total = 0, walked = 0;
  static inline std::vector<int> records;
  static inline std::string name;
  static inline int cls = -1;
  static void member(std::string_view n, int c, std::string_view, int& s, int& t) {
    name = n;
    cls = c;
    walked = 0;
    s = selected;
    t = total;
  }
  static void next(int& record) {
    record = walked < static_cast<int>(records.size()) ? records[static_cast<std::size_t>(walked++)] : 0;
  }
};

TEST_F(Exists, UniqueValuesOfTheSelectedRecordsOnly) {
  std::string err;
  ASSERT_TRUE(
      vmfix::build("workspace selws\ntable selws!TOWNS.LUT\n  item NAME C 8 8 -1\n"
                   "  rec NAME=\"delta\"\n  rec NAME=\"alpha\"\n  rec NAME=\"gamma\"\n  rec NAME=\"beta\"\n",
                   dir->path(), err))
      << err;
  set_selection_hooks({&TownSelection::member, &TownSelection::next});
  TownSelection::records = {2, 4};
  struct Row {
    int selected, total;
    const char* want;
  };
  for (const Row& r :
       {Row{2, 4, "alpha,beta"}, Row{4, 4, "alpha,beta,delta,gamma"}, Row{0, 4, "alpha,beta,delta,gamma"}}) {
    TownSelection::selected = r.selected;
    TownSelection::total = r.total;
    EXPECT_EQ(expand("[LISTUNIQUE selws!TOWNS.LUT -MERO NAME]"), r.want) << r.selected;
    EXPECT_EQ(TownSelection::cls, 0);
    EXPECT_EQ(TownSelection::name, "selws!TOWNS.LUT");
  }
  set_selection_hooks({});
  EXPECT_EQ(expand("[LISTUNIQUE selws!TOWNS.LUT -MERO NAME]"), "alpha,beta,delta,gamma");
}

TEST_F(Exists, AnImpossibleKindCodeIsFatal) {
  vm::base::testing::MessageCapture cap;
  vm::base::testing::ExitTrap trap;
  int flag = 0;
  EXPECT_THROW(FUNEXI(vm::CFStr("x"), vm::CFStr(""), 2, 10, flag), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Invalid codes 2 10 (FUNEXI)")) << cap.text();
  FUNEXI(vm::CFStr(" "), vm::CFStr(""), 99, 1, flag);
  EXPECT_EQ(flag, 0);
}

// ---- file units --------------------------------------------------------------------------

using Units = testing::FileKernel;

TEST_F(Units, TwentyUnitsThenNoneAndTheChannelsWarnWhenFull) {
  write("f.txt", {"a"});
  std::string line;
  for (int k = 1; k <= 20; ++k) line += "[OPEN f.txt s -READ]";
  std::string want;
  for (int k = 1; k <= 20; ++k) want += std::to_string(k);
  EXPECT_EQ(expand(line), want);
  EXPECT_EQ(expand("[OPEN f.txt s -READ] [VALUE s]"), "0 100");
  EXPECT_EQ(expand("[CLOSE -ALL]"), "0");
  // The channel table is full while twenty files are open beneath the units.
  std::vector<int> channels;
  for (int k = 0; k < 20; ++k) {
    int ch = 0, st = 0;
    zepcop(ch, path("f.txt"), st);
    ASSERT_EQ(st, 0);
    channels.push_back(ch);
  }
  int ch = 0, st = 0;
  zepcop(ch, path("f.txt"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap_.contains("zepcop: no more units")) << text();
  for (int c : channels) zepccl(c);
}

TEST_F(Units, AFileShorterThanTheLinesReadCannotBeReopened) {
  write("f.txt", {"1", "2", "3"});
  EXPECT_EQ(expand("[OPEN f.txt s -READ] [READ 1 s] [READ 1 s]"), "1 1 2");
  ZEPUCA();  // as before a hand-over
  write("f.txt", {"1"});
  EXPECT_EQ(expand("[READ 1 s] [VALUE s]"), "' ' 103");
  // A written unit goes on appending after a hand-over.
  EXPECT_EQ(expand("[OPEN w.txt s -WRITE] [WRITE 2 a]"), "2 0");
  ZEPUCA();
  EXPECT_EQ(expand("[WRITE 2 b] [CLOSE 2]"), "0 0");
  EXPECT_EQ(testkit::slurp(path("w.txt")), "a\nb\n");
}

TEST_F(Units, AReceivedUnitOpensItsFileAgainWhateverChannelItCameWith) {
  write("f.txt", {"1", "2", "3"});
  EXPECT_EQ(expand("[OPEN f.txt s -READ] [READ 1 s]"), "1 1");
  ZEPUCA();
  // A damaged or foreign state names a channel that holds no file here, or
  // one that holds another file.
  zepufl.handle[0] = 7;
  const std::string arg = path("units.arg");
  vm::SSETFIL(arg);
  vm::SCREAT();
  ZEPSN2(1);
  vm::SCLOSE();
  int st = 0;
  vm::SSETFIL(arg);
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  ZEPRC2();
  vm::SCLOSE();
  EXPECT_EQ(zepufl.handle[0], 0);
  EXPECT_EQ(expand("[READ 1 s] [VALUE s]"), "2 0");
}

TEST_F(Units, ALongWriteIsWrittenWholeAndEnvironmentNamesAreSubstituted) {
  ::setenv("ZEPUNIT_DIR", dir_.c_str(), 1);
  int ch = 0, st = 0;
  zepccr(ch, "$ZEPUNIT_DIR/long.txt", st);
  ASSERT_EQ(st, 0);
  const std::string text(1500, 'w');
  zepcwr(ch, text, static_cast<int>(text.size()), st);
  EXPECT_EQ(st, 0);
  zepccl(ch);
  EXPECT_EQ(testkit::slurp(path("long.txt")), text + "\n");
  EXPECT_EQ(zepcex("${ZEPUNIT_DIR}/long.txt"), 0);
  EXPECT_EQ(zepcex("$ZEPUNIT_DIR/none.txt"), -1);
  EXPECT_EQ(expand("[OPEN $ZEPUNIT_DIR/long.txt s -READ] [LENGTH [READ 1 s]]"), "1 1024");
  EXPECT_EQ(vm::CFStr(zepufl.names[0], 128).str(), path("long.txt"));
  ::unsetenv("ZEPUNIT_DIR");
  // A file that is not writable is not truncated.
  write("ro.txt", {"keep"});
  ::chmod(path("ro.txt").c_str(), 0444);
  if (::access(path("ro.txt").c_str(), W_OK) != 0) {
    EXPECT_EQ(expand("[OPEN ro.txt s -WRITE] [VALUE s]"), "0 103");
    EXPECT_EQ(testkit::slurp(path("ro.txt")), "keep\n");
  }
}

// ---- TASK ------------------------------------------------------------------------------------

class Task : public testing::FileKernel {
 protected:
  void SetUp() override {
    FileKernel::SetUp();
    // The private run directory lies under a directory with a blank.
    fs::create_directories(dir_ + "/run dir");
    const char* t = std::getenv("TMPDIR");
    had_ = t != nullptr;
    if (t) old_tmp_ = t;
    ::setenv("TMPDIR", (dir_ + "/run dir").c_str(), 1);
    run_dir_ = dir_ + "/run dir/vok-" + std::to_string(::getuid());
  }
  void TearDown() override {
    if (had_) ::setenv("TMPDIR", old_tmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
    FileKernel::TearDown();
  }
  // A program that answers "got " and the first line it was given: from the
  // file named by its argument, into that file, or from its standard input
  // to its standard output.
  std::string program(const std::string& name) {
    const std::string p = path(name);
    testkit::spit(p,
                  "#!/bin/sh\n"
                  "if [ -n \"$1\" ]; then read l < \"$1\"; printf 'got %s\\nsecond\\n' \"$l\" > \"$1\";\n"
                  "else read l; printf 'got %s  \\nsecond\\n' \"$l\"; fi\n");
    ::chmod(p.c_str(), 0755);
    return p;
  }
  std::vector<std::string> run_files() const {
    std::vector<std::string> r;
    if (fs::exists(run_dir_))
      for (const auto& e : fs::directory_iterator(run_dir_)) r.push_back(e.path().filename().string());
    return r;
  }
  bool had_ = false;
  std::string old_tmp_, run_dir_;
};

TEST_F(Task, BothFormsRunAProgramWhoseNameHoldsABarAndLeaveNoScratchFile) {
  program("an|swer.sh");
  struct Row {
    const char* line;
    const char* want;
  };
  const std::vector<Row> rows = {
      {"[TASK an|swer.sh 'x y']", "got x y"},
      {"[TASK an|swer.sh 'File x y']", "got x y"},
      {"[TASK an|swer.sh 'FILE   z']", "got z"},
      {"[TASK an|swer.sh 'files z']", "got files z"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(expand(r.line), r.want) << r.line;
    EXPECT_TRUE(run_files().empty()) << r.line;
  }
  // The ".exe" of a program file is found without it.
  program("run.exe");
  EXPECT_EQ(expand("[TASK run 'q']"), "got q");
  EXPECT_TRUE(run_files().empty());
}

TEST_F(Task, AProgramThatGivesNoAnswerOrCannotStart) {
  testkit::spit(path("quiet.sh"), "#!/bin/sh\nexit 0\n");
  ::chmod(path("quiet.sh").c_str(), 0755);
  testkit::spit(path("plain.txt"), "not a program\n");
  for (const char* line : {"[TASK quiet.sh x]", "[TASK plain.txt x]"}) {
    vm::base::testing::MessageCapture cap;
    EXPECT_EQ(expand(line), "REFUSED") << line;
    EXPECT_TRUE(cap.contains("Problem in executing TASK function")) << cap.text();
    EXPECT_TRUE(run_files().empty()) << line;
  }
}

// ---- SCRATCHNAME -------------------------------------------------------------------------------

TEST_F(Units, ScratchNamesSkipWhatExistsAndReportWhenAllAreTaken) {
  write("xx00000", {"x"});
  fs::create_directories(dir_ + "/xx00001");
  EXPECT_EQ(expand("[SCRATCHNAME] [SCRATCHNAME -DIRECTORY]"), "xx00002 xx00002");
  EXPECT_EQ(expand("[SCRATCHNAME -FULL -PREFIX Tmp -SUFFIX .DAT]"), vm::base::lower(dir_) + "/tmp00000.dat");
  for (int n = 0; n <= 99999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "s%05d", n);
    std::ofstream(dir_ + "/" + name);
  }
  vm::base::testing::MessageCapture cap;
  EXPECT_EQ(expand("[SCRATCHNAME -PREFIX s]"), "REFUSED");
  EXPECT_TRUE(cap.contains("No free scratch name of the form snnnnn")) << cap.text();
  EXPECT_TRUE(cap.contains("Error evaluating function SCRATCHNAME")) << cap.text();
}

}  // namespace
}  // namespace zep
