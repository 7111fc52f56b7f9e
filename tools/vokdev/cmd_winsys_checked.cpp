// "vokdev win run": the checked Windows calls and thin wrappers (windows,
// device contexts, menus, cursors, scroll bars, buttons, list boxes), the
// bitmap helpers, the units and text helpers and the memory helpers.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "driver/band_pen.hpp"
#include "widgets/syserror.hpp"
#include "winsys_script_bind.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/error.hpp"
#include "xlib/memory.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;
using bind_detail::Val;

// Blocks the script was given by the allocating helpers; only these are
// handed back to the freeing ones, so a mistyped number frees nothing.
std::set<void*>& blocks() {
  static std::set<void*> held;
  return held;
}
void* held_block(const Arg& a) {
  void* p = a.handle<void*>();
  return blocks().count(p) ? p : nullptr;
}

// NAME DIALOG ITEM ? SIZE, NAME WINDOW ? SIZE: a text read into a buffer
// of SIZE characters.
template <class F>
Entry text_reader(std::size_t count, F read) {
  return Entry{count, [read](HWND w, A& a) {
                 std::vector<char> buf = text_buffer(a.back());
                 const auto size = static_cast<std::int16_t>(buf.size() - 1);
                 const auto v = read(w, a, buf.data(), size);
                 a[a.size() - 2].set_text(buffer_text(buf));
                 return std::to_string(v);
               }};
}

void add_windows_and_dcs(Table& t) {
  t["CheckedCreateWindow"] = bind(wsys::CheckedCreateWindow);
  t["CheckedAdjustWindowRect"] = bind(wsys::CheckedAdjustWindowRect);
  t["CheckedMoveWindow"] = bind(wsys::CheckedMoveWindow);
  t["CheckedGetWindowRect"] = bind(wsys::CheckedGetWindowRect);
  t["CheckedScreenToClient"] = bind(wsys::CheckedScreenToClient);
  t["CheckedClientToScreen"] = bind(wsys::CheckedClientToScreen);
  t["InvalidateWindow"] = bind(wsys::InvalidateWindow);
  t["UpdateWindowNow"] = bind(wsys::UpdateWindowNow);
  t["SetRopNot"] = bind(wsys::SetRopNot);
  t["SetRopXor"] = bind(wsys::SetRopXor);
  t["CheckedSetRop"] = bind(wsys::CheckedSetRop);
  t["SetRubberRop"] = bind(wsys::SetRubberRop);
  t["SelectNullBrush"] = bind(wsys::SelectNullBrush);
  t["SelectNullPen"] = bind(wsys::SelectNullPen);
  t["CheckedSelectBrush"] = bind(wsys::CheckedSelectBrush);
  t["CheckedRestoreBrush"] = bind(wsys::CheckedRestoreBrush);
  t["CheckedSelectPen"] = bind(wsys::CheckedSelectPen);
  t["CheckedRestorePen"] = bind(wsys::CheckedRestorePen);
  t["CheckedSelectObject"] = bind(wsys::CheckedSelectObject);
  t["CheckedCreateCompatibleDC"] = bind(wsys::CheckedCreateCompatibleDC);
  t["CheckedDeleteDC"] = bind(wsys::CheckedDeleteDC);
  t["CheckedSetTextColor"] = bind(wsys::CheckedSetTextColor);
  t["CheckedRestoreTextColor"] = bind(wsys::CheckedRestoreTextColor);
  t["CheckedSetBkColor"] = bind(wsys::CheckedSetBkColor);
  t["CheckedRestoreBkColor"] = bind(wsys::CheckedRestoreBkColor);
  t["CheckedPostMessage"] = bind(wsys::CheckedPostMessage);
  t["SendWindowMessage"] = bind(wsys::SendWindowMessage);
  t["SetWindowEnabled"] = bind(wsys::SetWindowEnabled);
  t["EnableDlgItem"] = bind(wsys::EnableDlgItem);
  t["FocusWindow"] = bind(wsys::FocusWindow);
  t["FocusDlgItem"] = bind(wsys::FocusDlgItem);
  t["GetFocusHwnd"] = bind(wsys::GetFocusHwnd);
  t["GetActiveHwnd"] = bind(wsys::GetActiveHwnd);
  // GetWindowString WINDOW ? SIZE; GetDlgItemString DIALOG ITEM ? SIZE
  t["GetWindowString"] = text_reader(3, [](HWND w, A& a, char* buf, std::int16_t size) {
    return wsys::GetWindowString(Val<HWND>::get(w, a[0]), buf, size);
  });
  t["GetDlgItemString"] = text_reader(4, [](HWND w, A& a, char* buf, std::int16_t size) {
    return wsys::GetDlgItemString(Val<HWND>::get(w, a[0]), static_cast<std::int16_t>(a[1].as_int()), buf, size);
  });
}

