// "vokdev win run": the records behind the widgets (the MDI frame, the
// drawing status line, dialogs and their controls, dialog fonts, menus
// from menu definitions, fitting forms to their text, the status line, the
// toolbar, icon and picture buttons and sliders).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/statline2.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/dlgfont.hpp"
#include "widgets/fit.hpp"
#include "widgets/iconbtn.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/msgdlg.hpp"
#include "widgets/slider.hpp"
#include "widgets/statline.hpp"
#include "widgets/toolbar.hpp"
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;

void add_frame_and_status(Table& t) {
  t["SetFrameMenu"] = bound(wsys::SetFrameMenu);
  t["GetMdiFrame"] = bound(wsys::GetMdiFrame);
  t["SetMdiFrame"] = bound(wsys::SetMdiFrame);
  t["GetMdiClient"] = bound(wsys::GetMdiClient);
  t["SetMdiClient"] = bound(wsys::SetMdiClient);
  t["GetFrameMenuOwner"] = bound(wsys::GetFrameMenuOwner);
  t["SetFrameMenuOwner"] = bound(wsys::SetFrameMenuOwner);
  t["RegisterMdiFrameClass"] = bound(wsys::RegisterMdiFrameClass);
  t["ForwardFrameCommand"] = bound(wsys::ForwardFrameCommand);
  t["DrawingStatusLineSetFont"] = bound(wsys::DrawingStatusLineSetFont);
  t["DrawingStatusLineRegister"] = bound(wsys::DrawingStatusLineRegister);
  t["DrawingStatusLineFind"] = bound(wsys::DrawingStatusLineFind);
  t["DrawingStatusLineFindByWindow"] = bound(wsys::DrawingStatusLineFindByWindow);
  t["DrawingStatusLineAdd"] = bound(wsys::DrawingStatusLineAdd);
  t["DrawingStatusLineAbsent"] = bound(wsys::DrawingStatusLineAbsent);
  t["DrawingStatusLineRemove"] = bound(wsys::DrawingStatusLineRemove);
  t["DrawingStatusLineDestroy"] = bound(wsys::DrawingStatusLineDestroy);
  t["DrawingStatusLineFont"] = bound(wsys::DrawingStatusLineFont);
  t["DrawingStatusLinePaint"] = bound(wsys::DrawingStatusLinePaint);
  t["StatusLineCreate"] = bound(wsys::StatusLineCreate);
  t["StatusLineSetFont"] = bound(wsys::StatusLineSetFont);
  t["StatusLinePlace"] = bound(wsys::StatusLinePlace);
  t["StatusLineSetText"] = bound(wsys::StatusLineSetText);
  t["StatusLineControlId"] = bound(wsys::StatusLineControlId);
  t["StatusLineDestroy"] = bound(wsys::StatusLineDestroy);
  t["StatusLineRegister"] = bound(wsys::StatusLineRegister);
  t["ToolbarPlace"] = bound(wsys::ToolbarPlace);
  t["ToolbarQuery"] = bound(wsys::ToolbarQuery);
  t["ToolbarControlId"] = bound(wsys::ToolbarControlId);
  t["ToolbarWindow"] = bound(wsys::ToolbarWindow);
  t["ToolbarDestroy"] = bound(wsys::ToolbarDestroy);
  t["ToolbarRegister"] = bound(wsys::ToolbarRegister);
}

