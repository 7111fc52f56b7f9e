// End-to-end tests of `vokdev menu read|roundtrip` on menu files of each
// kind, plain and encoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;

const std::string kMenus = std::string(VOK_SOURCE_DIR) + "/../../zep/tests/data/menus/";

Outcome vokdev(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" </dev/null", std::string(VOK_BIN_DIR) + "/vokdev"});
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
        "choice 1 text=\"Open\" action=\"do it\" ref=\"OPEN1\" state=1", "choice 2 text=\"\" action=-3 ref=\"\" state=1",
        "choice 4 text=\"Save\" action=\" save.zep\" ref=\"\" state=1"}},
  };
  for (const Case& c : cases) {
    std::string plain_out;
    for (bool encoded : {false, true}) {
      TempDir dir;
      const Outcome o = vokdev(dir, {"menu", "read", fixture(dir, c.file, encoded)});
      EXPECT_EQ(o.code, 0) << c.file << o.out << o.err;
      for (const std::string& l : c.lines) EXPECT_NE(o.out.find(l + "\n"), std::string::npos) << c.file << ": " << l << "\n" << o.out;
      if (encoded) {
        EXPECT_EQ(o.out, plain_out) << c.file;
      } else {
        plain_out = o.out;
      }
    }
  }
}

TEST(VokdevMenu, RefusedFilesGiveTheirStatus) {
  TempDir dir;
  const Outcome o = vokdev(dir, {"menu", "read", fixture(dir, "grid.menu", false), "1"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("status -3\n"), std::string::npos) << o.out;
  const Outcome m = vokdev(dir, {"menu", "read", dir / "none.menu"});
  EXPECT_NE(m.out.find("status -1\n"), std::string::npos) << m.out;
}

TEST(VokdevMenu, RoundtripListsTheSameStoresBothTimes) {
  TempDir dir;
  std::vector<std::string> args{"menu", "roundtrip"};
  for (const char* f : {"tools.menu", "grid.menu", "keys.menu", "newpd.menu"}) args.push_back(fixture(dir, f, false));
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
  EXPECT_NE(before.find("name=\"GRID\""), std::string::npos) << before;
}

}  // namespace
