// Every window-system routine that "vokdev win run" offers, called once by
// its name in a window of the script's: none is unknown to the tool, none
// is refused for its arguments, and every call prints its line. The
// routines that wait for input run apart, on scripted input. And the
// colour words, the slider's text size, show and snap as the tool takes
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using Row = testkit::RoutineRow;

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

// The routines behind those: the checked Windows calls and wrappers, the
// bitmap, unit, text and memory helpers, the canvas records, surfaces and
// windows, canvas input and the pumps, lines, shapes and colours, the
// display list, the bitmap-scroll control, and the widgets' records.
// Handles the script has not got are given as 1; the layer refuses them
// with its error box, answered yes.
const Row kRecordRows[] = {
    {"AnchorWindow", "1 1 1 1 1 1 1 1 1 ? ?"}, {"AnimatePaletteEntry", "1 1 1 1"}, {"BlankString", "? 4"},
    {"BmScrollCanvasId", "W 1 ?"}, {"BmScrollCheck", "W 1"}, {"BmScrollCreate", "W 1 0,0,10,10 1"},
    {"BmScrollDestroy", "W 1"}, {"BmScrollDestroyAll", "W"}, {"BmScrollExtent", "W ?"}, {"BmScrollFind", "W 1 ?"},
    {"BmScrollFindByCanvas", "1 ?"}, {"BmScrollFindByWindow", "W ?"}, {"BmScrollFitCanvas", "W"},
    {"BmScrollRefresh", "1"}, {"BmScrollRegisterClass", ""}, {"BmScrollSetBitmap", "1 1"},
    {"BmScrollSymbolText", "W 1 ? 16"}, {"BrushAddPoint", "W 1 1"}, {"BrushEnd", "1"}, {"BuildPanZoomMenu", "W"},
    {"ButtonGridClear", ""}, {"ButtonGridMeasure", "? ?"}, {"CanvasBeginBatch", ""}, {"CanvasClose", "1"},
    {"CanvasCopyRegion", "1 0,0,10,10 ?"}, {"CanvasCursorCallback", "W"}, {"CanvasDestroy", "97"},
    {"CanvasDestroyByWindow", "1"}, {"CanvasDistanceToPixels", "1 ?"}, {"CanvasDrawMonoBitmap", "1,2 1 2 0 0 0"},
    {"CanvasEnableAll", "1"}, {"CanvasEndBatch", ""}, {"CanvasEraseXorLinesAll", ""}, {"CanvasFindById", "1 ?"},
    {"CanvasFindByTitle", "\"x\" ?"}, {"CanvasFindByWindow", "W ?"}, {"CanvasGetBitmap", "W ?"},
    {"CanvasGetCurrent", "W"}, {"CanvasGetCurrentId", "?"}, {"CanvasGetFillColor", "1 ?"},
    {"CanvasGetLineCap", "1 ?"}, {"CanvasGetLineColor", "1 ?"}, {"CanvasGetLineJoin", "1 ?"},
    {"CanvasGetLineWidth", "1 ?"}, {"CanvasGetPrevProc", "W"}, {"CanvasGetRedrawCallback", "1"},
    {"CanvasGetScale", "?"}, {"CanvasGetWindow", "1 W"}, {"CanvasHeightToPixels", "1 1 ?"},
    {"CanvasInputToPixels", "1 1 1 ? ?"}, {"CanvasMakeBackingBitmap", "1"}, {"CanvasOpen", "W 1 1 1"},
    {"CanvasPaint", "W"}, {"CanvasPixelsToInput", "W 1 1 ? ?"}, {"CanvasPointToPixels", "1 1 ? ? ? ?"},
    {"CanvasPutSavedRegion", "1,1"}, {"CanvasRemove", "1"}, {"CanvasReportPick", "W 1 1 1"},
    {"CanvasResendMouse", "W"}, {"CanvasResize", "W"}, {"CanvasRestoreRegion", "1 1"},
    {"CanvasSaveRegion", "1 1 1 1 ? ?"}, {"CanvasSetClassMode", "1 1"}, {"CanvasSetCursorCallback", "W"},
    {"CanvasSetLineCap", "1"}, {"CanvasSetLineJoin", "1"}, {"CanvasSetMotionCallback", "W"},
    {"CanvasSetReadoutCallback", "W"}, {"CanvasSetRedrawCallback", "1"}, {"CanvasSetWindowHeight", "1 1"},
    {"CheckMenuCommand", "W 1 1"}, {"CheckedAdjustWindowRect", "? 1"}, {"CheckedCheckDlgButton", "W 1 1"},
    {"CheckedClientToScreen", "W ?"}, {"CheckedCreateCompatibleBitmap", "1 1 1 ?"},
    {"CheckedCreateCompatibleDC", "1 ?"}, {"CheckedCreateMonoBitmap", "16 2 255,0,1,2 ?"},
    {"CheckedCreateWindow", "\"x\" \"x\" 0 0,0,10,10 W 0"}, {"CheckedDeleteDC", "1"}, {"CheckedDeleteMenu", "W 1"},
    {"CheckedDestroyMenu", "1"}, {"CheckedDestroyWindow", "1"}, {"CheckedDialogBox", "W 9999"},
    {"CheckedGetCursorPos", "?"}, {"CheckedGetParent", "W"}, {"CheckedGetWindowRect", "W ?"},
    {"CheckedMoveWindow", "W 0,0,10,10"}, {"CheckedPostMessage", "W 1 1 1"}, {"CheckedRestoreBkColor", "1 1"},
    {"CheckedRestoreBrush", "1 1"}, {"CheckedRestorePen", "1 1"}, {"CheckedRestoreTextColor", "1 1"},
    {"CheckedScreenToClient", "W ?"}, {"CheckedSelectBrush", "1 1 ?"}, {"CheckedSelectObject", "1 1"},
    {"CheckedSelectPen", "1 1 ?"}, {"CheckedSetBkColor", "1 1 ?"}, {"CheckedSetCursorPos", "1 1"},
    {"CheckedSetDlgItemText", "W 1 \"x\""}, {"CheckedSetMenu", "W 1"}, {"CheckedSetRop", "1 1"},
    {"CheckedSetScrollBarRange", "W 1 1"}, {"CheckedSetTextColor", "1 1 ?"}, {"CheckedSetWindowText", "W \"x\""},
    {"ClampWindowSize", "0,100,100 ? ?"}, {"CloseDialog", "1 1"}, {"ControlRecordDestroy", "1 1"},
    {"ConvertCmykToRgb", "1 1 1 1 ? ? ?"}, {"CopyBitmapInto", "1 1 1 0,0,10,10"},
    {"CopyBitmapPart", "1 1 1 0,0,10,10"}, {"CopyBlankPadded", "\"x\" ? 5"}, {"CopyCheckedString", "? \"x\""},
    {"CopyDCToBitmap", "1 1 0,0,10,10"}, {"CopyTrimmed", "\"x \" ?"}, {"CoverExists", "1 ?"},
    {"CreateCanvasWindow", "W 0,0,10,10 W W"}, {"CreateDialogFont", "W \"x\" 1"}, {"CreateResourceDialog", "W 9999"},
    {"CubeSide", "1"}, {"DeleteFontHandle", "1"}, {"DialogFind", "1 ?"}, {"DialogFindByWindow", "W ?"},
    {"DialogRecordDestroy", "999"}, {"DiscardMouseMessages", ""}, {"DlgControlEnabledFlag", "1 1 ?"},
    {"DlgControlHwnd", "1 1 W"}, {"DlgControlIdOfWindow", "1 W ?"}, {"DlgControlKind", "1 1"},
    {"DlgControlListOfWindow", "W ?"}, {"DlgControlsExtent", "1 ?"}, {"DlgDestroyControls", "1"},
    {"DlgEnableControls", "1 1"}, {"DlgGetFocusControl", "1 ?"}, {"DlgGetFontUnits", "1 ? ? ?"},
    {"DlgGetHwnd", "1 W"}, {"DlgGetWindowAndList", "1 W ?"}, {"DlgIdOfWindow", "W ?"}, {"DlgPixelsToUnits", "1 ?"},
    {"DlgRegisterClass", ""}, {"DlgScreenSizeInUnits", "1 ? ?"}, {"DlgSetControlsFont", "1 1 1 1"},
    {"DlgSetFocusControl", "1 1"}, {"DlgSetRect", "1 0,0,10,10"}, {"DlgUnitsToPixels", "1 1 0,0,10,10"},
    {"DlgWindowRectInUnits", "1 1 ?"}, {"DotDraw", "W 0,0,10,10 1,1 1 1 1 1 1 1"}, {"DragBegin", "W 1 1"},
    {"DragEnd", "W 1 1"}, {"DragMove", "W 1 1"}, {"DrawBitmapDisabled", "1 1 0,0,10,10"},
    {"DrawBitmapPart", "1 1 0,0,10,10 1,1"}, {"DrawCapturedFeature", "\"x\" 1 \"x\" 1"},
    {"DrawDisplayWindow", "1 0,0,10,10 0 0"}, {"DrawIconAt", "W 1 1,1"}, {"DrawPointList", "1 1,1,5,5 2"},
    {"DrawingStatusLineFind", "W ?"}, {"DrawingStatusLineFindByWindow", "W ?"}, {"DrawingStatusLineRegister", ""},
    {"DrawingStatusLineSetFont", "W \"x\" 1"}, {"EnableCloseCommand", "W 1"}, {"EnableDlgItem", "W 1 1"},
    {"EnableMenuCommand", "W 1 1"}, {"EnableMenuPosition", "W 1 1"}, {"EnableScrollBarArrows", "W 1"},
    {"EndPick", "1 1 1 1"}, {"ExtractWindowIcon", "W \"x\" ?"}, {"FindCanvasWindowByFrame", "W ?"},
    {"FindCanvasWindowById", "1 ?"}, {"FitBlockControl", "1 1 1 1 W 1 1"}, {"FitButtonControl", "1 1 1 \"x\" W 1 1"},
    {"FitCellOrigin", "1 1 1 1 ? ?"}, {"FitCheckBox", "1 1 W 1 1"}, {"FitChoiceControl", "1 1 1 \"x\" W 1 1"},
    {"FitFormArrange", "1 1"}, {"FitFormLayout", "1 1 1 ?"}, {"FitInputControl", "1 1 1 W 1 1"},
    {"FitListControl", "1 1 1 1 W 1 1"}, {"FitRegister", "W 1 1 1"}, {"FitRowControl", "1 1 1 W 1 1"},
    {"FitSliderBar", "1 1 1 W 1 1"}, {"FitTextControl", "1 1 1 \"x\" W 1 1"}, {"FitWindowToCells", "1 1 W ? ? ? ?"},
    {"FixedToCString", "\"abc\" ? 3"}, {"FocusDlgItem", "W 1"}, {"FocusWindow", "W"}, {"ForwardFrameCommand", "1"},
    {"FreeCanvasWindowRecord", "97"}, {"FreeDisplayPalette", ""},
    {"FromPixels", "W 1 1 1 1,0,0,0,1,0 1,0,0,0,1,0 1,0,0,0,1,0 ? ?"}, {"GetActiveCanvasWindow", ""},
    {"GetActiveHwnd", "W"}, {"GetCanvasCursorId", ""}, {"GetCanvasFrameWindow", "1 W"}, {"GetCaptionHeight", "?"},
    {"GetClientMinSide", "W ?"}, {"GetDeviceDepth", "1 ?"}, {"GetDlgBaseUnits", "W 1 ? ?"},
    {"GetDlgFrameSize", "? ?"}, {"GetDlgItemString", "W 1 ? 16"}, {"GetFocusHwnd", "W"}, {"GetFrameMenuOwner", ""},
    {"GetFrameSize", "? ?"}, {"GetMdiClient", ""}, {"GetMdiFrame", ""}, {"GetPaletteTables", "? ?"},
    {"GetThinResolution", "?"}, {"GetWindowRectInParent", "W ?"}, {"GetWindowString", "W ? 16"},
    {"HandleCanvasCommand", "W 1"}, {"IconCtlCreate", "1 1 1 \"x\" 0,0,10,10"}, {"IconCtlDelete", "1 1"},
    {"IconCtlDeleteAll", "1"}, {"IconCtlGetState", "1 1 ?"}, {"IconCtlPaintAll", "W 1"}, {"IconCtlRelocate", "1 1"},
    {"IconCtlSetPicture", "1 1 \"x\""}, {"IntersectRectangles", "0,0,10,10 0,0,10,10 ?"}, {"InvalidateWindow", "W"},
    {"IsDlgButtonOn", "W 1"}, {"IsMenuCommandChecked", "W 1"}, {"LimitEditText", "W 1"},
    {"LineBufferAdd", "2 1,1,5,5"}, {"LineBufferDiscard", ""}, {"LineBufferFlushOwn", ""}, {"LineBufferFree", ""},
    {"ListBoxAddString", "W 1 \"x\""}, {"ListBoxClear", "W 1"}, {"ListBoxGetCaretText", "W 1 ? 16"},
    {"ListBoxGetSelection", "W 1"}, {"ListBoxSelectString", "W 1 \"x\""}, {"ListBoxSetExtent", "W 1 1"},
    {"ListBoxSetSelection", "W 1 1"}, {"ListCoversText", "? 64"}, {"ListDisplayedCoversText", "? 64"},
    {"LoadResourceCursor", "1 ?"}, {"LoadSunIconFile", "\"x\" ? ? ?"}, {"MakePoint", "1 1"},
    {"MarkDisplayListsDirty", ""}, {"MeasureControlText", "W \"x\" ? ?"}, {"MemAlloc", "? 16"}, {"MemFree", "1"},
    {"MenuBuildBar", "0 ?"}, {"MenuBuildButtonColumn", "1"}, {"MenuBuildNewPulldown", "1 ?"},
    {"MenuEnableBarItem", "1 1 1"}, {"MenuEnableChoice", "1 1 1"}, {"MenuRemoveButtonPopups", "1"},
    {"MenuTrackButtonPopup", "W"}, {"NearestPaletteIndex", "1"}, {"NextCascadeOffset", "?"}, {"NoDisplayPalette", ""},
    {"PageYToPixels", "W 1 1,0,0,0,1,0 ?"}, {"PanEnd", "W 1"}, {"PanMove", "W 1 1"}, {"PanShow", "W 1 1"},
    {"PicButtonCreate", "1 1 \"x\" 1"}, {"PicButtonDestroyAll", "1"}, {"PicButtonDraw", "W 1 1 1"},
    {"PicButtonDrawFocus", "W 1"}, {"PixelsToDlgUnits", "1 1 0,0,10,10"},
    {"PixelsToWorld", "W 1 1 1,0,0,0,1,0 1,0,0,0,1,0 1,0,0,0,1,0 ? ?"},
    {"PlaceWindowOrigin", "0,0,0,-1,0,0,0 1 1 ? ?"}, {"PointToPixelsAndRoom", "1,1 ? ? ? ?"},
    {"PointToXY", "1,1 ? ?"}, {"PolygonFill", "W 1,1,5,5,1,5 3 1 1 0 0 1 0 0 0"},
    {"PolygonFillBatch", "1,1,5,5,1,5 3 0 0 0"}, {"PolygonFillMasked", "W 1,1,5,5,1,5 3 1 1 0 0 1 0"},
    {"PolylineDraw", "W 1,1,5,5 2 1 0 0 0 1 0 0"}, {"PolylineDrawHeld", "1,1,5,5 2"},
    {"PolylineDrawNow", "W 1,1,5,5 2 1 0 0 1 0 0"}, {"PrintCovers", ""}, {"PrintDisplayedCovers", ""},
    {"PumpMessages", ""}, {"RESETCMAP", "3 0,0,0"}, {"RealizeDisplayPalette", "W 1"}, {"RectFromXYWH", "? 1 1 1 1"},
    {"RectToXYWH", "0,0,10,10 ? ? ? ?"}, {"RectangleOutline", "W 0,0,10,10 1 1 1 1"},
    {"ReferencePoint", "1 1 1 1 ? ? ? ?"}, {"RegisterCanvasClass", ""}, {"RegisterCanvasDialogClass", ""},
    {"RegisterCanvasWindow", "W W 1 ?"}, {"RegisterMdiFrameClass", ""}, {"RenameMenuCommand", "W 1 \"x\""},
    {"RenameMenuPosition", "W 1 \"x\""}, {"RequeryDisplayWindow", "1 0,0,10,10"}, {"ResetDisplayListFlags", ""},
    {"RestoreAreaAtPoint", "1,1"}, {"RestoreDisplayPalette", "1 1"}, {"SaveAreaUnderBox", "0,0,10,10 ?"},
    {"ScrollCanvasRegisterClass", ""}, {"SelectAllCapturedFeatures", ""}, {"SelectClassFeatures", "\"x\" 1 \"x\""},
    {"SelectDisplayPalette", "1 ?"}, {"SelectNullBrush", "1 ?"}, {"SelectNullPen", "1 ?"},
    {"SendFontToWindow", "W 1"}, {"SendWindowMessage", "W 1 1 1"}, {"SetAllCoversDisplayed", "1"},
    {"SetArrowCursor", ""}, {"SetButtonCheck", "W 1"}, {"SetCanvasWindowHeight", "1 1"},
    {"SetCoverDisplayed", "1 1 ?"}, {"SetCursorIfAny", "1"}, {"SetFrameMenu", "1 1"}, {"SetFrameMenuOwner", "1"},
    {"SetMdiClient", "0"}, {"SetMdiFrame", "0"}, {"SetPanZoomMenuState", "W 1"}, {"SetRopNot", "1 ?"},
    {"SetRopXor", "1 ?"}, {"SetScrollBarPos", "W 1"}, {"SetThinResolution", "1"}, {"SetWaitCursor", ""},
    {"SetWindowEnabled", "W 1"}, {"SetWindowScrollPos", "W 1 1"}, {"SetWindowScrollRange", "W 1 1 1"},
    {"SetupDisplayPalette", "W"}, {"ShowOrHideWindow", "W 1"}, {"ShowSystemError", "W \"x\""},
    {"ShowSystemErrorAt", "\"x\" \"x\" 1"}, {"SliderAddLabels", "1 1 1 1 1 1 1"}, {"SliderCreate", "1 1 1 1 1 1 1"},
    {"SliderDestroyAll", "1"}, {"SliderGetText", "1 1 ? 16"}, {"SliderGetValue", "1 1 ?"}, {"SliderIsMinLabel", "1"},
    {"SliderOwnsControl", "1"}, {"SliderScroll", "W 1 1"}, {"SliderSetValue", "1 1 1"},
    {"StatusLineControlId", "1 ?"}, {"StatusLineCreate", "1 1 \"x\" 1 \"x\""}, {"StatusLineDestroy", "1"},
    {"StatusLinePlace", "1"}, {"StatusLineRegister", ""}, {"StatusLineSetFont", "1 \"x\" 1"},
    {"StatusLineSetText", "1 \"x\""}, {"StrAlloc", "? 8"}, {"StrFree", "1"},
    {"StretchBitmapCopy", "1 1 1 0,0,10,10 1 ?"}, {"SwapWordBytes", "1,258"}, {"SyncAllSelections", ""},
    {"SyncCoverSelection", "\"x\" 1 \"x\""}, {"TakeLastKey", ""}, {"ToPixels", "W 0 1 1 1,0,0,0,1,0 1,0,0,0,1,0 ? ?"},
    {"ToolbarControlId", "1 ?"}, {"ToolbarDestroy", "1"}, {"ToolbarPlace", "1"}, {"ToolbarQuery", "1 1"},
    {"ToolbarRegister", ""}, {"ToolbarWindow", "1 W"}, {"TraceEntry", "\"x\" \"x\" 1"}, {"TrimBlanks", "\"x  \""},
    {"UpdateWindowNow", "W"}, {"WindowBlitBitmap", "W 1 1 1 1 1 1 1 1 1 1"}, {"XorLineDraw", "W 1 1 1 1 1 1"},
    {"allocate_9999_image_colors", "2 ? 1,2 1,2 1,2"}, {"get_9999_color_model", "? ? ? ?"},
    {"get_9999_index_rgb", "1 ? ? ?"}, {"map_9999_palette_indices", "2 1,2"}, {"strip_9999_color_flags", "2 1,2"},
    {"SetRubberRop", "1 ?"},
};

