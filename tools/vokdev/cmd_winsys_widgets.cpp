// "vokdev win run": the records behind the widgets (the MDI frame, the
// drawing status line, dialogs and their controls, dialog fonts, menus
// from menu definitions, fitting forms to their text, the status line, the
// toolbar, icon and picture buttons and sliders).
#include <cstdint>
#include <string>
#include <vector>

#include "driver/statline2.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/dlgfont.hpp"
#include "widgets/fit.hpp"
#include "widgets/iconbtn.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/slider.hpp"
#include "widgets/statline.hpp"
#include "widgets/toolbar.hpp"
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;

void add_frame_and_status(Table& t) {
  t["SetFrameMenu"] = bind(wsys::SetFrameMenu);
  t["GetMdiFrame"] = bind(wsys::GetMdiFrame);
  t["SetMdiFrame"] = bind(wsys::SetMdiFrame);
  t["GetMdiClient"] = bind(wsys::GetMdiClient);
  t["SetMdiClient"] = bind(wsys::SetMdiClient);
  t["GetFrameMenuOwner"] = bind(wsys::GetFrameMenuOwner);
  t["SetFrameMenuOwner"] = bind(wsys::SetFrameMenuOwner);
  t["RegisterMdiFrameClass"] = bind(wsys::RegisterMdiFrameClass);
  t["ForwardFrameCommand"] = bind(wsys::ForwardFrameCommand);
  t["DrawingStatusLineSetFont"] = bind(wsys::DrawingStatusLineSetFont);
  t["DrawingStatusLineRegister"] = bind(wsys::DrawingStatusLineRegister);
  t["DrawingStatusLineFind"] = bind(wsys::DrawingStatusLineFind);
  t["DrawingStatusLineFindByWindow"] = bind(wsys::DrawingStatusLineFindByWindow);
  t["StatusLineCreate"] = bind(wsys::StatusLineCreate);
  t["StatusLineSetFont"] = bind(wsys::StatusLineSetFont);
  t["StatusLinePlace"] = bind(wsys::StatusLinePlace);
  t["StatusLineSetText"] = bind(wsys::StatusLineSetText);
  t["StatusLineControlId"] = bind(wsys::StatusLineControlId);
  t["StatusLineDestroy"] = bind(wsys::StatusLineDestroy);
  t["StatusLineRegister"] = bind(wsys::StatusLineRegister);
  t["ToolbarPlace"] = bind(wsys::ToolbarPlace);
  t["ToolbarQuery"] = bind(wsys::ToolbarQuery);
  t["ToolbarControlId"] = bind(wsys::ToolbarControlId);
  t["ToolbarWindow"] = bind(wsys::ToolbarWindow);
  t["ToolbarDestroy"] = bind(wsys::ToolbarDestroy);
  t["ToolbarRegister"] = bind(wsys::ToolbarRegister);
}

void add_dialog_records(Table& t) {
  t["DlgRegisterClass"] = bind(wsys::DlgRegisterClass);
  t["DlgSetRect"] = bind(wsys::DlgSetRect);
  t["DlgGetFontUnits"] = bind(wsys::DlgGetFontUnits);
  t["DlgGetHwnd"] = bind(wsys::DlgGetHwnd);
  t["DlgGetWindowAndList"] = bind(wsys::DlgGetWindowAndList);
  t["DlgIdOfWindow"] = bind(wsys::DlgIdOfWindow);
  t["DlgControlListOfWindow"] = bind(wsys::DlgControlListOfWindow);
  t["DlgScreenSizeInUnits"] = bind(wsys::DlgScreenSizeInUnits);
  t["DlgWindowRectInUnits"] = bind(wsys::DlgWindowRectInUnits);
  t["DlgPixelsToUnits"] = bind(wsys::DlgPixelsToUnits);
  t["DlgGetFocusControl"] = bind(wsys::DlgGetFocusControl);
  t["DlgSetFocusControl"] = bind(wsys::DlgSetFocusControl);
  t["DialogFind"] = bind(wsys::DialogFind);
  t["DialogFindByWindow"] = bind(wsys::DialogFindByWindow);
  // DialogRecordDestroy ID: the record of dialog ID.
  t["DialogRecordDestroy"] = {1, [](HWND, A& a) {
                                wsys::DialogRecord* r = nullptr;
                                if (wsys::DialogFind(static_cast<std::int32_t>(a[0].as_int()), r) != 1 || !r)
                                  return std::string("0");
                                return std::to_string(wsys::DialogRecordDestroy(r));
                              }};
  t["DlgControlHwnd"] = bind(wsys::DlgControlHwnd);
  t["DlgControlIdOfWindow"] = bind(wsys::DlgControlIdOfWindow);
  t["DlgControlKind"] = bind(wsys::DlgControlKind);
  t["DlgControlEnabledFlag"] = bind(wsys::DlgControlEnabledFlag);
  t["DlgEnableControls"] = bind(wsys::DlgEnableControls);
  t["DlgControlsExtent"] = bind(wsys::DlgControlsExtent);
  t["DlgSetControlsFont"] = bind(wsys::DlgSetControlsFont);
  t["DlgDestroyControls"] = bind(wsys::DlgDestroyControls);
  t["ControlRecordDestroy"] = bind(wsys::ControlRecordDestroy);
  t["CreateDialogFont"] = bind(wsys::CreateDialogFont);
  t["GetDlgBaseUnits"] = bind(wsys::GetDlgBaseUnits);
  t["SendFontToWindow"] = bind(wsys::SendFontToWindow);
  t["DeleteFontHandle"] = bind(wsys::DeleteFontHandle);
  t["PixelsToDlgUnits"] = bind(wsys::PixelsToDlgUnits);
  t["DlgUnitsToPixels"] = bind(wsys::DlgUnitsToPixels);
  t["ButtonGridMeasure"] = bind(wsys::ButtonGridMeasure);
  t["ButtonGridClear"] = bind(wsys::ButtonGridClear);
}

