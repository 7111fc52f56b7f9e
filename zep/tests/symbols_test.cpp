#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

using testing::Kernel;

class Vars : public Kernel {
 protected:
  void set(const std::string& name, const std::string& value) {
    ASSERT_EQ(SYMSET(name, value, static_cast<int>(value.size())), 0) << name;
  }
  // The value, or "<undefined>".
  std::string val(const std::string& name) {
    char buf[1024];
    int len = 0, found = 0;
    SYMVAL(name, buf, len, found);
    return found ? std::string(buf, static_cast<std::size_t>(len)) : "<undefined>";
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    for (const auto& m : cap_.messages()) r.push_back(m.text);
    return r;
  }
};

TEST_F(Vars, NamesAreFoldedAndTrimmed) {
  set("a", "1");
  set("A", "2");
  set("a ", "3");
  EXPECT_EQ(val("a"), "3");
  EXPECT_EQ(val("A  "), "3");
  int n = 0;
  SYMNLC(n);
  EXPECT_EQ(n, 1);
  // SYMGET takes the name as given: its callers fold.
  int h = 0;
  SYMGET("a", h);
  EXPECT_EQ(h, 0);
  SYMGET("A", h);
  EXPECT_NE(h, 0);
  // Values lose trailing blanks only.
  set("b", "  x  ");
  EXPECT_EQ(val("b"), "  x");
}

TEST_F(Vars, GlobalAndLocalScopes) {
  set(".x", "global");
  set("x", "local");
  SYMLOC(0);
  EXPECT_EQ(val(".X"), "global");
  EXPECT_EQ(val("x"), "<undefined>");
  set("x", "inner");
  int inner = 0;
  SYMCTX(inner);
  SYMLOC(-2);
  int outer = 0;
  SYMCTX(outer);
  EXPECT_NE(inner, outer);
  EXPECT_EQ(val("x"), "local");
  // The inner context was freed with its values: going back finds nothing.
  SYMLOC(inner);
  int now = 0;
  SYMCTX(now);
  EXPECT_EQ(now, outer);
  int g = 0;
  SYMNGL(g);
  EXPECT_EQ(g, 1);
}

TEST_F(Vars, ContextWithUsersOrNotNewestStays) {
  int first = 0;
  SYMCTX(first);
  SYMLOC(0);
  int second = 0;
  SYMCTX(second);
  set("v", "2");
  SYMLOC(-1);  // two users now
  SYMLOC(-2);
  int cur = 0;
  SYMCTX(cur);
  EXPECT_EQ(cur, second);
  EXPECT_EQ(val("v"), "2");
  // An older context losing its last user stays in the list.
  SYMLOC(first);
  SYMLOC(-2);
  SYMCTX(cur);
  EXPECT_EQ(cur, first);
  SYMLOC(second);
  EXPECT_EQ(val("v"), "2");
  SYMLOC(-3);
  SYMCTX(cur);
  EXPECT_EQ(cur, second);
}

