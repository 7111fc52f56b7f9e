// End-to-end tests of `vokdev menu read|roundtrip` on menu files of each
// kind, plain and encoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;

const std::string kMenus = std::string(VOK_SOURCE_DIR) + "/../../zep/tests/data/menus/";

Outcome vokdev(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" </dev/null", testkit::vokdev()});
  return testkit::run_program(args, dir);
}

// A fixture copied into DIR, with its encoded copy beside it.
std::string fixture(const TempDir& dir, const std::string& name, bool encoded) {
  const std::string plain = dir / name;
  testkit::spit(plain, testkit::slurp(kMenus + name));
  if (!encoded) return plain;
  const std::string enc = dir / (name.substr(0, name.find('.')) + ".emf");
  EXPECT_EQ(vokdev(dir, {"zep", "encode", plain, enc}).code, 0);
  return enc;
}

TEST(VokdevMenu, ReadsEachKindPlainAndEncoded) {
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // lines the output must hold
  };
  const Case cases[] = {
      {"tools.menu",
       {"menu type=1", "header 1 text=\"File\" action=\"open\" ref=\"\" state=1 choices=2 first=1 widest=5",
        "choice 4 text=\"Paste all\" action=\"paste\" ref=\"\" state=1", "status 0"}},
      {"side.menu", {"menu type=2", "choice 1 text=\"Zoom\" action=\"zoom\" ref=\"\" state=1"}},
      {"grid.menu",
       {"menu type=3", "matrix items=3 layout=1 side=-1 widest=9 title=\"Tools of the trade\"",
        "item 2 label=\"Two words\" action=\"Two words\""}},
      {"keys.menu", {"menu type=4", "help=\"first/&second\"", "key 65 action=\"run_a\"", "key 98 action=\"other_b\""}},
      {"newpd.menu",
       {"menu type=8", "header 2 text=-5 action=\"\" ref=\"\" state=1 choices=0 first=0 widest=0",
        "choice 1 text=\"Open\" action=\"do it\" ref=\"OPEN1\" state=1",
        "choice 2 text=\"\" action=-3 ref=\"\" state=1",
        "choice 4 text=\"Save\" action=\" save.zep\" ref=\"\" state=1"}},
      // On the terminal the slider is its value box, "(low)", the bar and
      // "(high)", and the columns right of the widened town field move.
      {"form.menu",
       {"menu type=7",
        "form fields=13 rows=5 columns=42 start=4 next=-1 choices=0 headers=0 barchoices=0 menu=0 immediate=0 "
        "init=\"\" msgvar=\"MSG\"",
        "field 2 fldtyp=1 flddty=4 fldnam=\"NAME\" fldvar=\"NAME\" fldlvr=\"\" fldnxf=\"\" fldrow=1 fldcol=10 "
        "fldwid=20 fldopt=2049 fldsiz=1024 fldnrw=1 fldena=1 fldval=\"\" fldinv=\"\" fldarg=\"\" fldlsa=\"\" "
        "fldhlp=\"\" fldret=\"\" fldqry=\"\" flderr=\"\" fldico=\"\" fldlo=0 fldhi=0 fldstp=0 fldch1=0 fldnch=0",
        "field 5 fldtyp=100 flddty=0 fldnam=\"\" fldvar=\"\" fldlvr=\"\" fldnxf=\"\" fldrow=2 fldcol=23 fldwid=4",
        "field 9 fldtyp=100 flddty=0 fldnam=\"\" fldvar=\"\" fldlvr=\"\" fldnxf=\"\" fldrow=3 fldcol=14 fldwid=4 "
        "fldopt=65536",
        "field 10 fldtyp=103 flddty=1 fldnam=\"SIZE\" fldvar=\"SIZE\" fldlvr=\"\" fldnxf=\"\" fldrow=3 fldcol=19 "
        "fldwid=17",
        "field 13 fldtyp=101 flddty=0 fldnam=\"CANCEL\" fldvar=\"\" fldlvr=\"\" fldnxf=\"\" fldrow=5 fldcol=6 "
        "fldwid=4 fldopt=64"}},
  };
  for (const Case& c : cases) {
    std::string plain_out;
    for (bool encoded : {false, true}) {
      TempDir dir;
      const Outcome o = vokdev(dir, {"menu", "read", fixture(dir, c.file, encoded)});
      EXPECT_EQ(o.code, 0) << c.file << o.out << o.err;
      for (const std::string& l : c.lines) {
        // A line given whole, or the beginning of one.
        const bool whole = o.out.find(l + "\n") != std::string::npos, begun = o.out.find(l + " ") != std::string::npos;
        EXPECT_TRUE(whole || begun) << c.file << ": " << l << "\n" << o.out;
      }
      if (encoded) {
        EXPECT_EQ(o.out, plain_out) << c.file;
      } else {
        plain_out = o.out;
      }
    }
  }
}