// The window bridge of the menus and forms, in the order a form is opened,
// filled, read and closed, then the pulldown, matrix, message and pop-up
// windows.
const Row kBridgeRows[] = {
    {"ZWFMOPEN", "5 20 700 \"Form\" 4 0,0,0,-1,0,0,0 0,0,0 ? 0"},
    {"ZWCTLNEW", "700 \"Name\" 4 \"abc\" 3 10 10 0 0 0 1 1 1 0 5 ?"}, {"ZWCTLSET", "\"hello\" 5 5 700 ?"},
    {"ZWCTLGET", "? ? 5 700 ?"}, {"ZWRECT", "700 ? ? ? ? ?"}, {"ZWFMREFRESH", "700"}, {"ZWSHOW", ""},
    {"ZWCTLPOS", "5 700 ? ?"}, {"ZWFOCUS", "5 700 1"}, {"ZWFOCUSGET", "700 ?"}, {"ZWCTLENABLE", "700 5 1"},
    {"ZWDISABLEALL", ""}, {"ZWENABLE", "1 700"}, {"ZWLSTFILL", "700 5 \"x\" 1 1 ?"},
    {"ZWSYMSET", "700 \"x\" 1 1 1 1 5 ?"}, {"ZWLSTSEL", "? 5 700 ?"}, {"ZWPSC", "? 5 700 ?"},
    {"ZWITEMENABLE", "700 1 1"}, {"ZWBARENABLE", "700 1 1"}, {"ZWFMCLOSE", "700"}, {"ZWPDHEADER", "\"H\" 1 1 1 1"},
    {"ZWPDITEM", "\"I\" 1 1"}, {"ZWPDOPEN", "1 701 \"P\" 1 0,0,0,-1,0,0,0 0,0,0 ?"}, {"ZWPDCLOSE", "701"},
    {"ZWNPOPEN", "1 702 \"N\" 1 0,0,0,-1,0,0,0 0,0,0 ?"}, {"ZWPDCLOSE", "702"}, {"ZWMXITEM", "\"M\" 1 1"},
    {"ZWMXOPEN", "1 703 \"X\" 1 0 0,0,0,-1,0,0,0 0,0,0 ?"}, {"ZWMXCLOSE", "703"}, {"ZWMSGOPEN", "1"},
    {"ZWMSGLINE", "2 \"hi\" ?"}, {"ZWPOPITEM", "\"p\" 1 1"}, {"ZWPOPOPEN", "10 10 704 ?"}, {"ZWPOPCLOSE", "704"},
    {"ZWTIMMSG", "\"t\" 0 0"}, {"ZWPLACE", "1"}, {"PDHGET", "? ? ? ? ?"}, {"PDCGET", "? ? ? ? ?"},
    {"zw_place_window", "700 0,0,0,-1,0,0,0 0,100,100 ?"}, {"zw_fit_menu_bar", "700"},
};

