// The entry points through "vokdev win run" with scripted input.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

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

// The script's capture calls start the display capture: what the drawing
// primitives hand over while it is on is listed, redrawn and drawn by
// feature from its list. (A feature's line colour empties the line buffer:
// the redraw leaves the last feature's polyline in it.)
TEST_F(WinEntryTool, ScriptedCapturesAreRedrawnFromTheDisplayCapture) {
  const auto r =
      run("VMWININIT 4 ?\n"
          "MAPTRANS 1,0,0,0,1,0 1,0,0,0,1,0\n"
          "IGLTRANS 1,0,0,1,0,0 1,0,0,1,0,0\n"
          "CaptureInit 1 0 0 200 150\n"
          "CaptureClass \"/data/roads\" \"\"\n"
          "CaptureCover \"ROADS\" \"ALL\" 2 2 ?\n"
          "CaptureClass \"/data/roads\" \"\"\n"
          "CaptureFeature 1 0\n"
          "DRAWLINES 3 10,10,60,40,120,20\n"
          "CaptureFeature 2 0\n"
          "DRAWLINES 2 5,5,100,100\n"
          "CaptureEnd\n"
          "LISTCAPTUREDCOVERS ?\n"
          "RESETDISPLAYLISTS\n"
          "LineBufferLines\n"
          "DRAWDISPLAYLIST 1 0,0,200,150 0 0\n"
          "LineBufferLines\n"
          "LineBufferFlush\n"
          "DRAWCAPTUREDFEATURE \"/data/roads\" 2 \"\" 1\n"
          "LineBufferLines\n",
          "");
  ASSERT_EQ(r.code, 0) << r.err;
  // No cover list entry yet: no cover entry can open.
  EXPECT_NE(r.out.find("CaptureClass -> -1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CaptureCover -> 0 \"ROADS\" \"ALL\" 2 2 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CaptureClass -> 0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CaptureEnd -> 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("LISTCAPTUREDCOVERS -> 0 \"1 ROADS ARC.ALL ON,\"\n"), std::string::npos) << r.out;
  // Nothing went to the screen while capturing; the redraw draws both
  // features, the last one held; the single feature has its three points.
  const auto first = r.out.find("LineBufferLines -> ");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(first, 20), "LineBufferLines -> \n") << r.out;
  const auto second = r.out.find("LineBufferLines -> ", first + 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(second + 19, 2), "2:") << r.out;
  EXPECT_EQ(r.out.find(';', second), r.out.rfind(';', r.out.find('\n', second))) << r.out;
  const auto third = r.out.find("LineBufferLines -> ", second + 1);
  ASSERT_NE(third, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(third + 19, 2), "3:") << r.out;
}

}  // namespace

