// End-to-end tests of the screen menus through `vokdev zep` with scripted
// window input: menus of every kind picked, forms filled in, the pop-up
// list, the reply and query forms, tablet and digitizer menus, and screen
// snapshots of each scene (into VMW32_SNAP when it names a folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;

const std::string kMenus = std::string(VOK_SOURCE_DIR) + "/../../zep/tests/data/menus/";

class ZepScreen : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"tools.menu", "side.menu", "newpd.menu", "grid.menu", "keys.menu", "two.menu", "every.menu",
                          "tablet.menu", "tablet41.menu", "digitizer.menu", "message.txt"})
      testkit::spit(dir / f, testkit::slurp(kMenus + f));
    const char* snap = std::getenv("VMW32_SNAP");
    snaps = snap && *snap && std::filesystem::is_directory(snap) ? std::string(snap) : std::string(dir / "snaps");
    std::filesystem::create_directories(snaps);
  }
  // Runs vokdev zep ARGS in DIR with SCRIPT as the window input and INPUT
  // as its standard input.
  Outcome zep(std::vector<std::string> args, const std::string& script = "", const std::string& input = "") const {
    testkit::spit(dir / "script", script);
    testkit::spit(dir / "stdin", input);
    args.insert(args.begin(), {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$0\" \"$@\" <stdin", testkit::vokdev(),
                               dir.path(), "zep"});
    return testkit::run_program(args, dir, {"VMW32_INPUT=" + (dir / "script")});
  }
  std::string snap(const std::string& name) const { return "snap " + snaps + "/" + name + "\n"; }
  void expect_snapshot(const std::string& name) const {
    const std::filesystem::path p = std::filesystem::path(snaps) / name;
    ASSERT_TRUE(std::filesystem::exists(p)) << p;
    EXPECT_GT(std::filesystem::file_size(p), 100u);
  }
  static void expect_has(const Outcome& r, const std::string& text) {
    EXPECT_NE(r.out.find(text), std::string::npos) << "wanted '" << text << "' in\n" << r.out << r.err;
  }
  TempDir dir{"zep-screen-"};
  std::string snaps;
};

