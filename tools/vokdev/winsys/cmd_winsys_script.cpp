#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "driver/image.hpp"
#include "driver/placement.hpp"
#include "driver/statline2.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/fit.hpp"
#include "widgets/formctl.hpp"
#include "widgets/formloop.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/msgdlg.hpp"
#include "widgets/statline.hpp"
#include "widgets/toolbar.hpp"
#include "vmbase/showbuf.hpp"
#include "driver/line.hpp"
#include "driver/rubber.hpp"
#include "driver/shapes.hpp"
#include "process/display_queries.hpp"
#include "vplib/displaylist/capture.hpp"
#include "winsys_script.hpp"
#include "winsys_script_args.hpp"
#include "winsys_script_bind.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace vokdev::winsys {
namespace {

using namespace win32;

using namespace script;

struct Runner {
  HWND window = nullptr;
  std::vector<int> payloads = std::vector<int>(4096);
  std::deque<std::vector<unsigned char>> pixel_buffers;
  std::size_t next_payload = 0;

  HWND w(const Arg& a) const { return a.kind == Arg::Window ? window : a.handle<HWND>(); }

  // The handles the run's routines handed back, @1 the first.
  std::vector<long long> handles;
  std::string handle_number(long long h) {
    const auto at = std::find(handles.begin(), handles.end(), h);
    if (at != handles.end()) return std::to_string(at - handles.begin() + 1);
    handles.push_back(h);
    return std::to_string(handles.size());
  }

  using Fn = std::function<std::string(Runner&, std::vector<Arg>&)>;
  struct Routine {
    std::size_t count;
    Fn fn;
  };

  static std::string num(long long v) { return std::to_string(v); }

  static const std::map<std::string, Routine>& table() {
    static const std::map<std::string, Routine> t = [] {
      std::map<std::string, Routine> all = base_routines();
      add_drawing(all);
      add_windows(all);
      add_entries(all);
      add_dialogs(all);
      add_widgets(all);
      add_colours(all);
      add_form_fields(all);
      Table bound;
      add_checked_calls(bound);
      add_canvas_records(bound);
      add_widget_records(bound);
      add_bridge_routines(bound);
      add_menu_routines(bound);
      add_entry_routines(bound);
      add_step_routines(bound);
      for (auto& [name, entry] : bound)
        all.try_emplace(
            name, Routine{entry.count, [fn = entry.fn](Runner& r, std::vector<Arg>& a) { return fn(r.window, a); }});
      return all;
    }();
    return t;
  }

