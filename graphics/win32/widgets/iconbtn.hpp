// Icon buttons and picture buttons of forms. An icon button is a picture
// (an icon, a Windows bitmap file or an X bitmap file) that the dialog
// paints over the rectangle of an owner-drawn button; it only shows. A
// picture button is an owner-drawn push button that draws a bitmap in its
// own raised or pressed frame; its clicks are ordinary commands.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kIconCtlMarker = 92;
constexpr std::int16_t kPicButtonMarker = 97;

enum PictureKind : std::int32_t { kIconPicture = 0, kBmpPicture = 1, kXbmPicture = 2 };

struct IconCtlRecord {
  std::int32_t kind = 0;
  std::int16_t controlId = 0;
  std::int32_t dialogId = 0;
  win32::HICON icon = nullptr;
  win32::HBITMAP bitmap = nullptr;
  HWND dialog = nullptr;
  char* file = nullptr;
  RECT rect{};
  std::int16_t marker = kIconCtlMarker;
};

struct PicButtonRecord {
  std::int16_t controlId = 0;
  std::int32_t dialogId = 0;
  win32::HBITMAP bitmap = nullptr;
  HWND dialog = nullptr;
  HWND button = nullptr;
  RECT frame{};
  RECT picture{};
  std::int32_t pressed = 0;
  std::int16_t marker = kPicButtonMarker;
};

Status IconCtlCreate(std::int32_t dialog, std::int16_t control, std::int32_t kind, const char* file, const RECT& rect);
Status IconCtlCreateIcon(std::int32_t dialog, std::int16_t control, const char* file, const RECT& rect);
Status IconCtlCreateBmp(std::int32_t dialog, std::int16_t control, const char* file, const RECT& rect);
Status IconCtlCreateXbm(std::int32_t dialog, std::int16_t control, const char* file, const RECT& rect);
Status IconCtlSetPicture(std::int32_t dialog, std::int16_t control, const char* file);
// Draws the pictures of the window's icon buttons (a null context: the
// window's own).
Status IconCtlPaintAll(HWND dialog, HDC dc = nullptr);
Status IconCtlRelocate(std::int32_t dialog, std::int16_t control);
Status IconCtlDelete(std::int32_t dialog, std::int16_t control);
Status IconCtlDeleteAll(std::int32_t dialog);
Status IconCtlGetState(std::int32_t dialog, std::int16_t control, std::int32_t& flag);
Status IconCtlFind(std::int32_t dialog, std::int16_t control, IconCtlRecord*& record);

// format 0 a Windows bitmap file, 1 an X bitmap file
Status PicButtonCreate(std::int32_t dialog, std::int16_t control, const char* file, std::int32_t format);
Status PicButtonCreateBmp(std::int32_t dialog, std::int16_t control, const char* file);
Status PicButtonCreateXbm(std::int32_t dialog, std::int16_t control, const char* file);
// toggle 1: the selection changed (the pressed state flips); 0: draw all.
Status PicButtonDraw(HWND button, std::int32_t enabled, std::int32_t focused, std::int32_t toggle);
Status PicButtonDrawFocus(HWND button, HDC dc);
Status PicButtonFind(HWND button, PicButtonRecord*& record);
Status PicButtonDestroyAll(std::int32_t dialog);

}  // namespace wsys
