// Paths, the SFILE, environment sections, texts, bit maps and byte order.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testkit/in_directory.hpp"
#include "testkit/other_user.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/vmbase.h"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

// A temporary directory, the current one for the object's life.
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& dir() const { return tmp_.path(); }

 private:
  testkit::TempDir tmp_{"vmbase"};
  testkit::InDirectory in_{tmp_.path()};
};

TEST(Paths, MissingComponentsAreFoundWithoutRegardToCase) {
  Scratch s;
  std::filesystem::create_directories("Data/Roads");
  std::ofstream("Data/Roads/ARC.ADF") << "x";
  std::ofstream("Data/twin") << "1";
  std::ofstream("Data/TWIN") << "2";
  struct Case {
    const char* given;
    const char* resolved;
  };
  const Case cases[] = {
      {"data/roads/arc.adf", "Data/Roads/ARC.ADF"},
      {"Data/Roads/ARC.ADF", "Data/Roads/ARC.ADF"},
      {"DATA/roads/new.adf", "Data/Roads/new.adf"},  // a new file in a found folder
      {"data/twin", "Data/twin"},                    // exact match wins
      {"data/Twin", "Data/Twin"},                    // two matches: none taken
      {"nothing/here", "nothing/here"},
  };
  for (const auto& c : cases) EXPECT_EQ(vm::base::resolve(c.given), c.resolved) << c.given;
  int st = -5;
  vm::AEXIST("DATA/ROADS/arc.adf", st);
  EXPECT_EQ(st, 0);
  vm::MEXIST("data/roads", st);
  EXPECT_EQ(st, vm::kNotFound);
  vm::DEXIST("data/roads", st);
  EXPECT_EQ(st, 0);
  vm::ADELET("data/roads", st);  // never a directory
  EXPECT_EQ(st, -1);
  vm::ADELET("data/roads/arc.adf", st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(std::filesystem::exists("Data/Roads/ARC.ADF"));
}

TEST(Paths, NamesByCodeAndTheirWidth) {
  Scratch s;
  const std::string here = std::filesystem::current_path().string();
  ::setenv("VOKHOME", "/opt/vokhome", 1);
  struct Case {
    const char* name;
    int code;
    std::string full;
  };
  const Case cases[] = {
      {"a/../b/./c", 0, here + "/b/c"}, {"  x.txt  ", -17, here + "/x.txt"},    {"/abs/Name", -5, "/abs/name"},
      {"", -8, "/opt/vokhome/mero"},    {"mero", -26, "/opt/vokhome/bin/mero"}, {"", -2, "/opt/vokhome/lib/usage"},
      {"", -99, "/opt/vokhome/lib"},
  };
  for (const auto& c : cases) {
    char full[128];
    EXPECT_EQ(vm::ANAME(std::string_view(c.name), full, c.code), 0) << c.name;
    EXPECT_EQ(vm::CFStr(full).str(), c.full) << c.name << " " << c.code;
  }
  ::unsetenv("VOKHOME");
  // Nothing is cut: a name too long for the field fails and leaves it blank.
  char full[128];
  EXPECT_EQ(vm::ANAME(std::string(200, 'n'), full, 0), -1);
  EXPECT_EQ(vm::LENCHR(full), 0);
  char dir[128], file[128];
  vm::EDIR("/a/b/c.txt", dir);
  vm::EFILE("/a/b/c.txt", file);
  EXPECT_EQ(vm::CFStr(dir).str(), "/a/b");
  EXPECT_EQ(vm::CFStr(file).str(), "c.txt");
  vm::EDIR("plain", dir);
  EXPECT_EQ(vm::LENCHR(dir), 0);
}

TEST(Paths, TheDirectoryStack) {
  Scratch s;
  std::filesystem::create_directory("sub");
  const auto start = std::filesystem::current_path();
  int st = 0;
  vm::DPUSH("SUB", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(std::filesystem::current_path(), start / "sub");
  vm::DPOP(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::filesystem::current_path(), start);
  vm::DPOP(st);
  EXPECT_EQ(st, -1);
  vm::DPUSH("missing", st);
  EXPECT_EQ(st, -1);
}

TEST(Paths, EnvironmentReferencesInNames) {
  ::setenv("VOKTEST_DIR", "/data/ws", 1);
  ::unsetenv("VOKTEST_UNSET");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"$VOKTEST_DIR/a.dfad", "/data/ws/a.dfad"},
      {"${VOKTEST_DIR}x", "/data/wsx"},
      {"$VOKTEST_UNSET/a", "$VOKTEST_UNSET/a"},
      {"${VOKTEST_DIR", "${VOKTEST_DIR"},
      {"a$", "a$"},
      {"$1x", "$1x"},
      {"plain name", "plain name"},
      {"$VOKTEST_DIR$VOKTEST_DIR", "/data/ws/data/ws"},
      // Only variables are expanded: nothing goes to a shell.
      {"$(echo x)/a", "$(echo x)/a"},
      {"`echo x`/a", "`echo x`/a"},
      {"~/a", "~/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(vm::sub_env(c.in), c.out) << c.in;
  ::unsetenv("VOKTEST_DIR");
}

// A program is run from the installation's home only when no one else can
// change the home, the folders down to the program or the program file
// itself: each must belong to this user or root and be writable by no one
// else. A refused program is named with the file or folder in one message
// and does not run.
TEST(Paths, ProgramsRunOnlyFromFilesAndFoldersNoOneElseCanChange) {
  Scratch s;
  namespace fs = std::filesystem;
  const char* old_home = std::getenv("VOKHOME");
  const std::string saved = old_home ? old_home : "";
  std::string why;
  const auto other = testkit::other_user(why);
  enum Owner { mine, other_home, other_program };
  struct Case {
    const char* name;
    mode_t home_mode, bin_mode, program_mode;
    Owner owner;          // another user's (as root only)
    const char* refusal;  // "" when the program runs
  };
  const Case cases[] = {
      {"safe", 0755, 0755, 0755, mine, ""},
      {"open home", 0777, 0755, 0755, mine, "others may write"},
      {"group home", 0775, 0755, 0755, mine, "others may write"},
      {"open bin", 0755, 0757, 0755, mine, "others may write"},
      {"other user's home", 0755, 0755, 0755, other_home, "belongs to another user"},
      {"open program", 0755, 0755, 0757, mine, "others may write /"},
      {"group program", 0755, 0755, 0775, mine, "others may write /"},
      {"other user's program", 0755, 0755, 0755, other_program, "/bin/build belongs to another user"},
      {"other user's open program", 0755, 0755, 0777, other_program, "/bin/build belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner != mine && !other) {
      std::printf("%s skipped: %s\n", c.name, why.c_str());
      continue;
    }
    const std::string home = s.dir() + "/home";
    fs::remove_all(home);
    fs::create_directories(home + "/bin");
    const std::string prog = home + "/bin/build";
    const std::string mark = s.dir() + "/ran";
    fs::remove(mark);
    std::ofstream(prog) << "#!/bin/sh\ntouch " << mark << "\n";
    ASSERT_EQ(::chmod(prog.c_str(), c.program_mode), 0);
    ASSERT_EQ(::chmod((home + "/bin").c_str(), c.bin_mode), 0);
    ASSERT_EQ(::chmod(home.c_str(), c.home_mode), 0);
    if (c.owner == other_home) {
      ASSERT_EQ(::chown(home.c_str(), other->uid, other->gid), 0);
    } else if (c.owner == other_program) {
      ASSERT_EQ(::chown(prog.c_str(), other->uid, other->gid), 0);
    }
    ::setenv("VOKHOME", home.c_str(), 1);
    MessageCapture cap;
    const int rc = vm::base::run_program({vm::base::aname("build", -26)}, 1, "", "");
    if (*c.refusal) {
      EXPECT_EQ(rc, -1);
      EXPECT_FALSE(fs::exists(mark)) << "the program ran";
      EXPECT_TRUE(cap.contains("Program " + prog + " is not run: ")) << cap.text();
      EXPECT_TRUE(cap.contains(c.refusal)) << cap.text();
      EXPECT_EQ(cap.messages().size(), 1u) << cap.text();
    } else {
      EXPECT_EQ(rc, 0) << cap.text();
      EXPECT_TRUE(fs::exists(mark));
      EXPECT_TRUE(cap.messages().empty()) << cap.text();
    }
    if (c.owner == other_home) {
      ASSERT_EQ(::chown(home.c_str(), 0, 0), 0);
    }
  }
  // A program outside the home: its own folder is what counts.
  const std::string open_dir = s.dir() + "/open";
  fs::create_directories(open_dir);
  std::ofstream(open_dir + "/tool") << "#!/bin/sh\nexit 3\n";
  ASSERT_EQ(::chmod((open_dir + "/tool").c_str(), 0755), 0);
  EXPECT_EQ(vm::base::run_program({open_dir + "/tool"}, 1, "", ""), 3);
  ASSERT_EQ(::chmod(open_dir.c_str(), 0777), 0);
  {
    MessageCapture cap;
    EXPECT_EQ(vm::base::run_program({open_dir + "/tool"}, 1, "", ""), -1);
  }
  // Reached through a link in a folder no one else may write: the folders
  // of the file the link names count as the link's own do.
  const std::string bin = s.dir() + "/linkbin";
  fs::create_directories(bin);
  ASSERT_EQ(::chmod(bin.c_str(), 0755), 0);
  fs::create_symlink(open_dir + "/tool", bin + "/tool");
  {
    MessageCapture cap;
    EXPECT_EQ(vm::base::run_program({bin + "/tool"}, 1, "", ""), -1);
    EXPECT_TRUE(cap.contains("Program " + bin + "/tool is not run: others may write " + open_dir)) << cap.text();
  }
  ASSERT_EQ(::chmod(open_dir.c_str(), 0755), 0);
  EXPECT_EQ(vm::base::run_program({bin + "/tool"}, 1, "", ""), 3) << "a link to a safe place runs";
  if (other) {
    // Another user's link is not followed, wherever it is.
    ASSERT_EQ(::lchown((bin + "/tool").c_str(), other->uid, other->gid), 0);
    MessageCapture cap;
    EXPECT_EQ(vm::base::run_program({bin + "/tool"}, 1, "", ""), -1);
    EXPECT_TRUE(cap.contains(bin + "/tool is a link of another user")) << cap.text();
  }
  if (old_home) ::setenv("VOKHOME", saved.c_str(), 1);
  else ::unsetenv("VOKHOME");
}

TEST(SFile, WordsAreLittleEndianAndShortReadsFail) {
  Scratch s;
  vm::SSETFIL(s.dir() + "/w.arg");
  vm::SCREAT();
  const int words[2] = {0x01020304, -2};
  vm::SWRITE(2, words);
  vm::SCLOSE();
  std::ifstream in(s.dir() + "/w.arg", std::ios::binary);
  unsigned char b[8];
  in.read(reinterpret_cast<char*>(b), 8);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[4], 0xfe);
  int st = 0;
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  int got[3] = {9, 9, 9};
  vm::SREAD(3, got, st);
  EXPECT_NE(st, 0);
  vm::SCLOSE();
  vm::SDELET(st);
  EXPECT_EQ(st, 0);
  vm::SOPEN(st);
  EXPECT_NE(st, 0);
  // Through a link, an argument file is neither read nor written.
  std::ofstream(s.dir() + "/real") << "abcd";
  std::filesystem::create_symlink(s.dir() + "/real", s.dir() + "/link.arg");
  vm::SSETFIL(s.dir() + "/link.arg");
  vm::SOPEN(st);
  EXPECT_NE(st, 0);
}

// Blocks larger than any stream buffer go out and come back whole; a read
// that finds too few words leaves every word asked for 0, and so does a
// read with no argument file open.
TEST(SFile, LargeBlocksRoundTripAndFailedReadsLeaveZeros) {
  Scratch s;
  vm::SSETFIL(s.dir() + "/big.arg");
  vm::SCREAT();
  std::vector<int> words(70000);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int>(i * 2654435761u);
  const int n = static_cast<int>(words.size());
  vm::SWRITE(n, words.data());
  vm::SWRITE(1, words.data() + 5);
  vm::SCLOSE();
  EXPECT_EQ(std::filesystem::file_size(s.dir() + "/big.arg"), 4u * (words.size() + 1));
  int st = 0;
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  std::vector<int> got(words.size(), 9);
  vm::SREAD(n, got.data(), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(got, words);
  // One word is left: a read of three finds too few.
  int tail[3] = {9, 9, 9};
  vm::SREAD(3, tail, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(tail[0], 0);
  EXPECT_EQ(tail[1], 0);
  EXPECT_EQ(tail[2], 0);
  vm::SCLOSE();
  int none[2] = {9, 9};
  vm::SREAD(2, none, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(none[0], 0);
  EXPECT_EQ(none[1], 0);
}

TEST(Sections, AreCheckedOnReading) {
  Scratch s;
  vm::base::reset_env();
  vm::base::projection_env().cmplvl = 3;
  vm::base::projection_env().cmp1_name = "a text";
  vm::SSETFIL(s.dir() + "/e.arg");
  vm::SCREAT();
  vm::PRJSND();
  vm::CPGSND();
  vm::SCLOSE();
  vm::base::reset_env();
  int st = 0;
  vm::SOPEN(st);
  vm::PRJRCV();
  EXPECT_EQ(vm::base::projection_env().cmplvl, 3);
  EXPECT_EQ(vm::base::projection_env().cmp1_name, "a text");
  // The next section is CPG, not LOG.
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(vm::LOGRCV(2), ProcessExit);
  EXPECT_TRUE(cap.contains("Environment section LOG damaged (LOGRCV)")) << cap.text();
  vm::SCLOSE();
}

TEST(Sections, AWordCountBeyondTheFileIsDamage) {
  Scratch s;
  vm::SSETFIL(s.dir() + "/d.arg");
  vm::SCREAT();
  int head[3];
  std::memcpy(&head[0], "CPG ", 4);
  head[1] = 1;
  head[2] = 1000000;
  vm::SWRITE(3, head);
  vm::SCLOSE();
  int st = 0;
  vm::SOPEN(st);
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(vm::CPGRCV(), ProcessExit);
  EXPECT_TRUE(cap.contains("Environment section CPG damaged (CPGRCV)"));
  vm::SCLOSE();
}

TEST(Texts, TrimmingTakesOnlyTheCharactersNamed) {
  using vm::base::kFieldPad;
  using vm::base::trim_end;
  using vm::base::trim_start;
  const std::string padded("ab \0  ", 6);
  EXPECT_EQ(trim_end(padded, kFieldPad), "ab");
  EXPECT_EQ(trim_end(padded), padded.substr(0, 4));  // blanks alone: the NUL stays
  EXPECT_EQ(trim_end("   "), "");
  EXPECT_EQ(trim_end(""), "");
  EXPECT_EQ(trim_end(" a b "), " a b");
  EXPECT_EQ(trim_start(" \t a b ", " \t"), "a b ");
  EXPECT_EQ(trim_start("\t\t", " \t"), "");
}

TEST(Texts, PackJustifyAndSplit) {
  int w[3];
  int n = 0;
  vm::CHRSTR("abcde   ", w, 3, n);
  EXPECT_EQ(n, 5);
  char out[7];
  vm::STRCH(w, n, out);
  EXPECT_EQ(std::string(out, 7), "abcde  ");
  struct Case {
    const char* in;
    int mode;
    const char* out;
  };
  for (const Case& c : {Case{"  ab  ", 1, "ab    "}, Case{"ab    ", 2, "    ab"}, Case{"ab    ", 0, "  ab  "}}) {
    std::string f = c.in;
    vm::CHRJST(vm::FStr(f, 6), c.mode);
    EXPECT_EQ(f, c.out) << c.in << " " << c.mode;
  }
  std::string p = "  a   b  c ";
  vm::CHRPAK(vm::FStr(p, static_cast<int>(p.size())));
  EXPECT_EQ(vm::CFStr(p).str(), "a b c");
  int starts[2], ends[2], count = 0, st = 0;
  vm::CHRTKN(" one two three", 2, starts, ends, count, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(starts[1], 6);
  EXPECT_EQ(ends[1], 8);
  EXPECT_TRUE(vm::base::equal_constant_time("abc", "abc"));
  EXPECT_FALSE(vm::base::equal_constant_time("abc", "abd"));
  EXPECT_FALSE(vm::base::equal_constant_time("abc", "abcd"));
  EXPECT_FALSE(vm::base::equal_constant_time("", "a"));
}

TEST(BitMaps, SetsWalksAndComplements) {
  int a = 0, b = 0, c = 0;
  vm::BITCRE(a);
  vm::BITCRE(b);
  for (int n : {3, 64, 65, 1000}) vm::BITSET(n, 1, a);
  vm::BITSET(65, 1, b);
  vm::BITSET(2, 1, b);
  std::vector<int> seen;
  int n = 0;
  for (int start = 1; vm::BITNXT(start, n, a); start = n + 1) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<int>{3, 64, 65, 1000}));
  int count = 0;
  vm::BITCNT(a, 100, count);
  EXPECT_EQ(count, 3);
  vm::BITAND(a, b, c);
  vm::BITCNT(c, 2000, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(vm::BITGET(65, c), 1);
  vm::BITCLS(c);
  vm::BITOR(a, b, c);
  vm::BITCNT(c, 2000, count);
  EXPECT_EQ(count, 5);
  vm::BITCLS(c);
  // The complement ends where the map ends: a walk over it terminates.
  vm::BITNOT(b);
  int walked = 0;
  for (int start = 1; vm::BITNXT(start, n, b); start = n + 1) ++walked;
  EXPECT_EQ(walked, 63);
  EXPECT_EQ(vm::BITGET(2, b), 0);
  vm::BITCLS(a);
  vm::BITCLS(b);
}

TEST(ByteOrder, SinglesOfThePortableFilesAreBigEndian) {
  const unsigned char file[4] = {0x40, 0x20, 0x00, 0x00};  // 2.5 big-endian
  float f[1];
  std::memcpy(f, file, 4);
  vm::SWR4GN(f, 1);
  EXPECT_EQ(f[0], 2.5f);
  vm::SWR4NG(f, 1);
  EXPECT_EQ(std::memcmp(f, file, 4), 0);
}

TEST(ByteOrder, SwapsToAndFromTheFileOrders) {
  int v[2] = {0x01020304, 0x0a0b0c0d};
  vm::SWI4NB(v, 2);
  unsigned char b[8];
  std::memcpy(b, v, 8);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[7], 0x0d);
  vm::SWI4BN(v, 2);
  EXPECT_EQ(v[0], 0x01020304);
  std::int16_t s[1] = {0x0102};
  vm::SWI2AA(s, 1);
  EXPECT_EQ(s[0], 0x0201);
  double d[1] = {1.5};
  vm::SWD8NB(d, 1);
  vm::SWD8BN(d, 1);
  EXPECT_EQ(d[0], 1.5);
  float f[1] = {2.5f};
  vm::SWR4NL(f, 1);
  EXPECT_EQ(f[0], 2.5f);  // little-endian machine
}

TEST(CommandLine, OslineJoinsTheArguments) {
  char text[8];
  int st = 0;
  const std::vector<std::string> none;
  vm::base::set_command_arguments_for_testing(&none);
  vm::OSLINE(text, st);
  EXPECT_EQ(st, -1);
  const std::vector<std::string> two{"ab", "cd"};
  vm::base::set_command_arguments_for_testing(&two);
  vm::OSLINE(text, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(text, 8), "ab cd   ");
  const std::vector<std::string> wide{"abcdefghij"};
  vm::base::set_command_arguments_for_testing(&wide);
  vm::OSLINE(text, st);
  EXPECT_EQ(st, 1);
  vm::base::set_command_arguments_for_testing(nullptr);
}

TEST(Interrupt, IsKeptUntilCleared) {
  vm::BRKSET();
  EXPECT_FALSE(vm::QBREAK());
  ::raise(SIGINT);
  EXPECT_TRUE(vm::QBREAK());
  EXPECT_TRUE(vm::QBREAK());
  vm::BRKCLR();
  EXPECT_FALSE(vm::QBREAK());
  vm::BRKOFF();
  ::raise(SIGINT);  // ignored
  EXPECT_FALSE(vm::QBREAK());
  vm::BRKON();
}

volatile sig_atomic_t g_noted = 0;
extern "C" void note_signal(int) { g_noted = 1; }

// A run that notes a request to end itself keeps its handler while it waits
// for a sub-program: the request is neither ignored nor ends it at once.
TEST(Interrupt, AHandlerOfTheProgramsOwnStaysWhileASubProgramRuns) {
  struct sigaction own {
  }, old{};
  own.sa_handler = note_signal;
  sigemptyset(&own.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &own, &old), 0);
  g_noted = 0;
  vm::BRKOFF();
  ::raise(SIGINT);
  EXPECT_EQ(g_noted, 1);
  g_noted = 0;
  vm::BRKON();
  ::raise(SIGINT);
  EXPECT_EQ(g_noted, 1);
  sigaction(SIGINT, &old, nullptr);
}

// A request to end that the caller holds back (blocked, pending) reaches
// the program it starts and waits for, which does not hold it back: the
// program ends at once, and the request is held back again afterwards.
TEST(Programs, ARequestToEndHeldBackReachesTheProgramWaitedFor) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    ::raise(SIGTERM);
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = vm::base::run_program({"/bin/sleep", "30"}, 1, "", "");
    const auto took = std::chrono::steady_clock::now() - t0;
    sigset_t pending;
    sigpending(&pending);
    ::_exit(rc == -2 && took < std::chrono::seconds(20) && sigismember(&pending, SIGTERM) ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(child, &st, 0), child);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << st;
}

}  // namespace