void add_dialog_records(Table& t) {
  t["DlgRegisterClass"] = bound(wsys::DlgRegisterClass);
  t["DlgSetRect"] = bound(wsys::DlgSetRect);
  t["DlgGetFontUnits"] = bound(wsys::DlgGetFontUnits);
  t["DlgGetHwnd"] = bound(wsys::DlgGetHwnd);
  t["DlgGetWindowAndList"] = bound(wsys::DlgGetWindowAndList);
  t["DlgIdOfWindow"] = bound(wsys::DlgIdOfWindow);
  t["DlgControlListOfWindow"] = bound(wsys::DlgControlListOfWindow);
  t["DlgScreenSizeInUnits"] = bound(wsys::DlgScreenSizeInUnits);
  t["DlgWindowRectInUnits"] = bound(wsys::DlgWindowRectInUnits);
  t["DlgPixelsToUnits"] = bound(wsys::DlgPixelsToUnits);
  t["DlgGetFocusControl"] = bound(wsys::DlgGetFocusControl);
  t["DlgSetFocusControl"] = bound(wsys::DlgSetFocusControl);
  t["DialogFind"] = bound(wsys::DialogFind);
  t["DialogFindByWindow"] = bound(wsys::DialogFindByWindow);
  // DialogRecordDestroy ID: the record of dialog ID.
  t["DialogRecordDestroy"] = {1, [](HWND, A& a) {
                                wsys::DialogRecord* r = nullptr;
                                if (wsys::DialogFind(static_cast<std::int32_t>(a[0].as_int()), r) != 1 || !r)
                                  return std::string("0");
                                return std::to_string(wsys::DialogRecordDestroy(r));
                              }};
  t["DlgControlHwnd"] = bound(wsys::DlgControlHwnd);
  t["DlgControlIdOfWindow"] = bound(wsys::DlgControlIdOfWindow);
  t["DlgControlKind"] = bound(wsys::DlgControlKind);
  t["DlgControlEnabledFlag"] = bound(wsys::DlgControlEnabledFlag);
  t["DlgEnableControls"] = bound(wsys::DlgEnableControls);
  t["DlgControlsExtent"] = bound(wsys::DlgControlsExtent);
  t["DlgSetControlsFont"] = bound(wsys::DlgSetControlsFont);
  t["DlgDestroyControls"] = bound(wsys::DlgDestroyControls);
  t["ControlRecordDestroy"] = bound(wsys::ControlRecordDestroy);
  t["CreateDialogFont"] = bound(wsys::CreateDialogFont);
  t["GetDlgBaseUnits"] = bound(wsys::GetDlgBaseUnits);
  t["SendFontToWindow"] = bound(wsys::SendFontToWindow);
  t["DeleteFontHandle"] = bound(wsys::DeleteFontHandle);
  t["PixelsToDlgUnits"] = bound(wsys::PixelsToDlgUnits);
  t["DlgUnitsToPixels"] = bound(wsys::DlgUnitsToPixels);
  t["ButtonGridMeasure"] = bound(wsys::ButtonGridMeasure);
  t["ButtonGridClear"] = bound(wsys::ButtonGridClear);
}

void add_menus_and_fitting(Table& t) {
  t["MenuBuildBar"] = bound(wsys::MenuBuildBar);
  t["MenuBuildButtonColumn"] = bound(wsys::MenuBuildButtonColumn);
  t["MenuTrackButtonPopup"] = bound(wsys::MenuTrackButtonPopup);
  t["MenuRemoveButtonPopups"] = bound(wsys::MenuRemoveButtonPopups);
  t["MenuBuildNewPulldown"] = bound(wsys::MenuBuildNewPulldown);
  t["MenuEnableChoice"] = bound(wsys::MenuEnableChoice);
  t["MenuEnableBarItem"] = bound(wsys::MenuEnableBarItem);
  t["FitTextControl"] = bound(wsys::FitTextControl);
  t["FitInputControl"] = bound(wsys::FitInputControl);
  t["FitButtonControl"] = bound(wsys::FitButtonControl);
  t["FitChoiceControl"] = bound(wsys::FitChoiceControl);
  t["FitCheckBox"] = bound(wsys::FitCheckBox);
  t["FitSliderBar"] = bound(wsys::FitSliderBar);
  t["FitListControl"] = bound(wsys::FitListControl);
  t["FitBlockControl"] = bound(wsys::FitBlockControl);
  t["FitRowControl"] = bound(wsys::FitRowControl);
  t["MeasureControlText"] = bound(wsys::MeasureControlText);
  t["FitRegister"] = bound(wsys::FitRegister);
  t["FitFormLayout"] = bound(wsys::FitFormLayout);
  t["FitFormArrange"] = bound(wsys::FitFormArrange);
  t["FitCellOrigin"] = bound(wsys::FitCellOrigin);
  // the form with the window's height in rows
  t["FitWindowToCells"] =
      bound(static_cast<wsys::Status (*)(std::int16_t, std::int16_t, HWND, std::int16_t&, std::int16_t&, std::int16_t&,
                                         std::int16_t&)>(wsys::FitWindowToCells));
}

