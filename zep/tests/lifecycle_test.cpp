#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/nametab.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

using testing::Kernel;

std::string spc(int slot) {
  return std::string(zepcmn.m.c.spc[slot], static_cast<std::size_t>(zepcmn.m.w.spclen[slot]));
}

TEST_F(Kernel, StartsWithTerminalStandardCharactersAndDefaults) {
  const ZepcmnWords& w = zepcmn.m.w;
  EXPECT_EQ(w.echo, 1);
  EXPECT_EQ(w.meson, 1);
  EXPECT_EQ(w.kcache, 1);
  EXPECT_EQ(w.watch, 0);
  EXPECT_EQ(w.blkdep, 0);
  EXPECT_EQ(zepcmn.p.initialised, 1);
  EXPECT_EQ(vm::CFStr(zepcmn.p.eof_text).str(), "QUIT");
  EXPECT_EQ(zepcmn.p.eof_len, 4);
  EXPECT_EQ(source.filtyp, 1);
  EXPECT_EQ(source.depth, 1);
  EXPECT_EQ(vm::CFStr(source.filnam).str(), "tty");
  EXPECT_EQ(thread.current, 1);
  EXPECT_EQ(vm::CFStr(thread.name[0]).str(), "thread0001");
  const std::vector<std::string> standard = {"[", "]", "{!", "!}", "(!", "!)", "~", "~", ";", "%"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(spc(i), standard[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(w.brackets, 1);
  EXPECT_EQ(zep_brackets().flag, 0);
  for (float p : menpos.pos) EXPECT_EQ(p, -1.0f);
  EXPECT_EQ(putget.depth, 1);
  for (int m = kGen; m <= kIac; ++m) EXPECT_EQ(*debug_switch(m), 0);
  int n = 0;
  SYMNLC(n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(stack.free, 1);
}

TEST_F(Kernel, SourceTypeNames) {
  struct Case {
    int type;
    const char* name;
  };
  const Case cases[] = {{1, "Terminal"},
                        {2, "ZEP File"},
                        {3, "Watch File"},
                        {11, "Digitizer Menu"},
                        {12, "Tablet Menu"},
                        {21, "Pulldown Menu"},
                        {24, "Key Menu"},
                        {27, "Form Menu"},
                        {30, "Command Cache"},
                        {28, ""},
                        {0, ""},
                        {40, ""},
                        {-3, ""}};
  for (const Case& c : cases) {
    const std::string got = source_type_name(c.type);
    EXPECT_EQ(got.size(), 14u);
    EXPECT_EQ(vm::CFStr(got).str(), c.name) << c.type;
  }
}

TEST_F(Kernel, TraceSwitches) {
  ZEPDBG(0);
  EXPECT_EQ(debug.gen, 1);
  ZEPDBG(0);
  EXPECT_EQ(debug.gen, 0);
  ZEPDBG(5);
  EXPECT_EQ(debug.stk, 1);
  ZEPDBG(-5);
  EXPECT_EQ(debug.stk, 0);
  ZEPDBG(9);
  EXPECT_EQ(debug.iac, 1);
  ZEPDBG(100);
  for (int m = kGen; m <= kIac; ++m) EXPECT_EQ(*debug_switch(m), 1) << m;
  ZEPDBG(-100);
  ZEPDBG(3);
  auto switches = [] {
    std::vector<int> v;
    for (int m = kGen; m <= kIac; ++m) v.push_back(*debug_switch(m));
    return v;
  };
  const std::vector<int> before = switches();
  ZEPDBG(12);
  ZEPDBG(-12);
  EXPECT_EQ(switches(), before);

  cap_.clear();
  ZEPDBG(1005);
  EXPECT_EQ(text(), "can't dump module\n");
  cap_.clear();
  ZEPDBG(1002);
  // The built-in tool and start-up places take the first handles.
  EXPECT_TRUE(cap_.contains("has string tty"));
  EXPECT_EQ(switches(), before);

  cap_.clear();
  ZEPDBG(101);
  const std::vector<std::string> expected = {"gen .FALSE.", "str .FALSE.", "src .TRUE.",  "sym .FALSE.", "stk .FALSE.",
                                             "fun .FALSE.", "thr .FALSE.", "men .FALSE.", "iac .FALSE."};
  ASSERT_EQ(cap_.messages().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cap_.messages()[i].text, "***    " + expected[i]);
}

TEST_F(Kernel, SymbolDumpChangesNoSwitch) {
  SYMSET(".g", "1", 1);
  ::fflush(stdout);
  const testkit::TempDir dir("zepdmp");
  const std::string path = dir / "dump.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const int saved = ::dup(1);
  ::dup2(fd, 1);
  ZEPDBG(1004);
  ::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fd);
  const std::string got = testkit::slurp(path);
  EXPECT_EQ(got,
            "\nDumping global symbols\ni,s,next are: 117 .G  0\nDumping local symbols\ncontents of a hash table\n"
            "   No local variables defined\n");
  EXPECT_EQ(debug.sym, 0);
}

TEST_F(Kernel, SpecialCharacterSets) {
  ZEPENV(2, "", 0, "", 0);
  EXPECT_EQ(spc(kFunOpen), "(+");
  EXPECT_EQ(spc(kFunClose), "+)");
  EXPECT_EQ(spc(kExpOpen), "{!");
  EXPECT_EQ(zepcmn.m.w.brackets, 0);
  EXPECT_EQ(zep_brackets().flag, 1);
  EXPECT_STREQ(zep_brackets().open, "(+");

  ZEPENV(3, "<<", 2, "]", 1);
  EXPECT_EQ(zepcmn.m.w.brackets, 1);
  EXPECT_EQ(zep_brackets().flag, 1);
  ZEPENV(3, "a-long-delimiter-text", 21, ">", 1);
  EXPECT_EQ(spc(kFunOpen), "a-long-delimiter");
  EXPECT_EQ(zep_brackets().open_length, 15);
  ZEPENV(9, "$", 1, "", 0);
  EXPECT_EQ(spc(kSubstitute), "$");
  ZEPENV(4, "<!", 2, "!>", 2);
  ZEPENV(1, "", 0, "", 0);
  EXPECT_EQ(spc(kFunOpen), "[");
  EXPECT_EQ(spc(kSubstitute), "%");
  EXPECT_EQ(spc(kExpOpen), "{!");
  EXPECT_EQ(zep_brackets().flag, 0);

  cap_.clear();
  ZEPENV(0, "", 0, "", 0);
  const std::vector<std::string> listing = {"Function delimiters    [ ]",   "Inline expansion       {! !}",
                                            "Command repetition     (! !)", "ZEP suppression        ~",
                                            "Line continuation      ~",     "Line separation        ;",
                                            "Variable substitution  %"};
  ASSERT_EQ(cap_.messages().size(), listing.size());
  for (std::size_t i = 0; i < listing.size(); ++i) EXPECT_EQ(cap_.messages()[i].text, listing[i]);
  EXPECT_THROW(ZEPENV(10, "", 0, "", 0), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("ZEP FATAL ERROR - Invalid CODE (ZEPENV)"));
}

TEST_F(Kernel, ClearResetAndLineClear) {
  zepcmn.m.w.linpnd = 1;
  zepcmn.m.w.rdw[2] = 7;
  STKPSH(source.pendstk[0], 1);
  STKPSH(source.pendstk[1], 2);
  debug.gen = 1;
  cap_.clear();
  ZEPCLR();
  EXPECT_EQ(zepcmn.m.w.linpnd, 0);
  EXPECT_EQ(zepcmn.m.w.rdw[2], 0);
  EXPECT_EQ(source.pendstk[0], 0);
  EXPECT_EQ(source.pendstk[1], 0);
  EXPECT_EQ(text(), "***    Cleared buffers\n");
  debug.gen = 0;

  vm::FStr(zepcmn.m.c.line).assign("LINE");
  zepcmn.m.w.linlen = 4;
  SRCCLR();
  EXPECT_EQ(zepcmn.m.w.linlen, 0);
  EXPECT_EQ(vm::CFStr(zepcmn.m.c.line).str(), "");

  zepcmn.m.w.meson = 0;
  zepcmn.m.w.msgall = 1;
  zepcmn.m.w.watchcmd = 1;
  vm::MESOFF(0);
  cap_.clear();
  ZEPRST();
  EXPECT_EQ(text(), "\n\nZEP MESSAGE - Reinitializing input source and message environment\n\n\n");
  EXPECT_EQ(zepcmn.m.w.meson, 1);
  EXPECT_EQ(zepcmn.m.w.msgall, 0);
  EXPECT_EQ(zepcmn.m.w.watchcmd, 0);
}

TEST_F(Kernel, ReleaseLeavesTheWatchFileOpenQuitClosesIt) {
  const testkit::TempDir dir("zepwat");
  const std::string file = dir / "session.wat";
  int st = -1;
  vm::MESWAT(2, file, st);
  ASSERT_EQ(st, 0);
  zepcmn.m.w.watch = 1;
  ZEPRLS(false);
  EXPECT_TRUE(vm::meswat_open());
  zep_record_init();
  ZEPINI();
  zepcmn.m.w.watch = 1;
  try {
    ZEPQIT();
  } catch (...) {
  }
  EXPECT_FALSE(vm::meswat_open());
  // The fixture releases once more: start again so that it has something to release.
  zep_record_init();
  ZEPINI();
}

TEST_F(Kernel, DirectivesNotBuiltYetSayso) {
  // The flow-control, routine, variable and typed-output directives are
  // built; their own tests run them through macro files.
  static constexpr int kBuilt[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 17, 18, 19, 20, 21, 22, 23, 25,
                                   26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 39, 43, 44, 45, 47, 48, 49, 50, 51, 52,
                                   55, 56, 57, 58, 63, 64, 66, 67, 37, 38, 59, 61, 62, 24, 41, 42, 53, 40};
  for (int code = 1; code <= 67; ++code) {
    DirectiveHandler h = directive_handler(code);
    if (!h || std::find(std::begin(kBuilt), std::end(kBuilt), code) != std::end(kBuilt)) continue;
    cap_.clear();
    int status = 0;
    h(status);
    EXPECT_EQ(status, -1) << code;
    EXPECT_EQ(text(), std::string("ZEP ERROR - ") + dirnam(code) + " is not available yet\n");
  }
  int status = 0;
  ADPATH(2, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap_.contains("Usage: &MENUPATH")) << text();
  cap_.clear();
  KSET(0);
  EXPECT_EQ(kfile.caching_off, 1);
  KSET(1);
  EXPECT_EQ(kfile.caching_off, 0);
  EXPECT_EQ(text(), "ZEP file caching (KFILE) is now OFF\nZEP file caching (KFILE) is now ON\n");
}

TEST_F(Kernel, StartAgainAfterReleaseIsClean) {
  SYMSET(".keep", "x", 1);
  for (int i = 0; i < 100; ++i) strmak("s", 1);
  ZEPRLS(false);
  zep_record_init();
  ZEPINI();
  int n = -1;
  SYMNGL(n);
  EXPECT_EQ(n, 0);
  // The terminal's name and the built-in tool and start-up places.
  EXPECT_EQ(strpool_in_use(), 1 + source.paths[2][0] + source.paths[3][0]);
  EXPECT_EQ(stack.records, 0);
}

}  // namespace
}  // namespace zep