TEST(VokdevMenu, FormsOnTheScreenAndFieldValues) {
  for (bool encoded : {false, true}) {
    TempDir dir;
    const std::string form = fixture(dir, "form.menu", encoded);
    const Outcome o = vokdev(dir, {"menu", "read", form, "--class", "2"});
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // The typing town field and its list one row below; the slider's value
    // box and its bar.
    for (const char* l :
         {"form fields=12 rows=7 columns=39 start=4 ", "field 4 fldtyp=1 flddty=-1 fldnam=\"TOWN\" ",
          "field 8 fldtyp=1 flddty=-1 fldnam=\"TOWN*\" fldvar=\"TOWN\" fldlvr=\"\" fldnxf=\"\" fldrow=3 fldcol=10 ",
          "field 9 fldtyp=1 flddty=1 fldnam=\"SIZE\" ", "field 10 fldtyp=103 flddty=1 fldnam=\"SIZE*\" ", "status 0"}) {
      EXPECT_NE(o.out.find(l), std::string::npos) << l << "\n" << o.out;
    }
    struct Case {
      std::vector<std::string> args;
      int code;
      std::string out;
    };
    const Case cases[] = {
        {{"age", "130"}, 1, "status -3 value=\"130\"\n"}, {{"age", "13"}, 0, "status 0 value=\"13\"\n"},
        {{"age", "old"}, 1, "status -1 value=\"old\"\n"}, {{"town", "bo"}, 0, "status 0 value=\"Bonn\"\n"},
        {{"name", ""}, 0, "status 0 value=\"\"\n"},
    };
    for (const Case& c : cases) {
      std::vector<std::string> args{"menu", "field", form};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome f = vokdev(dir, args);
      EXPECT_EQ(f.code, c.code) << c.args[0] << " " << c.args[1] << f.err;
      EXPECT_EQ(f.out, c.out) << c.args[0] << " " << c.args[1];
    }
    EXPECT_EQ(vokdev(dir, {"menu", "field", form, "nosuch", "x"}).code, 2);
  }
}

TEST(VokdevMenu, RefusedFilesGiveTheirStatus) {
  TempDir dir;
  const Outcome o = vokdev(dir, {"menu", "read", fixture(dir, "grid.menu", false), "1"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("status -3\n"), std::string::npos) << o.out;
  const Outcome m = vokdev(dir, {"menu", "read", dir / "none.menu"});
  EXPECT_NE(m.out.find("status -1\n"), std::string::npos) << m.out;
  // A form that fails its layout gives the error's code.
  const std::string narrow = dir / "narrow.menu";
  testkit::spit(narrow, "7\n %s\n%s SLIDER V 13 INTEGER 0 100\n");
  const Outcome n = vokdev(dir, {"menu", "read", narrow});
  EXPECT_EQ(n.code, 1);
  EXPECT_NE(n.out.find("Slider field S width is too small (line 3)"), std::string::npos) << n.out;
  EXPECT_NE(n.out.find("status 9035\n"), std::string::npos) << n.out;
  EXPECT_NE(vokdev(dir, {"menu", "read", narrow, "--class", "2"}).out.find("status 0\n"), std::string::npos);
}

TEST(VokdevMenu, RoundtripListsTheSameStoresBothTimes) {
  TempDir dir;
  std::vector<std::string> args{"menu", "roundtrip"};
  for (const char* f : {"tools.menu", "grid.menu", "keys.menu", "newpd.menu", "form.menu"})
    args.push_back(fixture(dir, f, false));
  args.push_back(fixture(dir, "side.menu", true));
  const Outcome o = vokdev(dir, args);
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  const std::size_t sep = o.out.find("--\n");
  ASSERT_NE(sep, std::string::npos) << o.out;
  const std::string before = o.out.substr(0, sep), after = o.out.substr(sep + 3);
  EXPECT_EQ(before, after);
  EXPECT_NE(before.find("store pulldown 1000001 file="), std::string::npos) << before;
  EXPECT_NE(before.find("store pulldown 1000003 file="), std::string::npos) << before;
  EXPECT_NE(before.find("store matrix 3000001 file="), std::string::npos) << before;
  EXPECT_NE(before.find("store key 4000001 file="), std::string::npos) << before;
  EXPECT_NE(before.find("store form 7000001 file="), std::string::npos) << before;
  EXPECT_NE(before.find("name=\"GRID\""), std::string::npos) << before;
}

}  // namespace