// The menu system: the menu store and files, the screen-menu manager, the
// forms and their fields, on no menu or form of the script's own (the
// routines answer for an unknown menu, form or field).
const Row kMenuRows[] = {
    {"ENCOPN", "\"x\" 1 1 ? ?"}, {"FL2DRW", "1 1"}, {"FL2GET", "1 ?"}, {"FL2HLP", "1 1"}, {"FL2NXT", "1 1 ?"},
    {"FL2QCH", "1"}, {"FL2RNG", "1"}, {"FL2SSC", "1"}, {"FL2ZEP", ""}, {"FLDCLR", "1 1 1"}, {"FLDCPY", "1 1"},
    {"FLDFLG", "1 1 ?"}, {"FLDFUL", "1 ?"}, {"FLDICN", "? ? \"x\" 1"}, {"FLDINI", "1"}, {"FLDINS", "1 1"},
    {"FLDNXT", "1 1 ?"}, {"FLDQFL", "1 1"}, {"FLDSUB", "1 \"x\" ? ? ?"}, {"FLDVLD", "1 ? ? ? ?"}, {"FLDZEP", "1"},
    {"FM2END", ""}, {"FM2INI", "?"}, {"FM2MNG", "0 0 0 ? ? ?"}, {"FMENABLE", "1 ? 1 ?"}, {"FMGCHC", "? ? ? ? ?"},
    {"FMGHDR", "? ? ? ? ?"}, {"FMLAY", "1 ?"}, {"FMRCHC", "\"x\" \"x\" \"x\" 1 ? ?"}, {"FMREAD", "1 ?"},
    {"FMRERR", "1"}, {"FMRHDR", "\"x\" \"x\" 1 ? ?"}, {"KY2GET", "? ? 1"}, {"KY2HLP", ""}, {"KY2INI", "?"},
    {"KYREAD", "1 ?"}, {"MENUIN", "1 1 1 1"}, {"MENUPO", "?"}, {"MENURD", "\"x\" 1 1 1 ?"}, {"MENUXY", "? ? ?"},
    {"MNCLOS", "1"}, {"MNINI", "1 ? ? ? ?"}, {"MNOPEN", "\"x\" ? ?"}, {"MNQ", "\"x\" ? ?"}, {"MNQIT", "1 1 1"},
    {"MNREAD", "1 ? ? ? ?"}, {"MNUNIT", "1 ? ?"}, {"MNVLID", "1 \"x\" 1 ?"}, {"MXREAD", "1 ?"},
    {"PDCADD", "\"x\" \"x\" \"x\" 1 ? ?"}, {"PDENABLE", "1 ? 1 ?"}, {"PDHADD", "\"x\" \"x\" 1 ? ?"},
    {"PDREAD", "1 1 ?"}, {"SM2DEV", "\"x\" ?"}, {"SM2END", "1"}, {"SM2INI", ""}, {"SM2SYN", "1"},
    {"SMGDEV", "\"x\" ?"}, {"SMGEND", ""}, {"SMGINI", ""}, {"SMGSAV", ""}, {"STRVAL", "? ? 1"},
    {"pd_parse_menu", "1 ? 1 ? ? ?"}, {"FL2DVL", "1 \"x\""}, {"FL2MSG", "\"x\""}, {"FL2PSC", "1 1 \"x\" ?"},
    {"FL2SET", "1 \"x\" ?"}, {"FL2STD", "1 \"x\" ?"},
};