void add_buttons_and_sliders(Table& t) {
  t["IconCtlCreate"] = bound(wsys::IconCtlCreate);
  t["IconCtlSetPicture"] = bound(wsys::IconCtlSetPicture);
  t["IconCtlPaintAll"] = bound(wsys::IconCtlPaintAll);
  t["IconCtlRelocate"] = bound(wsys::IconCtlRelocate);
  t["IconCtlDelete"] = bound(wsys::IconCtlDelete);
  t["IconCtlDeleteAll"] = bound(wsys::IconCtlDeleteAll);
  t["IconCtlGetState"] = bound(wsys::IconCtlGetState);
  t["PicButtonCreate"] = bound(wsys::PicButtonCreate);
  t["PicButtonDraw"] = bound(wsys::PicButtonDraw);
  t["PicButtonDrawFocus"] = bound(wsys::PicButtonDrawFocus);
  t["PicButtonDestroyAll"] = bound(wsys::PicButtonDestroyAll);
  t["SliderCreate"] = bound(wsys::SliderCreate);
  t["SliderAddLabels"] = bound(wsys::SliderAddLabels);
  t["SliderScroll"] = bound(wsys::SliderScroll);
  t["SliderSetValue"] = bound(wsys::SliderSetValue);
  t["SliderGetValue"] = bound(wsys::SliderGetValue);
  t["SliderDestroyAll"] = bound(wsys::SliderDestroyAll);
  t["SliderOwnsControl"] = bound(wsys::SliderOwnsControl);
  t["SliderIsMinLabel"] = bound(wsys::SliderIsMinLabel);
  // SliderGetText DIALOG BAR ? SIZE
  t["SliderGetText"] = {4, [](HWND, A& a) {
                          std::vector<char> buf = text_buffer(a[3]);
                          const auto v =
                              wsys::SliderGetText(static_cast<std::int32_t>(a[0].as_int()),
                                                  static_cast<std::int16_t>(a[1].as_int()), buf.data(), buf.size() - 1);
                          a[2].set_text(buffer_text(buf));
                          return std::to_string(v);
                        }};
}

// The window and dialog procedures of the widgets, called as Windows calls
// them: WINDOW MESSAGE WPARAM LPARAM, the procedure's result first.
// CheckedSetWindowProc WINDOW PROC installs one of them by its "name", or a
// procedure handed back before (@N), and hands back the one it replaced.
void add_procedures(Table& t) {
  t["MdiFrameWndProc"] = bound(wsys::MdiFrameWndProc);
  t["MdiAboutDlgProc"] = bound(wsys::MdiAboutDlgProc);
  t["DrawingStatusLineWndProc"] = bound(wsys::DrawingStatusLineWndProc);
  t["DlgWndProc"] = bound(wsys::DlgWndProc);
  t["ControlSubclassProc"] = bound(wsys::ControlSubclassProc);
  t["MessageDialogProc"] = bound(wsys::MessageDialogProc);
  t["PopupListDlgProc"] = bound(wsys::PopupListDlgProc);
  t["StatusLineWndProc"] = bound(wsys::StatusLineWndProc);
  t["ToolbarWndProc"] = bound(wsys::ToolbarWndProc);
  t["CheckedSetWindowProc"] = {2, [](HWND w, A& a) {
                                 static const std::pair<const char*, WNDPROC> kProcedures[] = {
                                     {"MdiFrameWndProc", wsys::MdiFrameWndProc},
                                     {"DrawingStatusLineWndProc", wsys::DrawingStatusLineWndProc},
                                     {"DlgWndProc", wsys::DlgWndProc},
                                     {"ControlSubclassProc", wsys::ControlSubclassProc},
                                     {"StatusLineWndProc", wsys::StatusLineWndProc},
                                     {"ToolbarWndProc", wsys::ToolbarWndProc}};
                                 // Only procedures it handed back itself are taken as handles.
                                 static std::vector<WNDPROC> replaced;
                                 WNDPROC procedure = nullptr;
                                 if (a[1].kind == Arg::Text) {
                                   for (const auto& [name, p] : kProcedures)
                                     if (a[1].text == name) procedure = p;
                                 } else if (a[1].kind == Arg::Handle) {
                                   const auto given = a[1].handle<WNDPROC>();
                                   for (WNDPROC p : replaced)
                                     if (p == given) procedure = p;
                                 }
                                 if (!procedure) return std::string("refused");
                                 const HWND window = a[0].kind == Arg::Window ? w : a[0].handle<HWND>();
                                 const WNDPROC old = wsys::CheckedSetWindowProc(window, procedure);
                                 if (old) replaced.push_back(old);
                                 return handle_result(old);
                               }};
}

}  // namespace

void add_widget_records(Table& t) {
  add_procedures(t);
  add_frame_and_status(t);
  add_dialog_records(t);
  add_menus_and_fitting(t);
  add_buttons_and_sliders(t);
}

}  // namespace vokdev::winsys::script