  // Reading and setting form fields, the form loop's ends, and modeless
  // forms. Texts come back through a buffer of SIZE (an argument); fields
  // and rectangles are ? outputs.
  static void add_form_fields(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto i32 = [](const Arg& a) { return static_cast<std::int32_t>(a.as_int()); };
    using A = std::vector<Arg>;
    using Getter = wsys::Status (*)(std::int32_t, std::int16_t, char*, std::int16_t);
    // NAME DIALOG ID ? SIZE
    auto text_getter = [=](Getter get) {
      return Routine{4, [=](Runner&, A& a) {
                       const std::int16_t size = i16(a[3]);
                       std::vector<char> text(static_cast<std::size_t>(std::max<int>(size, 1)), '\0');
                       const auto v = get(i32(a[0]), i16(a[1]), text.data(), size);
                       a[2].set_text(std::string(text.data(), strnlen(text.data(), text.size())));
                       return st(v);
                     }};
    };
    t["FormGetDisplayText"] = text_getter(wsys::FormGetDisplayText);
    t["FormGetList"] = text_getter(wsys::FormGetList);
    t["FormGetSymbolList"] = text_getter(wsys::FormGetSymbolList);
    // NAME DIALOG ID "TEXT"
    t["FormSetInputText"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormSetInputText(i32(a[0]), i16(a[1]), a[2].text.c_str())); }};
    t["FormSetDisplayText"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormSetDisplayText(i32(a[0]), i16(a[1]), a[2].text.c_str())); }};
    t["FormSetList"] = {3,
                        [=](Runner&, A& a) { return st(wsys::FormSetList(i32(a[0]), i16(a[1]), a[2].text.c_str())); }};
    // NAME DIALOG ID VALUE
    t["FormSetCheckBox"] = {3,
                            [=](Runner&, A& a) { return st(wsys::FormSetCheckBox(i32(a[0]), i16(a[1]), i32(a[2]))); }};
    t["FormSetSymbolList"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormSetSymbolList(i32(a[0]), i16(a[1]), i32(a[2]))); }};
    t["FormSetSymbolPick"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormSetSymbolPick(i32(a[0]), i16(a[1]), i32(a[2]))); }};
    t["FormEnableControls"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormEnableControls(i32(a[0]), i16(a[1]), i32(a[2]))); }};
    // NAME DIALOG ID ?
    t["FormGetCheckBox"] = {3, [=](Runner&, A& a) {
                              std::int32_t state = 0;
                              const auto v = wsys::FormGetCheckBox(i32(a[0]), i16(a[1]), state);
                              a[2].set_int(state);
                              return st(v);
                            }};
    t["FormListCount"] = {3, [=](Runner&, A& a) {
                            std::int16_t n = 0;
                            const auto v = wsys::FormListCount(i32(a[0]), i16(a[1]), n);
                            a[2].set_int(n);
                            return st(v);
                          }};
    t["ChoiceGroupOfButton"] = {3, [=](Runner&, A& a) {
                                  std::int16_t field = 0;
                                  const auto v = wsys::ChoiceGroupOfButton(i32(a[0]), i16(a[1]), field);
                                  a[2].set_int(field);
                                  return st(v);
                                }};
    t["ChoiceButtonsRelease"] = {1, [=](Runner&, A& a) { return st(wsys::ChoiceButtonsRelease(i32(a[0]))); }};
    t["FormSetWindowFocus"] = {1, [=](Runner&, A& a) { return st(wsys::FormSetWindowFocus(i32(a[0]))); }};
    // FormGetWindowRect DIALOG ?; FormClientSize DIALOG ?; FormScreenRect ?
    t["FormGetWindowRect"] = {2, [=](Runner&, A& a) {
                                RECT rc{};
                                const auto v = wsys::FormGetWindowRect(i32(a[0]), rc);
                                a[1].set_rect(rc);
                                return st(v);
                              }};
    t["FormClientSize"] = {2, [=](Runner&, A& a) {
                             RECT rc{};
                             const auto v = wsys::FormClientSize(i32(a[0]), rc);
                             a[1].set_rect(rc);
                             return st(v);
                           }};
    t["FormScreenRect"] = {1, [=](Runner&, A& a) {
                             RECT rc{};
                             const auto v = wsys::FormScreenRect(rc);
                             a[0].set_rect(rc);
                             return st(v);
                           }};
    // FormEndLoop WINDOW CONTROL STATE; FormSetModeless WINDOW;
    // FormClearModeless; PostControlCommand DIALOG-WINDOW CONTROL
    t["FormEndLoop"] = {3, [=](Runner&, A& a) { return num(wsys::FormEndLoop(i32(a[0]), i32(a[1]), i32(a[2]))); }};
    t["FormSetModeless"] = {1, [](Runner& r, A& a) { return num(wsys::FormSetModeless(r.w(a[0]))); }};
    t["FormClearModeless"] = {0, [](Runner&, A&) { return num(wsys::FormClearModeless()); }};
    t["PostControlCommand"] = {
        2, [](Runner& r, A& a) {
          return num(wsys::PostControlCommand(r.w(a[0]), static_cast<std::int16_t>(a[1].as_int())));
        }};
  }

  // Colour words to device colours (six 16-bit fields, or the graphics
  // code's three words), and the menu bar's height.
  static void add_colours(std::map<std::string, Routine>& t) {
    auto fields = [](const Arg& a) {
      std::array<std::int16_t, 6> f{};
      for (std::size_t k = 0; k < f.size() && k < a.list.size(); ++k) f[k] = static_cast<std::int16_t>(a.list[k]);
      return f;
    };
    // ConvertColorWord F0,F1,F2,F3,F4,F5 ?
    t["ConvertColorWord"] = {2, [=](Runner&, std::vector<Arg>& a) {
                               const auto f = fields(a[0]);
                               COLORREF device = 0;
                               const COLORREF v = wsys::ConvertColorWord(f.data(), device);
                               a[1].set_int(static_cast<long long>(device));
                               return num(static_cast<long long>(v));
                             }};
    // ColorWordToDevice W1,W2,W3
    t["ColorWordToDevice"] = {1, [](Runner&, std::vector<Arg>& a) {
                                std::int32_t w[3] = {};
                                for (std::size_t k = 0; k < 3 && k < a[0].list.size(); ++k)
                                  w[k] = static_cast<std::int32_t>(static_cast<long long>(a[0].list[k]));
                                return num(static_cast<long long>(wsys::ColorWordToDevice(w)));
                              }};
    // GetMenuBarHeight ?
    t["GetMenuBarHeight"] = {1, [](Runner&, std::vector<Arg>& a) {
                               std::int16_t h = 0;
                               const auto v = wsys::GetMenuBarHeight(h);
                               a[0].set_int(h);
                               return num(v);
                             }};
  }

  // The further form fields, menus from definitions and menu stores, the
  // message dialog, the popup list, status lines and toolbars.
  static void add_widgets(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto i32 = [](const Arg& a) { return static_cast<std::int32_t>(a.as_int()); };
    auto f32 = [](const Arg& a) { return static_cast<float>(a.as_real()); };
    auto opt = [](const Arg& a) { return a.text.empty() ? nullptr : a.text.c_str(); };
    using A = std::vector<Arg>;
    // FormCreateSlider DIALOG ID MIN MAX STEP INTEGER WIDTH ROW COLUMN
    t["FormCreateSlider"] = {9, [=](Runner&, A& a) {
                               return st(wsys::FormCreateSlider(i32(a[0]), i16(a[1]), f32(a[2]), f32(a[3]), f32(a[4]),
                                                                i32(a[5]), i16(a[6]), i16(a[7]), i16(a[8])));
                             }};
    t["FormSetSlider"] = {3, [=](Runner&, A& a) { return st(wsys::FormSetSlider(i32(a[0]), i16(a[1]), f32(a[2]))); }};
    // FormGetSlider DIALOG ID ? SIZE: the value as text in a buffer of SIZE
    t["FormGetSlider"] = {4, [=](Runner&, A& a) {
                            const std::int16_t size = i16(a[3]);
                            std::vector<char> text(static_cast<std::size_t>(std::max<int>(size, 1)), '\0');
                            const auto v = wsys::FormGetSlider(i32(a[0]), i16(a[1]), text.data(), size);
                            a[2].set_text(std::string(text.data(), strnlen(text.data(), text.size())));
                            return st(v);
                          }};
    // FormCreatePictureButton / FormCreateIconButton DIALOG ID "FILE" ROW COLUMN WIDTH HEIGHT
    t["FormCreatePictureButton"] = {
        7, [=](Runner&, A& a) {
          return st(wsys::FormCreatePictureButton(i32(a[0]), i16(a[1]), a[2].text.c_str(), i16(a[3]), i16(a[4]),
                                                  i16(a[5]), i16(a[6])));
        }};
    t["FormCreateIconButton"] = {7, [=](Runner&, A& a) {
                                   return st(wsys::FormCreateIconButton(i32(a[0]), i16(a[1]), a[2].text.c_str(),
                                                                        i16(a[3]), i16(a[4]), i16(a[5]), i16(a[6])));
                                 }};
    t["FormSetIconButton"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormSetIconButton(i32(a[0]), i16(a[1]), a[2].text.c_str())); }};
    // FormCreateSymbolList DIALOG ID "TEXT" KIND ROW COLUMN WIDTH HEIGHT
    t["FormCreateSymbolList"] = {
        8, [=](Runner&, A& a) {
          return st(wsys::FormCreateSymbolList(i32(a[0]), i16(a[1]), a[2].text.c_str(), i32(a[3]), i16(a[4]), i16(a[5]),
                                               i16(a[6]), i16(a[7])));
        }};
    t["FormCreateSymbolPick"] = {7, [=](Runner&, A& a) {
                                   return st(wsys::FormCreateSymbolPick(i32(a[0]), i16(a[1]), a[2].text.c_str(),
                                                                        i32(a[3]), i16(a[4]), i16(a[5]), i16(a[6])));
                                 }};
    t["FormCreateStatusLine"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormCreateStatusLine(i32(a[0]), i16(a[1]), a[2].text.c_str())); }};
    t["FormSetStatusText"] = {2,
                              [=](Runner&, A& a) { return st(wsys::FormSetStatusText(i32(a[0]), a[1].text.c_str())); }};
    t["FormEnableMenuItem"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormEnableMenuItem(i32(a[0]), i32(a[1]), i32(a[2]))); }};
    t["FormEnableMenuBarItem"] = {
        3, [=](Runner&, A& a) { return st(wsys::FormEnableMenuBarItem(i32(a[0]), i32(a[1]), i32(a[2]))); }};
    // MenuAddHeader "LABEL" FIRST LAST; MenuAddItem CHOICE "LABEL" SEPARATOR ENABLED CHECK CASCADE
    t["MenuAddHeader"] = {
        3, [=](Runner&, A& a) { return st(wsys::MenuAddHeader(a[0].text.c_str(), i16(a[1]), i16(a[2]))); }};
    t["MenuAddItem"] = {
        6, [=](Runner&, A& a) {
          return st(wsys::MenuAddItem(i16(a[0]), a[1].text.c_str(), i32(a[2]), i32(a[3]), i32(a[4]), i16(a[5])));
        }};
    t["DlgAttachMenu"] = {2, [=](Runner&, A& a) { return st(wsys::DlgAttachMenu(i32(a[0]), i32(a[1]))); }};
    t["DlgAttachNewMenu"] = {
        3, [=](Runner&, A& a) { return st(wsys::DlgAttachNewMenu(i32(a[0]), i32(a[1]), i32(a[2]))); }};
    t["MessageDialogOpen"] = {0, [=](Runner&, A&) { return st(wsys::MessageDialogOpen()); }};
    t["MessageDialogAddLine"] = {1, [=](Runner&, A& a) { return num(wsys::MessageDialogAddLine(a[0].text.c_str())); }};
    t["MessageDialogWait"] = {0, [=](Runner&, A&) { return num(wsys::MessageDialogWait()); }};
    t["PopupListAddItem"] = {1, [=](Runner&, A& a) { return st(wsys::PopupListAddItem(a[0].text.c_str())); }};
    // PopupListOpen WINDOW "TITLE" X Y (an empty title keeps the template's)
    t["PopupListOpen"] = {
        4, [=](Runner&, A& a) { return st(wsys::PopupListOpen(i32(a[0]), opt(a[1]), i32(a[2]), i32(a[3]))); }};
    t["PopupListRun"] = {0, [=](Runner&, A&) { return st(wsys::PopupListRun()); }};
    t["ToolbarCreate"] = {3, [=](Runner&, A& a) { return st(wsys::ToolbarCreate(i32(a[0]), i16(a[1]), i16(a[2]))); }};
    t["StatusLineHeight"] = {2, [=](Runner&, A& a) {
                               std::int16_t h = 0;
                               const auto v = wsys::StatusLineHeight(i32(a[0]), h);
                               a[1].set_int(h);
                               return st(v);
                             }};
  }

  // Dialogs, their controls, form fields and the widget message loop.
  static void add_dialogs(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto i32 = [](const Arg& a) { return static_cast<std::int32_t>(a.as_int()); };
    auto opt = [](const Arg& a) { return a.text.empty() ? nullptr : a.text.c_str(); };
    // DlgCreate ID "TITLE" "FACE" SIZE STYLE left,top,right,bottom (an empty face: none)
    t["DlgCreate"] = {6, [=](Runner&, std::vector<Arg>& a) {
                        return st(wsys::DlgCreate(i32(a[0]), a[1].text.c_str(), opt(a[2]), i32(a[3]),
                                                  static_cast<std::uint32_t>(a[4].as_int()), a[5].rect()));
                      }};
    t["DlgSetPlacementFlag"] = {1,
                                [=](Runner&, std::vector<Arg>& a) { return st(wsys::DlgSetPlacementFlag(i32(a[0]))); }};
    t["DlgSetFont"] = {
        3, [=](Runner&, std::vector<Arg>& a) { return st(wsys::DlgSetFont(i32(a[0]), opt(a[1]), i32(a[2]))); }};
    t["DlgGetRect"] = {2, [=](Runner&, std::vector<Arg>& a) {
                         RECT r{};
                         const auto v = wsys::DlgGetRect(i32(a[0]), r);
                         a[1].set_rect(r);
                         return st(v);
                       }};
    t["DlgEnable"] = {2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::DlgEnable(i32(a[0]), i32(a[1]))); }};
    t["DlgEnableAll"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::DlgEnableAll(i32(a[0]))); }};
    t["DlgFitToContents"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::DlgFitToContents(i32(a[0]))); }};
    t["DlgSetTimer"] = {2, [=](Runner&, std::vector<Arg>& a) {
                          HWND w = nullptr;
                          wsys::DlgGetHwnd(i32(a[0]), w);
                          return num(static_cast<long long>(SetTimer(w, 1, static_cast<UINT>(a[1].as_int()), nullptr)));
                        }};
    // DlgCreateControl CLASS DIALOG ID "TEXT" STYLE left,top,right,bottom
    t["DlgCreateControl"] = {
        6, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::DlgCreateControl(i32(a[0]), i32(a[1]), i16(a[2]), opt(a[3]),
                                           static_cast<std::uint32_t>(a[4].as_int()), a[5].rect()));
        }};
    t["DlgEnableControl"] = {
        3, [=](Runner&, std::vector<Arg>& a) { return st(wsys::DlgEnableControl(i32(a[0]), i16(a[1]), i32(a[2]))); }};
    t["ButtonGridAddItem"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::ButtonGridAddItem(a[0].text.c_str())); }};
    t["ButtonGridCreate"] = {3, [=](Runner&, std::vector<Arg>& a) {
                               return st(wsys::ButtonGridCreate(i32(a[0]), i32(a[1]), a[2].text.c_str()));
                             }};
    t["FormCreateInput"] = {7, [=](Runner&, std::vector<Arg>& a) {
                              return st(wsys::FormCreateInput(i32(a[0]), i16(a[1]), a[2].text.c_str(), i16(a[3]),
                                                              i16(a[4]), i16(a[5]), i16(a[6])));
                            }};
    t["FormCreatePasswordInput"] = {
        7, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::FormCreatePasswordInput(i32(a[0]), i16(a[1]), a[2].text.c_str(), i16(a[3]), i16(a[4]),
                                                  i16(a[5]), i16(a[6])));
        }};
    t["FormCreateDisplay"] = {
        6, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::FormCreateDisplay(i32(a[0]), i16(a[1]), a[2].text.c_str(), i16(a[3]), i16(a[4]), i16(a[5])));
        }};
    t["FormCreateButton"] = {
        6, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::FormCreateButton(i32(a[0]), i16(a[1]), a[2].text.c_str(), i16(a[3]), i16(a[4]), i16(a[5])));
        }};
    t["FormCreateChoice"] = {5, [=](Runner&, std::vector<Arg>& a) {
                               return st(wsys::FormCreateChoice(i32(a[0]), i16(a[1]), i16(a[2]), i16(a[3]), i16(a[4])));
                             }};
    t["FormCreateList"] = {7, [=](Runner&, std::vector<Arg>& a) {
                             return st(wsys::FormCreateList(i32(a[0]), i16(a[1]), a[2].text.c_str(), i16(a[3]),
                                                            i16(a[4]), i16(a[5]), i16(a[6])));
                           }};
    t["FormFillList"] = {
        3, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormFillList(i32(a[0]), i16(a[1]), i16(a[2]))); }};
    t["FormCreateCheckBox"] = {4, [=](Runner&, std::vector<Arg>& a) {
                                 return st(wsys::FormCreateCheckBox(i32(a[0]), i16(a[1]), i16(a[2]), i16(a[3])));
                               }};
    t["FormSetChoice"] = {
        3, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormSetChoice(i32(a[0]), i16(a[1]), i16(a[2]))); }};
    t["FormGetChoice"] = {3, [=](Runner&, std::vector<Arg>& a) {
                            std::int16_t index = 0;
                            const auto v = wsys::FormGetChoice(i32(a[0]), i16(a[1]), index);
                            a[2].set_int(index);
                            return st(v);
                          }};
    t["FormGetInputText"] = {3, [=](Runner&, std::vector<Arg>& a) {
                               char text[1024] = {};
                               const auto v = wsys::FormGetInputText(i32(a[0]), i16(a[1]), text, sizeof text);
                               a[2].set_text(text);
                               return st(v);
                             }};
    t["FormShowWindow"] = {
        2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormShowWindow(i32(a[0]), i32(a[1]))); }};
    t["FormCloseWindow"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormCloseWindow(i32(a[0]))); }};
    t["FormSetFocus"] = {2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormSetFocus(i32(a[0]), i16(a[1]))); }};
    t["FormEnableWindow"] = {
        2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormEnableWindow(i32(a[0]), i32(a[1]))); }};
    t["FormEnableAllWindows"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::FormEnableAllWindows(i32(a[0]))); }};
    // FormMessageLoop ?window ?control ?state
    t["FormMessageLoop"] = {3, [=](Runner&, std::vector<Arg>& a) {
                              std::int32_t window = 0;
                              std::int16_t control = 0, state = 0;
                              const auto v = wsys::FormMessageLoop(window, control, state);
                              a[0].set_int(window);
                              a[1].set_int(control);
                              a[2].set_int(state);
                              return num(v);
                            }};
    t["FitMetrics"] = {5, [=](Runner&, std::vector<Arg>& a) {
                         std::int16_t R = 0, G = 0, H = 0;
                         const auto v = wsys::FitMetrics(i16(a[0]), i16(a[1]), R, G, H);
                         a[2].set_int(R);
                         a[3].set_int(G);
                         a[4].set_int(H);
                         return st(v);
                       }};
    t["FitCellRect"] = {7, [=](Runner&, std::vector<Arg>& a) {
                          RECT r{};
                          const auto v =
                              wsys::FitCellRect(i16(a[0]), i16(a[1]), i16(a[2]), i16(a[3]), i16(a[4]), i16(a[5]), r);
                          a[6].set_rect(r);
                          return st(v);
                        }};
  }

  // The frame window, drawing status lines, canvas windows and placement.
  static void add_windows(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto i32 = [](const Arg& a) { return static_cast<std::int32_t>(a.as_int()); };
    auto frame_of = [](const Arg& a) {
      HWND f = nullptr;
      wsys::GetCanvasFrameWindow(static_cast<std::int16_t>(a.as_int()), f);
      return f;
    };
    t["CreateMdiFrame"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::CreateMdiFrame()); }};
    t["DestroyMdiFrame"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::DestroyMdiFrame()); }};
    t["RestoreFrameMenu"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::RestoreFrameMenu()); }};
    t["DrawingStatusLineCreate"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                                      return st(wsys::DrawingStatusLineCreate(r.w(a[0]), i16(a[1]), a[2].text.c_str(),
                                                                              int(a[3].as_int()), a[4].text.c_str()));
                                    }};
    t["DrawingStatusLineSetText"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                                       return st(wsys::DrawingStatusLineSetText(r.w(a[0]), a[1].text.c_str()));
                                     }};
    t["DrawingStatusLinePlace"] = {
        1, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::DrawingStatusLinePlace(r.w(a[0]))); }};
    t["DrawingStatusLineHeight"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                                      std::int16_t h = 0;
                                      const auto v = wsys::DrawingStatusLineHeight(r.w(a[0]), h);
                                      a[1].set_int(h);
                                      return st(v);
                                    }};
    t["DrawingStatusLineClose"] = {
        1, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::DrawingStatusLineClose(r.w(a[0]))); }};
    // OpenCanvas "TITLE" left,top,right,bottom CLASS COORD PANZOOM ?id
    t["OpenCanvas"] = {6, [=](Runner&, std::vector<Arg>& a) {
                         std::int16_t id = -1;
                         const auto v = wsys::OpenCanvas(a[0].text.c_str(), a[1].rect(), i32(a[2]), i32(a[3]),
                                                         int(a[4].as_int()), id);
                         a[5].set_int(id);
                         return st(v);
                       }};
    t["CloseCanvasWindow"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CloseCanvasWindow(frame_of(a[0]))); }};
    t["CloseAllCanvasWindows"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::CloseAllCanvasWindows()); }};
    t["ResetCanvasIds"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::ResetCanvasIds()); }};
    t["NextCanvasId"] = {0, [=](Runner&, std::vector<Arg>&) { return num(wsys::NextCanvasId()); }};
    t["SetNextCanvasOnTop"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::SetNextCanvasOnTop(int(a[0].as_int()))); }};
    t["SetPanZoomMenuByClass"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                    return st(wsys::SetPanZoomMenuByClass(i32(a[0]), int(a[1].as_int())));
                                  }};
    t["EnablePanZoomPopupByClass"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                        return st(wsys::EnablePanZoomPopupByClass(i32(a[0]), int(a[1].as_int())));
                                      }};
    t["RaiseCanvasWindow"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RaiseCanvasWindow(i16(a[0]))); }};
    t["ProtectMainCanvasWindow"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::ProtectMainCanvasWindow(i16(a[0]))); }};
    t["ShowCanvasWindow"] = {
        2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::ShowCanvasWindow(i16(a[0]), int(a[1].as_int()))); }};
    t["SetCanvasCursorId"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::SetCanvasCursorId(i16(a[0]))); }};
    t["MeasureAnchorCallback"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                    wsys::MeasureAnchorCallback(float(a[0].as_real()), float(a[1].as_real()));
                                    return std::string("0");
                                  }};
    // ShowMeasure ID X Y TYPE ?text
    t["ShowMeasure"] = {5, [=](Runner&, std::vector<Arg>& a) {
                          wsys::CanvasWindowRecord* rec = nullptr;
                          wsys::FindCanvasWindowById(i16(a[0]), rec);
                          wsys::ShowMeasure(rec ? rec->area : nullptr, float(a[1].as_real()), float(a[2].as_real()),
                                            int(a[3].as_int()));
                          a[4].set_text(wsys::measure_state().text);
                          return std::string("0");
                        }};
    // PlaceWindowRect kind,x,y,reference,anchor,ox,oy kind,width,height ?rect
    t["PlaceWindowRect"] = {3, [=](Runner&, std::vector<Arg>& a) {
                              const auto& p = a[0].list;
                              const auto& s = a[1].list;
                              if (p.size() != 7 || s.size() != 3) return std::string("0");
                              wsys::WindowPlacement wp{int(p[0]), int(p[1]), int(p[2]), int(p[3]),
                                                       int(p[4]), int(p[5]), int(p[6])};
                              wsys::WindowSize ws{int(s[0]), int(s[1]), int(s[2])};
                              RECT r{};
                              const auto v = wsys::PlaceWindowRect(wp, ws, r);
                              a[1].set_list({double(ws.kind), double(ws.width), double(ws.height)});
                              a[2].set_list({double(r.left), double(r.top), double(r.right), double(r.bottom)});
                              return num(v);
                            }};
    t["DefaultWindowRect"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                wsys::WindowSize ws{};
                                const auto v = wsys::DefaultWindowRect(int(a[0].as_int()), ws);
                                a[1].set_list({double(ws.kind), double(ws.width), double(ws.height)});
                                return num(v);
                              }};
  }

  // The entry points of the window system and the operations of the display
  // list and of image blocks. Arguments are passed by reference as the
  // graphics code passes them; ? marks an out argument.
  struct EntryBinder {
    std::map<std::string, Routine>& t;

    static inline const std::string zero = "0";

    static int I(Arg& a) { return static_cast<int>(a.as_int()); }
    // A routine without a value: the call, then the out arguments.
    template <class F>
    static auto none(F fn) {
      return [fn](Runner&, std::vector<Arg>& a) {
        fn(a);
        return zero;
      };
    }
    static std::vector<int> ints(std::vector<Arg>& a, std::size_t from, std::size_t n) {
      std::vector<int> v(n);
      for (std::size_t k = 0; k < n; ++k) v[k] = from + k < a.size() ? I(a[from + k]) : 0;
      return v;
    }
    void no_args(const char* name, void (*fn)()) {
      t[name] = {0, none([fn](std::vector<Arg>&) { fn(); })};
    }
    void int1(const char* name, void (*fn)(int&)) {
      t[name] = {1, none([fn](std::vector<Arg>& a) {
                   int v = a[0].is_out ? 0 : I(a[0]);
                   fn(v);
                   a[0].set_int(v);
                 })};
    }
    void int2(const char* name, void (*fn)(int&, int&)) {
      t[name] = {2, none([fn](std::vector<Arg>& a) {
                   int v0 = a[0].is_out ? 0 : I(a[0]), v1 = a[1].is_out ? 0 : I(a[1]);
                   fn(v0, v1);
                   a[0].set_int(v0);
                   a[1].set_int(v1);
                 })};
    }
    void int3(const char* name, void (*fn)(int&, int&, int&)) {
      t[name] = {3, none([fn](std::vector<Arg>& a) {
                   int v[3];
                   for (int k = 0; k < 3; ++k) v[k] = a[k].is_out ? 0 : I(a[k]);
                   fn(v[0], v[1], v[2]);
                   for (int k = 0; k < 3; ++k) a[k].set_int(v[k]);
                 })};
    }
    void int4(const char* name, void (*fn)(int&, int&, int&, int&)) {
      t[name] = {4, none([fn](std::vector<Arg>& a) {
                   int v[4];
                   for (int k = 0; k < 4; ++k) v[k] = a[k].is_out ? 0 : I(a[k]);
                   fn(v[0], v[1], v[2], v[3]);
                   for (int k = 0; k < 4; ++k) a[k].set_int(v[k]);
                 })};
    }
    void dbl2(const char* name, void (*fn)(double&, double&)) {
      t[name] = {2, none([fn](std::vector<Arg>& a) {
                   double x = a[0].as_real(), y = a[1].as_real();
                   fn(x, y);
                 })};
    }
    void dbl4(const char* name, void (*fn)(double&, double&, double&, double&)) {
      t[name] = {4, none([fn](std::vector<Arg>& a) {
                   double v[4];
                   for (int k = 0; k < 4; ++k) v[k] = a[k].as_real();
                   fn(v[0], v[1], v[2], v[3]);
                 })};
    }
    // A text argument: the given text in a field of its own length, or an
    // out field of 256 characters; shown back trimmed.
    struct Field {
      std::string buffer;
      explicit Field(const Arg& a) : buffer(a.is_out ? std::string(256, ' ') : a.text) {}
      char* data() { return buffer.data(); }
      int size() const { return static_cast<int>(buffer.size()); }
      std::string trimmed() const { return buffer.substr(0, buffer.find_last_not_of(' ') + 1); }
    };
    static wsys::CanvasRedrawRoutine routine_of(const Arg& a) {
      return I(const_cast<Arg&>(a)) ? wsys::REDRAW : nullptr;
    }

    void window_entries() {
      using wsys::Status;
      // start-up and close
      int2("VMWININIT", wsys::VMWININIT);
      int1("VMWINCLOSE", wsys::VMWINCLOSE);
      int2("VMWINSTATS", wsys::VMWINSTATS);
      int1("set_visible_display", wsys::set_visible_display);
      int1("SETALWAYSONTOP", wsys::SETALWAYSONTOP);
      // canvas management
      for (const char* name : {"CREATECANVAS", "CREATEPIXMAP"}) {
        const bool pixmap = name[6] == 'P';
        // CREATECANVAS "TITLE" RESERVED kind,x,y,ref,anchor,ox,oy kind,w,h CLASS MODE CALLBACK ?winno ?status
        t[name] = {9, none([=](std::vector<Arg>& a) {
                     Field title(a[0]);
                     int reserved = I(a[1]), place[7] = {-99999, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0};
                     for (std::size_t k = 0; k < 7 && k < a[2].list.size(); ++k) place[k] = int(a[2].list[k]);
                     for (std::size_t k = 0; k < 3 && k < a[3].list.size(); ++k) size[k] = int(a[3].list[k]);
                     int cls = I(a[4]), mode = I(a[5]), winno = 0, status = 0;
                     (pixmap ? wsys::CREATEPIXMAP : wsys::CREATECANVAS)(
                         title.data(), title.size(), reserved, place, size, cls, mode, routine_of(a[6]), winno, status);
                     a[7].set_int(winno);
                     a[8].set_int(status);
                   })};
      }
      int2("DISABLEZOOM", wsys::DISABLEZOOM);
      int2("ZOOMMENU", wsys::ZOOMMENU);
      int2("DESTROYCANVAS", wsys::DESTROYCANVAS);
      int2("SELECTCANVAS", wsys::SELECTCANVAS);
      t["SETCALLBACK"] = {4, none([=](std::vector<Arg>& a) {
                            int winno = I(a[0]), reserved = I(a[1]), status = 0;
                            wsys::SETCALLBACK(winno, reserved, routine_of(a[2]), status);
                            a[3].set_int(status);
                          })};
      t["GETWINLABEL"] = {2, none([=](std::vector<Arg>& a) {
                            int winno = I(a[0]);
                            Field label(a[1]);
                            wsys::GETWINLABEL(winno, label.data(), label.size());
                            a[1].set_text(label.trimmed());
                          })};
      t["GETFRAME4LABEL"] = {3, none([=](std::vector<Arg>& a) {
                               Field label(a[0]);
                               int reserved = I(a[1]), winno = 0;
                               wsys::GETFRAME4LABEL(label.data(), label.size(), reserved, winno);
                               a[2].set_int(winno);
                             })};
      t["GETXWINID"] = {2, none([=](std::vector<Arg>& a) {
                          int winno = I(a[0]);
                          Field text(a[1]);
                          wsys::GETXWINID(winno, text.data(), text.size());
                          a[1].set_text(text.trimmed() == "0x0" ? "0x0" : "nonzero");
                        })};
      int3("GETWINSIZE", wsys::GETWINSIZE);
      int3("GETWINPOS", wsys::GETWINPOS);
      int1("GETTITLEBAR", wsys::GETTITLEBAR);
      int1("GETBORDERWIDTH", wsys::GETBORDERWIDTH);
      int2("WINDOWUNITS", wsys::WINDOWUNITS);
      dbl2("STARTPOSITION", wsys::STARTPOSITION);
      dbl2("UPDATEPOSITION", wsys::UPDATEPOSITION);
      no_args("ENDPOSITION", wsys::ENDPOSITION);
      t["CURSORCIRCLE"] = {2, none([=](std::vector<Arg>& a) {
                             int mode = I(a[0]);
                             double radius = a[1].as_real();
                             wsys::CURSORCIRCLE(mode, radius);
                           })};
      dbl2("WINDOWBEGIN", wsys::WINDOWBEGIN);
      no_args("WINDOWDONE", wsys::WINDOWDONE);
      no_args("WINDOWCIRCLE", wsys::WINDOWCIRCLE);
      no_args("WINDOWLINES", wsys::WINDOWLINES);
      no_args("WINDOWBOXES", wsys::WINDOWBOXES);
      dbl4("WINDOWPOLY", wsys::WINDOWPOLY);
      dbl4("WINDOWPARA", wsys::WINDOWPARA);
      dbl4("WINDOWLINE", wsys::WINDOWLINE);
      t["WINDOWRATIO"] = {3, none([](std::vector<Arg>& a) {
                            double x = a[0].as_real(), y = a[1].as_real(), r = a[2].as_real();
                            wsys::WINDOWRATIO(x, y, r);
                          })};
      int1("WINDOWCURSOR", wsys::WINDOWCURSOR);
      int2("SCRSIZ", wsys::SCRSIZ);
      t["GETPICKLOCATION"] = {4, none([](std::vector<Arg>& a) {
                                int button = 0, winno = 0;
                                float x = 0, y = 0;
                                wsys::GETPICKLOCATION(button, x, y, winno);
                                a[0].set_int(button);
                                a[1].set_real(x);
                                a[2].set_real(y);
                                a[3].set_int(winno);
                              })};
      t["GETGFAC"] = {1, none([](std::vector<Arg>& a) {
                        float g = 0;
                        wsys::GETGFAC(g);
                        a[0].set_real(g);
                      })};
      t["GETZRAST"] = {2, none([=](std::vector<Arg>& a) {
                         int winno = I(a[0]);
                         float z = 0;
                         wsys::GETZRAST(winno, z);
                         a[1].set_real(z);
                       })};
      int1("GEVTHN", wsys::GEVTHN);
      no_args("FLUSHPOINTSBUFFER", wsys::FLUSHPOINTSBUFFER);
      no_args("DISPLAYSYNC", wsys::DISPLAYSYNC);
      t["SETSYMBOLBOX"] = {6, none([=](std::vector<Arg>& a) {
                             int flag = I(a[0]), winno = I(a[1]);
                             float v[4];
                             for (int k = 0; k < 4; ++k) v[k] = float(a[2 + k].as_real());
                             wsys::SETSYMBOLBOX(flag, winno, v[0], v[1], v[2], v[3]);
                           })};
      for (const char* name : {"SETWINDOWHEIGHT", "SETCANVASHEIGHT"}) {
        auto fn = name[3] == 'W' ? wsys::SETWINDOWHEIGHT : wsys::SETCANVASHEIGHT;
        t[name] = {2, none([=](std::vector<Arg>& a) {
                     int winno = I(a[0]);
                     float h = float(a[1].as_real());
                     fn(winno, h);
                   })};
      }
      int1("REDRAWCANVAS", wsys::REDRAWCANVAS);
      int1("TRACKVE", wsys::TRACKVE);
      no_args("DRAGVE", wsys::DRAGVE);
      no_args("PANVE", wsys::PANVE);
      no_args("SETBRUSH", wsys::SETBRUSH);
      // DOBRUSH MAXPOINTS ?count ?xs ?ys ?button
      t["DOBRUSH"] = {5, none([=](std::vector<Arg>& a) {
                        int maximum = I(a[0]), count = 0, button = 0;
                        if (maximum < 0 || maximum > 10000) maximum = 0;
                        std::vector<double> xs(std::size_t(maximum) + 1), ys(std::size_t(maximum) + 1);
                        wsys::DOBRUSH(maximum, count, xs.data(), ys.data(), button);
                        a[1].set_int(count);
                        xs.resize(std::size_t(count < 0 ? 0 : count));
                        ys.resize(xs.size());
                        a[2].set_list(xs);
                        a[3].set_list(ys);
                        a[4].set_int(button);
                      })};
      int1("SCROLLFIRSTDRAW", wsys::SCROLLFIRSTDRAW);
      // drawing
      t["IGLTRANS"] = {2, none([](std::vector<Arg>& a) {
                         std::vector<float> f = a[0].floats(), i = a[1].floats();
                         f.resize(6), i.resize(6);
                         wsys::IGLTRANS(f.data(), i.data());
                       })};
      t["MAPTRANS"] = {2, none([](std::vector<Arg>& a) {
                         std::vector<double> f = a[0].list, i = a[1].list;
                         f.resize(6), i.resize(6);
                         wsys::MAPTRANS(f[0], f[1], f[2], f[3], f[4], f[5], i[0], i[1], i[2], i[3], i[4], i[5]);
                       })};
      int4("DRAWLINE", wsys::DRAWLINE);
      int4("DRAWBOX", wsys::DRAWBOX);
      for (const char* name : {"DRAWLINES", "FILLPOLYGON", "TILEPOLYGON"}) {
        auto fn = name[0] == 'D' ? wsys::DRAWLINES : name[0] == 'F' ? wsys::FILLPOLYGON : wsys::TILEPOLYGON;
        // NAME N x1,y1,x2,y2...
        t[name] = {2, none([=](std::vector<Arg>& a) {
                     int n = I(a[0]);
                     std::vector<float> xy = a[1].floats();
                     if (n < 0 || 2 * std::size_t(n) > xy.size()) n = int(xy.size() / 2);
                     fn(n, xy.data());
                   })};
      }
      auto colour_of = [](const Arg& a) {
        std::vector<std::int32_t> w(3);
        for (std::size_t k = 0; k < 3 && k < a.list.size(); ++k) w[k] = std::int32_t(a.list[k]);
        return w;
      };
      t["DRAWDOT"] = {4, none([=](std::vector<Arg>& a) {
                        int x = I(a[0]), y = I(a[1]), size = I(a[2]);
                        auto c = colour_of(a[3]);
                        wsys::DRAWDOT(x, y, size, c.data());
                      })};
      for (const char* name : {"SETLINECOLOR", "SETFILLCOLOR", "SETBRUSHCOLOR"}) {
        auto fn = name[3] == 'L' ? wsys::SETLINECOLOR : name[3] == 'F' ? wsys::SETFILLCOLOR : wsys::SETBRUSHCOLOR;
        t[name] = {1, none([=](std::vector<Arg>& a) {
                     auto c = colour_of(a[0]);
                     fn(c.data());
                   })};
      }
      int1("SETFILLPIXEL", wsys::SETFILLPIXEL);
      no_args("RESETFILLPIXEL", wsys::RESETFILLPIXEL);
      no_args("CLEARVIEW", wsys::CLEARVIEW);
      no_args("MAKECURRENT", wsys::MAKECURRENT);
      no_args("GRACONTEXTRESET", wsys::GRACONTEXTRESET);
      int1("SETFILLPAT", wsys::SETFILLPAT);
      int1("SETLINEWIDTH", wsys::SETLINEWIDTH);
      int1("SETVMLINECAP", wsys::SETVMLINECAP);
      int1("SETVMLINEJOIN", wsys::SETVMLINEJOIN);
      int1("DRAGMODE", wsys::DRAGMODE);
      int1("GETDRAGMODE", wsys::GETDRAGMODE);
      int1("PANMODE", wsys::PANMODE);
      int1("DRAWBATCHING", wsys::DRAWBATCHING);
      t["GETBWID"] = {2, none([](std::vector<Arg>& a) {
                        double w = a[0].as_real();
                        int status = 0;
                        wsys::GETBWID(w, status);
                        a[1].set_int(status);
                      })};
      int1("GETDYNPAN", wsys::GETDYNPAN);
      int3("SETTILEPAT", wsys::SETTILEPAT);
      t["SETTILEFILLLCOLOR"] = {2, none([=](std::vector<Arg>& a) {
                                  auto s = colour_of(a[0]), c = colour_of(a[1]);
                                  wsys::SETTILEFILLLCOLOR(s.data(), c.data());
                                })};
      int4("SETCLIPEDGE", wsys::SETCLIPEDGE);
      t["RASINI"] = {1, [=](Runner&, std::vector<Arg>& a) {
                       int status = I(a[0]);
                       return num(wsys::RASINI(status));
                     }};
      t["WINDOWWAIT"] = {1, none([=](std::vector<Arg>& a) { wsys::WINDOWWAIT(I(a[0])); })};
      t["setxorline"] = {2, none([=](std::vector<Arg>& a) { wsys::setxorline(I(a[0]), I(a[1])); })};
      t["GetXKeyStroke"] = {2, [](Runner&, std::vector<Arg>& a) {
                              int key = 0, flag = 0;
                              const int v = wsys::GetXKeyStroke(key, flag);
                              a[0].set_int(key);
                              a[1].set_int(flag);
                              return num(v);
                            }};
      t["SetCaptureMode"] = {1, none([=](std::vector<Arg>& a) { wsys::SetCaptureMode(I(a[0])); })};
      t["SetCaptureFeature"] = {1, none([=](std::vector<Arg>& a) { wsys::SetCaptureFeature(I(a[0])); })};
      t["SetCaptureExtent"] = {2, none([=](std::vector<Arg>& a) { wsys::SetCaptureExtent(I(a[0]), I(a[1])); })};
      t["CanvasBackgroundRGB"] = {0, [](Runner&, std::vector<Arg>&) { return num(wsys::CanvasBackgroundRGB()); }};
    }

    void capture_entries() {
      using wsys::Status;
      // The display capture: CaptureInit SCALE XMIN YMIN XMAX YMAX starts a
      // capture; CaptureCover LAYER "CLASS" KIND KIND2 NUMBER opens a cover
      // list entry (its number out); CaptureClass "COVERAGE" "SUBCLASS" opens a
      // cover entry in it and turns the window system's capture on;
      // CaptureFeature RECNO SCALEFLAG ends the open feature and starts the
      // next; CaptureEnd ends the open feature and the cover entry. Each gives
      // its status.
      t["CaptureInit"] = {5, [=](Runner&, std::vector<Arg>& a) {
                            vp::cap_init(I(a[0]), {a[1].as_real(), a[2].as_real(), a[3].as_real(), a[4].as_real()});
                            return zero;
                          }};
      t["CaptureCover"] = {5, [=](Runner&, std::vector<Arg>& a) {
                             int number = 0, status = 0;
                             vp::cap_clist_init(a[0].text, I(a[2]), I(a[3]), a[1].text, number, status);
                             a[4].set_int(number);
                             return num(status);
                           }};
      t["CaptureClass"] = {2, [=](Runner&, std::vector<Arg>& a) {
                             int status = 0;
                             vp::cap_cov_start(a[0].text, a[1].text, status);
                             return num(status);
                           }};
      t["CaptureFeature"] = {2, [=](Runner&, std::vector<Arg>& a) {
                               int status = 0;
                               if (vp::capture_state().feature) vp::cap_feat_end(status);
                               if (status == 0) vp::cap_feat_start(I(a[0]), I(a[1]), status);
                               return num(status);
                             }};
      t["CaptureEnd"] = {0, [](Runner&, std::vector<Arg>&) {
                           int status = 0;
                           if (vp::capture_state().feature) vp::cap_feat_end(status);
                           vp::cap_cov_env();
                           return num(status);
                         }};
      t["SetDisplayListOrigin"] = {4, none([](std::vector<Arg>& a) {
                                     wsys::SetDisplayListOrigin(a[0].as_real(), a[1].as_real(), a[2].as_real(),
                                                                a[3].as_real());
                                   })};
      t["SetDisplayListScale"] = {1, none([](std::vector<Arg>& a) { wsys::SetDisplayListScale(a[0].as_real()); })};
      // display list entries
      t["DRAWDISPLAYLIST"] = {4, none([=](std::vector<Arg>& a) {
                                int w = I(a[0]), reserved = I(a[2]), clear = I(a[3]);
                                std::vector<double> box = a[1].list;
                                box.resize(4);
                                wsys::DRAWDISPLAYLIST(w, box.data(), reserved, clear);
                              })};
      no_args("MARKDISPLAYLISTS", wsys::MARKDISPLAYLISTS);
      no_args("RESETDISPLAYLISTS", wsys::RESETDISPLAYLISTS);
      for (const char* name : {"LISTCAPTUREDCOVERS", "LISTDISPLAYEDCOVERS"}) {
        auto fn = name[4] == 'C' ? wsys::LISTCAPTUREDCOVERS : wsys::LISTDISPLAYEDCOVERS;
        t[name] = {1, none([=](std::vector<Arg>& a) {
                     Field text(a[0]);
                     fn(text.data(), text.size());
                     a[0].set_text(text.trimmed());
                   })};
      }
      no_args("SHOWCAPTUREDCOVERS", wsys::SHOWCAPTUREDCOVERS);
      no_args("SHOWDISPLAYEDCOVERS", wsys::SHOWDISPLAYEDCOVERS);
      int1("SETALLCOVERSDISPLAY", wsys::SETALLCOVERSDISPLAY);
      int3("SETCOVERDISPLAY", wsys::SETCOVERDISPLAY);
      int2("FINDCAPTUREDCOVER", wsys::FINDCAPTUREDCOVER);
      // DRAWCAPTUREDFEATURE "NAME" KIND "SUBCLASS" RECNO
      t["DRAWCAPTUREDFEATURE"] = {4, none([=](std::vector<Arg>& a) {
                                    Field name(a[0]), sub(a[2]);
                                    int nl = name.size(), kind = I(a[1]), sl = sub.size(), recno = I(a[3]);
                                    wsys::DRAWCAPTUREDFEATURE(name.data(), name.size(), nl, kind, sub.data(),
                                                              sub.size(), sl, recno);
                                  })};
      int1("SETDISPLAYTHINNING", wsys::SETDISPLAYTHINNING);
      int1("GETDISPLAYTHINNING", wsys::GETDISPLAYTHINNING);
      no_args("SELECTALLCAPTURED", wsys::SELECTALLCAPTURED);
      no_args("SYNCALLSELECTIONS", wsys::SYNCALLSELECTIONS);
      for (const char* name : {"SELECTCOVERFEATURES", "SYNCCOVERSELECTION"}) {
        auto fn = name[1] == 'E' ? wsys::SELECTCOVERFEATURES : wsys::SYNCCOVERSELECTION;
        t[name] = {3, none([=](std::vector<Arg>& a) {
                     Field n(a[0]), sub(a[2]);
                     int nl = n.size(), code = I(a[1]), sl = sub.size();
                     fn(n.data(), n.size(), nl, code, sub.data(), sub.size(), sl);
                   })};
      }
      // image blocks: ImageCreate W H ?block; ImageSetPixels BLOCK b0,b1,...
      t["ImageCreate"] = {3, [=](Runner&, std::vector<Arg>& a) {
                            wsys::ImageBlock* b = nullptr;
                            const Status st = wsys::ImageCreate(std::int16_t(I(a[0])), std::int16_t(I(a[1])), b);
                            a[2].set_handle(b);
                            return num(st);
                          }};
      t["ImageSetPixels"] = {2, [](Runner& r, std::vector<Arg>& a) {
                               auto& bytes = r.pixel_buffers.emplace_back();
                               for (double v : a[1].list) bytes.push_back(static_cast<unsigned char>(v));
                               wsys::ImageSetPixels(a[0].handle<wsys::ImageBlock*>(), bytes.data());
                               return zero;
                             }};
      t["ImagePutRows"] = {3, [=](Runner&, std::vector<Arg>& a) {
                             return num(wsys::ImagePutRows(a[0].handle<wsys::ImageBlock*>(), a[1].rect(), I(a[2])));
                           }};
      t["ImagePutRowsTransparent"] = {
          4, [=](Runner&, std::vector<Arg>& a) {
            return num(wsys::ImagePutRowsTransparent(a[0].handle<wsys::ImageBlock*>(), a[1].rect(), I(a[2]),
                                                     COLORREF(a[3].as_int())));
          }};
      t["ImageDestroy"] = {
          1, [](Runner&, std::vector<Arg>& a) { return num(wsys::ImageDestroy(a[0].handle<wsys::ImageBlock*>())); }};
    }
  };

  static void add_entries(std::map<std::string, Routine>& t) {
    EntryBinder binder{t};
    binder.window_entries();
    binder.capture_entries();
  }

  // The canvas, drawing-surface, shape and rubber-band routines.
  static void add_drawing(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto f32 = [](const Arg& a) { return static_cast<float>(a.as_real()); };
    t["CanvasCreate"] = {
        4, [=](Runner& r, std::vector<Arg>& a) {
          return st(wsys::CanvasCreate(r.w(a[0]), i16(a[1]), std::int32_t(a[2].as_int()), std::int32_t(a[3].as_int())));
        }};
    t["CanvasSelect"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSelect(i16(a[0]))); }};
    t["CanvasRedraw"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasRedraw(i16(a[0]))); }};
    t["CanvasSetKernelTransform"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                       const std::vector<float> m = a[0].floats(), q = a[1].floats();
                                       if (m.size() != 6 || q.size() != 6) return std::string("refused");
                                       return st(wsys::CanvasSetKernelTransform(m.data(), q.data()));
                                     }};
    t["CanvasSetMapTransform"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                    if (a[0].list.size() != 6 || a[1].list.size() != 6) return std::string("refused");
                                    return st(wsys::CanvasSetMapTransform(a[0].list.data(), a[1].list.data()));
                                  }};
    t["CanvasSetLineColor"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetLineColor(COLORREF(a[0].as_int()))); }};
    t["CanvasSetFillColor"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetFillColor(COLORREF(a[0].as_int()))); }};
    t["CanvasSetTileColors"] = {
        2, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasSetTileColors(COLORREF(a[0].as_int()), COLORREF(a[1].as_int())));
        }};
    t["CanvasSetTilePattern"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetTilePattern(a[0].handle<HBITMAP>())); }};
    t["CanvasSetLineWidth"] = {1,
                               [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetLineWidth(i16(a[0]))); }};
    t["CanvasClear"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::CanvasClear()); }};
    t["CanvasClearRect"] = {4, [=](Runner&, std::vector<Arg>& a) {
                              return st(wsys::CanvasClearRect(int(a[0].as_int()), int(a[1].as_int()),
                                                              int(a[2].as_int()), int(a[3].as_int())));
                            }};
    // count, x,y list, mode (1 upward pixels, 0 kernel coordinates)
    t["CanvasPolyline"] = {3, [=](Runner&, std::vector<Arg>& a) {
                             const std::vector<float> xy = a[1].floats();
                             const long long n = a[0].as_int();
                             if (n < 0 || static_cast<std::size_t>(n) * 2 > xy.size()) return std::string("refused");
                             return st(wsys::CanvasPolyline(int(n), xy.data(), int(a[2].as_int())));
                           }};
    t["LineBufferFlush"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::LineBufferFlush()); }};
    // The polylines the line buffer holds: "N:x,y x,y ...;" each.
    t["LineBufferLines"] = {0, [](Runner&, std::vector<Arg>&) {
                              std::string out;
                              for (const auto& line : wsys::LineBufferLines()) {
                                out += std::to_string(line.size()) + ':';
                                for (std::size_t k = 0; k < line.size(); ++k)
                                  out += (k ? " " : "") + std::to_string(line[k].x) + ',' + std::to_string(line[k].y);
                                out += ';';
                              }
                              return out;
                            }};
    t["CanvasPolygon"] = {3, [=](Runner&, std::vector<Arg>& a) {
                            const std::vector<float> xy = a[1].floats();
                            const long long n = a[0].as_int();
                            if (n < 0 || static_cast<std::size_t>(n) * 2 > xy.size()) return std::string("refused");
                            return st(wsys::CanvasPolygon(int(n), xy.data(), int(a[2].as_int())));
                          }};
    t["CanvasBox"] = {4, [=](Runner&, std::vector<Arg>& a) {
                        return st(wsys::CanvasBox(f32(a[0]), f32(a[1]), f32(a[2]), f32(a[3])));
                      }};
    t["CanvasDot"] = {
        3, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasDot(f32(a[0]), f32(a[1]), i16(a[2]))); }};
    t["CanvasBlitBitmap"] = {8, [=](Runner&, std::vector<Arg>& a) {
                               return st(wsys::CanvasBlitBitmap(a[0].handle<HBITMAP>(), i16(a[1]), i16(a[2]), i16(a[3]),
                                                                i16(a[4]), i16(a[5]), i16(a[6]), DWORD(a[7].as_int())));
                             }};
    t["CanvasXorBox"] = {
        6, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasXorBox(i16(a[0]), int(a[1].as_int()), f32(a[2]), f32(a[3]), f32(a[4]), f32(a[5])));
        }};
    t["CanvasSetClipRect"] = {1,
                              [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetClipRect(a[0].rect())); }};
    t["CanvasCopyRegionById"] = {7, [=](Runner&, std::vector<Arg>& a) {
                                   HBITMAP b = nullptr;
                                   const auto v =
                                       wsys::CanvasCopyRegionById(i16(a[0]), int(a[1].as_int()), a[2].as_real(),
                                                                  a[3].as_real(), a[4].as_real(), a[5].as_real(), b);
                                   a[6].set_handle(b);
                                   return st(v);
                                 }};
    t["CanvasPolygonStart"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                 float x = 0, y = 0;
                                 const auto v = wsys::CanvasPolygonStart(x, y);
                                 a[0].set_real(x);
                                 a[1].set_real(y);
                                 return st(v);
                               }};
    t["CanvasXorLine"] = {
        4, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasXorLine(a[0].as_real(), a[1].as_real(), a[2].as_real(), a[3].as_real()));
        }};
    t["CanvasEraseXorLines"] = {1,
                                [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasEraseXorLines(i16(a[0]))); }};
    t["XorRectangle"] = {7, [=](Runner& r, std::vector<Arg>& a) {
                           return st(wsys::XorRectangle(r.w(a[0]), i16(a[1]), i16(a[2]), i16(a[3]), i16(a[4]),
                                                        int(a[5].as_int()), a[6].handle<HBITMAP>()));
                         }};
    t["RubberBandArm"] = {
        2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RubberBandArm(i16(a[0]), a[1].as_real())); }};
    t["RubberBandCancel"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RubberBandCancel(i16(a[0]))); }};
    t["RubberBandSuspend"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RubberBandSuspend(i16(a[0]))); }};
    t["RubberBandQuery"] = {3, [=](Runner&, std::vector<Arg>& a) {
                              std::int16_t flags = 0;
                              double size = 0;
                              const auto v = wsys::RubberBandQuery(i16(a[0]), flags, size);
                              a[1].set_int(flags);
                              a[2].set_real(size);
                              return st(v);
                            }};
    t["RubberBandSetAnchor"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                                  return st(wsys::RubberBandSetAnchor(r.w(a[0]), a[1].as_real(), a[2].as_real()));
                                }};
    t["RubberBandUpdate"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                               return st(wsys::RubberBandUpdate(r.w(a[0]), a[1].as_real(), a[2].as_real()));
                             }};
    t["RubberBandErase"] = {1, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::RubberBandErase(r.w(a[0]))); }};
    t["RubberBandReproject"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::RubberBandReproject()); }};
    t["CanvasPositionCursor"] = {
        4, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasPositionCursor(i16(a[0]), a[1].as_real(), a[2].as_real(), int(a[3].as_int())));
        }};
    t["CanvasTrackPixel"] = {
        3, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::CanvasTrackPixel(r.w(a[0]), i16(a[1]), i16(a[2]))); }};
    t["CanvasSetAnchorAtPixel"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                                     return st(wsys::CanvasSetAnchorAtPixel(r.w(a[0]), i16(a[1]), i16(a[2])));
                                   }};
    // The band shapes: pixel arguments, the last-drawn points in and out.
    t["BoxBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                          std::vector<POINT> last = a[4].points(4);
                          const auto v = wsys::BoxBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(), last.data());
                          a[4].set_points(last.data(), 4);
                          return st(v);
                        }};
    t["RatioBoxBandMove"] = {6, [=](Runner& r, std::vector<Arg>& a) {
                               std::vector<POINT> last = a[5].points(4);
                               const auto v = wsys::RatioBoxBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].as_real(),
                                                                     a[4].point(), last.data());
                               a[5].set_points(last.data(), 4);
                               return st(v);
                             }};
    t["BoxBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                           std::vector<POINT> last = a[1].points(4);
                           const auto v = wsys::BoxBandErase(r.w(a[0]), last.data());
                           a[1].set_points(last.data(), 4);
                           return st(v);
                         }};
    t["CircleBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                             RECT last = a[4].rect();
                             const auto v = wsys::CircleBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(), last);
                             a[4].set_rect(last);
                             return st(v);
                           }};
    t["FixedCircleBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                                  RECT last = a[4].rect();
                                  const auto v =
                                      wsys::FixedCircleBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), i16(a[3]), last);
                                  a[4].set_rect(last);
                                  return st(v);
                                }};
    t["CircleBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                              RECT last = a[1].rect();
                              const auto v = wsys::CircleBandErase(r.w(a[0]), last);
                              a[1].set_rect(last);
                              return st(v);
                            }};
    t["PolygonBandMove"] = {6, [=](Runner& r, std::vector<Arg>& a) {
                              std::vector<POINT> last = a[5].points(3);
                              const auto v = wsys::PolygonBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(),
                                                                   a[4].point(), last.data());
                              a[5].set_points(last.data(), 3);
                              return st(v);
                            }};
    t["PolygonBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                               std::vector<POINT> last = a[1].points(3);
                               const auto v = wsys::PolygonBandErase(r.w(a[0]), last.data());
                               a[1].set_points(last.data(), 3);
                               return st(v);
                             }};
    t["ParallelBandMove"] = {6, [=](Runner& r, std::vector<Arg>& a) {
                               std::vector<POINT> last = a[5].points(5);
                               const auto v = wsys::ParallelBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(),
                                                                     a[4].point(), last.data());
                               a[5].set_points(last.data(), 5);
                               return st(v);
                             }};
    t["ParallelBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                                std::vector<POINT> last = a[1].points(5);
                                const auto v = wsys::ParallelBandErase(r.w(a[0]), last.data());
                                a[1].set_points(last.data(), 5);
                                return st(v);
                              }};
    t["CrosshairBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                                std::vector<POINT> v2 = a[3].points(2), h2 = a[4].points(2);
                                const auto v =
                                    wsys::CrosshairBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), v2.data(), h2.data());
                                a[3].set_points(v2.data(), 2);
                                a[4].set_points(h2.data(), 2);
                                return st(v);
                              }};
    t["CrosshairBandErase"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                                 std::vector<POINT> v2 = a[1].points(2), h2 = a[2].points(2);
                                 const auto v = wsys::CrosshairBandErase(r.w(a[0]), v2.data(), h2.data());
                                 a[1].set_points(v2.data(), 2);
                                 a[2].set_points(h2.data(), 2);
                                 return st(v);
                               }};
    t["LineBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                           std::vector<POINT> seg = a[4].points(2);
                           const auto v = wsys::LineBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(), seg.data());
                           a[4].set_points(seg.data(), 2);
                           return st(v);
                         }};
    t["LineBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                            std::vector<POINT> seg = a[1].points(2);
                            const auto v = wsys::LineBandErase(r.w(a[0]), seg.data());
                            a[1].set_points(seg.data(), 2);
                            return st(v);
                          }};
  }

  static std::map<std::string, Routine> base_routines() {
    return {
        {"KeyedList",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedList(std::int16_t(a[0].as_int()))); }}},
        {"KeyedListFirst",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedListFirst(std::int16_t(a[0].as_int()))); }}},
        {"KeyedListLast",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedListLast(std::int16_t(a[0].as_int()))); }}},
        {"KeyedListStep",
         {2,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::KeyedListStep(std::int16_t(a[0].as_int()), int(a[1].as_int())));
          }}},
        {"KeyedListAdd",
         {3,
          [](Runner& r, std::vector<Arg>& a) {
            // The payload is a number; KeyedListCurrent gives it back.
            if (r.next_payload >= r.payloads.size()) return std::string("0");
            int* p = &r.payloads[r.next_payload++];
            *p = int(a[2].as_int());
            return num(wsys::KeyedListAdd(std::int16_t(a[0].as_int()), int(a[1].as_int()), p));
          }}},
        {"KeyedListCurrent",
         {1,
          [](Runner&, std::vector<Arg>& a) {
            void* p = wsys::KeyedListCurrent(std::int16_t(a[0].as_int()));
            return p ? num(*static_cast<int*>(p)) : std::string("null");
          }}},
        {"KeyedListDeleteCurrent",
         {1,
          [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedListDeleteCurrent(std::int16_t(a[0].as_int()))); }}},
        {"NewListId", {0, [](Runner&, std::vector<Arg>&) { return num(wsys::NewListId()); }}},
        {"AssertFailed",
         {2,
          [](Runner&, std::vector<Arg>& a) {
            wsys::AssertFailed(a[0].text.c_str(), int(a[1].as_int()));
            return std::string("none");
          }}},
        {"ReportWin32Error",
         {4,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::ReportWin32Error(a[0].text.c_str(), int(a[1].as_int()), a[2].text.c_str(),
                                              std::int32_t(a[3].as_int())));
          }}},
        {"CheckedGetDC",
         {2,
          [](Runner& r, std::vector<Arg>& a) {
            HDC dc = nullptr;
            const auto st = wsys::CheckedGetDC(r.w(a[0]), dc);
            a[1].set_handle(dc);
            return num(st);
          }}},
        {"CheckedReleaseDC",
         {2,
          [](Runner& r, std::vector<Arg>& a) { return num(wsys::CheckedReleaseDC(r.w(a[0]), a[1].handle<HDC>())); }}},
        {"CheckedGetClientRect",
         {2,
          [](Runner& r, std::vector<Arg>& a) {
            RECT rc{};
            const auto st = wsys::CheckedGetClientRect(r.w(a[0]), rc);
            a[1].set_rect(rc);
            return num(st);
          }}},
        {"GetClientUnitScale",
         {3,
          [](Runner& r, std::vector<Arg>& a) {
            float s = 0;
            std::int16_t h = 0;
            const auto st = wsys::GetClientUnitScale(r.w(a[0]), s, h);
            a[1].set_real(s);
            a[2].set_int(h);
            return num(st);
          }}},
        {"PageToPixels",
         {6,
          [](Runner& r, std::vector<Arg>& a) {
            std::int16_t x = 0, y = 0;
            const auto st =
                wsys::PageToPixels(r.w(a[0]), float(a[1].as_real()), float(a[2].as_real()), a[3].page(), x, y);
            a[4].set_int(x);
            a[5].set_int(y);
            return num(st);
          }}},
        {"PixelsToPage",
         {7,
          [](Runner& r, std::vector<Arg>& a) {
            float x = 0, y = 0;
            const auto st = wsys::PixelsToPage(r.w(a[0]), std::int16_t(a[1].as_int()), std::int16_t(a[2].as_int()),
                                               a[3].page(), a[4].page(), x, y);
            a[5].set_real(x);
            a[6].set_real(y);
            return num(st);
          }}},
        {"WorldToPixels",
         {7,
          [](Runner& r, std::vector<Arg>& a) {
            std::int16_t x = 0, y = 0;
            const auto st =
                wsys::WorldToPixels(r.w(a[0]), a[1].as_real(), a[2].as_real(), a[3].world(), a[4].page(), x, y);
            a[5].set_int(x);
            a[6].set_int(y);
            return num(st);
          }}},
        {"LengthToPixels",
         {6,
          [](Runner& r, std::vector<Arg>& a) {
            std::int16_t n = 0;
            const auto st = wsys::LengthToPixels(r.w(a[0]), int(a[1].as_int()), float(a[2].as_real()), a[3].world(),
                                                 a[4].page(), n);
            a[5].set_int(n);
            return num(st);
          }}},
        {"ExposedStrips",
         {4,
          [](Runner&, std::vector<Arg>& a) {
            RECT v{}, h{};
            const auto st = wsys::ExposedStrips(a[0].rect(), a[1].rect(), v, h);
            a[2].set_rect(v);
            a[3].set_rect(h);
            return num(st);
          }}},
        {"CentreWindow",
         {1,
          [](Runner& r, std::vector<Arg>& a) {
            wsys::CentreWindow(r.w(a[0]));
            return std::string("none");
          }}},
        {"SetWindowTopmost",
         {2,
          [](Runner& r, std::vector<Arg>& a) { return num(wsys::SetWindowTopmost(r.w(a[0]), int(a[1].as_int()))); }}},
        {"JustifyString",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            std::string buf = a[0].text;
            const int width = int(a[2].as_int());
            if (width < 0 || width > 1000) return std::string("refused");
            buf.resize(std::max<std::size_t>(buf.size(), std::size_t(width)) + 256, '\0');
            wsys::JustifyString(buf.data(), int(a[1].as_int()), std::int16_t(width));
            a[0].text = buf.c_str();
            return std::string("none");
          }}},
        {"TrimmedLength",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::TrimmedLength(a[0].text.c_str())); }}},
        {"HasNewShell", {0, [](Runner&, std::vector<Arg>&) { return num(wsys::HasNewShell()); }}},
        {"GetScreenSize",
         {2,
          [](Runner&, std::vector<Arg>& a) {
            std::int16_t x = 0, y = 0;
            const auto st = wsys::GetScreenSize(x, y);
            a[0].set_int(x);
            a[1].set_int(y);
            return num(st);
          }}},
        {"LoadBitmapTextFile",
         {4,
          [](Runner&, std::vector<Arg>& a) {
            HBITMAP b = nullptr;
            std::int32_t w = 0, h = 0;
            const auto st = wsys::LoadBitmapTextFile(a[0].text.c_str(), b, w, h);
            a[1].set_handle(b);
            a[2].set_int(w);
            a[3].set_int(h);
            return num(st);
          }}},
        {"LoadBmpFile",
         {5,
          [](Runner&, std::vector<Arg>& a) {
            HBITMAP b = nullptr;
            std::int32_t w = 0, h = 0;
            const auto st = wsys::LoadBmpFile(a[0].handle<HDC>(), a[1].text.c_str(), b, w, h);
            a[2].set_handle(b);
            a[3].set_int(w);
            a[4].set_int(h);
            return num(st);
          }}},
        {"DrawBitmapAt",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::DrawBitmapAt(a[0].handle<HDC>(), a[1].handle<HBITMAP>(), a[2].rect()));
          }}},
        {"GetBitmapSize",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            std::int16_t h = 0, w = 0;
            const auto st = wsys::GetBitmapSize(a[0].handle<HBITMAP>(), h, w);
            a[1].set_int(h);
            a[2].set_int(w);
            return num(st);
          }}},
        {"FillRectColor",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::FillRectColor(a[0].handle<HDC>(), a[1].rect(), COLORREF(a[2].as_int())));
          }}},
        {"DrawButtonFace",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::DrawButtonFace(a[0].handle<HDC>(), a[1].rect(), int(a[2].as_int())));
          }}},
        {"DrawFocusFrame",
         {2, [](Runner&, std::vector<Arg>& a) { return num(wsys::DrawFocusFrame(a[0].handle<HDC>(), a[1].rect())); }}},
    };
  }

  static LRESULT proc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

  bool make_window(int width, int height) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = "WinRunWindow";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      if (!RegisterClass(&wc)) return false;
      registered = true;
    }
    window = CreateWindowEx(0, "WinRunWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                            nullptr, nullptr);
    if (!window) return false;
    UpdateWindow(window);
    return true;
  }

  // The words after a line's name as written: a "quoted" word loses its
  // quotes and may hold blanks.
  static std::vector<std::string> bare_words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t p = text.find_first_not_of(" \t");
    p = p == std::string::npos ? text.size() : text.find_first_of(" \t", p);
    while (p < text.size()) {
      p = text.find_first_not_of(" \t", p);
      if (p == std::string::npos) break;
      if (text[p] == '"') {
        const std::size_t close = text.find('"', p + 1);
        const std::size_t end = close == std::string::npos ? text.size() : close;
        out.push_back(text.substr(p + 1, end - p - 1));
        p = end == text.size() ? end : end + 1;
      } else {
        const std::size_t end = std::min(text.find_first_of(" \t", p), text.size());
        out.push_back(text.substr(p, end - p));
        p = end;
      }
    }
    return out;
  }

  // show LINE ...: lines for the show buffer, one a word; snap FILE: the
  // screen as PNG.
  static bool show_or_snap(const std::string& name, const std::string& text) {
    const std::vector<std::string> words = bare_words(text);
    if (name == "show") {
      int count = 0;
      for (const std::string& w : words) count = vm::shwaddC(w.c_str());
      std::printf("show -> %d\n", count);
      return true;
    }
    if (words.size() != 1) {
      std::fprintf(stderr, "vokdev win run: snap takes a FILE\n");
      return false;
    }
    HDC dc = GetDC(nullptr);
    std::string error;
    const bool ok = SavePng(dc, words[0], error);
    ReleaseDC(nullptr, dc);
    if (!ok) std::fprintf(stderr, "vokdev win run: %s\n", error.c_str());
    return ok;
  }

  bool line(const std::string& text) {
    std::string name, why;
    std::vector<Arg> args;
    const std::size_t b = text.find_first_not_of(" \t");
    const std::string first = b == std::string::npos ? std::string() : text.substr(b, text.find_first_of(" \t", b) - b);
    if (first == "show" || first == "snap") return show_or_snap(first, text);
    if (!split(text, name, args, why)) {
      std::fprintf(stderr, "vokdev win run: %s: %s\n", text.c_str(), why.c_str());
      return false;
    }
    if (name.empty() || name[0] == '#') return true;
    if (name == "window") {
      if (args.size() != 2 || !make_window(int(args[0].as_int()), int(args[1].as_int()))) {
        std::fprintf(stderr, "vokdev win run: %s: no window\n", text.c_str());
        return false;
      }
      std::printf("window -> W\n");
      return true;
    }
    const auto& t = table();
    const auto it = t.find(name);
    if (it == t.end()) {
      std::fprintf(stderr, "vokdev win run: unknown routine %s\n", name.c_str());
      return false;
    }
    if (args.size() != it->second.count) {
      std::fprintf(stderr, "vokdev win run: %s takes %zu arguments\n", name.c_str(), it->second.count);
      return false;
    }
    for (Arg& a : args)
      if (a.kind == Arg::Handle) {
        const std::size_t n = std::strtoul(a.text.c_str(), nullptr, 10);
        if (n < 1 || n > handles.size()) {
          std::fprintf(stderr, "vokdev win run: %s: @%s holds nothing\n", name.c_str(), a.text.c_str());
          return false;
        }
        a.i = handles[n - 1];
      }
    std::string result = it->second.fn(*this, args);
    if (!result.empty() && result[0] == kHandleMark)
      result = "@" + handle_number(std::strtoll(result.c_str() + 1, nullptr, 10));
    std::string out = name + " -> " + result;
    for (Arg& a : args) {
      if (a.kind == Arg::Handle && a.text.empty()) a.text = handle_number(a.i);
      out += " " + show(a);
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
    return true;
  }
};

}  // namespace

bool run_script(std::istream& in) {
  Runner r;
  // The stand-ins of the graphics code report each call; the display
  // environment is the saved display record's.
  wsys::SetCallbackEcho(1);
  wsys::graphics_callbacks().dvisiz = [](int(&size)[3], int& count) { vok::DVISIZ(size, count); };
  wsys::graphics_callbacks().dvipos = [](int(&place)[7]) { vok::DVIPOS(place); };
  // the multiple-document mode, as the start-up entry reads it
  if (const char* v = std::getenv("VOKMDIAPP"); v && std::strncmp(v, "on", 2) == 0)
    wsys::canvas_options().mdiApplication = 1;
  std::string text;
  while (std::getline(in, text))
    if (!r.line(text)) return false;
  return true;
}

}  // namespace vokdev::winsys