class WinRunReach : public ::testing::Test {
 protected:
  testkit::Outcome run(const std::string& script, const std::string& input = "") {
    testkit::spit(dir / "s.txt", script);
    testkit::spit(dir / "in.txt", input);
    return testkit::run_program({kVokdev, "win", "run", dir / "s.txt"}, dir,
                                {"VMW32_INPUT=" + (dir / "in.txt"), "VMW32_MSGBOX=yes"});
  }
  // Every row called in one script of the window; each prints its line.
  void call_every_row(std::span<const Row> rows) {
    const testkit::Outcome r = run("window 200 100\n" + testkit::routine_script(rows));
    EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(" arguments"), std::string::npos) << r.err;
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(testkit::first_silent_row(rows, testkit::lines_of(r.out), " -> "), "") << "printed no line";
  }
  testkit::TempDir dir{"win-reach-"};
};

}  // namespace

TEST_F(WinRunReach, EveryRoutineIsCalledByItsName) { call_every_row(kRows); }

TEST_F(WinRunReach, EveryRecordRoutineIsCalledByItsName) { call_every_row(kRecordRows); }

TEST_F(WinRunReach, EveryBridgeRoutineIsCalledByItsName) { call_every_row(kBridgeRows); }

TEST_F(WinRunReach, EveryMenuRoutineIsCalledByItsName) { call_every_row(kMenuRows); }