void add_wrappers(Table& t) {
  t["CheckedSetDlgItemText"] = bind(wsys::CheckedSetDlgItemText);
  t["CheckedSetWindowText"] = bind(wsys::CheckedSetWindowText);
  t["LimitEditText"] = bind(wsys::LimitEditText);
  t["CheckMenuCommand"] = bind(wsys::CheckMenuCommand);
  t["EnableMenuCommand"] = bind(wsys::EnableMenuCommand);
  t["EnableMenuPosition"] = bind(wsys::EnableMenuPosition);
  t["RenameMenuCommand"] = bind(wsys::RenameMenuCommand);
  t["RenameMenuPosition"] = bind(wsys::RenameMenuPosition);
  t["IsMenuCommandChecked"] = bind(wsys::IsMenuCommandChecked);
  t["CheckedSetMenu"] = bind(wsys::CheckedSetMenu);
  t["CheckedDestroyMenu"] = bind(wsys::CheckedDestroyMenu);
  t["CheckedDeleteMenu"] = bind(wsys::CheckedDeleteMenu);
  t["EnableCloseCommand"] = bind(wsys::EnableCloseCommand);
  // OWNER TEMPLATE: a script has no dialog procedure to give, so the
  // dialog runs on the default one.
  t["CheckedDialogBox"] = {2, [](HWND w, A& a) {
                             return std::to_string(
                                 wsys::CheckedDialogBox(Val<HWND>::get(w, a[0]), int(a[1].as_int()), nullptr));
                           }};
  t["CreateResourceDialog"] = {2, [](HWND w, A& a) {
                                 HWND d = wsys::CreateResourceDialog(Val<HWND>::get(w, a[0]), int(a[1].as_int()), nullptr);
                                 return bind_detail::result(d);
                               }};
  t["CloseDialog"] = bind(wsys::CloseDialog);
  t["CheckedDestroyWindow"] = bind(wsys::CheckedDestroyWindow);
  t["ShowOrHideWindow"] = bind(wsys::ShowOrHideWindow);
  t["CheckedGetParent"] = bind(wsys::CheckedGetParent);
  t["SetArrowCursor"] = bind(wsys::SetArrowCursor);
  t["SetWaitCursor"] = bind(wsys::SetWaitCursor);
  t["LoadResourceCursor"] = bind(wsys::LoadResourceCursor);
  t["SetCursorIfAny"] = bind(wsys::SetCursorIfAny);
  t["CheckedGetCursorPos"] = bind(wsys::CheckedGetCursorPos);
  t["CheckedSetCursorPos"] = bind(wsys::CheckedSetCursorPos);
  t["CheckedSetScrollBarRange"] = bind(wsys::CheckedSetScrollBarRange);
  t["SetScrollBarPos"] = bind(wsys::SetScrollBarPos);
  t["EnableScrollBarArrows"] = bind(wsys::EnableScrollBarArrows);
  t["SetWindowScrollRange"] = bind(wsys::SetWindowScrollRange);
  t["SetWindowScrollPos"] = bind(wsys::SetWindowScrollPos);
  t["CheckedCheckDlgButton"] = bind(wsys::CheckedCheckDlgButton);
  t["SetButtonCheck"] = bind(wsys::SetButtonCheck);
  t["IsDlgButtonOn"] = bind(wsys::IsDlgButtonOn);
  t["ListBoxClear"] = bind(wsys::ListBoxClear);
  t["ListBoxSelectString"] = bind(wsys::ListBoxSelectString);
  t["ListBoxGetSelection"] = bind(wsys::ListBoxGetSelection);
  t["ListBoxSetSelection"] = bind(wsys::ListBoxSetSelection);
  t["ListBoxSetExtent"] = bind(wsys::ListBoxSetExtent);
  // ListBoxGetCaretText DIALOG ITEM ? LENGTH
  t["ListBoxGetCaretText"] = text_reader(4, [](HWND w, A& a, char* buf, std::int16_t size) {
    return wsys::ListBoxGetCaretText(Val<HWND>::get(w, a[0]), static_cast<std::int16_t>(a[1].as_int()), buf, size);
  });
  t["ListBoxAddString"] = bind(wsys::ListBoxAddString);
  t["GetDlgFrameSize"] = bind(wsys::GetDlgFrameSize);
  t["GetFrameSize"] = bind(wsys::GetFrameSize);
  t["GetCaptionHeight"] = bind(wsys::GetCaptionHeight);
  t["ShowSystemError"] = bind(wsys::ShowSystemError);
  t["ShowSystemErrorAt"] = bind(wsys::ShowSystemErrorAt);
}

