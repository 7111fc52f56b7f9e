#include "widgets/iconbtn.hpp"

#include <type_traits>
#include <cstring>
#include <new>

#include "driver/colour.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/listwalk.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/iconbtn";

void report(int line, const char* call) {
  ReportWin32Error(kUnit, line, call, static_cast<std::int32_t>(win32::GetLastError()));
}

bool has_file(const IconCtlRecord& r) { return r.file && r.file[0]; }

Status set_file(IconCtlRecord& r, const char* file) {
  if (r.file) MemFree(r.file);
  r.file = nullptr;
  if (!file) return 1;
  const std::size_t n = std::strlen(file);
  void* block = nullptr;
  if (MemAlloc(&block, n + 1) != 1) return 999;
  std::memcpy(block, file, n + 1);
  r.file = static_cast<char*>(block);
  return 1;
}

void draw_picture(const IconCtlRecord& r, HDC dc) {
  win32::SetBkColor(dc, win32::GetSysColor(win32::COLOR_BTNFACE));
  if (r.bitmap) DrawBitmapAt(dc, r.bitmap, r.rect);
  else if (r.icon) DrawIconAt(r.dialog, r.icon, POINT{r.rect.left, r.rect.top});
}

// Paints the button face over the picture's rectangle, or over the button
// window's current one.
void erase(const IconCtlRecord& r, bool current) {
  if (!has_file(r)) return;
  RECT box = r.rect;
  if (current) {
    HWND button = nullptr;
    if (DlgControlHwnd(r.dialogId, r.controlId, button) == 1) GetWindowRectInParent(button, box);
  }
  HDC dc = win32::GetDC(r.dialog);
  if (!dc) {
    report(__LINE__ - 2, "GetDC");
    return;
  }
  const COLORREF face = win32::GetSysColor(win32::COLOR_BTNFACE);
  HPEN pen = win32::CreatePen(win32::PS_SOLID, 1, face);
  if (!pen) report(__LINE__ - 1, "CreatePen");
  HBRUSH brush = win32::CreateSolidBrush(face);
  if (!brush) report(__LINE__ - 1, "CreateSolidBrush");
  win32::HPALETTE palette = nullptr;
  SelectDisplayPalette(dc, palette);
  HGDIOBJ old_pen = pen ? win32::SelectObject(dc, pen) : nullptr;
  HGDIOBJ old_brush = brush ? win32::SelectObject(dc, brush) : nullptr;
  if (!win32::Rectangle(dc, box.left, box.top, box.right, box.bottom)) report(__LINE__, "Rectangle");
  if (old_pen) win32::SelectObject(dc, old_pen);
  if (old_brush) win32::SelectObject(dc, old_brush);
  if (pen) win32::DeleteObject(pen);
  if (brush) win32::DeleteObject(brush);
  if (!win32::ReleaseDC(r.dialog, dc)) report(__LINE__, "ReleaseDC");
}

void free_record(IconCtlRecord* r) {
  if (r->bitmap) win32::DeleteObject(r->bitmap);
  if (r->icon) win32::DestroyIcon(r->icon);
  if (r->file) MemFree(r->file);
  r->marker = 0;
  MemFree(r);
}

// Loads the record's picture, draws it and gives the button its size; a
// picture that cannot be loaded ends the icon button.
Status load(IconCtlRecord& r) {
  if (!has_file(r)) return 1;
  HDC dc = win32::GetDC(r.dialog);
  if (!dc) report(__LINE__ - 1, "GetDC");
  if (r.bitmap) {
    win32::DeleteObject(r.bitmap);
    r.bitmap = nullptr;
  }
  HWND button = nullptr;
  if (DlgControlHwnd(r.dialogId, r.controlId, button) == 1) GetWindowRectInParent(button, r.rect);
  Status st = 0;
  std::int32_t w = 0, h = 0;
  switch (r.kind) {
    case kIconPicture:
      if (r.icon) win32::DestroyIcon(r.icon);
      r.icon = nullptr;
      st = ExtractWindowIcon(r.dialog, r.file, r.icon);
      break;
    case kBmpPicture: st = LoadBmpFile(dc, r.file, r.bitmap, w, h); break;
    default: st = LoadBitmapTextFile(r.file, r.bitmap, w, h); break;
  }
  if (st == 1 && r.kind != kIconPicture) {
    r.rect.right = r.rect.left + w;
    r.rect.bottom = r.rect.top + h;
  }
  if (st == 1 && dc) draw_picture(r, dc);
  if (dc && !win32::ReleaseDC(r.dialog, dc)) report(__LINE__, "ReleaseDC");
  if (st != 1) {
    IconCtlDelete(r.dialogId, r.controlId);
    return 0;
  }
  if (button) CheckedMoveWindow(button, r.rect);
  return 1;
}
}  // namespace

