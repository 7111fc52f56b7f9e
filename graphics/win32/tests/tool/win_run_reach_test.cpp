// Every window-system routine that "vokdev win run" offers, called once by
// its name in a window of the script's: none is unknown to the tool, none
// is refused for its arguments, and every call prints its line. The
// routines that wait for input run apart, on scripted input. And the
// colour words, the slider's text size, show and snap as the tool takes
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = std::string(VOK_BIN_DIR) + "/vokdev";

struct Row {
  const char* routine;
  const char* args;
};

// Arguments: numbers, "texts", comma lists, ? for an output, W for the
// script's window.
const Row kRows[] = {
    {"FormSetInputText", "1 1 \"x\""}, {"FormSetDisplayText", "1 1 \"x\""}, {"FormSetList", "1 1 \"x\""},
    {"FormSetCheckBox", "1 1 1"}, {"FormSetSymbolList", "1 1 1"}, {"FormSetSymbolPick", "1 1 1"},
    {"FormEnableControls", "1 1 1"}, {"FormGetCheckBox", "1 1 ?"}, {"FormListCount", "1 1 ?"},
    {"ChoiceGroupOfButton", "1 1 ?"}, {"ChoiceButtonsRelease", "1"}, {"FormSetWindowFocus", "1"},
    {"FormGetWindowRect", "1 ?"}, {"FormClientSize", "1 ?"}, {"FormScreenRect", "?"}, {"FormEndLoop", "1 1 1"},
    {"FormSetModeless", "W"}, {"FormClearModeless", ""}, {"PostControlCommand", "W 1"},
    {"ConvertColorWord", "5,0,0,0,0,0 ?"}, {"ColorWordToDevice", "327680,0,0"}, {"GetMenuBarHeight", "?"},
    {"FormCreateSlider", "1 1 1 1 1 1 1 1 1"}, {"FormSetSlider", "1 1 1"}, {"FormGetSlider", "1 1 ? 16"},
    {"FormCreatePictureButton", "1 1 \"x\" 1 1 1 1"}, {"FormCreateIconButton", "1 1 \"x\" 1 1 1 1"},
    {"FormSetIconButton", "1 1 \"x\""}, {"FormCreateSymbolList", "1 1 \"x\" 1 1 1 1 1"},
    {"FormCreateSymbolPick", "1 1 \"x\" 1 1 1 1"}, {"FormCreateStatusLine", "1 1 \"x\""},
    {"FormSetStatusText", "1 \"x\""}, {"FormEnableMenuItem", "1 1 1"}, {"FormEnableMenuBarItem", "1 1 1"},
    {"MenuAddHeader", "\"x\" 1 1"}, {"MenuAddItem", "1 \"x\" 1 1 1 1"}, {"DlgAttachMenu", "1 1"},
    {"DlgAttachNewMenu", "1 1 1"}, {"MessageDialogOpen", ""}, {"MessageDialogAddLine", "\"x\""},
    {"PopupListAddItem", "\"x\""}, {"PopupListOpen", "1 \"x\" 1 1"}, {"PopupListRun", ""},
    {"ToolbarCreate", "1 1 1"}, {"StatusLineHeight", "1 ?"}, {"DlgCreate", "1 \"x\" \"x\" 1 1 0,0,10,10,0,0"},
    {"DlgSetPlacementFlag", "1"}, {"DlgSetFont", "1 \"x\" 1"}, {"DlgGetRect", "1 ?"}, {"DlgEnable", "1 1"},
    {"DlgEnableAll", "1"}, {"DlgFitToContents", "1"}, {"DlgSetTimer", "1 1"},
    {"DlgCreateControl", "1 1 1 \"x\" 1 0,0,10,10,0,0"}, {"DlgEnableControl", "1 1 1"},
    {"ButtonGridAddItem", "\"x\""}, {"ButtonGridCreate", "1 1 \"x\""}, {"FormCreateInput", "1 1 \"x\" 1 1 1 1"},
    {"FormCreatePasswordInput", "1 1 \"x\" 1 1 1 1"}, {"FormCreateDisplay", "1 1 \"x\" 1 1 1"},
    {"FormCreateButton", "1 1 \"x\" 1 1 1"}, {"FormCreateChoice", "1 1 1 1 1"},
    {"FormCreateList", "1 1 \"x\" 1 1 1 1"}, {"FormFillList", "1 1 1"}, {"FormCreateCheckBox", "1 1 1 1"},
    {"FormSetChoice", "1 1 1"}, {"FormGetChoice", "1 1 ?"}, {"FormGetInputText", "1 1 ?"},
    {"FormShowWindow", "1 1"}, {"FormCloseWindow", "1"}, {"FormSetFocus", "1 1"}, {"FormEnableWindow", "1 1"},
    {"FormEnableAllWindows", "1"}, {"FitMetrics", "1 1 ? ? ?"}, {"FitCellRect", "1 1 1 1 1 1 ?"},
    {"CreateMdiFrame", ""}, {"DestroyMdiFrame", ""}, {"RestoreFrameMenu", ""},
    {"DrawingStatusLineCreate", "W 1 \"x\" 1 \"x\""}, {"DrawingStatusLineSetText", "W \"x\""},
    {"DrawingStatusLinePlace", "W"}, {"DrawingStatusLineHeight", "W ?"}, {"DrawingStatusLineClose", "W"},
    {"OpenCanvas", "\"x\" 0,0,10,10,0,0 1 1 1 ?"}, {"CloseCanvasWindow", "1"}, {"CloseAllCanvasWindows", ""},
    {"ResetCanvasIds", ""}, {"NextCanvasId", ""}, {"SetNextCanvasOnTop", "1"}, {"SetPanZoomMenuByClass", "1 1"},
    {"EnablePanZoomPopupByClass", "1 1"}, {"RaiseCanvasWindow", "1"}, {"ProtectMainCanvasWindow", "1"},
    {"ShowCanvasWindow", "1 1"}, {"SetCanvasCursorId", "1"}, {"MeasureAnchorCallback", "1 1"},
    {"ShowMeasure", "1 1 1 1 ?"}, {"PlaceWindowRect", "1,1,2,2 ? ?"}, {"DefaultWindowRect", "? ?"},
    {"SETCALLBACK", "1 1 1 ?"}, {"GETWINLABEL", "1 ?"}, {"GETFRAME4LABEL", "1 1 ?"}, {"GETXWINID", "1 ?"},
    {"CURSORCIRCLE", "1 1"}, {"WINDOWRATIO", "1 1 1"}, {"GETGFAC", "?"}, {"GETZRAST", "1 ?"},
    {"SETSYMBOLBOX", "1 1 1 1 1 1"}, {"DOBRUSH", "1 ? ? ? ?"}, {"IGLTRANS", "1,1,2,2 1,1,2,2"},
    {"MAPTRANS", "1,1,2,2 1,1,2,2"}, {"DRAWDOT", "1 1 1 1"}, {"GETBWID", "1 ?"}, {"SETTILEFILLLCOLOR", "1 1"},
    {"RASINI", "1"}, {"WINDOWWAIT", "1"}, {"setxorline", "1 1"}, {"GetXKeyStroke", "? ?"}, {"SetCaptureMode", "1"},
    {"SetCaptureFeature", "1"}, {"SetCaptureExtent", "1 1"}, {"CanvasBackgroundRGB", ""},
    {"CaptureInit", "1 1 1 1 1"}, {"CaptureCover", "\"x\" \"x\" 1 1 ?"}, {"CaptureClass", "\"x\" \"x\""},
    {"CaptureFeature", "1 1"}, {"CaptureEnd", ""}, {"SetDisplayListOrigin", "1 1 1 1"},
    {"SetDisplayListScale", "1"}, {"DRAWDISPLAYLIST", "? 1,1,2,2 1 1"}, {"DRAWCAPTUREDFEATURE", "1 1 1 1"},
    {"ImageCreate", "1 1 ?"}, {"ImageSetPixels", "W 1,1,2,2"}, {"ImagePutRows", "W 0,0,10,10,0,0 1"},
    {"ImagePutRowsTransparent", "W 0,0,10,10,0,0 1 1"}, {"ImageDestroy", "W"}, {"CanvasCreate", "W 1 1 1"},
    {"CanvasSelect", "1"}, {"CanvasRedraw", "1"}, {"CanvasSetKernelTransform", "1,1,2,2 1,1,2,2"},
    {"CanvasSetMapTransform", "1,1,2,2 1,1,2,2"}, {"CanvasSetLineColor", "1"}, {"CanvasSetFillColor", "1"},
    {"CanvasSetTileColors", "1 1"}, {"CanvasSetTilePattern", "W"}, {"CanvasSetLineWidth", "1"},
    {"CanvasClear", ""}, {"CanvasClearRect", "1 1 1 1"}, {"CanvasPolyline", "1 1,1,2,2 1"},
    {"LineBufferFlush", ""}, {"LineBufferLines", ""}, {"CanvasPolygon", "1 1,1,2,2 1"}, {"CanvasBox", "1 1 1 1"},
    {"CanvasDot", "1 1 1"}, {"CanvasBlitBitmap", "W 1 1 1 1 1 1 1"}, {"CanvasXorBox", "1 1 1 1 1 1"},
    {"CanvasSetClipRect", "0,0,10,10,0,0"}, {"CanvasCopyRegionById", "1 1 1 1 1 1 ?"},
    {"CanvasPolygonStart", "? ?"}, {"CanvasXorLine", "1 1 1 1"}, {"CanvasEraseXorLines", "1"},
    {"XorRectangle", "W 1 1 1 1 1 W"}, {"RubberBandArm", "1 1"}, {"RubberBandCancel", "1"},
    {"RubberBandSuspend", "1"}, {"RubberBandQuery", "1 ? ?"}, {"RubberBandSetAnchor", "W 1 1"},
    {"RubberBandUpdate", "W 1 1"}, {"RubberBandErase", "W"}, {"RubberBandReproject", ""},
    {"CanvasPositionCursor", "1 1 1 1"}, {"CanvasTrackPixel", "W 1 1"}, {"CanvasSetAnchorAtPixel", "W 1 1"},
    {"BoxBandMove", "W 1 1 1,1,2,2 ?"}, {"RatioBoxBandMove", "W 1 1 1 1,1,2,2 ?"}, {"BoxBandErase", "W ?"},
    {"CircleBandMove", "W 1 1 1,1,2,2 ?"}, {"FixedCircleBandMove", "W 1 1 1 ?"}, {"CircleBandErase", "W ?"},
    {"PolygonBandMove", "W 1 1 1,1,2,2 1,1,2,2 ?"}, {"PolygonBandErase", "W ?"},
    {"ParallelBandMove", "W 1 1 1,1,2,2 1,1,2,2 ?"}, {"ParallelBandErase", "W ?"},
    {"CrosshairBandMove", "W 1 1 ? ?"}, {"CrosshairBandErase", "W ? ?"}, {"LineBandMove", "W 1 1 1,1,2,2 ?"},
    {"LineBandErase", "W ?"}, {"KeyedList", "1"}, {"KeyedListFirst", "1"}, {"KeyedListLast", "1"},
    {"KeyedListStep", "1 1"}, {"KeyedListAdd", "1 1 1"}, {"KeyedListCurrent", "1"},
    {"KeyedListDeleteCurrent", "1"}, {"NewListId", ""}, {"AssertFailed", "\"x\" 1"},
    {"ReportWin32Error", "\"x\" 1 \"x\" 1"}, {"CheckedGetDC", "W ?"}, {"CheckedReleaseDC", "W W"},
    {"CheckedGetClientRect", "W ?"}, {"GetClientUnitScale", "W ? ?"}, {"PageToPixels", "W 1 1 0,0,10,10,0,0 ? ?"},
    {"PixelsToPage", "W 1 1 0,0,10,10,0,0 0,0,10,10,0,0 ? ?"},
    {"WorldToPixels", "W 1 1 0,0,10,10,0,0 0,0,10,10,0,0 ? ?"},
    {"LengthToPixels", "W 1 1 0,0,10,10,0,0 0,0,10,10,0,0 ?"},
    {"ExposedStrips", "0,0,10,10,0,0 0,0,10,10,0,0 ? ?"}, {"CentreWindow", "W"}, {"SetWindowTopmost", "W 1"},
    {"JustifyString", "\"x\" 1 1"}, {"TrimmedLength", "\"x\""}, {"HasNewShell", ""}, {"GetScreenSize", "? ?"},
    {"LoadBitmapTextFile", "\"x\" ? ? ?"}, {"LoadBmpFile", "W \"x\" ? ? ?"}, {"DrawBitmapAt", "W W 0,0,10,10,0,0"},
    {"GetBitmapSize", "W ? ?"}, {"FillRectColor", "W 0,0,10,10,0,0 1"}, {"DrawButtonFace", "W 0,0,10,10,0,0 1"},
    {"DrawFocusFrame", "W 0,0,10,10,0,0"}, {"FormGetDisplayText", "1 1 ? 16"}, {"FormGetList", "1 1 ? 16"},
    {"FormGetSymbolList", "1 1 ? 16"},
};

