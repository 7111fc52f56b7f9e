// The directives where the whole-file table cannot reach: a refused &ELSE
// while errors are ignored, and files named in folders whose names are not
// in lower case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "../src/line_text.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "show.hpp"
#include "zep/sources.hpp"
#include "zep/state_transfer.hpp"
#include "zep/host_graphics.hpp"
#include "zep/lifecycle.hpp"
#include "zep/screen.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/statusline.hpp"

namespace zep {
namespace {

class Directives : public testing::Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    set_terminal_reader([](std::string&) { return false; });
  }
  void TearDown() override {
    set_terminal_reader(nullptr);
    int st = 0;
    vm::MESWAT(1, "", st);
    Kernel::TearDown();
  }
  // The command lines a file hands over until only the terminal is left.
  // ERRORS is the action on errors the file runs with (0 ignore them).
  std::vector<std::string> run(const std::string& path, int errors = -1) {
    int st = 0;
    ZEPFIL(path, "", st);
    EXPECT_EQ(st, 0) << path;
    source.erract = errors;
    std::vector<std::string> out;
    for (int k = 0; k < 100 && source.depth > 1; ++k) {
      char line[1024];
      RDLINE(line, st);
      if (source.depth > 1 || std::string(vm::CFStr(line).trimmed()) != "QUIT")
        out.emplace_back(vm::CFStr(line).trimmed());
    }
    return out;
  }
  testkit::TempDir dir_{"Zep-Directives-"};
};

TEST_F(Directives, TheStatementOfARefusedElseNeverRuns) {
  const std::string f = dir_ / "m.zep";
  testkit::spit(f, "&IF .TRUE. &THEN first\nstray\n&ELSE must-not-run\nafter\n");
  // With errors ignored the file goes on after the refusal: the statement on
  // the &ELSE line goes with it.
  EXPECT_EQ(run(f, 0), (std::vector<std::string>{"first", "stray", "after"}));
  EXPECT_TRUE(cap_.contains("&ELSE directive must follow &IF statement block")) << text();
  // An accepted &ELSE runs its statement only when the condition was false.
  testkit::spit(f, "&IF .FALSE. &THEN no\n&ELSE yes\n&IF .TRUE. &THEN yes2\n&ELSE no2\nlast\n");
  EXPECT_EQ(run(f), (std::vector<std::string>{"yes", "yes2", "last"}));
}

// &MENU placed by a canvas window takes the window of that title from the
// host's canvas lookup: the reference is -(its id) - 10; a title no canvas
// has falls back to the screen with a warning.
TEST_F(Directives, AMenuPlacedByACanvasWindowTakesTheWindowOfThatTitle) {
  std::filesystem::copy_file(std::string(VOK_SOURCE_DIR) + "/tests/data/menus/newpd.menu", dir_ / "newpd.menu");
  set_canvas_find_query([](std::string_view title) { return title == "Map one" ? 42 : -1; });
  for (const auto& [window, placement] : {std::pair{std::string("'Map one'"), std::string("POSNEW 11 0 0 -52 19 0 0")},
                                          std::pair{std::string("nosuch"), std::string("POSNEW 11 0 0 0 19 0 0")}}) {
    SCOPED_TRACE(window);
    const std::string f = dir_ / "m.zep";
    testkit::spit(
        f, "&TERMINAL 9999\n&MENU " + std::string(dir_ / "newpd.menu") + " &POSITION &UL &WINDOW " + window + " &LR\n");
    debug.gen = 1;
    vm::MESSET(0);  // the end of the last run left its condition
    try {
      run(f);
    } catch (const vm::base::ProcessExit&) {
      // The menu, the input source now, has no one to answer it.
    }
    debug.gen = 0;
    EXPECT_TRUE(cap_.contains(placement)) << text();
    EXPECT_EQ(cap_.contains("Window nosuch does not exist, using &SCREEN"), window == "nosuch") << text();
    cap_.clear();
    ZEPRLS(false);
    zep_record_init();
    ZEPINI();
  }
  set_canvas_find_query(nullptr);
}