void add_bitmaps(Table& t) {
  t["LoadSunIconFile"] = bind(wsys::LoadSunIconFile);
  t["DrawBitmapPart"] = bind(wsys::DrawBitmapPart);
  t["CopyDCToBitmap"] = bind(wsys::CopyDCToBitmap);
  t["CopyBitmapPart"] = bind(wsys::CopyBitmapPart);
  t["CopyBitmapInto"] = bind(wsys::CopyBitmapInto);
  t["StretchBitmapCopy"] = bind(wsys::StretchBitmapCopy);
  t["DrawBitmapDisabled"] = bind(wsys::DrawBitmapDisabled);
  t["CheckedCreateCompatibleBitmap"] = bind(wsys::CheckedCreateCompatibleBitmap);
  t["ExtractWindowIcon"] = bind(wsys::ExtractWindowIcon);
  t["DrawIconAt"] = bind(wsys::DrawIconAt);
  // CheckedCreateMonoBitmap WIDTH HEIGHT BYTES ?: the rows of bits as a comma
  // list of bytes, each row padded to whole 16-bit words.
  t["CheckedCreateMonoBitmap"] = {4, [](HWND, A& a) {
                                    const long long w = a[0].as_int(), h = a[1].as_int();
                                    if (w < 1 || h < 1 || w > 4096 || h > 4096) return std::string("refused");
                                    std::vector<std::uint8_t> bits(static_cast<std::size_t>((w + 15) / 16 * 2 * h));
                                    for (std::size_t k = 0; k < bits.size() && k < a[2].list.size(); ++k)
                                      bits[k] = static_cast<std::uint8_t>(a[2].list[k]);
                                    HBITMAP b = nullptr;
                                    const auto v = wsys::CheckedCreateMonoBitmap(int(w), int(h), bits.data(), b);
                                    a[3].set_handle(b);
                                    return std::to_string(v);
                                  }};
}