void add_menus_and_fitting(Table& t) {
  t["MenuBuildBar"] = bind(wsys::MenuBuildBar);
  t["MenuBuildButtonColumn"] = bind(wsys::MenuBuildButtonColumn);
  t["MenuTrackButtonPopup"] = bind(wsys::MenuTrackButtonPopup);
  t["MenuRemoveButtonPopups"] = bind(wsys::MenuRemoveButtonPopups);
  t["MenuBuildNewPulldown"] = bind(wsys::MenuBuildNewPulldown);
  t["MenuEnableChoice"] = bind(wsys::MenuEnableChoice);
  t["MenuEnableBarItem"] = bind(wsys::MenuEnableBarItem);
  t["FitTextControl"] = bind(wsys::FitTextControl);
  t["FitInputControl"] = bind(wsys::FitInputControl);
  t["FitButtonControl"] = bind(wsys::FitButtonControl);
  t["FitChoiceControl"] = bind(wsys::FitChoiceControl);
  t["FitCheckBox"] = bind(wsys::FitCheckBox);
  t["FitSliderBar"] = bind(wsys::FitSliderBar);
  t["FitListControl"] = bind(wsys::FitListControl);
  t["FitBlockControl"] = bind(wsys::FitBlockControl);
  t["FitRowControl"] = bind(wsys::FitRowControl);
  t["MeasureControlText"] = bind(wsys::MeasureControlText);
  t["FitRegister"] = bind(wsys::FitRegister);
  t["FitFormLayout"] = bind(wsys::FitFormLayout);
  t["FitFormArrange"] = bind(wsys::FitFormArrange);
  t["FitCellOrigin"] = bind(wsys::FitCellOrigin);
  // the form with the window's height in rows
  t["FitWindowToCells"] = bind(static_cast<wsys::Status (*)(std::int16_t, std::int16_t, HWND, std::int16_t&, std::int16_t&,
                                                            std::int16_t&, std::int16_t&)>(wsys::FitWindowToCells));
}

void add_buttons_and_sliders(Table& t) {
  t["IconCtlCreate"] = bind(wsys::IconCtlCreate);
  t["IconCtlSetPicture"] = bind(wsys::IconCtlSetPicture);
  t["IconCtlPaintAll"] = bind(wsys::IconCtlPaintAll);
  t["IconCtlRelocate"] = bind(wsys::IconCtlRelocate);
  t["IconCtlDelete"] = bind(wsys::IconCtlDelete);
  t["IconCtlDeleteAll"] = bind(wsys::IconCtlDeleteAll);
  t["IconCtlGetState"] = bind(wsys::IconCtlGetState);
  t["PicButtonCreate"] = bind(wsys::PicButtonCreate);
  t["PicButtonDraw"] = bind(wsys::PicButtonDraw);
  t["PicButtonDrawFocus"] = bind(wsys::PicButtonDrawFocus);
  t["PicButtonDestroyAll"] = bind(wsys::PicButtonDestroyAll);
  t["SliderCreate"] = bind(wsys::SliderCreate);
  t["SliderAddLabels"] = bind(wsys::SliderAddLabels);
  t["SliderScroll"] = bind(wsys::SliderScroll);
  t["SliderSetValue"] = bind(wsys::SliderSetValue);
  t["SliderGetValue"] = bind(wsys::SliderGetValue);
  t["SliderDestroyAll"] = bind(wsys::SliderDestroyAll);
  t["SliderOwnsControl"] = bind(wsys::SliderOwnsControl);
  t["SliderIsMinLabel"] = bind(wsys::SliderIsMinLabel);
  // SliderGetText DIALOG BAR ? SIZE
  t["SliderGetText"] = {4, [](HWND, A& a) {
                          std::vector<char> buf = text_buffer(a[3]);
                          const auto v = wsys::SliderGetText(static_cast<std::int32_t>(a[0].as_int()),
                                                             static_cast<std::int16_t>(a[1].as_int()), buf.data(),
                                                             buf.size() - 1);
                          a[2].set_text(buffer_text(buf));
                          return std::to_string(v);
                        }};
}

}  // namespace

void add_widget_records(Table& t) {
  add_frame_and_status(t);
  add_dialog_records(t);
  add_menus_and_fitting(t);
  add_buttons_and_sliders(t);
}

}  // namespace vokdev::winsys::script
