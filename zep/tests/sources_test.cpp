#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "zep/encoded.hpp"
#include "zep/kunits.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "zep/sources.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

using Sources = testing::FileKernel;

std::string next_line() {
  std::string line;
  int st = 0;
  src_read_file_line(line, st);
  return st == 0 ? line : "<" + std::to_string(st) + ">";
}

std::string current_name() { return vm::CFStr(source.filnam, source.filnam_len).str(); }

// Nested files come back at the line after the one that started the inner
// file, whether they are read from the cache or through ordinary units.
TEST_F(Sources, NestedFilesReturnToTheirPlace) {
  write("outer.zep", {"o1", "o2", "o3"});
  write("inner.zep", {"i1"});
  for (int caching : {1, 0}) {
    KSET(caching);
    int st = -9;
    SRCFIL("outer", "a b  ", st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(source.filtyp, 2);
    EXPECT_EQ(source.depth, 2);
    EXPECT_EQ(source.qkache, caching);
    EXPECT_EQ(std::string(zepcmn.m.c.args, static_cast<std::size_t>(zepcmn.m.w.arglen)), "a b");
    EXPECT_EQ(zepcmn.m.w.argpnd, 1);
    SYMSET("v", "outer", 5);
    EXPECT_EQ(next_line(), "o1");
    EXPECT_EQ(next_line(), "o2");
    const int outer_unit = source.fillun;
    SRCFIL("inner", "", st);
    ASSERT_EQ(st, 0);
    // An ordinary unit is given up while the file waits below.
    if (!caching) {
      EXPECT_FALSE(vm::base::unit_is_open(outer_unit));
    }
    int found = 0, len = 0;
    char value[16];
    SYMVAL("v", value, len, found);
    EXPECT_EQ(found, 0) << "the inner file has its own local variables";
    EXPECT_EQ(next_line(), "i1");
    EXPECT_EQ(next_line(), "<1>");
    SRCRTN();
    EXPECT_EQ(current_name(), vm::base::lower(path("outer.zep")));
    EXPECT_EQ(source.fillin, 2);
    SYMVAL("v", value, len, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(next_line(), "o3");
    SRCRTN();
    EXPECT_EQ(source.filtyp, 1);
    EXPECT_EQ(source.depth, 1);
    EXPECT_EQ(current_name(), "tty");
  }
  KSET(1);
  // Every unit was given back.
  for (int u = 1; u <= kKUnits; ++u) EXPECT_EQ(kfile.next[u - 1], 0);
  EXPECT_EQ(vm::base::open_file_count(), 0);
}

TEST_F(Sources, AFileThatRunsItselfThroughAnOrdinaryUnit) {
  write("self.zep", {"s1", "s2"});
  KSET(0);
  int st = 0;
  SRCFIL("self", "", st);
  EXPECT_EQ(next_line(), "s1");
  SRCFIL("self", "", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(source.depth, 3);
  EXPECT_EQ(next_line(), "s1");
  SRCRTN();
  EXPECT_EQ(next_line(), "s2");
  SRCRTN();
  KSET(1);
  EXPECT_EQ(vm::base::open_file_count(), 0);
}

TEST_F(Sources, MissingAndUnreadableFilesPushNothing) {
  int st = 0;
  SRCFIL("nowhere", "", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(source.depth, 1);
  write("bad.eaf", {"no header here"});
  for (int caching : {1, 0}) {
    KSET(caching);
    cap_.clear();
    SRCFIL("bad.eaf", "", st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(source.depth, 1);
    if (!caching) {
      EXPECT_TRUE(cap_.contains("Cannot read encoded ZEP file"));
    }
  }
  KSET(1);
  EXPECT_EQ(vm::base::open_file_count(), 0);
}

TEST_F(Sources, EncodedFilesThroughOrdinaryUnits) {
  write("e.zep", {"first", "second", "third"});
  int st = 0;
  ENCFIL("e.zep", "e.eaf", "", st);
  KSET(0);
  SRCFIL("e", "", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(source.encoded, 3);
  EXPECT_EQ(next_line(), "first");
  EXPECT_EQ(next_line(), "second");
  SRCMOV(1, st);  // back to the top, past the header
  EXPECT_EQ(st, 0);
  EXPECT_EQ(next_line(), "first");
  SRCTTY();
  SRCRTN();  // reopened past the header and the line read
  EXPECT_EQ(next_line(), "second");
  SRCRTN();
  KSET(1);
}

TEST_F(Sources, Repositioning) {
  write("m.zep", {"l1", "l2", "l3", "l4"});
  for (int caching : {1, 0}) {
    KSET(caching);
    int st = 0;
    SRCFIL("m", "", st);
    struct Step {
      int line;
      int status;
      std::string next;
    };
    const Step steps[] = {{3, 0, "l3"}, {5, 0, "<1>"}, {2, 0, "l2"}, {3, 0, "l3"}, {9, -1, ""}, {1, 0, "l1"}};
    for (const auto& s : steps) {
      SRCMOV(s.line, st);
      EXPECT_EQ(st, s.status) << s.line;
      if (st == 0) {
        EXPECT_EQ(next_line(), s.next) << s.line;
      }
    }
    // The line after the current one: nothing is touched.
    const int at = source.fillin;
    source.lineread = 0;
    SRCMOV(at + 1, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(source.lineread, 0);
    SRCRTN();
  }
  KSET(1);
  int st = 0;
  SRCMOV(3, st);  // the terminal cannot be repositioned
  EXPECT_EQ(st, -1);
}

// Closed for a hand-over and reopened, a macro file and a watch file read on
// after what was read: the macro file's lines, the watch file's commands
// (its other records are no commands).
TEST_F(Sources, AReopenedFileReadsOnWhereItStopped) {
  write("m.zep", {"l1", "l2", "l3"});
  write("w.wat", {"|>> session", "|> first <|", "noise", "|>> note", "|> second <|", "|><|", "|> third <|"});
  for (int caching : {1, 0}) {
    KSET(caching);
    int st = 0;
    SRCFIL("m", "", st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(next_line(), "l1");
    SRCCA();
    EXPECT_EQ(source.fillun, -1);
    SRCROP();
    EXPECT_EQ(next_line(), "l2") << caching;
    SRCRTN();
  }
  int st = 0;
  SRCWAT("w.wat", st);
  ASSERT_EQ(st, 0);
  char buf[1024];
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    SRCRDW(source.fillun, 0, vm::FStr(buf, sizeof buf), n, st);
    ++source.fillin;
  }
  SRCCA();
  SRCROP();
  SRCRDW(source.fillun, 0, vm::FStr(buf, sizeof buf), n, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "third");
  SRCRTN();
  EXPECT_EQ(vm::base::open_file_count(), 0);
}

TEST_F(Sources, CommandCacheRing) {
  int st = 0;
  for (int i = 1; i <= 10; ++i) {
    const std::string l = "cmd" + std::to_string(i);
    SRCWRC(l, static_cast<int>(l.size()), st);
    EXPECT_EQ(st, 0);
  }
  SRCWRC("eleven", 6, st);
  EXPECT_EQ(st, -1);
  char buf[32];
  int len = 0;
  for (int i = 1; i <= 4; ++i) {
    SRCRDC(buf, len, st);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(len)), "cmd" + std::to_string(i));
  }
  for (const char* l : {"w1", "w2", "w3"}) SRCWRC(std::string_view(l), 2, st);  // wraps past slot 10
  std::vector<std::string> rest;
  for (;;) {
    SRCRDC(buf, len, st);
    if (st != 0) break;
    rest.emplace_back(buf, static_cast<std::size_t>(len));
  }
  EXPECT_EQ(rest, (std::vector<std::string>{"cmd5", "cmd6", "cmd7", "cmd8", "cmd9", "cmd10", "w1", "w2", "w3"}));
  EXPECT_EQ(source.cache_low, 0);
  EXPECT_EQ(source.cache_high, 0);

  // As a source: left when empty, its lines given back when left early.
  const int before = strpool_in_use();
  SRCCSH();
  SRCCSH();
  EXPECT_EQ(source.depth, 2);
  SRCWRC("x", 1, st);
  SRCWRC("y", 1, st);
  SRCRTN();
  EXPECT_EQ(source.depth, 1);
  EXPECT_EQ(strpool_in_use(), before);
  SRCCSH();
  src_flush_cache_if_empty();
  EXPECT_EQ(source.depth, 1);
}

TEST_F(Sources, ListingsOfSourcesAndUserFiles) {
  write("t.zep", {"a"});
  int st = 0;
  SRCFIL("t", "", st);
  SRCCSH();
  cap_.clear();
  SRCTRC();
  EXPECT_TRUE(cap_.contains("Terminal"));
  EXPECT_TRUE(cap_.contains("t.zep"));
  EXPECT_FALSE(cap_.contains("Command Cache"));
  debug.gen = 1;
  cap_.clear();
  SRCTRC();
  EXPECT_TRUE(cap_.contains("Command Cache"));
  debug.gen = 0;
  EXPECT_EQ(source.filtyp, 30);  // the walk leaves the sources as they were
  SRCRTN();
  EXPECT_EQ(source.filtyp, 2);
  SRCRTN();
  cap_.clear();
  ZEPULS();
  EXPECT_EQ(text(), "No user-files open\n");
}

TEST_F(Sources, StoppingLeavesOneFreshTerminalThread) {
  write("a.zep", {"a"});
  int st = 0;
  SRCFIL("a", "", st);
  SRCTTY();
  SRCFIL("a", "", st);
  SRCSTP();
  EXPECT_EQ(thread.inuse, 1);
  EXPECT_EQ(source.depth, 1);
  EXPECT_EQ(source.filtyp, 1);
  for (int u = 1; u <= kKUnits; ++u) EXPECT_EQ(kfile.next[u - 1], 0);
}

// A line broken up at its separators: pieces still to be handed out travel
// with the source below, and pieces of the source left win over them.
TEST_F(Sources, BrokenUpLinesSurviveAPushAndPop) {
  auto break_up = [](const char* line, std::initializer_list<std::pair<int, int>> pieces) {
    vm::FStr(source.inplin).assign(line);
    source.leninp = vm::LENCHR(vm::CFStr(source.inplin));
    source.qbrkup = 1;
    for (auto it = std::rbegin(pieces); it != std::rend(pieces); ++it) {
      STKPSH(source.blstk, it->first);
      STKPSH(source.elstk, it->second);
    }
    source.numlin = static_cast<int>(pieces.size());
  };
  vm::FStr(source.begin_name).assign("x.zep");
  break_up("a;'q;uoted';c", {{3, 11}, {13, 13}});  // "a" has been handed out
  const int strings = strpool_in_use();
  SRCTTY();
  EXPECT_EQ(source.qbrkup, 0);
  EXPECT_EQ(source.blstk, 0);
  SRCRTN();
  EXPECT_EQ(source.qbrkup, 1);
  EXPECT_EQ(STKSIZ(source.blstk), 2);
  int top = 0;
  STKTOP(source.blstk, top);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(vm::CFStr(source.begin_name).str(), "x.zep");
  // The piece handed out is blanked; the quoted string is kept behind a token.
  EXPECT_EQ(std::string(source.inplin, 2), "  ");
  EXPECT_EQ(vm::CFStr(source.inplin).str().find("q;uoted"), std::string::npos);
  EXPECT_EQ(strpool_in_use(), strings + 1);

  SRCTTY();
  break_up("&return;z", {{9, 9}});
  cap_.clear();
  SRCRTN();
  EXPECT_TRUE(cap_.contains("skipping extra commands between separators"));
  STKTOP(source.blstk, top);
  EXPECT_EQ(top, 9);
  EXPECT_EQ(STKSIZ(source.blstk), 1);
  STKFRE(source.blstk);
  STKFRE(source.elstk);
  source.qbrkup = 0;
}

}  // namespace
}  // namespace zep
