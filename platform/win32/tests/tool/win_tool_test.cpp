// The window tool end to end: scripts on the controls window, the dialog
// templates of the shared resources, the popup list, running out of input
// and the screen snapshots.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

testkit::Outcome run(const testkit::TempDir& dir, const std::vector<std::string>& args, const std::string& script,
                     std::vector<std::string> env = {}) {
  testkit::spit(dir / "script.txt", script);
  env.push_back("VMW32_INPUT=" + dir / "script.txt");
  std::vector<std::string> argv{kVokdev, "win"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::run_program(argv, dir, env);
}

bool has_line(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(WinTool, ControlsScripts) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> lines;  // each must be printed
  };
  const Case cases[] = {
      {"a click toggles the check box",
       "click \"Check\"\nclick \"Check\"\nclick \"Check\"\nmenu File>Quit\n",
       {"command 2 0", "state check=1 radio=0 edit=\"\" list=-1 scroll=0"}},
      {"arrows move between the radio buttons",
       "click \"One\"\nkey Down\nclose \"Controls\"\n",
       {"command 3 0", "command 4 0", "state check=0 radio=4 edit=\"\" list=-1 scroll=0"}},
      {"and back", "click \"Two\"\nkey Up\nmenu File>Quit\n", {"state check=0 radio=3 edit=\"\" list=-1 scroll=0"}},
      {"typing fills the edit",
       "click #5\ntype hello, world\nkey Backspace\nmenu File>Quit\n",
       {"command 5 768", "state check=0 radio=0 edit=\"hello, worl\" list=-1 scroll=0"}},
      {"a double click on an entry",
       "dblclick \"beta\"\nmenu File>Quit\n",
       {"command 6 1", "command 6 2", "state check=0 radio=0 edit=\"\" list=1 scroll=0"}},
      // The focus starts on Push; Tab goes Check, One (Two has no tab
      // stop), the edit.
      {"Tab follows the tab stops",
       "key Tab\nkey Space\nkey Tab\nkey Tab\ntype x\nmenu File>Quit\n",
       {"command 2 0", "state check=1 radio=0 edit=\"x\" list=-1 scroll=0"}},
      {"Shift+Tab goes back",
       "key Shift+Tab\nkey Right\nkey Right\nmenu File>Quit\n",
       {"scroll 1 2", "state check=0 radio=0 edit=\"\" list=-1 scroll=2"}},
      {"the accelerator table",
       "key Ctrl+W\nkey Ctrl+D\nkey W\nmenu File>Quit\n",
       {"command 1001 1", "command 1012 1", "state check=0 radio=0 edit=\"\" list=-1 scroll=0"}},
      {"the scroll bar's arrows and page",
       "click #8@294,8\nclick #8@294,8\nclick #8@200,8\nclick #8@4,8\nmenu File>Quit\n",
       {"scroll 1 1", "scroll 1 2", "scroll 3 5", "scroll 0 4", "scroll 8 4",
        "state check=0 radio=0 edit=\"\" list=-1 scroll=4"}},
      {"the menu bar by mouse",
       "click \"File\"\nclick \"Open\"\nclick \"File\"\nclick \"Quit\"\n",
       {"command 101 0", "command 102 0", "state check=0 radio=0 edit=\"\" list=-1 scroll=0"}},
      {"Enter pushes the button with the focus", "key Enter\nkey Space\nmenu File>Quit\n", {"command 1 0"}},
      // Alt+F4 closes the window whichever of its controls has the focus.
      {"Alt+F4 in a control closes its window",
       "click #5\ntype x\nkey Alt+F4\n",
       {"state check=0 radio=0 edit=\"x\" list=-1 scroll=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    const auto r = run(dir, {"controls"}, c.script);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const std::string& line : c.lines) EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
  }
}

TEST(WinTool, RunningOutOfInputEndsTheProgram) {
  struct Case {
    std::vector<std::string> args;
    const char* script;
  };
  const Case cases[] = {{{"controls"}, "click \"Check\"\n"},
                        {{"controls"}, ""},
                        {{"popup", "a", "b"}, "key Down\n"},
                        {{"controls"}, "click \"File\"\n"}};  // inside the open menu
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testkit::TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    const auto r = run(dir, c.args, c.script);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find("no input left"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("state "), std::string::npos);
    EXPECT_EQ(r.out.find("picked"), std::string::npos);
  }
}

TEST(WinTool, DialogTemplates) {
  testkit::TempDir dir;
  const auto a = run(dir, {"template", "1000"}, "");
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.out,
            "dialog 1000 \"VOK\" 0 0 459 327 0x80CB00C0 \"MS Sans Serif\" 8\n"
            "control 1003 BUTTON \"&Continue\" 5 305 50 14 0x50030000\n"
            "control 1002 BUTTON \"&Pause\" 81 305 50 14 0x50010000\n"
            "control 1004 BUTTON \"&Quit\" 157 305 50 14 0x50010000\n"
            "control 1001 LISTBOX \"\" 4 3 451 295 0x50B30181\n");
  const auto b = run(dir, {"template", "1100"}, "");
  EXPECT_EQ(b.out,
            "dialog 1100 \"Popup\" 0 0 183 118 0x80C800C0 \"MS Sans Serif\" 8\n"
            "control 1102 BUTTON \"&OK\" 11 97 50 14 0x50030001\n"
            "control 1103 BUTTON \"&Cancel\" 77 97 50 14 0x50010000\n"
            "control 1101 LISTBOX \"\" 5 10 172 80 0x50B30181\n");
  const auto about = run(dir, {"template", "118"}, "");
  EXPECT_NE(about.out.find("control 1 BUTTON"), std::string::npos);
  const auto none = run(dir, {"template", "999"}, "");
  EXPECT_NE(none.code, 0);
  EXPECT_NE(none.err.find("no dialog template 999"), std::string::npos);
}