class WinRunReach : public ::testing::Test {
 protected:
  testkit::Outcome run(const std::string& script, const std::string& input = "") {
    testkit::spit(dir / "s.txt", script);
    testkit::spit(dir / "in.txt", input);
    return testkit::run_program({kVokdev, "win", "run", dir / "s.txt"}, dir,
                                {"VMW32_INPUT=" + (dir / "in.txt"), "VMW32_MSGBOX=yes"});
  }
  testkit::TempDir dir{"win-reach-"};
};

}  // namespace

TEST_F(WinRunReach, EveryRoutineIsCalledByItsName) {
  std::string script = "window 200 100\n";
  for (const Row& r : kRows) script += std::string(r.routine) + (*r.args ? " " : "") + r.args + "\n";
  const testkit::Outcome r = run(script);
  EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" arguments"), std::string::npos) << r.err;
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  std::istringstream in(r.out);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  std::size_t at = 0;
  for (const Row& row : kRows) {
    const std::string head = std::string(row.routine) + " -> ";
    while (at < out.size() && out[at].rfind(head, 0) != 0) ++at;
    ASSERT_LT(at, out.size()) << row.routine << " " << row.args << " printed no line";
    ++at;
  }
}

TEST_F(WinRunReach, RoutinesThatWaitForInput) {
  struct Case {
    const char* script;
    const char* input;
    const char* line;
  } cases[] = {
      {"MessageDialogOpen\nMessageDialogAddLine \"x\"\nMessageDialogWait\n", "key Enter\n", "MessageDialogWait -> "},
      {"DlgCreate 9 \"F\" \"\" 0 0 10,10,300,200\nFormShowWindow 9 1\nFormMessageLoop ? ? ?\n", "close \"F\"\n",
       "FormMessageLoop -> -99 9 -99 -99"},
      {"VMWININIT 4 ?\nGETPICKLOCATION ? ? ? ?\n", "key 3\n", "GETPICKLOCATION -> 0 3 "},
  };
  for (const Case& c : cases) {
    const testkit::Outcome r = run(c.script, c.input);
    EXPECT_EQ(r.code, 0) << c.script << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.script << r.out;
  }
}