TEST_F(Directives, FilesInFoldersWithCapitalsAreWrittenWhereTheyAre) {
  std::filesystem::create_directories(dir_ / "Logs");
  const std::string f = dir_ / "m.zep";
  const std::string logs = dir_ / "Logs";
  testkit::spit(
      f, "&SET a 1\n&WATCH " + logs + "/w.wat\n&TYPE watched\n&WATCH &OFF\n&LISTVAR &FILE " + logs + "/v.txt a\n");
  EXPECT_TRUE(run(f).empty()) << text();
  EXPECT_EQ(testkit::slurp(logs + "/v.txt"), "A 1\n");
  EXPECT_EQ(testkit::slurp(logs + "/w.wat"), "watched\n");
}

// With &COMMANDS the watch file records each command handed to the program,
// an empty one (a suppression symbol alone) included, and not the directives that ran.
TEST_F(Directives, TheWatchFileRecordsTheCommandsDelivered) {
  const std::string f = dir_ / "m.zep", w = dir_ / "w.wat";
  testkit::spit(f, "&WATCH " + w + " &COMMANDS\n&SET a 5\ncopy %a% x\n~\nlist (!b c!)\n&WATCH &OFF\n");
  EXPECT_EQ(run(f), (std::vector<std::string>{"copy 5 x", "", "list b", "list c"})) << text();
  EXPECT_EQ(testkit::slurp(w), "|> copy 5 x <|\n|><|\n|> list b <|\n|> list c <|\n");
}

// A tool that the watch file's commands started is not recorded twice: its
// own commands are, the command that started it is taken back.
TEST_F(Directives, TheWatchFileDropsTheCommandThatStartedATool) {
  vm::MESIAM("watcher");
  const std::string tools = dir_ / "tools", f = dir_ / "m.zep", w = dir_ / "w.wat";
  std::filesystem::create_directories(tools + "/watcher");
  testkit::spit(tools + "/watcher/mytool", "&TYPE hi\n");
  testkit::spit(f, "&WATCH " + w + " &COMMANDS\n&ATOOL " + tools + "\nfirst\n");
  EXPECT_EQ(run(f), std::vector<std::string>{"first"}) << text();
  vm::ECHLIN("|> mytool a <|", 0);  // as the reader records the command delivered
  int st = -1;
  ZEPATL("mytool a", st);
  EXPECT_EQ(st, 0) << text();
  ZEPATL("othertool", st);
  EXPECT_EQ(st, -1);
  int closed = 0;
  vm::MESWAT(1, "", closed);
  const std::string got = testkit::slurp(w);
  EXPECT_NE(got.find("|> first <|\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("mytool"), std::string::npos) << got;
}

// With &COORDINATES the watch file records points and texts of coordinates
// in the form its replay reads back.
TEST_F(Directives, TheWatchFileRecordsCoordinates) {
  const std::string f = dir_ / "m.zep", w = dir_ / "w.wat";
  testkit::spit(f, "&WATCH " + w + " &COORDINATES\n");
  EXPECT_TRUE(run(f).empty()) << text();
  ZEPWXY(1.5, -2.25, 0, 0);
  ZEPWXY(10.0, 20.5, 3, 1);
  // The line typed for a text of coordinates gives way to its record.
  vm::ECHLIN("|> 7 8 <|", 0);
  ZEPWTX("7 8");
  const std::string got = testkit::slurp(w), want = "|>* 1.5 -2.25 *<|\n|>* 3 10 20.5 *<|\n|>* 7 8 *<|\n";
  ASSERT_GE(got.size(), want.size()) << got;
  EXPECT_EQ(got.substr(got.size() - want.size()), want) << got;
}

// The flag that allows &ARGS: kept by the directives that may stand before
// it, set again when &THREAD makes another thread current.
TEST_F(Directives, ArgsStaysAllowedOnlyAfterItsPermittedDirectives) {
  auto dispatch = [](const std::string& line) {
    text::set_current_line(line);
    int st = 0;
    ZEPDIR(st);
  };
  set_directive_handler(61, [](int& status) {
    thread.current = thread.current == 2 ? 3 : 2;
    status = 0;
  });
  set_directive_handler(43, [](int& status) { status = 0; });
  zepcmn.m.w.argpnd = 1;
  dispatch("&SEVERITY &WARNING &IGNORE");
  EXPECT_EQ(zepcmn.m.w.argpnd, 1);
  dispatch("&TYPE x");
  EXPECT_EQ(zepcmn.m.w.argpnd, 0);
  dispatch("&THREAD &CREATE t &TTY");
  EXPECT_EQ(zepcmn.m.w.argpnd, 1);
  clear_directive_handlers();
}

}  // namespace
}  // namespace zep

