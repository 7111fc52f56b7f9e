// The records of a workspace's table directory, free, used and odd, as
// every reader of the directory file takes them: the feature library
// itself, the macro language's table list and table chooser, the export
// of item definitions and the workspace conversion. All of them decide
// through the feature library's record accessors, so each takes a table
// exactly when the feature library opens it. (This binary links every one
// of those readers.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "extra_items.hpp"
#include "mero_fixture.hpp"
#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/workspace_conversion.hpp"
#include "zep/choosers.hpp"

namespace {

namespace fs = std::filesystem;
namespace f = vm::feat::dir_field;
using vm::base::testing::MessageCapture;

// The table ROADS.CASE, whose directory record each case changes, beside
// ROADS.KEEP, which no case touches.
constexpr char kTables[] = R"(workspace ws
table ws!ROADS.KEEP
  item A I 4 4 -1
  rec A=1
table ws!ROADS.CASE
  item B I 4 4 -1
  rec B=2
)";

struct Case {
  const char* what;
  unsigned char free_high, free_low;  // the two bytes of the free word
  const char* name;                   // nullptr: the name stays
  bool used;                          // as the feature library takes it
};

const Case kCases[] = {
    {"used", 0, 0, nullptr, true},
    {"free", 0, 1, nullptr, false},
    // The free word is 1 only when both its bytes say so: a reader of its
    // second byte alone would take these tables for free.
    {"free word 257", 1, 1, nullptr, true},
    {"free word -255", 0xFF, 1, nullptr, true},
    {"free word 256", 1, 0, nullptr, true},
    // Names are compared without the NULs after them.
    {"a name ended by NULs", 0, 0, "ROADS.CASE", true},
    // A record that names no table is free, whatever its word.
    {"no name, blanks", 0, 0, "                                ", false},
    {"no name, NULs and a newline", 0, 0, "\n", false},
    {"no name, free", 0, 1, "", false},
};

// A workspace whose ROADS.CASE record is changed as the case says.
void make_case(const Case& c, const vmfix::TempWorkspace& t) {
  ASSERT_TRUE(t.ok()) << t.error();
  const fs::path dirfile = t.path() / "ws/mero/vok.dir";
  std::string bytes = testkit::slurp(dirfile.string());
  ASSERT_EQ(bytes.size(), 2u * vm::feat::kDirRecord);
  char* rec = bytes.data() + vm::feat::kDirRecord;
  ASSERT_EQ(vm::feat::dir_record_name(rec), "ROADS.CASE");
  rec[f::kFree] = static_cast<char>(c.free_high);
  rec[f::kFree + 1] = static_cast<char>(c.free_low);
  if (c.name) {
    std::memset(rec + f::kName, '\0', f::kNameWidth);
    std::memcpy(rec + f::kName, c.name, std::strlen(c.name));
  }
  testkit::spit(dirfile.string(), bytes);
}

// Each reader: whether it took ROADS.CASE for a table (and ROADS.KEEP too).
struct Reader {
  const char* name;
  std::function<bool(const vmfix::TempWorkspace&)> takes_case;
};

const Reader kReaders[] = {
    {"the directory read whole",
     [](const vmfix::TempWorkspace& t) {
       std::vector<vm::feat::DirEntry> entries;
       EXPECT_TRUE(vm::feat::read_directory(t.path() / "ws/mero/vok.dir", entries));
       EXPECT_EQ(entries.size(), 2u);
       EXPECT_FALSE(entries.empty() || entries[0].free);
       return entries.size() == 2 && !entries[1].free;
     }},
    {"the tables listed",
     [](const vmfix::TempWorkspace& t) {
       const auto tables = vm::feat::list_tables(t.path() / "ws/mero", "VOK", "ROADS.");
       return std::any_of(tables.begin(), tables.end(), [](const auto& e) { return e.name == "ROADS.CASE"; });
     }},
    {"a table opened",
     [](const vmfix::TempWorkspace& t) {
       int ch = 0, nrec = 0, reclen = 0;
       if (vm::feat::table_open(t / "ws", "VOK", "ROADS.CASE", 1, ch, nrec, reclen) != 0) return false;
       vm::feat::table_close(ch);
       return true;
     }},
    {"the macro language's table list",
     [](const vmfix::TempWorkspace& t) {
       zep::chooser_list_reset();
       int count = 0, width = 0, status = 0;
       zep::FUNLIN(t / "ws", "VOK", "*", 0, count, width, status);
       EXPECT_EQ(status, 0);
       EXPECT_EQ(zep::chooser_entry(1, 32).substr(0, 10), "ROADS.KEEP");
       return count == 2 && zep::chooser_entry(2, 32).substr(0, 10) == "ROADS.CASE";
     }},
    {"the macro language's table chooser",
     [](const vmfix::TempWorkspace& t) {
       zep::FileOptions o;
       o.place = t / "ws/*";
       o.kind = 50;
       o.noext = 1;
       std::string typed = "roads.case";
       int status = 0;
       zep::FUNVFL(typed, o, status);
       return status == 0 && typed.ends_with("!roads.case");
     }},
    {"the export of item definitions",
     [](const vmfix::TempWorkspace& t) {
       EXPECT_EQ(plx::export_xitmdef(t / "ws/roads", t.path().string()), 0);
       vpf::vpf_table_rec x = vpf::vpf_open_table(t / "x_itmdef", vpf::DISK, "rb", "");
       EXPECT_TRUE(x.fp);
       bool keep = false, took = false;
       for (int r = 1; x.fp && r <= x.nrows; ++r) {
         const std::string table = merotest::row_texts(x, r)[1];
         keep = keep || table.ends_with("ROADS.KEEP");
         took = took || table.ends_with("ROADS.CASE");
       }
       if (x.fp) vpf::vpf_close_table(x);
       EXPECT_TRUE(keep);
       return took;
     }},
    {"the workspace conversion",
     [](const vmfix::TempWorkspace& t) {
       EXPECT_TRUE(vok::convert_mero_dir(1, t / "ws", "mero"));
       const std::string out = testkit::slurp(t / "ws/mero/vokdr9");
       // A record converted is one taken, with its name or without.
       EXPECT_EQ(vm::feat::dir_record_name(out.data()), "ROADS.KEEP");
       if (out.size() != 2u * vm::feat::kDirRecord) return false;
       EXPECT_EQ(vm::feat::dir_record_name(out.data() + vm::feat::kDirRecord), "ROADS.CASE");
       return true;
     }},
};

TEST(DirectoryRecords, EveryReaderTakesATableWhenTheFeatureLibraryDoes) {
  for (const Case& c : kCases) {
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(std::string(c.what) + ", " + r.name);
      vmfix::TempWorkspace t(kTables);
      make_case(c, t);
      MessageCapture cap;
      EXPECT_EQ(r.takes_case(t), c.used) << cap.text();
    }
  }
}

}  // namespace