// A field set through the bridge reads back with its length; ZWENABLE
// takes no more windows than it is given.
TEST_F(WinRunReach, BridgeFieldsReadBack) {
  const testkit::Outcome r = run(
      "window 200 100\nZWFMOPEN 5 20 700 \"Form\" 4 0,0,0,-1,0,0,0 0,0,0 ? 0\n"
      "ZWCTLNEW 700 \"Name\" 4 \"abc\" 3 10 10 0 0 0 1 1 1 0 5 ?\nZWCTLSET \"hello there\" 5 5 700 ?\n"
      "ZWCTLGET ? ? 5 700 ?\nZWENABLE 2 700\nZWENABLE 1 700\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ZWCTLGET -> 0 \"hello\" 5 5 700 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ZWENABLE -> refused 2 700"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ZWENABLE -> 0 1 700"), std::string::npos) << r.out;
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
      {"VMWININIT 4 ?\nDriverMessageLoop ? ? ? ?\n", "key 3\n", "DriverMessageLoop -> 0 0 3 0 0"},
      {"ZWMSGOPEN 1\nZWMSGLINE 2 \"hi\" ?\nZWMSGWAIT\n", "key Enter\n", "ZWMSGWAIT -> "},
      {"ZWFMOPEN 5 20 700 \"Form\" 4 0,0,0,-1,0,0,0 0,0,0 ? 0\nZWSHOW\nZWWAIT ? ? ?\n", "close \"Form\"\n",
       "ZWWAIT -> 0 -99 700 -99"},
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

// What the routines bound from their declarations give back: outputs
// written into their ? words, values given updated in place, texts read
// through buffers of the script's size, and blocks freed only when the
// script was given them.
TEST_F(WinRunReach, RecordRoutinesGiveTheirOutputs) {
  const testkit::Outcome r =
      run("window 200 100\nRectToXYWH 1,2,11,22 ? ? ? ?\nMakePoint 3 4\nIntersectRectangles 0,0,10,10 5,5,20,20 ?\n"
          "TrimBlanks \"ab  \"\nCopyBlankPadded \"ab\" ? 5\nCopyBlankPadded \"abcdef\" ? 3\nBlankString ? 2\n"
          "FixedToCString \"abcdef\" ? 3\nMemFree 12345\nStrFree 12345\nSwapWordBytes 1,258\n"
          "CheckedGetWindowRect W ?\nClampWindowSize 0,100,50 ? ?\nCheckedSetWindowText W \"Title\"\n"
          "GetWindowString W ? 3\nGetWindowString W ? 99999\nCanvasDrawMonoBitmap 1 4097 1 0 0 0\n"
          "LineBufferAdd -1 1,1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* line :
       {"RectToXYWH -> 1 1,2,11,22 1 2 10 20\n", "MakePoint -> 3,4 3 4\n",
        "IntersectRectangles -> 1 0,0,10,10 5,5,20,20 5,5,10,10\n", "TrimBlanks -> 2 \"ab\"\n",
        "CopyBlankPadded -> 1 \"ab\" \"ab   \" 5\n", "CopyBlankPadded -> 1 \"abcdef\" \"abc\" 3\n",
        "BlankString -> 0 \"  \" 2\n", "MemFree -> refused 12345\n", "StrFree -> refused 12345\n",
        "SwapWordBytes -> 0 256,513\n", "CheckedGetWindowRect -> 1 W 0,0,200,100\n",
        "CheckedSetWindowText -> 1 W \"Title\"\n", "GetWindowString -> 2 W \"Ti\" 3\n",
        "GetWindowString -> 5 W \"Title\" 99999\n", "CanvasDrawMonoBitmap -> refused",
        "LineBufferAdd -> refused"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_NE(r.out.find("FixedToCString -> 1 \"abc\" \"abcdef\" "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ClampWindowSize -> 1 0,100,50 "), std::string::npos) << r.out;
}