TEST_F(WinRunReach, ColourWordsSliderTextShowAndSnap) {
  const std::string png = dir / "screen shot.png";
  const testkit::Outcome r =
      run("window 200 100\nConvertColorWord 5,0,0,0,0,0 ?\nColorWordToDevice 327680,0,0\nGetMenuBarHeight ?\n"
          "DlgCreate 7 \"S\" \"\" 0 0 10,10,300,200\nFormCreateSlider 7 3 0 100 1 1 10 1 1\n"
          "FormSetSlider 7 3 42\nFormGetSlider 7 3 ? 16\nFormGetSlider 7 3 ? 2\n"
          "show red green \"dark blue\"\nsnap \"" + png + "\"\nsnap " + dir / "plain.png" + "\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The colour of index 5 whichever way it is given: as six fields, or as
  // the graphics code's three words (index in the high half of the first).
  std::istringstream in(r.out);
  std::string convert, todevice;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("ConvertColorWord -> ", 0) == 0) convert = l.substr(20, l.find(' ', 20) - 20);
    if (l.rfind("ColorWordToDevice -> ", 0) == 0) todevice = l.substr(21, l.find(' ', 21) - 21);
  }
  EXPECT_FALSE(convert.empty()) << r.out;
  EXPECT_EQ(convert, todevice) << r.out;
  EXPECT_NE(r.out.find("GetMenuBarHeight -> 1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FormGetSlider -> 1 7 3 \"42\" 16"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FormGetSlider -> 1 7 3 \"4\" 2"), std::string::npos) << "the text cut to its size: " << r.out;
  EXPECT_NE(r.out.find("show -> 3\n"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(std::filesystem::exists(dir / "plain.png"));
}