TEST_F(ZepScreen, EveryMenuKindGivesThePickedAction) {
  struct Case {
    const char *file, *kind, *script, *command, *snapshot;
  } cases[] = {
      {"tools.menu", "1", "menu File>Open\n", "command: 'open it'", "pulldown.png"},
      {"side.menu", "2", "click \"View\"\nmenu Zoom\n", "command: zoom", "sidebar_popup.png"},
      {"newpd.menu", "8", "menu File>More>Save\n", "command:  save.zep", nullptr},
      {"grid.menu", "3", "click \"Erase\"\n", "command: erase", "matrix.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The snapshot is taken where the pick is about to be made (a sidebar's
    // popup after its button).
    std::string script = c.script;
    if (c.snapshot) {
      const std::size_t last = script.rfind('\n', script.size() - 2);
      script.insert(last == std::string::npos ? 0 : last + 1, snap(c.snapshot));
    }
    const Outcome r = zep({"device", "9999", "menu", c.file, c.kind}, script);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    expect_has(r, "device 9999 status 0");
    expect_has(r, c.command);
    if (c.snapshot) expect_snapshot(c.snapshot);
  }
}

TEST_F(ZepScreen, KeyMenuOnTheTerminalTakesItsKeyFromStandardInput) {
  const Outcome r = zep({"menu", "keys.menu", "4"}, "", "b\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  expect_has(r, "command: other_b");
}

TEST_F(ZepScreen, FormFilledInTwoFieldsAndEndedByItsButton) {
  const Outcome r = zep({"device", "9999", "menu", "two.menu", "7", "get", "NAME", "get", "TOWN"},
                        "click #2\ntype Anna\nclick #4\ntype Ulm\nclick \"Apply\"\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  expect_has(r, "done.zep\n");
  expect_has(r, "NAME=Anna");
  expect_has(r, "TOWN=Ulm");
  EXPECT_EQ(r.err.find("Windows API Error"), std::string::npos) << r.err;
}

TEST_F(ZepScreen, FormWithEveryFieldKind) {
  const Outcome r = zep({"device", "9999", "menu", "every.menu", "7", "get", "KIND", "get", "SURE", "get", "PICK"},
                        snap("form_every_field.png") + "click \"Points\"\nclick #8\nclick \"Apply\"\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  expect_has(r, "done.zep\n");
  expect_has(r, "KIND=2");
  expect_has(r, "SURE=.TRUE.");
  expect_snapshot("form_every_field.png");
}

// On the window display a form's symbol field is a symbol list: its canvas
// shows each symbol of the list drawn in its colour (2 red, 3 green).
TEST_F(ZepScreen, ASymbolFieldOnTheDisplayShowsTheSymbolsDrawn) {
  testkit::spit(dir / "sym.menu",
                "7 Symbols\n Line: %sym\n %go\n%sym INPUT y 10 SCROLL YES ROWS 4 SYMBOL -LINE -RANGE 1-3\n"
                "%go BUTTON RETURN Apply done.zep\n");
  const std::vector<std::string> symbols = {"symbol", "LINE", "1", "type=1 colour=2",
                                            "symbol", "LINE", "2", "type=1 colour=3"};
  auto colours = [&](const std::vector<std::string>& first, const std::string& name) {
    std::vector<std::string> args = first;
    args.insert(args.end(), symbols.begin(), symbols.end());
    args.insert(args.end(), {"device", "9999", "menu", "sym.menu", "7"});
    const Outcome r = zep(args, "wait 100\n" + snap(name) + "click \"Apply\"\n");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    expect_has(r, "done.zep\n");
    win32_test::Image image;
    EXPECT_TRUE(win32_test::read_png(std::filesystem::path(snaps) / name, image)) << name;
    std::pair<int, int> n{0, 0};
    for (const std::uint32_t p : image.rgb) {
      if (p == 0xFF0000u) ++n.first;
      if (p == 0x00FF00u) ++n.second;
    }
    return n;
  };
  const auto shown = colours({"graphics", "9999"}, "form_symbol_list.png");
  EXPECT_GT(shown.first, 20) << "symbol 1 is not drawn";
  EXPECT_GT(shown.second, 20) << "symbol 2 is not drawn";
  // Without the display the field is a list of texts: nothing drawn.
  EXPECT_EQ(colours({}, "form_symbol_texts.png"), std::make_pair(0, 0));
}

// &MENU with the graphics kernel on the display places a pulldown menu by
// the display window (its lower left on the window's upper left); with any
// other device the menus are staggered on the screen.
TEST_F(ZepScreen, MenuPlacementFollowsTheGraphicsDevice) {
  testkit::spit(dir / "m.zep", "&TERMINAL 9999\n&MENU tools.menu &PULLDOWN\n");
  Outcome r = zep({"graphics", "9999", "debug", "1", "run", "m.zep"}, "menu File>Open\n");
  expect_has(r, "POSNEW 17 0 0 -2 11 0 0");
  r = zep({"debug", "1", "run", "m.zep"}, "menu File>Open\n");
  expect_has(r, "POSNEW -1 0 0 0 0 0 0");
}

TEST_F(ZepScreen, PopupListPicks) {
  struct Case {
    std::vector<std::string> args;
    std::string script, pick;
  } cases[] = {
      {{"3", "", "a", "b", "c"}, snap("popup.png") + "dblclick \"b\"\n", "pick 2"},
      {{"3", "", "a", "b", "c"}, "dblclick \"_none_\"\n", "pick 0"},
      {{"3", "", "a", "b", "c"}, "dblclick \"_other_\"\n", "pick -1"},
      {{"3", "", "a", "b", "c"}, "click \"Cancel\"\n", "pick -99"},
      {{"2", "", "a"}, "dblclick \"_other_\"\n", "pick -1"},
      // Nothing to select: its one entry "OK" (the list's first line).
      {{"0", ""}, "key Home\nkey Enter\n", "pick 0"},
      {{"1", ""}, "key Home\nkey Enter\n", "pick 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> args{"device", "9999", "popup"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = zep(args, c.script);
    expect_has(r, c.pick + "\n");
  }
  expect_snapshot("popup.png");
}

TEST_F(ZepScreen, ResponseAndQueryForms) {
  const Outcome typed =
      zep({"device", "9999", "response", "Your name?", ""}, "type hello\n" + snap("response.png") + "click \"OK\"\n");
  expect_has(typed, "reply: hello");
  expect_snapshot("response.png");
  struct Case {
    const char *dflt, *script, *answer;
  } cases[] = {
      {"Maybe", "click \"YES\"\n", "answer: .TRUE."},
      {"Maybe", "click \"NO\"\n", "answer: .FALSE."},
      {"Maybe", "click \"Maybe\"\n", "answer: Maybe"},
      {".true.", "close \"Query\"\n", "answer: .TRUE."},
      {"", "close \"Query\"\n", "answer: .FALSE."},
      // From the keyboard: the form starts on its default answer, which
      // Enter and Space give; Tab moves on to the next button (round to YES).
      {"Maybe", "key Enter\n", "answer: Maybe"},
      {"Maybe", "key Space\n", "answer: Maybe"},
      {"", "key Enter\n", "answer: .FALSE."},
      {"Maybe", "key Tab\nkey Space\n", "answer: .TRUE."},
      {".true.", "key Tab\nkey Space\n", "answer: .FALSE."},
      {"", "key Shift+Tab\nkey Enter\n", "answer: .TRUE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SCOPED_TRACE(c.dflt);
    const Outcome r = zep({"device", "9999", "query", "Go on?", c.dflt}, c.script);
    expect_has(r, c.answer);
  }
  // The reply from the keyboard: Enter (or Tab) in its field answers as OK.
  for (const Case& c : std::initializer_list<Case>{{"", "type hello\nkey Enter\n", "reply: hello"},
                                                   {"abc", "key Enter\n", "reply: abc"},
                                                   {"", "type hello\nkey Tab\nkey Space\n", "reply: hello"}}) {
    SCOPED_TRACE(c.script);
    expect_has(zep({"device", "9999", "response", "Your name?", c.dflt}, c.script), c.answer);
  }
  const Outcome shown = zep({"device", "9999", "query", "Go on?", "Maybe"}, snap("query.png") + "click \"NO\"\n");
  expect_snapshot("query.png");
}

TEST_F(ZepScreen, MessageWindowAndTimedMessage) {
  const Outcome m = zep({"device", "9999", "message", "message.txt"}, snap("message.png") + "click \"Quit\"\n");
  EXPECT_EQ(m.code, 0) << m.out << m.err;
  expect_snapshot("message.png");
  const Outcome t = zep({"device", "9999", "timed", "Drawing the map", "2", "1"}, snap("timed.png"));
  EXPECT_EQ(t.code, 0) << t.out << t.err;
  expect_snapshot("timed.png");
}

TEST_F(ZepScreen, TabletAndDigitizerMenusReportWhatTheyCannotDo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"menu", "tablet41.menu", "5"}, "Menu size too large (over 1600 cells)"},
      {{"menu", "digitizer.menu", "6"}, "Digitizer type has not been specified"},
      {{"device", "9999", "menu", "tablet.menu", "5"}, "Tablet not configured"},
      {{"menu", "tablet.menu", "5"}, "Tablet not configured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome r = zep(c.args);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
  }
}

TEST_F(ZepScreen, MenuDirectiveMakesTheMenuTheSourceAndRunsItsPinActionWhenClosed) {
  testkit::spit(dir / "m.zep",
                "&TERMINAL 9999\n&MENU tools.menu &PULLDOWN &STRIPE Tools &PINACTION '&TYPE pinned'\n&TYPE after\n");
  const Outcome r = zep({"run", "m.zep"}, "menu File>Open\nclose \"Tools\"\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "command: 'open it'\npinned\nafter\n") << r.err;
  // A key menu needs no terminal type.
  testkit::spit(dir / "k.zep", "&MENU keys.menu &KEY\n");
  const Outcome k = zep({"run", "k.zep"}, "", "A\n");
  EXPECT_NE(k.out.find("command: run_a"), std::string::npos) << k.out << k.err;
}

// &ENABLE switches, by name, a form's control and its menu bar's entries,
// and a pulldown menu's headers and choices, in the thread that shows them;
// the window shows each switch when its thread takes input.
TEST_F(ZepScreen, EnableSwitchesControlsAndMenuEntriesOfAThread) {
  testkit::spit(dir / "f2.menu",
                "7 Enable form\n Name: %name\n %save %cancel\n%FORMOPT MENU newpd.menu\n"
                "%name INPUT NAME 20 CHARACTER\n%save BUTTON RETURN Save &type saved\n"
                "%cancel BUTTON CANCEL Quit &type quit\n");
  struct Case {
    const char* menu;
    const char* switches;  // &ENABLE words after the thread's name, one line each
    const char* script;
    const char* wanted;  // in the output or the window input's report
    const char* unwanted;
  } cases[] = {
      {"f2.menu", "&OFF SAVE", "click \"Save\"\nclick \"Quit\"\n", "quit", "saved"},
      {"f2.menu", "&OFF SAVE|&ON SAVE", "click \"Save\"\n", "saved", nullptr},
      {"f2.menu", "&OFF open1", "menu File>Open\n", "menu item File>Open is greyed", "command: do it"},
      {"f2.menu", "&OFF OPEN1|&ON OPEN1", "menu File>Open\n", "command: do it", "greyed"},
      {"f2.menu", "&OFF FILE", "menu File>Open\n", "menu File is greyed", "command: do it"},
      {"newpd.menu", "&OFF OPEN1", "menu File>Open\n", "menu item File>Open is greyed", "command: do it"},
      {"newpd.menu", "&OFF OPEN1|&ON OPEN1", "menu File>Open\n", "command: do it", "greyed"},
      {"newpd.menu", "&OFF FILE", "menu File>Open\n", "menu File is greyed", "command: do it"},
      {"newpd.menu", "&OFF FILE|&ON FILE", "menu File>Open\n", "command: do it", "greyed"},
      {"newpd.menu", "&OFF NOSUCH", "menu File>Open\n", "NOSUCH is not a valid control", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + c.switches);
    std::string body = "&TERMINAL 9999\n&THREAD &CREATE menu1 &MENU " + std::string(c.menu) + "\n";
    for (std::string rest = c.switches;;) {
      const std::size_t bar = rest.find('|');
      const std::string one = rest.substr(0, bar);
      body += "&ENABLE " + one.substr(0, one.find(' ')) + " menu1 " + one.substr(one.find(' ') + 1) + "\n";
      if (bar == std::string::npos) break;
      rest = rest.substr(bar + 1);
    }
    // The first thread ends, so that the menu's thread takes the input.
    body += "&THREAD &DELETE thread0001\n";
    testkit::spit(dir / "e.zep", body);
    const Outcome r = zep({"run", "e.zep"}, c.script);
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.wanted), std::string::npos) << body << all;
    if (c.unwanted) {
      EXPECT_EQ(all.find(c.unwanted), std::string::npos) << body << all;
    }
    EXPECT_EQ(all.find("does not contain enablable controls"), std::string::npos) << all;
  }
}

TEST_F(ZepScreen, TerminalDevices) {
  const Outcome bad = zep({"device", "vt100"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE((bad.out + bad.err).find("Terminal file not found"), std::string::npos) << bad.out << bad.err;
  expect_has(bad, "device vt100 status -1");
}

}  // namespace
