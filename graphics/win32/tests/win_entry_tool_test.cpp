// The entry points through "vokdev win run" with scripted input.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = std::string(VOK_BIN_DIR) + "/vokdev";

class WinEntryTool : public ::testing::Test {
 protected:
  testkit::TempDir dir{"winsys-entry-tool-"};
  testkit::Outcome run(const std::string& script, const std::string& input, std::vector<std::string> env = {}) {
    testkit::spit(dir / "s.txt", script);
    testkit::spit(dir / "in.txt", input);
    env.push_back("VMW32_INPUT=" + (dir / "in.txt"));
    return testkit::run_program({kVokdev, "win", "run", dir / "s.txt"}, dir, env);
  }
};

TEST_F(WinEntryTool, StartUpAndPicksFromClicksAndKeys) {
  const auto r =
      run("VMWININIT 4 ?\n"
          "GETWINSIZE 9999 ? ?\n"
          "GETWINPOS 9999 ? ?\n"
          "SCRSIZ ? ?\n"
          "GETPICKLOCATION ? ? ? ?\n"
          "GETPICKLOCATION ? ? ? ?\n"
          "GETPICKLOCATION ? ? ? ?\n"
          "GETPICKLOCATION ? ? ? ?\n",
          "click #1@120,80\n"
          "click #1@120,80 shift\n"
          "rclick #1@120,80 ctrl\n"
          "key 3\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("VMWININIT -> 0 4 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GETWINSIZE -> 0 9999 1280 1024\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GETWINPOS -> 0 9999 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SCRSIZ -> 0 1280 1024\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("callback IGLRESIZE "), std::string::npos) << r.out;
  // y counted up from the bottom of the drawing area: its height less 80
  const auto at = r.out.find("callback IGLRESIZE ");
  const int height = std::stoi(r.out.substr(r.out.find(' ', at + 19) + 1));
  for (int button : {1, 4, 9})
    EXPECT_NE(r.out.find("GETPICKLOCATION -> 0 " + std::to_string(button) + " 120 " + std::to_string(height - 80) +
                         " 9999\n"),
              std::string::npos)
        << button << "\n"
        << r.out;
  EXPECT_NE(r.out.find("GETPICKLOCATION -> 0 3 "), std::string::npos) << r.out;
}

TEST_F(WinEntryTool, PanFromTheKeyboardCallsThePanAndNineCancels) {
  const auto r =
      run("VMWININIT 4 ?\n"
          "MAPTRANS 1,0,0,0,1,0 1,0,0,0,1,0\n"
          "GETPICKLOCATION ? ? ? ?\n"
          "GETPICKLOCATION ? ? ? ?\n",
          "key Ctrl+A\nclick #1@50,60\nclick #1@5,5\nkey Ctrl+A\nkey 9\nclick #1@6,6\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto first = r.out.find("callback CANPN2 0 ");
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("callback CANPN2", first + 1), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GETPICKLOCATION -> 0 1 5 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GETPICKLOCATION -> 0 1 6 "), std::string::npos) << r.out;
}

TEST_F(WinEntryTool, InputRunningOutInsideTheWaitEndsTheProgram) {
  const auto r = run("VMWININIT 4 ?\nGETPICKLOCATION ? ? ? ?\nSCRSIZ ? ?\n", "");
  EXPECT_NE(r.code, 0);
  EXPECT_NE((r.out + r.err).find("no input left"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("SCRSIZ"), std::string::npos);
}

TEST_F(WinEntryTool, HundredCanvasesAndACloseWhoseDestroysFail) {
  std::string script;
  for (int k = 0; k < 100; ++k) script += "CREATECANVAS \"c\" 0 -99999,0,0,0,0,0,0 1,60,40 1 1 0 ? ?\n";
  script += "VMWINCLOSE 1\n";
  const auto start = std::chrono::steady_clock::now();
  const auto r = run(script, "", {"VMW32_FAIL=DestroyWindow:5", "VMW32_MSGBOX=yes"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("CREATECANVAS -> 0 \"c\" 0 -99999,0,0,0,0,0,0 1,60,40 1 1 0 98 0\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("CREATECANVAS -> 0 \"c\" 0 -99999,0,0,0,0,0,0 1,60,40 1 1 0 -1 -1\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("VMWINCLOSE -> 0 1\n"), std::string::npos);
  EXPECT_NE(r.err.find("DestroyWindow"), std::string::npos);
}

TEST_F(WinEntryTool, OptionsPutTheMainCanvasInTheFrameOrLeaveItsMenuOff) {
  // pictures of the screen for a person to look at
  const std::string mdi_png = dir / "mdi.png", plain_png = dir / "plain.png";
  const auto mdi = run("VMWININIT 4 ?\nDISPLAYSYNC\nsnap \"" + mdi_png + "\"\n", "", {"VOKMDIAPP=on"});
  ASSERT_EQ(mdi.code, 0) << mdi.err;
  EXPECT_TRUE(std::filesystem::exists(mdi_png));
  const auto plain = run("VMWININIT 4 ?\nDISPLAYSYNC\nsnap \"" + plain_png + "\"\n", "", {"VOKPANZOOM=off"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_TRUE(std::filesystem::exists(plain_png));
}

}  // namespace
