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
  t["CheckedCreateWindow"] = bound(wsys::CheckedCreateWindow);
  t["CheckedAdjustWindowRect"] = bound(wsys::CheckedAdjustWindowRect);
  t["CheckedMoveWindow"] = bound(wsys::CheckedMoveWindow);
  t["CheckedGetWindowRect"] = bound(wsys::CheckedGetWindowRect);
  t["CheckedScreenToClient"] = bound(wsys::CheckedScreenToClient);
  t["CheckedClientToScreen"] = bound(wsys::CheckedClientToScreen);
  t["InvalidateWindow"] = bound(wsys::InvalidateWindow);
  t["UpdateWindowNow"] = bound(wsys::UpdateWindowNow);
  t["SetRopNot"] = bound(wsys::SetRopNot);
  t["SetRopXor"] = bound(wsys::SetRopXor);
  t["CheckedSetRop"] = bound(wsys::CheckedSetRop);
  t["SetRubberRop"] = bound(wsys::SetRubberRop);
  t["SelectNullBrush"] = bound(wsys::SelectNullBrush);
  t["SelectNullPen"] = bound(wsys::SelectNullPen);
  t["CheckedSelectBrush"] = bound(wsys::CheckedSelectBrush);
  t["CheckedRestoreBrush"] = bound(wsys::CheckedRestoreBrush);
  t["CheckedSelectPen"] = bound(wsys::CheckedSelectPen);
  t["CheckedRestorePen"] = bound(wsys::CheckedRestorePen);
  t["CheckedSelectObject"] = bound(wsys::CheckedSelectObject);
  t["CheckedCreateCompatibleDC"] = bound(wsys::CheckedCreateCompatibleDC);
  t["CheckedDeleteDC"] = bound(wsys::CheckedDeleteDC);
  t["CheckedSetTextColor"] = bound(wsys::CheckedSetTextColor);
  t["CheckedRestoreTextColor"] = bound(wsys::CheckedRestoreTextColor);
  t["CheckedSetBkColor"] = bound(wsys::CheckedSetBkColor);
  t["CheckedRestoreBkColor"] = bound(wsys::CheckedRestoreBkColor);
  t["CheckedPostMessage"] = bound(wsys::CheckedPostMessage);
  t["SendWindowMessage"] = bound(wsys::SendWindowMessage);
  t["SetWindowEnabled"] = bound(wsys::SetWindowEnabled);
  t["EnableDlgItem"] = bound(wsys::EnableDlgItem);
  t["FocusWindow"] = bound(wsys::FocusWindow);
  t["FocusDlgItem"] = bound(wsys::FocusDlgItem);
  t["GetFocusHwnd"] = bound(wsys::GetFocusHwnd);
  t["GetActiveHwnd"] = bound(wsys::GetActiveHwnd);
  // GetWindowString WINDOW ? SIZE; GetDlgItemString DIALOG ITEM ? SIZE
  t["GetWindowString"] = text_reader(3, [](HWND w, A& a, char* buf, std::int16_t size) {
    return wsys::GetWindowString(Val<HWND>::get(w, a[0]), buf, size);
  });
  t["GetDlgItemString"] = text_reader(4, [](HWND w, A& a, char* buf, std::int16_t size) {
    return wsys::GetDlgItemString(Val<HWND>::get(w, a[0]), static_cast<std::int16_t>(a[1].as_int()), buf, size);
  });
}

