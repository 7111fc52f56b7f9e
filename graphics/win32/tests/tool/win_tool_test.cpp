/*
 * Runs the command-line tool as a child process and checks its exit code, output text and written
 * pictures. Most tests write a small script into the fixture's temporary directory, pass it to
 * "win run" and look for result lines of the form "name -> return value arguments", where each "?"
 * of the script is replaced by a value the routine gave out. Script lines share state within one
 * run, so their order matters: windows, canvases, anchors and lists made by one line are used by
 * later ones. The bitmap test instead compares a picture written by the tool with what netpbm
 * reads from the same file.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

class WinTool : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so the fixed name s.txt in one test does not
  // collide with that of another.
  testkit::TempDir dir{"winsys-tool-"};
};

TEST_F(WinTool, FailingCallIsReportedAndNoEndsTheRunAtOnce) {
  const std::string script = dir / "s.txt";
  testkit::spit(script, "window 200 100\nCheckedGetDC W ?\nTrimmedLength \"ab  \"\n");
  // The variable names a call and an error code, and both come back in the message as "Error 6
  // from GetDC". With no answer set for the question, the run goes on and still exits with 0.
  const auto go_on = testkit::run_program({kVokdev, "win", "run", script}, dir, {"VMW32_FAIL=GetDC:6"});
  EXPECT_EQ(go_on.code, 0) << go_on.err;
  // The text stops before the line number, so edits to the source that reports the error do not
  // break the test.
  EXPECT_NE(go_on.err.find("graphics/win32/xlib/drawutil: Error 6 from GetDC on line "), std::string::npos)
      << go_on.err;
  EXPECT_NE(go_on.err.find("Continue execution?"), std::string::npos);
  EXPECT_NE(go_on.out.find("CheckedGetDC -> 1 W 0\n"), std::string::npos) << go_on.out;
  EXPECT_NE(go_on.out.find("TrimmedLength -> 2 \"ab  \""), std::string::npos) << go_on.out;

  // The same failure answered with no must end the run before CheckedGetDC prints its result, so
  // neither that line nor the later TrimmedLength line may appear.
  const auto stop =
      testkit::run_program({kVokdev, "win", "run", script}, dir, {"VMW32_FAIL=GetDC:6", "VMW32_MSGBOX=no"});
  EXPECT_NE(stop.code, 0);
  EXPECT_NE(stop.err.find("Error 6 from GetDC"), std::string::npos);
  EXPECT_EQ(stop.out.find("CheckedGetDC ->"), std::string::npos) << stop.out;
  EXPECT_EQ(stop.out.find("TrimmedLength"), std::string::npos) << stop.out;
}

TEST_F(WinTool, ScriptRoutinesPrintResultsAndOuts) {
  const std::string script = dir / "s.txt";
  testkit::spit(script,
                "window 400 300\n"
                "PageToPixels W 10 10 1,0,0,0,1,0 ? ?\n"
                "ExposedStrips 0,0,100,100 20,10,120,110 ? ?\n"
                "KeyedList 11\n"
                "KeyedListAdd 11 0 42\n"
                "KeyedListFirst 11\n"
                "KeyedListCurrent 11\n"
                "JustifyString \"abc\" 0 9\n");
  const auto r = testkit::run_program({kVokdev, "win", "run", script}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  // The whole output is compared, so an extra line fails too. The strips are what the first
  // rectangle leaves uncovered by the second, without overlap: 20 by 90 plus 100 by 10 is 2800,
  // which is 10000 less the shared 80 by 90. JustifyString has no return value and shows its
  // changed argument: 9 less 3 letters leaves 6 blanks, three on each side.
  EXPECT_EQ(r.out,
            "window -> W\n"
            "PageToPixels -> 1 W 10 10 1,0,0,0,1,0 30 270\n"
            "ExposedStrips -> 1 0,0,100,100 20,10,120,110 0,10,20,100 0,0,100,10\n"
            "KeyedList -> 1 11\n"
            "KeyedListAdd -> 1 11 0 42\n"
            "KeyedListFirst -> 1 11\n"
            "KeyedListCurrent -> 42 11\n"
            "JustifyString -> none \"   abc   \" 0 9\n");
  testkit::spit(script, "NoSuchRoutine 1\n");
  EXPECT_NE(testkit::run_program({kVokdev, "win", "run", script}, dir).code, 0);
}

// Bands of every kind drawn over a drawing through the script runner: the
// screen is byte for byte what it was once they are all cancelled.
TEST_F(WinTool, CancelledRubberBandsLeaveTheScreenAsItWas) {
  const std::string script = dir / "s.txt";
  // The first picture is taken after LineBufferFlush and before a band is armed, which makes it
  // the reference. CanvasRedraw comes between two band updates, so the final comparison also
  // covers a repaint in mid-drag.
  testkit::spit(script,
                "window 200 100\n"
                "CanvasCreate W 1 0 0\n"
                "CanvasSelect 1\n"
                "CanvasSetKernelTransform 1,0,0,1,0,0 1,0,0,1,0,0\n"
                "CanvasClear\n"
                "CanvasSetLineColor 255\n"
                "CanvasPolyline 3 10,10,150,90,190,10 1\n"
                "LineBufferFlush\n"
                "CanvasSetFillColor 65280\n"
                "CanvasPolygon 3 20,20,60,20,40,60 0\n"
                "CanvasDot 100 50 7\n"
                "snap \"" +
                    dir / "before.png" +
                    "\"\n"
                    "RubberBandArm 2 0\n"
                    "RubberBandUpdate W 50 50\n"
                    "RubberBandArm 9 0\n"
                    "RubberBandSetAnchor W 30 30\n"
                    "RubberBandUpdate W 70 40\n"
                    "RubberBandQuery 1 ? ?\n"
                    "snap \"" +
                    dir / "during.png" +
                    "\"\n"
                    "RubberBandSuspend 2\n"
                    "RubberBandArm 32 1.5\n"
                    "RubberBandArm 336 6\n"
                    "RubberBandSetAnchor W 120 60\n"
                    "RubberBandSetAnchor W 130 70\n"
                    "RubberBandUpdate W 150 20\n"
                    "CanvasRedraw 1\n"
                    "RubberBandUpdate W 140 30\n"
                    "CanvasTrackPixel W 20 20\n"
                    "CanvasPolygonStart ? ?\n"
                    "RubberBandCancel 128\n"
                    "RubberBandQuery 1 ? ?\n"
                    "snap \"" +
                    dir / "after.png" + "\"\n");
  const auto r = testkit::run_program({kVokdev, "win", "run", script}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  // Arming adds to what is already armed: 2 and then 9 are reported together as 11.
  EXPECT_NE(r.out.find("RubberBandQuery -> 1 1 11 0\n"), std::string::npos) << r.out;
  // The polygon start is the first anchor set after arming 336, and the second anchor at 130 70
  // does not move it.
  EXPECT_NE(r.out.find("CanvasPolygonStart -> 1 120 60\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RubberBandQuery -> 1 1 0 0\n"), std::string::npos) << r.out;
  const std::string before = testkit::slurp(dir / "before.png");
  // Two empty strings would compare equal, so the reference must have content for the last check
  // to mean anything.
  ASSERT_FALSE(before.empty());
  // This proves that the bands were really drawn; otherwise an unchanged final picture would show
  // nothing.
  EXPECT_NE(testkit::slurp(dir / "during.png"), before);
  EXPECT_EQ(testkit::slurp(dir / "after.png"), before);
}

TEST_F(WinTool, BitmapCommandDrawsNetpbmsPixels) {
  if (testkit::run_shell("command -v pbmtoxbm >/dev/null && command -v pngtopnm >/dev/null").code != 0)
    GTEST_SKIP() << "netpbm is not installed";
  const std::string pbm = dir / "a.pbm";
  // A width of 11 is not a multiple of 8, so a packed row ends in unused bits, which must not show
  // up as pixels.
  testkit::spit(pbm, "P1\n11 3\n1 0 0 0 0 0 0 0 0 0 1\n0 1 1 0 0 0 0 0 0 1 0\n1 1 1 1 1 0 0 0 0 0 1\n");
  for (const char* make : {"pbmtoxbm", "pbmtosunicon", "ppmtobmp -bpp 1"}) {
    SCOPED_TRACE(make);
    const std::string file = dir / (std::string(make).find("bmp") != std::string::npos ? "a.bmp" : "a.txt");
    ASSERT_EQ(testkit::run_shell(std::string(make) + " " + pbm + " > " + file + " 2>/dev/null").code, 0);
    const auto r = testkit::run_program({kVokdev, "win", "bitmap", file, dir / "out.png"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // The matching reader turns the converted file back into a bitmap, so the expected pixels
    // include whatever the format itself did to the picture.
    const std::string back = std::string(make).find("sun") != std::string::npos   ? "sunicontopnm"
                             : std::string(make).find("bmp") != std::string::npos ? "bmptopnm"
                                                                                  : "xbmtopbm";
    const auto want = testkit::run_shell(back + " " + file + " 2>/dev/null | pnmtoplainpnm 2>/dev/null");
    // The threshold option makes a plain black and white cut where pgmtopbm would otherwise
    // dither. Both sides end as plain PBM text and can be compared as strings.
    const auto got = testkit::run_shell("pngtopnm " + dir / "out.png" +
                                        " 2>/dev/null | ppmtopgm | pgmtopbm -threshold"
                                        " 2>/dev/null | pnmtoplainpnm 2>/dev/null");
    EXPECT_EQ(got.out, want.out);
    // The plain PBM header gives netpbm's width and height.
    std::istringstream header(want.out);
    std::string magic;
    int w = 0, h = 0;
    header >> magic >> w >> h;
    EXPECT_EQ(r.out, "width " + std::to_string(w) + " height " + std::to_string(h) + "\n");
  }
}

}  // namespace

namespace {

class WinToolWindows : public ::testing::Test {
 protected:
  testkit::TempDir dir{"winsys-tool-windows-"};
};

TEST_F(WinToolWindows, PlacementOpeningAndClosingOfCanvasWindows) {
  const std::string script = dir / "s.txt";
  // The two identical lines starting with -1 are intended: the position moves on by 25 between
  // them, from 50,50 to 75,75. MeasureAnchorCallback must come before ShowMeasure, which measures
  // from its point: 1,2 to 4,6 gives dx 3, dy 4 and distance 5.
  testkit::spit(script,
                "PlaceWindowRect 0,10,20,-1,0,0,0 1,400,300 ?\n"
                "PlaceWindowRect 0,10,20,-1,0,0,0 1,0,300 ?\n"
                "PlaceWindowRect -1,0,0,-1,0,0,0 1,100,100 ?\n"
                "PlaceWindowRect -1,0,0,-1,0,0,0 1,100,100 ?\n"
                "PlaceWindowRect 8,0,0,-1,15,0,0 1,100,100 ?\n"
                "OpenCanvas \"\" 10,10,310,260 0 0 1 ?\n"
                "OpenCanvas \"Roads\" 10,10,310,260 0 0 1 ?\n"
                "MeasureAnchorCallback 1 2\n"
                "ShowMeasure 0 4 6 2 ?\n"
                "CloseCanvasWindow 1\n"
                "CloseAllCanvasWindows\n"
                "NextCanvasId\n");
  const auto r = testkit::run_program({kVokdev, "win", "run", script}, dir, {});
  EXPECT_EQ(r.code, 0) << r.err;
  // Each line is searched for separately, so this checks presence and not order. A width of 0
  // comes back as 300, giving a right edge of 10 + 300 = 310. NextCanvasId still gives 2 after the
  // windows are closed, so closing does not restart the numbering.
  for (const char* line : {
           "PlaceWindowRect -> 1 0,10,20,-1,0,0,0 1,400,300 10,20,410,320\n",
           "PlaceWindowRect -> 1 0,10,20,-1,0,0,0 0,300,300 10,20,310,320\n",
           "PlaceWindowRect -> 1 -1,0,0,-1,0,0,0 1,100,100 50,50,150,150\n",
           "PlaceWindowRect -> 1 -1,0,0,-1,0,0,0 1,100,100 75,75,175,175\n",
           "PlaceWindowRect -> 1 8,0,0,-1,15,0,0 1,100,100 0,0,100,100\n",
           "OpenCanvas -> 1 \"\" 10,10,310,260 0 0 1 0\n",
           "OpenCanvas -> 1 \"Roads\" 10,10,310,260 0 0 1 1\n",
           "MeasureAnchorCallback -> 0 1 2\n",
           "ShowMeasure -> 0 0 4 6 2 \"X:4.00000 Y:6.00000 dx:3.00000 dy:4.00000 Dist 5.00000 Radius 5.00000\"\n",
           "CloseCanvasWindow -> 1 1\n",
           "CloseAllCanvasWindows -> 1\n",
           "NextCanvasId -> 2\n",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

}  // namespace