Status IconCtlFind(std::int32_t dialog, std::int16_t control, IconCtlRecord*& record) {
  return ListFind(
      kIconControlList, kIconCtlMarker,
      [&](const IconCtlRecord& r) { return r.dialogId == dialog && r.controlId == control; }, record);
}

Status IconCtlCreate(std::int32_t dialog, std::int16_t control, std::int32_t kind, const char* file, const RECT& rect) {
  IconCtlRecord* existing = nullptr;
  if (IconCtlFind(dialog, control, existing) == 1) return 0;
  HWND window = nullptr;
  if (const Status st = DlgGetHwnd(dialog, window); st != 1) return st;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(IconCtlRecord)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<IconCtlRecord>, "a record in a memory block is never destroyed");
  auto* r = new (block) IconCtlRecord();
  r->kind = kind;
  r->controlId = control;
  r->dialogId = dialog;
  r->dialog = window;
  r->rect = RECT{rect.left < 0 ? 0 : rect.left, rect.top < 0 ? 0 : rect.top, rect.right < 0 ? 0 : rect.right,
                 rect.bottom < 0 ? 0 : rect.bottom};
  if (set_file(*r, file) != 1) {
    free_record(r);
    return 999;
  }
  if (const Status st = ListAppend(kIconControlList, r); st != 1) {
    free_record(r);
    return st;
  }
  return load(*r);
}

Status IconCtlCreateIcon(std::int32_t d, std::int16_t c, const char* f, const RECT& r) {
  return IconCtlCreate(d, c, kIconPicture, f, r);
}
Status IconCtlCreateBmp(std::int32_t d, std::int16_t c, const char* f, const RECT& r) {
  return IconCtlCreate(d, c, kBmpPicture, f, r);
}
Status IconCtlCreateXbm(std::int32_t d, std::int16_t c, const char* f, const RECT& r) {
  return IconCtlCreate(d, c, kXbmPicture, f, r);
}

Status IconCtlSetPicture(std::int32_t dialog, std::int16_t control, const char* file) {
  IconCtlRecord* r = nullptr;
  if (const Status st = IconCtlFind(dialog, control, r); st != 1) return st;
  erase(*r, true);
  if (const Status st = set_file(*r, file); st != 1) return st;
  return load(*r);
}

Status IconCtlPaintAll(HWND dialog, HDC dc) {
  HDC own = nullptr;
  for (IconCtlRecord* r : ListRecords<IconCtlRecord>(kIconControlList)) {
    if (r->marker != kIconCtlMarker || r->dialog != dialog || !has_file(*r)) continue;
    if (!dc && !own) own = win32::GetDC(dialog);
    draw_picture(*r, dc ? dc : own);
  }
  if (own) win32::ReleaseDC(dialog, own);
  return 1;
}

Status IconCtlRelocate(std::int32_t dialog, std::int16_t control) {
  IconCtlRecord* r = nullptr;
  if (const Status st = IconCtlFind(dialog, control, r); st != 1) return st;
  HWND button = nullptr;
  if (const Status st = DlgControlHwnd(dialog, control, button); st != 1) return st;
  RECT now{};
  GetWindowRectInParent(button, now);
  if (now.left == r->rect.left && now.top == r->rect.top && now.right == r->rect.right && now.bottom == r->rect.bottom)
    return 1;
  erase(*r, false);
  if (r->bitmap || r->icon) {
    r->rect = now;
    HDC dc = win32::GetDC(r->dialog);
    if (dc) {
      draw_picture(*r, dc);
      win32::ReleaseDC(r->dialog, dc);
    }
  }
  return 1;
}

Status IconCtlDelete(std::int32_t dialog, std::int16_t control) {
  IconCtlRecord* r = nullptr;
  if (const Status st = IconCtlFind(dialog, control, r); st != 1) return st;
  if (const Status st = ListUnlink(kIconControlList, r); st != 1) return st;
  free_record(r);
  return 1;
}

Status IconCtlDeleteAll(std::int32_t dialog) {
  for (IconCtlRecord* r : ListRecords<IconCtlRecord>(kIconControlList)) {
    if (r->marker != kIconCtlMarker) return kIconCtlMarker;
    if (r->dialogId != dialog) continue;
    if (const Status st = ListUnlink(kIconControlList, r); st != 1) return st;
    free_record(r);
  }
  return 1;
}