namespace {

// A display window's features come out of the traversal in record order,
// after the redraw has queried the window; a window outside the list's
// windows and a missing list are refused with their messages. The window's
// tree drawn as a whole puts both features into the canvas.
TEST_F(WinEntryTool, DisplayWindowFeaturesAreTraversedAndDrawnAsATree) {
  const auto r =
      run("VMWININIT 4 ?\n"
          "MAPTRANS 1,0,0,0,1,0 1,0,0,0,1,0\n"
          "IGLTRANS 1,0,0,1,0,0 1,0,0,1,0,0\n"
          "CaptureInit 1 0 0 200 150\n"
          "CaptureCover \"ROADS\" \"ALL\" 2 2 ?\n"
          "CaptureClass \"/data/roads\" \"\"\n"
          "CaptureFeature 7 0\n"
          "DRAWLINES 3 10,10,60,40,120,20\n"
          "CaptureFeature 3 0\n"
          "DRAWLINES 2 5,5,100,100\n"
          "CaptureEnd\n"
          "CaptureDisplayList 0 0 ?\n"
          "CaptureDisplayList 0 1 ?\n"
          "RESETDISPLAYLISTS\n"
          "DRAWDISPLAYLIST 1 0,0,200,150 0 0\n"
          "LineBufferFlush\n"
          "InitTraverseFeatures @1 1\n"
          "NextFeature\n"
          "NextFeature\n"
          "NextFeature\n"
          "InitTraverseFeatures @1 999\n"
          "InitTraverseFeatures 0 1\n"
          "CaptureWindowTree @1 1 ?\n"
          "LineBufferLines\n"
          "DrawFeatureTree @4 2 0\n"
          "LineBufferLines\n",
          "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("CaptureDisplayList -> 1 0 0 @1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CaptureDisplayList -> 0 0 1 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("InitTraverseFeatures -> 1 @1 1\n"), std::string::npos) << r.out;
  // Record 3 first, then 7, then the end.
  const auto first = r.out.find("NextFeature -> @");
  ASSERT_NE(first, std::string::npos) << r.out;
  const auto second = r.out.find("NextFeature -> @", first + 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NextFeature -> 0\n", second), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("InitTraverseFeatures -> 0 @1 999\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("InitTraverseFeatures -> 0 0 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("InitTraverseFeatures: displayWindow out of bounds"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("InitTraverseFeatures: display list is NULL"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("CaptureWindowTree -> 1 @1 1 @4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DrawFeatureTree -> 1 @4 2 0\n"), std::string::npos) << r.out;
  const auto before = r.out.find("LineBufferLines -> ");
  ASSERT_NE(before, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(before, 20), "LineBufferLines -> \n") << r.out;
  const auto after = r.out.find("LineBufferLines -> ", before + 1);
  ASSERT_NE(after, std::string::npos) << r.out;
  EXPECT_NE(r.out.substr(after + 19, 2), "\n") << "the tree's features were drawn: " << r.out;
}

// A traversal started by hand is drawn by DrawFeatures with the mapping
// given; the features of a traversal whose cover list has gone are not
// walked any further, and without a list no traversal starts.
TEST_F(WinEntryTool, DrawFeaturesDrawsTheRunningTraversal) {
  const auto r =
      run("VMWININIT 4 ?\n"
          "MAPTRANS 1,0,0,0,1,0 1,0,0,0,1,0\n"
          "IGLTRANS 1,0,0,1,0,0 1,0,0,1,0,0\n"
          "CaptureInit 1 0 0 200 150\n"
          "CaptureCover \"ROADS\" \"ALL\" 2 2 ?\n"
          "CaptureClass \"/data/roads\" \"\"\n"
          "CaptureFeature 7 0\n"
          "DRAWLINES 3 10,10,60,40,120,20\n"
          "CaptureEnd\n"
          "CaptureDisplayList 0 0 ?\n"
          "RESETDISPLAYLISTS\n"
          "RequeryDisplayWindow 1 0,0,200,150\n"
          "LineBufferFlush\n"
          "LineBufferLines\n"
          "InitTraverseFeatures @1 1\n"
          "DrawFeatures 1 1 1 0 0 0 0 2\n"
          "LineBufferLines\n"
          "InitTraverseFeatures @1 1\n"
          "SetDisplayListCovers 0\n"
          "NextFeature\n"
          "InitTraverseFeatures @1 1\n"
          "SetDisplayListCovers 1\n"
          "InitTraverseFeatures @1 1\n"
          "NextFeature\n",
          "");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_NE(r.out.find("CaptureDisplayList -> 1 0 0 @1\n"), std::string::npos) << r.out;
  const auto before = r.out.find("LineBufferLines -> ");
  ASSERT_NE(before, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(before, 20), "LineBufferLines -> \n") << r.out;
  const auto drawn = r.out.find("DrawFeatures -> ", before);
  ASSERT_NE(drawn, std::string::npos) << r.out;
  const auto after = r.out.find("LineBufferLines -> ", drawn);
  ASSERT_NE(after, std::string::npos) << r.out;
  EXPECT_NE(r.out.substr(after + 19, 1), "\n") << "the feature was drawn: " << r.out;
  const auto gone = r.out.find("SetDisplayListCovers -> 0 0\n");
  ASSERT_NE(gone, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NextFeature -> 0\n", gone), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("InitTraverseFeatures -> 0 @1 1\n", gone), std::string::npos) << r.out;
  const auto back = r.out.find("SetDisplayListCovers -> 0 1\n", gone);
  ASSERT_NE(back, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("InitTraverseFeatures -> 1 @1 1\n", back), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NextFeature -> @", back), std::string::npos) << r.out;
}

// The widgets' window procedures are called as Windows calls them; a
// procedure installed by name hands back the one it replaced, which puts
// the window back as it was.
TEST_F(WinEntryTool, WindowProceduresAnswerByName) {
  const auto r =
      run("window 200 100\n"
          "ToolbarWndProc W 20 0 0\n"
          "MdiAboutDlgProc W 0 0 0\n"
          "CheckedSetWindowProc W \"ToolbarWndProc\"\n"
          "CheckedSetWindowProc W @1\n"
          "CheckedSetWindowProc W @2\n"
          "CheckedSetWindowProc W 5\n"
          "CheckedSetWindowProc W @1\n",
          "");
  ASSERT_EQ(r.code, 0) << r.err;
  // WM_ERASEBKGND (20) is the toolbar's own: nothing erased, 0.
  EXPECT_NE(r.out.find("ToolbarWndProc -> 0 W 20 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MdiAboutDlgProc -> 0 W 0 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CheckedSetWindowProc -> @1 W \"ToolbarWndProc\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CheckedSetWindowProc -> @2 W @1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CheckedSetWindowProc -> @1 W @2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CheckedSetWindowProc -> refused W 5\n"), std::string::npos) << r.out;
}

}  // namespace