TEST_F(Vars, ProgramVariables) {
  struct Case {
    const char* name;
    const char* warning;
  };
  const Case cases[] = {
      {":PROGRAM", "ZEP WARNING - Program variable :PROGRAM is read-only"},
      {":program", "ZEP WARNING - Program variable :PROGRAM is read-only"},
      {":Other", "ZEP WARNING - Program variable :OTHER does not exist"},
  };
  for (const Case& c : cases) {
    cap_.clear();
    EXPECT_EQ(SYMSET(std::string_view(c.name), "x", 1), -1);
    ASSERT_EQ(cap_.messages().size(), 1u);
    EXPECT_EQ(cap_.messages()[0].text, c.warning);
  }
  EXPECT_EQ(val(":program"), "PLEXMOR");
  EXPECT_EQ(val(":other"), "<undefined>");
  int st = 0;
  cap_.clear();
  SYMDEL(":PROGRAM", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(text(), "ZEP WARNING - Cannot delete program symbols\n");
}

TEST_F(Vars, DeletionPlainAndByPattern) {
  for (const char* n : {"ab", "ba", "abc", ".ab", ".q"}) set(n, n);
  const int in_use = strpool_in_use();
  int st = -1;
  SYMDEL("ab", st);  // "AB" and "BA" share a chain
  EXPECT_EQ(st, 0);
  EXPECT_EQ(val("ab"), "<undefined>");
  EXPECT_EQ(val("ba"), "ba");
  EXPECT_EQ(val(".ab"), ".ab");
  SYMDEL("nosuch", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(strpool_in_use(), in_use - 1);
  SYMDEL("*", st);
  int n = 0;
  SYMNLC(n);
  EXPECT_EQ(n, 0);
  SYMNGL(n);
  EXPECT_EQ(n, 2);
  SYMDEL(".a*", st);
  EXPECT_EQ(val(".q"), ".q");
  EXPECT_EQ(val(".ab"), "<undefined>");
  EXPECT_EQ(strpool_in_use(), in_use - 4);
  SYMLOC(-4);
  SYMNGL(n);
  EXPECT_EQ(n, 0);
}

TEST_F(Vars, ListingsAndOrder) {
  // "AB" and "BA" share a chain: the newer is listed first, a pattern
  // listing gives the reverse.
  set("ab", "1");
  set("ba", "2");
  set(".long", std::string(44, 'v'));
  cap_.clear();
  SYMLST(1);
  SYMLST(2);
  SYMLST(3);
  const std::string name32 = [](std::string n) {
    n.resize(32, ' ');
    return n;
  }("BA");
  const std::vector<std::string> expected = {
      "Local:",
      "  " + name32 + "  2",
      "  " + std::string("AB").append(30, ' ') + "  1",
      "Global:",
      "  .LONG",
      "    " + std::string(44, 'v'),
      "Program:",
      "  " + std::string(":PROGRAM").append(24, ' ') + "  PLEXMOR",
  };
  EXPECT_EQ(lines(), expected);

  cap_.clear();
  SYMSHW("*B*");
  SYMSHW("ab");
  SYMSHW(".nothing");
  SYMSHW("z*");
  const std::vector<std::string> shown = {
      "Local:    " + std::string("AB").append(30, ' ') + "  1",
      "Local:    " + name32 + "  2",
      "Local:    " + std::string("AB").append(30, ' ') + "  1",
      "Global:   " + std::string(".NOTHING").append(24, ' ') + "  undefined variable",
      "Local:    " + std::string("Z*").append(30, ' ') + "  undefined variable",
  };
  ASSERT_EQ(lines().size(), shown.size()) << text();
  EXPECT_EQ(lines()[0], shown[0]);
  EXPECT_EQ(lines()[1], shown[1]);
  EXPECT_EQ(lines()[2], "Local:    " + std::string("AB").append(30, ' ') + "  1");
  EXPECT_EQ(lines()[3], "Global:   " + std::string(".NOTHING").append(24, ' ') + "  undefined variable");
  EXPECT_EQ(lines()[4], shown[4]);

  cap_.clear();
  SYMLOC(0);
  SYMLST(1);
  EXPECT_EQ(text(), "Local:\n   No local variables defined\n");
  cap_.clear();
  EXPECT_THROW(SYMLST(4), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("ZEP FATAL ERROR - invalid symbol type (SYMLST)"));
}

TEST_F(Vars, SavingToNoticesAndToAFile) {
  set("ab", "1");
  set("ba", "");
  set(".g", "gv");
  cap_.clear();
  SYMSAV(3, "", "&sv %1% %2%", "");
  EXPECT_EQ(lines(), (std::vector<std::string>{"&sv .G gv", "&sv BA  ", "&sv AB 1"}));
  cap_.clear();
  SYMSAV(1, "?b", "%1%=%2%", "");
  EXPECT_EQ(lines(), (std::vector<std::string>{"AB=1"}));
  cap_.clear();
  SYMSAV(2, "", "%1%=%2%", "");
  EXPECT_EQ(lines(), (std::vector<std::string>{".G=gv"}));

  const testkit::TempDir dir("zepsav");
  const std::string file = dir / "vars.zep";
  cap_.clear();
  SYMSAV(1, "", "&s %1% %2%", file);
  SYMSAV(2, ".*", "&s %1% %2%", file);
  EXPECT_TRUE(cap_.messages().empty());
  EXPECT_EQ(testkit::slurp(file), "&s BA  \n&s AB 1\n&s .G gv\n");
  SYMSAV(1, "", "x", dir / "no/such/file");
  EXPECT_TRUE(cap_.contains("ZEP WARNING - Cannot open file"));
}

TEST_F(Vars, OverlongNamesAndValuesAreRefused) {
  const std::string long_name(129, 'n');
  EXPECT_EQ(SYMSET(long_name, "v", 1), -1);
  EXPECT_TRUE(cap_.contains("ZEP ERROR - Variable name"));
  EXPECT_EQ(SYMSET(std::string(128, 'n'), "v", 1), 0);
  const std::string long_value(1025, 'v');
  cap_.clear();
  EXPECT_EQ(SYMSET("x", long_value, 1025), -1);
  EXPECT_TRUE(cap_.contains("ZEP ERROR - Value of variable X"));
  EXPECT_EQ(val("x"), "<undefined>");
  EXPECT_EQ(SYMSET("x", long_value, 1024), 0);
  EXPECT_EQ(val("x").size(), 1024u);
  int st = 0;
  SYMDEL(long_name, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(val(long_name), "<undefined>");
  char c[1025];
  int len = 0, found = 0;
  symvalC("x", c, len, found);
  EXPECT_EQ(len, 1024);
  EXPECT_EQ(c[1024], '\0');
}

TEST_F(Vars, ReservedStringTokens) {
  struct Case {
    const char* token;
    int length;
    int handle;
  };
  const Case cases[] = {
      {"$$$00012", 8, 12}, {"$$$00012xyz", 8, 12}, {"$$$0001a", 8, 0},     {"$$$0012", 7, 0},
      {"$$$00012", 7, 0},  {"$$X00012", 8, 0},     {"$$$99999", 8, 99999}, {"$$$ 0012", 8, 0},
  };
  for (const Case& c : cases) {
    int h = -1;
    RSVHDL(vm::CFStr(c.token, static_cast<int>(std::string_view(c.token).size())), c.length, h);
    EXPECT_EQ(h, c.handle) << c.token;
  }
  char tok[8];
  int len = 0, h = 0;
  RSVTOK(tok, len, h);
  EXPECT_EQ(len, 8);
  char expect[16];
  std::snprintf(expect, sizeof expect, "$$$%05d", h);
  EXPECT_EQ(std::string(tok, 8), expect);
  int back = 0;
  RSVHDL(vm::CFStr(tok, 8), 8, back);
  EXPECT_EQ(back, h);
}

}  // namespace
}  // namespace zep
