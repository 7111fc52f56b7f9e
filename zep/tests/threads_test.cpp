#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "zep/kunits.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/sources.hpp"
#include "zep/stacks.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"
#include "threads.hpp"

namespace zep {
namespace {

using Threads = testing::FileKernel;

std::string name_of(int slot) { return vm::CFStr(thread.name[slot - 1], 32).str(); }
int slot_of(const char* name) {
  int s = 0;
  THRLOK(std::string_view(name), s);
  return s;
}
std::string next_line() {
  std::string line;
  int st = 0;
  src_read_file_line(line, st);
  return st == 0 ? line : "<" + std::to_string(st) + ">";
}

TEST_F(Threads, EachThreadKeepsItsOwnSources) {
  write("a.zep", {"a1", "a2", "a3"});
  write("b.zep", {"b1", "b2"});
  KSET(0);  // ordinary units: every switch closes and reopens the files
  const int first = thread.current;
  int st = 0;
  SRCFIL("a", "", st);
  EXPECT_EQ(next_line(), "a1");
  THRCRE("Worker", st);
  ASSERT_EQ(st, 0);
  const int worker = thread.current;
  EXPECT_EQ(name_of(worker), "worker");
  EXPECT_EQ(source.depth, 0);
  SRCTTY();
  SRCFIL("b", "", st);
  EXPECT_EQ(next_line(), "b1");
  EXPECT_EQ(thread.type[worker - 1], 2);

  THRCTX(first);
  EXPECT_EQ(source.depth, 2);
  EXPECT_EQ(next_line(), "a2");
  THRCTX(worker);
  EXPECT_EQ(next_line(), "b2");
  THRCTX(first);
  EXPECT_EQ(next_line(), "a3");

  // Ending a thread that is not current leaves the current one.
  THRKIL(worker);
  EXPECT_EQ(thread.current, first);
  EXPECT_EQ(thread.inuse, 1);
  EXPECT_EQ(next_line(), "<1>");
  SRCRTN();
  KSET(1);
  EXPECT_EQ(vm::base::open_file_count(), 0);
}

int open_kunits() {
  int n = 0;
  for (int u = 0; u < kKUnits; ++u)
    if (kfile.next[u] != 0) ++n;
  return n;
}

TEST_F(Threads, ClosingForAHandOverClosesEverySourceOfEveryThread) {
  write("a.zep", {"a1", "a2", "a3"});
  write("n.zep", {"n1", "n2"});
  write("b.zep", {"b1", "b2"});
  KSET(1);  // cached units stay open while their source waits
  const int first = thread.current;
  int st = 0;
  SRCFIL("a", "", st);
  EXPECT_EQ(next_line(), "a1");
  SRCFIL("n", "", st);
  EXPECT_EQ(next_line(), "n1");
  THRCRE("Worker", st);
  ASSERT_EQ(st, 0);
  const int worker = thread.current;
  SRCTTY();
  SRCFIL("b", "", st);
  EXPECT_EQ(next_line(), "b1");
  THRCTX(first);
  EXPECT_EQ(open_kunits(), 3);

  SRCCAT();
  EXPECT_EQ(thread.current, first);
  EXPECT_EQ(source.fillun, -1);
  EXPECT_EQ(open_kunits(), 0);
  EXPECT_EQ(vm::base::open_file_count(), 0);
  // The stacks are as they were: each source reads on where it stopped once
  // it is current again.
  EXPECT_EQ(source.depth, 3);
  SRCROP();
  EXPECT_EQ(next_line(), "n2");
  SRCRTN();
  EXPECT_EQ(next_line(), "a2");
  THRCTX(worker);
  EXPECT_EQ(next_line(), "b2");
  THRCTX(first);
  THRKIL(worker);
  SRCRTN();
  EXPECT_EQ(open_kunits(), 0);
}

TEST_F(Threads, NamesSlotsAndUniqueIds) {
  int st = 0;
  THRCRE("one", st);
  THRCRE("ONE", st);
  EXPECT_EQ(st, -1);
  for (int i = 0; i < kThreads - 2; ++i) THRCRE("", st);
  EXPECT_EQ(thread.inuse, kThreads);
  THRCRE("", st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(THRMAX(), 20);

  // After id 9,999 the ids start again at 1.
  THRREM(3);
  EXPECT_EQ(thread.inuse, 1);
  thread.next_id = 9999;
  THRCRE("", st);
  EXPECT_EQ(name_of(thread.current), "thread9999");
  THRCRE("", st);
  EXPECT_EQ(name_of(thread.current), "thread0001");
  EXPECT_EQ(thread.uid[thread.current - 1], 1);

  int id = -1;
  THRSMG("nobody", id);
  EXPECT_EQ(id, 0);
  THRDEL("nobody", st);
  EXPECT_EQ(st, -1);
  THRDEL("thread0001", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(slot_of("thread0001"), 0);
  EXPECT_NE(thread.current, 0);
}

TEST_F(Threads, FocusAndModality) {
  int st = 0;
  const int tty = thread.current;
  THRCRE("a", st);
  THRCRE("b", st);
  THRCRE("c", st);
  const int a = slot_of("a"), b = slot_of("b"), c = slot_of("c");
  THRFOK(0, "b", 0);  // b has no focus when c goes modal
  THRMDL(1, c);
  EXPECT_EQ(thread.current, c);
  for (int t : {tty, a, b}) EXPECT_EQ(thread.focus[t - 1], 0) << t;
  THRKIL(c);
  // Focus comes back only to the threads that had it.
  EXPECT_EQ(thread.focus[tty - 1], 1);
  EXPECT_EQ(thread.focus[a - 1], 1);
  EXPECT_EQ(thread.focus[b - 1], 0);

  // Taking the focus from the current thread makes another one current.
  THRCTX(a);
  THRFOK(1, "", 0);
  EXPECT_NE(thread.current, a);
  EXPECT_TRUE(thread.focus[thread.current - 1]);

  // No thread with focus: a fresh terminal thread, with a warning.
  cap_.clear();
  THRFOK(2, "", 0);
  EXPECT_TRUE(cap_.contains("Can't select a thread, creating new one"));
  EXPECT_EQ(thread.type[thread.current - 1], 1);
  EXPECT_EQ(thread.focus[thread.current - 1], 1);

  EXPECT_THROW(THRFOK(0, "nobody", 1), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Cannot find thread (THRFOK)"));
  EXPECT_THROW(THRFOK(7, "", 1), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Invalid code (THRFOC)"));
  EXPECT_THROW(THRCTX(19), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Thread not in use (THRCTX)"));
  EXPECT_THROW(THRSYN("", 9), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Invalid code (THRSYN)"));
}

TEST_F(Threads, GivingFocusToAKeyMenuThreadChoosesAgain) {
  int st = 0;
  const int tty = thread.current;
  THRCRE("keys", st);
  const int keys = thread.current;
  thread.type[keys - 1] = 24;
  THRCRE("pull", st);
  const int pull = thread.current;
  thread.type[pull - 1] = 21;
  THRFOK(0, "keys", 0);
  THRFOK(0, "pull", 0);
  THRCTX(tty);
  THRFOK(0, "pull", 1);  // another screen menu: the current one stays
  EXPECT_EQ(thread.current, tty);
  THRFOK(0, "keys", 1);  // a key menu: the next thread is chosen again
  EXPECT_EQ(thread.current, tty) << "the terminal comes before key menus";
  THRFOK(1, "", 0);
  EXPECT_EQ(thread.current, keys);
}

// A pick makes the thread of its screen menu current, except while the MENU
// function sets up or runs a menu of its own.
TEST_F(Threads, APickLeavesTheThreadsAsTheyAreWhileAFunctionMenuRuns) {
  int st = 0;
  const int tty = thread.current;
  THRCRE("pull", st);
  const int pull = thread.current;
  thread.type[pull - 1] = 21;
  thread.menuid[pull - 1] = 7;
  THRCTX(tty);
  zepcmn.p.evaluator_flag = 1;
  THRMEN(7);
  zepcmn.p.evaluator_flag = 0;
  EXPECT_EQ(thread.current, tty);
  THRMEN(7);
  EXPECT_EQ(thread.current, pull);
}

TEST_F(Threads, EndingAndAbortingGoBackToTheResumeStack) {
  write("f.zep", {"f1", "f2"});
  int st = 0;
  const int tty = thread.current;
  SRCFIL("f", "", st);
  EXPECT_EQ(next_line(), "f1");
  THRCRE("child", st);  // the creator goes on the resume stack
  SRCTTY();
  SRCFIL("f", "", st);
  THRABO();
  EXPECT_EQ(thread.current, tty);
  EXPECT_EQ(thread.inuse, 1);
  EXPECT_EQ(next_line(), "f2");

  // The terminal of a thread's last source ends the thread; the next one is
  // chosen.
  THRCRE("other", st);
  SRCTTY();
  SRCPOP(0);
  EXPECT_EQ(thread.current, tty);
  EXPECT_EQ(slot_of("other"), 0);
  SRCRTN();
  for (int u = 1; u <= kKUnits; ++u) EXPECT_EQ(kfile.next[u - 1], 0);
}

TEST_F(Threads, TheRestOfABrokenUpLineRunsInACacheThread) {
  int st = 0;
  THRCRE("cut", st);
  SRCTTY();
  // The line "one;two" with "one" handed out: the piece "two" starts at 5.
  vm::FStr(source.inplin).assign("one;two");
  source.leninp = 7;
  source.qbrkup = 1;
  STKPSH(source.blstk, 5);
  STKPSH(source.elstk, 7);
  THRKIL(0);
  const int t = thread.current;
  ASSERT_NE(t, 0);
  EXPECT_EQ(name_of(t), "cut");
  EXPECT_EQ(thread.type[t - 1], 30);
  char line[32];
  int len = 0;
  SRCRDC(line, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(len)), "two");
}

TEST_F(Threads, DeletingTheCurrentThreadChoosesTheNextFromTheResumeStack) {
  // The listing shows the resume stack also when it is empty.
  cap_.clear();
  THRDMP();
  EXPECT_TRUE(cap_.contains("stkdmp - stack resume")) << text();
  EXPECT_TRUE(cap_.contains("  -- empty stack --")) << text();
  int st = 0;
  const int tty = thread.current;
  THRCRE("cut", st);
  SRCTTY();
  vm::FStr(source.inplin).assign("one;two");
  source.leninp = 7;
  source.qbrkup = 1;
  STKPSH(source.blstk, 5);
  STKPSH(source.elstk, 7);
  THRDEL("cut", st);
  EXPECT_EQ(st, 0);
  // The rest of the line went to a cache thread of the same name, pushed on
  // the resume stack and taken from it again by the choice of the next one;
  // the terminal that created the deleted thread stays below.
  const int t = thread.current;
  ASSERT_NE(t, 0);
  EXPECT_EQ(name_of(t), "cut");
  EXPECT_EQ(thread.type[t - 1], 30);
  EXPECT_EQ(STKSIZ(thread.resume), 1);
  int top = 0;
  STKTOP(thread.resume, top);
  EXPECT_EQ(top, thread.uid[tty - 1]);
}

TEST_F(Threads, EndingAThreadIsTracedAsAskedFor) {
  int st = 0;
  THRCRE("first", st);
  const int a = thread.current;
  THRCRE("second", st);
  const int b = thread.current;
  debug.thr = 1;
  cap_.clear();
  THRKIL(a);
  EXPECT_TRUE(cap_.contains("thrkil - killing thread " + std::to_string(a) + " first")) << text();
  cap_.clear();
  THRKIL(-b);
  EXPECT_TRUE(cap_.contains("thrkil - " + std::to_string(-b) + ", really killing " + std::to_string(b) + " second"))
      << text();
  debug.thr = 0;
}

TEST_F(Threads, ListingsAndOrdering) {
  int st = 0;
  THRCRE("m1", st);
  thread.type[thread.current - 1] = 21;
  THRTYP(21, 7);
  THRCRE("m2", st);
  THRTYP(22, 9);
  int id = 0;
  THRSMG("m1", id);
  EXPECT_EQ(id, 7);
  int uid = 0;
  THRUID(9, uid);
  EXPECT_EQ(uid, thread.uid[thread.current - 1]);
  THRFCA();
  EXPECT_EQ(thread.focus_count, 2);
  int ids[2] = {7, 9};
  char names[64];
  int uids[2];
  THRORD(7, 2, ids, names, uids);
  EXPECT_EQ(ids[0], 7);
  EXPECT_EQ(std::string(names, 2), "m1");
  debug.thr = 1;
  cap_.clear();
  THRDMP();
  EXPECT_TRUE(cap_.contains("      n  name------------  ty smgid UID  focus- thrmod foccnt"));
  EXPECT_TRUE(cap_.contains("m2"));
  debug.thr = 0;
  cap_.clear();
  SRCTRC();
  EXPECT_TRUE(cap_.contains("* Thread m2"));
  EXPECT_TRUE(cap_.contains("Thread m1"));
}

}  // namespace
}  // namespace zep