TEST(WinTool, PopupList) {
  struct Case {
    const char* script;
    const char* out;
  };
  const Case cases[] = {
      {"dblclick \"c\"\n", "picked 3 \"c\"\n"},
      {"key Escape\n", "cancelled\n"},
      {"key Enter\n", "picked 1 \"a\"\n"},  // the first entry is selected
      {"key Down\nclick \"&OK\"\n", "picked 2 \"b\"\n"},
      {"click \"Cancel\"\n", "cancelled\n"},
      {"close \"Popup\"\n", "cancelled\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testkit::TempDir dir;
    const auto r = run(dir, {"popup", "a", "b", "c"}, c.script);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(WinTool, SnapshotsShowTheWindow) {
  testkit::TempDir dir;
  std::filesystem::create_directory(dir / "snaps");
  const auto r = run(dir, {"controls"}, "click \"Check\"\nsnap " + dir / "end.png" + "\nmenu File>Quit\n",
                     {"VMW32_SNAP=" + dir / "snaps"});
  ASSERT_EQ(r.code, 0) << r.err;
  win32_test::Image first, end;
  ASSERT_TRUE(win32_test::read_png(dir / "snaps/0001.png", first));
  ASSERT_TRUE(win32_test::read_png(dir / "end.png", end));
  EXPECT_TRUE(std::filesystem::exists(dir / "snaps/0003.png"));
  for (const auto* im : {&first, &end}) {
    EXPECT_EQ(im->width, 1280);
    EXPECT_EQ(im->height, 1024);
    EXPECT_EQ(im->at(5, 5), 0x008080u);      // the desktop
    EXPECT_EQ(im->at(200, 107), 0x000080u);  // the active caption
    EXPECT_EQ(im->at(400, 250), 0xC0C0C0u);  // the client area
  }
  // The check box's box is white with a dark mark once checked.
  int dark = 0;
  for (int y = 188; y < 210; ++y)
    for (int x = 114; x < 128; ++x) dark += end.at(x, y) == 0 ? 1 : 0;
  EXPECT_GT(dark, 5);
  // Some text was drawn in the caption and on the menu bar.
  int caption_white = 0, menu_dark = 0;
  for (int x = 100; x < 200; ++x) {
    for (int y = 100; y < 116; ++y) caption_white += end.at(x, y) == 0xFFFFFFu;
    for (int y = 122; y < 138; ++y) menu_dark += end.at(x, y) == 0;
  }
  EXPECT_GT(caption_white, 20);
  EXPECT_GT(menu_dark, 10);
}

}  // namespace