void add_wrappers(Table& t) {
  t["CheckedSetDlgItemText"] = bound(wsys::CheckedSetDlgItemText);
  t["CheckedSetWindowText"] = bound(wsys::CheckedSetWindowText);
  t["LimitEditText"] = bound(wsys::LimitEditText);
  t["CheckMenuCommand"] = bound(wsys::CheckMenuCommand);
  t["EnableMenuCommand"] = bound(wsys::EnableMenuCommand);
  t["EnableMenuPosition"] = bound(wsys::EnableMenuPosition);
  t["RenameMenuCommand"] = bound(wsys::RenameMenuCommand);
  t["RenameMenuPosition"] = bound(wsys::RenameMenuPosition);
  t["IsMenuCommandChecked"] = bound(wsys::IsMenuCommandChecked);
  t["CheckedSetMenu"] = bound(wsys::CheckedSetMenu);
  t["CheckedDestroyMenu"] = bound(wsys::CheckedDestroyMenu);
  t["CheckedDeleteMenu"] = bound(wsys::CheckedDeleteMenu);
  t["EnableCloseCommand"] = bound(wsys::EnableCloseCommand);
  // OWNER TEMPLATE: a script has no dialog procedure to give, so the
  // dialog runs on the default one.
  t["CheckedDialogBox"] = {
      2, [](HWND w, A& a) {
        return std::to_string(wsys::CheckedDialogBox(Val<HWND>::get(w, a[0]), int(a[1].as_int()), nullptr));
      }};
  t["CreateResourceDialog"] = {2, [](HWND w, A& a) {
                                 HWND d =
                                     wsys::CreateResourceDialog(Val<HWND>::get(w, a[0]), int(a[1].as_int()), nullptr);
                                 return bind_detail::result(d);
                               }};
  t["CloseDialog"] = bound(wsys::CloseDialog);
  t["CheckedDestroyWindow"] = bound(wsys::CheckedDestroyWindow);
  t["ShowOrHideWindow"] = bound(wsys::ShowOrHideWindow);
  t["CheckedGetParent"] = bound(wsys::CheckedGetParent);
  t["SetArrowCursor"] = bound(wsys::SetArrowCursor);
  t["SetWaitCursor"] = bound(wsys::SetWaitCursor);
  t["LoadResourceCursor"] = bound(wsys::LoadResourceCursor);
  t["SetCursorIfAny"] = bound(wsys::SetCursorIfAny);
  t["CheckedGetCursorPos"] = bound(wsys::CheckedGetCursorPos);
  t["CheckedSetCursorPos"] = bound(wsys::CheckedSetCursorPos);
  t["CheckedSetScrollBarRange"] = bound(wsys::CheckedSetScrollBarRange);
  t["SetScrollBarPos"] = bound(wsys::SetScrollBarPos);
  t["EnableScrollBarArrows"] = bound(wsys::EnableScrollBarArrows);
  t["SetWindowScrollRange"] = bound(wsys::SetWindowScrollRange);
  t["SetWindowScrollPos"] = bound(wsys::SetWindowScrollPos);
  t["CheckedCheckDlgButton"] = bound(wsys::CheckedCheckDlgButton);
  t["SetButtonCheck"] = bound(wsys::SetButtonCheck);
  t["IsDlgButtonOn"] = bound(wsys::IsDlgButtonOn);
  t["ListBoxClear"] = bound(wsys::ListBoxClear);
  t["ListBoxSelectString"] = bound(wsys::ListBoxSelectString);
  t["ListBoxGetSelection"] = bound(wsys::ListBoxGetSelection);
  t["ListBoxSetSelection"] = bound(wsys::ListBoxSetSelection);
  t["ListBoxSetExtent"] = bound(wsys::ListBoxSetExtent);
  // ListBoxGetCaretText DIALOG ITEM ? LENGTH
  t["ListBoxGetCaretText"] = text_reader(4, [](HWND w, A& a, char* buf, std::int16_t size) {
    return wsys::ListBoxGetCaretText(Val<HWND>::get(w, a[0]), static_cast<std::int16_t>(a[1].as_int()), buf, size);
  });
  t["ListBoxAddString"] = bound(wsys::ListBoxAddString);
  t["GetDlgFrameSize"] = bound(wsys::GetDlgFrameSize);
  t["GetFrameSize"] = bound(wsys::GetFrameSize);
  t["GetCaptionHeight"] = bound(wsys::GetCaptionHeight);
  t["ShowSystemError"] = bound(wsys::ShowSystemError);
  t["ShowSystemErrorAt"] = bound(wsys::ShowSystemErrorAt);
}

void add_bitmaps(Table& t) {
  t["LoadSunIconFile"] = bound(wsys::LoadSunIconFile);
  t["ReverseBits"] = bound(wsys::ReverseBits);
  t["DrawBitmapPart"] = bound(wsys::DrawBitmapPart);
  t["CopyDCToBitmap"] = bound(wsys::CopyDCToBitmap);
  t["CopyBitmapPart"] = bound(wsys::CopyBitmapPart);
  t["CopyBitmapInto"] = bound(wsys::CopyBitmapInto);
  t["StretchBitmapCopy"] = bound(wsys::StretchBitmapCopy);
  t["DrawBitmapDisabled"] = bound(wsys::DrawBitmapDisabled);
  t["CheckedCreateCompatibleBitmap"] = bound(wsys::CheckedCreateCompatibleBitmap);
  t["ExtractWindowIcon"] = bound(wsys::ExtractWindowIcon);
  t["DrawIconAt"] = bound(wsys::DrawIconAt);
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
  t["GetClientMinSide"] = bound(wsys::GetClientMinSide);
  t["PixelsToWorld"] = bound(wsys::PixelsToWorld);
  t["ToPixels"] = bound(wsys::ToPixels);
  t["FromPixels"] = bound(wsys::FromPixels);
  t["PageYToPixels"] = bound(wsys::PageYToPixels);
  t["RectFromXYWH"] = bound(wsys::RectFromXYWH);
  t["RectToXYWH"] = bound(wsys::RectToXYWH);
  t["MakePoint"] = bound(wsys::MakePoint);
  t["PointToXY"] = bound(wsys::PointToXY);
  t["IntersectRectangles"] = bound(wsys::IntersectRectangles);
  t["GetWindowRectInParent"] = bound(wsys::GetWindowRectInParent);
  t["TraceEntry"] = bound(wsys::TraceEntry);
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