void add_units_and_texts(Table& t) {
  t["GetClientMinSide"] = bind(wsys::GetClientMinSide);
  t["PixelsToWorld"] = bind(wsys::PixelsToWorld);
  t["ToPixels"] = bind(wsys::ToPixels);
  t["FromPixels"] = bind(wsys::FromPixels);
  t["PageYToPixels"] = bind(wsys::PageYToPixels);
  t["RectFromXYWH"] = bind(wsys::RectFromXYWH);
  t["RectToXYWH"] = bind(wsys::RectToXYWH);
  t["MakePoint"] = bind(wsys::MakePoint);
  t["PointToXY"] = bind(wsys::PointToXY);
  t["IntersectRectangles"] = bind(wsys::IntersectRectangles);
  t["GetWindowRectInParent"] = bind(wsys::GetWindowRectInParent);
  t["TraceEntry"] = bind(wsys::TraceEntry);
  // CopyBlankPadded "TEXT" ? LENGTH: the field of LENGTH characters.
  t["CopyBlankPadded"] = {3, [](HWND, A& a) {
                            std::vector<char> field = text_buffer(a[2]);
                            const auto v = wsys::CopyBlankPadded(a[0].text.c_str(), field.data(),
                                                                 static_cast<std::int16_t>(field.size() - 1));
                            a[1].set_text(buffer_text(field));
                            return std::to_string(v);
                          }};
  // CopyTrimmed "TEXT" ?, CopyCheckedString ? "TEXT": the target holds the text.
  t["CopyTrimmed"] = {2, [](HWND, A& a) {
                        std::vector<char> target(a[0].text.size() + 1, '\0');
                        const auto v = wsys::CopyTrimmed(a[0].text.c_str(), target.data());
                        a[1].set_text(buffer_text(target));
                        return std::to_string(v);
                      }};
  t["CopyCheckedString"] = {2, [](HWND, A& a) {
                              std::vector<char> target(a[1].text.size() + 1, '\0');
                              wsys::CopyCheckedString(target.data(), a[1].text.c_str());
                              a[0].set_text(buffer_text(target));
                              return std::string("0");
                            }};
  // BlankString ? WIDTH; TrimBlanks "TEXT" (the text comes back trimmed)
  t["BlankString"] = {2, [](HWND, A& a) {
                        std::vector<char> buf = text_buffer(a[1]);
                        wsys::BlankString(buf.data(), static_cast<std::int16_t>(buf.size() - 1));
                        a[0].set_text(buffer_text(buf));
                        return std::string("0");
                      }};
  t["TrimBlanks"] = {1, [](HWND, A& a) {
                       std::vector<char> buf(a[0].text.begin(), a[0].text.end());
                       buf.push_back('\0');
                       const int n = wsys::TrimBlanks(buf.data());
                       a[0].set_text(buffer_text(buf));
                       return std::to_string(n);
                     }};
}

void add_memory(Table& t) {
  // MemAlloc ? SIZE; MemFree BLOCK (a block MemAlloc gave)
  t["MemAlloc"] = {2, [](HWND, A& a) {
                     const long long size = a[1].as_int();
                     if (size < 1 || size > (1 << 24)) return std::string("refused");
                     void* block = nullptr;
                     const auto v = wsys::MemAlloc(&block, static_cast<std::size_t>(size));
                     if (block) blocks().insert(block);
                     a[0].set_handle(block);
                     return std::to_string(v);
                   }};
  t["MemFree"] = {1, [](HWND, A& a) {
                    void* block = held_block(a[0]);
                    if (!block) return std::string("refused");
                    blocks().erase(block);
                    return std::to_string(wsys::MemFree(block));
                  }};
  // StrAlloc ? LENGTH; FixedToCString "TEXT" ? LENGTH (the string's
  // address; its text is shown); StrFree STRING
  t["StrAlloc"] = {2, [](HWND, A& a) {
                     char* s = nullptr;
                     const auto v = wsys::StrAlloc(&s, static_cast<std::int16_t>(a[1].as_int()));
                     if (s) blocks().insert(s);
                     a[0].set_handle(s);
                     return std::to_string(v);
                   }};
  t["FixedToCString"] = {3, [](HWND, A& a) {
                           const long long length = a[2].as_int();
                           if (length > 32766) return std::string("refused");
                           std::string text = a[0].text;
                           if (length > 0 && static_cast<std::size_t>(length) > text.size())
                             text.resize(static_cast<std::size_t>(std::min<long long>(length, 1 << 16)), ' ');
                           char* s = nullptr;
                           const auto v = wsys::FixedToCString(text.c_str(), &s, int(length));
                           if (s) blocks().insert(s);
                           a[1].set_handle(s);
                           return std::to_string(v) + (s ? " \"" + std::string(s) + "\"" : std::string());
                         }};
  t["StrFree"] = {1, [](HWND, A& a) {
                    char* s = static_cast<char*>(held_block(a[0]));
                    if (!s) return std::string("refused");
                    blocks().erase(s);
                    return std::to_string(wsys::StrFree(&s));
                  }};
}

}  // namespace

void add_checked_calls(Table& t) {
  add_windows_and_dcs(t);
  add_wrappers(t);
  add_bitmaps(t);
  add_units_and_texts(t);
  add_memory(t);
}

}  // namespace vokdev::winsys::script