namespace zep {
namespace {

// A scripted owner of the point services: one point to read, a stack of
// pushed points.
struct PointOwner {
  static inline std::vector<std::tuple<double, double, int>> stack;
  static inline int reads = 0;
  static void locate(int space, int device, double& x, double& y, int& key, int& status) {
    ++reads;
    EXPECT_EQ(space, 2);
    EXPECT_EQ(device, -14);
    x = 3.5, y = -4, key = 7, status = 0;
  }
  static void push(double x, double y, int key, int& status) {
    stack.emplace_back(x, y, key);
    status = 0;
  }
  static void clear() { stack.clear(); }
  static void last(double& x, double& y, int& key) {
    if (stack.empty()) {
      key = 9999;
      return;
    }
    std::tie(x, y, key) = stack.back();
  }
  static int graphics_input() { return 1; }
  static inline int device = 9999;
  static int graphics_device() { return device; }
};

class Points : public Directives {
 protected:
  void SetUp() override {
    Directives::SetUp();
    FaultHooks h;
    h.locate = &PointOwner::locate;
    h.push = &PointOwner::push;
    h.clear = &PointOwner::clear;
    h.last = &PointOwner::last;
    h.graphics_input = &PointOwner::graphics_input;
    set_fault_hooks(h);
    PointOwner::device = 9999;
    set_graphics_device_query(&PointOwner::graphics_device);
    PointOwner::stack.clear();
    PointOwner::reads = 0;
    ZEPGRA();
  }
  void TearDown() override {
    set_fault_hooks(FaultHooks{});
    set_graphics_device_query(nullptr);
    Directives::TearDown();
  }
};

TEST_F(Points, GetpointReadsPushesAndStoresThePoint) {
  const std::string f = dir_ / "p.zep";
  testkit::spit(f,
                "&GETPOINT &MAP &MOUSE &PUSH\n&TYPE [SHOW &GETPOINT]\n&PUSHPOINT 1 10.5 20\n&GETLASTPOINT\n"
                "&TYPE [SHOW &GETPOINT]\n&TEST &ON\n&GETPOINT &MAP &MOUSE &PUSH\n&TEST &OFF\n&TYPE done\n");
  run(f);
  EXPECT_EQ(PointOwner::reads, 2);
  // The first read was pushed; the read in test mode was not.
  ASSERT_EQ(PointOwner::stack.size(), 2u) << text();
  EXPECT_EQ(PointOwner::stack[0], std::make_tuple(3.5, -4.0, 7));
  EXPECT_EQ(PointOwner::stack[1], std::make_tuple(10.5, 20.0, 1));
  EXPECT_TRUE(cap_.contains("7,3.5,-4")) << text();
  EXPECT_TRUE(cap_.contains("1,10.5,20")) << text();
  EXPECT_TRUE(cap_.contains("done")) << text();
  EXPECT_EQ(lastpt.status, 1);
}

// The fault trace names the levels that unwound, from the top of the
// fault stack down: the line reader, the dispatcher, the point directive.
TEST_F(Points, TheFaultTraceNamesEveryLevelThatUnwound) {
  const std::string f = dir_ / "p.zep";
  testkit::spit(f, "&GETPOINT &MAP &MOUSE\n");
  debug.gen = 1;
  run(f);
  debug.gen = 0;
  const std::string all = text();
  const std::size_t at = all.find("fault trace:");
  ASSERT_NE(at, std::string::npos) << all;
  EXPECT_EQ(all.find("      ZEPRDX", at), std::string::npos) << all;
  const std::size_t rdl = all.find("      ZEPRDL", at), dir = all.find("      ZEPDIR", at),
                    getp = all.find("      ADGETP", at);
  ASSERT_NE(getp, std::string::npos) << all;
  EXPECT_LT(rdl, dir);
  EXPECT_LT(dir, getp);
  EXPECT_EQ(PointOwner::reads, 1);
}

TEST_F(Points, GetlastpointOnAnEmptyStackLeavesThePointInvalid) {
  const std::string f = dir_ / "p.zep";
  testkit::spit(f, "&PUSHPOINT 1 2 3\n&FLUSHPOINTS\n&GETLASTPOINT\n&TYPE never\n");
  lastpt.status = 1;
  run(f);
  EXPECT_TRUE(PointOwner::stack.empty());
  EXPECT_EQ(lastpt.status, 0);
  EXPECT_TRUE(cap_.contains("Previous point has not been set")) << text();
  EXPECT_FALSE(cap_.contains("never")) << text();
}

TEST_F(Points, RefusalsOfThePointDirectives) {
  const std::string f = dir_ / "p.zep";
  struct Row {
    const char* line;
    const char* message;
  };
  const Row rows[] = {
      {"&PUSHPOINT 1 10.5", "Usage: &PUSHPOINT"},
      {"&PUSHPOINT x 1 2", "Invalid KEY value"},
      {"&PUSHPOINT 1 a 2", "Invalid X value"},
      {"&PUSHPOINT 1 2 b", "Invalid Y value"},
      {"&PUSHPOINT", "Point data variables not set by previous &GETPOINT directive"},
      {"&GETPOINT &SIDEWAYS", "Usage: &GETPOINT"},
      {"&GETPOINT &DIGITIZER", "Digitizer not initialized"},
      {"&FLUSHPOINTS now", "Usage: &FLUSHPOINTS"},
      {"&GETLASTPOINT now", "Usage: &GETLASTPOINT"},
  };
  for (const Row& r : rows) {
    cap_.clear();
    lastpt.status = 0;
    testkit::spit(f, std::string(r.line) + "\n");
    run(f, 0);
    EXPECT_TRUE(cap_.contains(r.message)) << r.line << "\n" << text();
  }
  // A device model below 2, or 1039, gives no points: &GETPOINT and
  // &GETLASTPOINT refuse before asking for one; &PUSHPOINT still pushes.
  for (const int device : {0, 1, 1039}) {
    PointOwner::device = device;
    for (const char* line : {"&GETPOINT &MAP &MOUSE", "&GETLASTPOINT"}) {
      cap_.clear();
      testkit::spit(f, std::string(line) + "\n");
      run(f, 0);
      EXPECT_TRUE(cap_.contains("Not a graphic device")) << device << " " << line << "\n" << text();
    }
    cap_.clear();
    testkit::spit(f, "&PUSHPOINT 1 2 3\n");
    run(f);
    EXPECT_FALSE(cap_.contains("Not a graphic device")) << text();
  }
  EXPECT_EQ(PointOwner::stack.size(), 3u);
  PointOwner::device = 9999;
  // Without graphics every point directive but &FLUSHPOINTS refuses at once.
  zepcmn.p.graphics = 0;
  for (const char* line : {"&GETPOINT", "&PUSHPOINT 1 2 3", "&GETLASTPOINT"}) {
    cap_.clear();
    testkit::spit(f, std::string(line) + "\n");
    run(f, 0);
    EXPECT_TRUE(cap_.contains("program without graphics")) << line << "\n" << text();
  }
  EXPECT_EQ(PointOwner::reads, 0);
}

// A fault answered with a state the line reader did not leave ends the run
// with "bad fault return"; a handler entered at a resume point it never set
// ends it with "Can't return into fault".
TEST_F(Points, AWrongFaultReturnEndsTheRun) {
  char line[1024];
  int code = 2;
  fault.raised = 1;
  fault.state = 108;
  EXPECT_THROW(ZEPRDX(line, code), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("bad fault return")) << text();
  cap_.clear();
  fault.raised = 1;
  fault.substate = 999;
  int st = 0;
  EXPECT_THROW(ADGETP(st), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Can't return into fault")) << text();
  fault.raised = 0;
  fault.stack = 0;
}

// The settings of the directives travel with the macro state: the parent
// sends them, a fresh kernel (the child) takes them in, changes one and sends
// them back.
TEST_F(Directives, SettingsTravelToAChildAndBack) {
  auto dispatch = [](const std::string& line) {
    text::set_current_line(line);
    int st = 0;
    ZEPDIR(st);
    EXPECT_EQ(st, 0) << line;
  };
  auto show = [](const std::string& what) {
    char answer[1024];
    int len = 0, st = 0;
    ZEPSHO(what, answer, 1024, len, st);
    EXPECT_EQ(st, 0) << what;
    return std::string(answer, static_cast<std::size_t>(std::max(len, 0)));
  };
  for (const char* line : {"&ECHO &BRIEF", "&MESSAGES &OFF &INFO", "&PT &ON", "&ABBREVIATIONS &ON",
                           "&SEVERITY &WARNING &FAIL", "&SEVERITY &ERROR &IGNORE"})
    dispatch(line);
  testing::hand_over(dir_ / "to_child.arg");
  EXPECT_EQ(show("&ECHO"), "&BRIEF");
  EXPECT_EQ(show("&MESSAGES"), "&OFF,&INFO");
  EXPECT_EQ(show("&PT"), "&ON");
  EXPECT_EQ(show("&ABBREVIATIONS"), "&ON");
  EXPECT_EQ(show("&SEVERITY"), "&FAIL,&IGNORE");
  dispatch("&ECHO &OFF");
  dispatch("&MESSAGES &OFF &ALL");
  testing::hand_over(dir_ / "to_parent.arg");
  EXPECT_EQ(show("&ECHO"), "&OFF");
  EXPECT_EQ(show("&MESSAGES"), "&OFF,&ALL");
  EXPECT_EQ(show("&PT"), "&ON");
  dispatch("&MESSAGES &ON");
}

// SHOW VERSION answers the three parts of the libraries' release; it takes
// no further word.
TEST_F(Directives, ShowVersionAnswersTheReleaseInThreeParts) {
  auto show = [](const std::string& what, int& st) {
    char answer[1024];
    int len = 0;
    ZEPSHO(what, answer, 1024, len, st);
    return std::string(answer, static_cast<std::size_t>(std::max(len, 0)));
  };
  int st = -9;
  EXPECT_EQ(show("VERSION", st), "7,1,2");
  EXPECT_EQ(st, 0);
  vm::base::set_version_for_testing("10.2.33");
  EXPECT_EQ(show("version", st), "10,2,33");
  EXPECT_EQ(st, 0);
  vm::base::set_version_for_testing(nullptr);
  show("VERSION 2", st);
  EXPECT_EQ(st, 2);
}

// SHOW &TERMINAL and SHOW SCREENSIZE answer from the terminal type that
// &TERMINAL set: the type with its input device, and the screen's two sizes
// (the further two screen values for the screen itself, 9999).
TEST_F(Directives, ShowAnswersTheTerminalTypeThatIsSet) {
  auto show = [](const std::string& what) {
    char answer[1024];
    int len = 0, st = 0;
    ZEPSHO(what, answer, 1024, len, st);
    EXPECT_EQ(st, 0) << what;
    return std::string(answer, static_cast<std::size_t>(std::max(len, 0)));
  };
  const Smgsys saved = smgsys;
  const Sm2sys saved2 = sm2sys;
  zepcmn.m.w.termset = 0;
  EXPECT_EQ(show("&TERMINAL"), "' ',' '");
  EXPECT_EQ(show("SCREENSIZE"), "0,0");
  struct Row {
    const char* type;
    std::string terminal, size;
  };
  for (const Row& r : {Row{"9999", "9999,&MOUSE", "7,9"}, Row{"VT100", "VT100,&MOUSE", "24,80"}}) {
    vm::FStr(smgsys.device).assign(r.type);
    smgsys.display_class = 2;
    set_screen_size(24, 80);
    sm2sys.w[3] = 7;
    sm2sys.w[4] = 9;
    zepcmn.m.w.termset = 1;
    EXPECT_EQ(show("&TERMINAL"), r.terminal);
    EXPECT_EQ(show("SCREENSIZE"), r.size) << r.type;
  }
  zepcmn.m.w.termset = 0;
  smgsys = saved;
  sm2sys = saved2;
}

// &DALINES hands the number of dialog lines to the screen menus (at least 5
// unless 0), and SHOW &DALINES answers it, with MAXIMUM the screen's rows.
TEST_F(Directives, DalinesSetsTheDialogLinesThatShowAnswers) {
  auto show = [](const std::string& what, int want = 0) {
    char answer[1024];
    int len = 0, st = 0;
    ZEPSHO(what, answer, 1024, len, st);
    EXPECT_EQ(st, want) << what;
    return std::string(answer, static_cast<std::size_t>(std::max(len, 0)));
  };
  const Smgsys saved = smgsys;
  const Sm2sys saved2 = sm2sys;
  vm::FStr(smgsys.device).assign("9999");
  smgsys.display_class = 2;
  set_screen_size(40, 80);
  zepcmn.m.w.termset = 1;
  for (const auto& [line, lines] : std::vector<std::pair<std::string, std::string>>{
           {"&DALINES 7", "7"}, {"&DALINES 3", "5"}, {"&DALINES 0", "0"}}) {
    text::set_current_line(line);
    int st = 0;
    ZEPDIR(st);
    EXPECT_EQ(st, 0) << line;
    EXPECT_EQ(show("&DALINES"), lines) << line;
  }
  EXPECT_EQ(show("&DALINES maximum"), "40");
  show("&DALINES MINIMUM", 2);
  show("&DALINES MAXIMUM 1", 3);
  zepcmn.m.w.termset = 0;
  smgsys = saved;
  sm2sys = saved2;
}

// SHOW &MESSAGES answers &POPUP while messages are on and shown in pop-ups.
TEST_F(Directives, ShowMessagesAnswersPopupWhileMessagesGoToPopups) {
  auto show = [] {
    char answer[1024];
    int len = 0, st = 0;
    ZEPSHO("&MESSAGES", answer, 1024, len, st);
    EXPECT_EQ(st, 0);
    return std::string(answer, static_cast<std::size_t>(std::max(len, 0)));
  };
  auto dispatch = [](const std::string& line) {
    text::set_current_line(line);
    int st = 0;
    ZEPDIR(st);
    EXPECT_EQ(st, 0) << line;
  };
  EXPECT_EQ(show(), "&ON");
  vm::SETMES(3, 1);
  EXPECT_EQ(show(), "&POPUP");
  dispatch("&MESSAGES &OFF &INFO");
  EXPECT_EQ(show(), "&OFF,&INFO");
  dispatch("&MESSAGES &OFF &ALL");
  EXPECT_EQ(show(), "&OFF,&ALL");
  vm::SETMES(3, 0);
  dispatch("&MESSAGES &ON");
  EXPECT_EQ(show(), "&ON");
}

// A terminal type set by &TERMINAL marks the macro state as changed, so that
// a sub-program hands it back to its caller.
TEST_F(Directives, TerminalMarksTheStateChanged) {
  const Smgsys saved = smgsys;
  const Sm2sys saved2 = sm2sys;
  zepcmn.m.w.modified = 0;
  text::set_current_line("&TERMINAL 9999");
  int st = 0;
  ZEPDIR(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(zepcmn.m.w.termset, 1);
  EXPECT_EQ(zepcmn.m.w.modified, 1);
  zepcmn.m.w.termset = 0;
  smgsys = saved;
  sm2sys = saved2;
}

}  // namespace
}  // namespace zep