Status IconCtlGetState(std::int32_t dialog, std::int16_t control, std::int32_t& flag) {
  IconCtlRecord* r = nullptr;
  const Status st = IconCtlFind(dialog, control, r);
  flag = st == 1 ? 1 : 0;
  return st;
}

// ---- picture buttons ----

Status PicButtonFind(HWND button, PicButtonRecord*& record) {
  return ListFind(
      kPictureButtonList, kPicButtonMarker, [button](const PicButtonRecord& r) { return r.button == button; }, record);
}

Status PicButtonCreate(std::int32_t dialog, std::int16_t control, const char* file, std::int32_t format) {
  HWND window = nullptr, button = nullptr;
  if (const Status st = DlgGetHwnd(dialog, window); st != 1) return st;
  if (const Status st = DlgControlHwnd(dialog, control, button); st != 1) return st;
  HDC dc = win32::GetDC(window);
  if (!dc) report(__LINE__ - 1, "GetDC");
  win32::HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  const Status loaded = format == 0 ? LoadBmpFile(dc, file, bitmap, w, h) : LoadBitmapTextFile(file, bitmap, w, h);
  if (dc && !win32::ReleaseDC(window, dc)) report(__LINE__, "ReleaseDC");
  if (loaded != 1) return loaded;
  RECT frame{};
  CheckedGetClientRect(button, frame);
  if (format != 0) {
    RECT at{};
    GetWindowRectInParent(button, at);
    CheckedMoveWindow(button, RECT{at.left, at.top, at.left + w + 6, at.top + h + 6});
    CheckedGetClientRect(button, frame);
  }
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(PicButtonRecord)) != 1) {
    win32::DeleteObject(bitmap);
    return 999;
  }
  static_assert(std::is_trivially_destructible_v<PicButtonRecord>, "a record in a memory block is never destroyed");
  auto* r = new (block) PicButtonRecord();
  r->controlId = control;
  r->dialogId = dialog;
  r->bitmap = bitmap;
  r->dialog = window;
  r->button = button;
  r->frame = frame;
  r->picture = RECT{frame.left + 3, frame.top + 3, frame.right - 3, frame.bottom - 3};
  if (const Status st = ListAppend(kPictureButtonList, r); st != 1) {
    win32::DeleteObject(bitmap);
    MemFree(r);
    return st;
  }
  return 1;
}

Status PicButtonCreateBmp(std::int32_t d, std::int16_t c, const char* f) { return PicButtonCreate(d, c, f, 0); }
Status PicButtonCreateXbm(std::int32_t d, std::int16_t c, const char* f) { return PicButtonCreate(d, c, f, 1); }

Status PicButtonDrawFocus(HWND button, HDC dc) {
  PicButtonRecord* r = nullptr;
  if (const Status st = PicButtonFind(button, r); st != 1) return st;
  RECT box = r->frame;
  if (r->pressed) box = RECT{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
  DrawFocusFrame(dc, box);
  return 1;
}

Status PicButtonDraw(HWND button, std::int32_t enabled, std::int32_t focused, std::int32_t toggle) {
  HDC dc = win32::GetDC(button);
  if (!dc) report(__LINE__ - 1, "GetDC");
  PicButtonRecord* r = nullptr;
  if (const Status st = PicButtonFind(button, r); st != 1) {
    if (dc) win32::ReleaseDC(button, dc);
    return st;
  }
  if (toggle == 1) r->pressed = r->pressed ? 0 : 1;
  if (dc) {
    DrawButtonFace(dc, r->frame, r->pressed);
    RECT picture = r->picture;
    if (r->pressed) picture = RECT{picture.left + 1, picture.top + 1, picture.right - 1, picture.bottom - 1};
    if (enabled) {
      win32::SetBkColor(dc, win32::GetSysColor(win32::COLOR_BTNFACE));
      DrawBitmapAt(dc, r->bitmap, picture);
    } else {
      DrawBitmapDisabled(dc, r->bitmap, picture);
    }
    if (focused) PicButtonDrawFocus(button, dc);
    if (!win32::ReleaseDC(button, dc)) report(__LINE__, "ReleaseDC");
  }
  return 1;
}

Status PicButtonDestroyAll(std::int32_t dialog) {
  for (PicButtonRecord* r : ListRecords<PicButtonRecord>(kPictureButtonList)) {
    if (r->marker != kPicButtonMarker) return kPicButtonMarker;
    if (r->dialogId != dialog) continue;
    if (const Status st = ListUnlink(kPictureButtonList, r); st != 1) return st;
    if (r->bitmap) win32::DeleteObject(r->bitmap);
    r->marker = 0;
    MemFree(r);
  }
  return 1;
}

}  // namespace wsys
